/*
 * Follows components through creation, linking, change of owner and freeing, mostly by comparing a
 * log of what they heard and in what order. Probes write to a log owned by the fixture, and the
 * tests clear it before the step they study. A component is announced to its owner and siblings
 * after its Init has run, and its removal is announced while it is still a complete object. Links
 * for free notification tell components outside the owner's list, so that they can drop their
 * pointers in time.
 */
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Records what happens to it in a shared log, and answers a virtual question so that the log
// shows whether the object still behaved as its own class when it was told something.
class TProbe : public TComponent
{
    KIV_CLASS(TProbe, TComponent)

public:
    // Virtual on purpose: once a derived destructor has finished, the call would answer "probe",
    // so "derived" in the log proves the object was still whole.
    virtual QString kind() const { return u"probe"_s; }
    // Remembers `other` and links the two for free notification.
    void linkTo(TProbe *other)
    {
        // The pointer does not own `other`; it stays valid only because the link below makes
        // Notification clear it when `other` is freed.
        m_ref = other;
        FreeNotification(other);
    }
    TComponent *ref() const { return m_ref; }

    void Notification(TComponent *component, TOperation operation) override
    {
        // Cleared before anything else, so that no pointer to the leaving component is kept. Other
        // removals and insertions leave it alone.
        if (component == m_ref && operation == opRemove)
            m_ref = nullptr;
        // The class is tested before the cast, since a component of another class has no
        // description of its own and is logged by name.
        const QString what = component->InheritsFrom(TProbe::classInfo())
            ? static_cast<TProbe *>(component)->describeForLog()
            : component->Name();
        m_log->append(u"%1 hears %2 %3"_s.arg(
            Name(), operation == opInsert ? u"insert"_s : u"remove"_s, what));
        TComponent::Notification(component, operation);
    }

protected:
    // The name is only stored here and is set in Init, where a clash with a sibling can raise.
    TProbe(TComponent *owner, QStringList *log, const QString &name)
        : TComponent(owner)
        , m_log(log)
        , m_pendingName(name)
    { }
    ~TProbe() override { m_log->append(Name() + u" deleted"_s); }

    void Init() override
    {
        // Must come before m_ready is set: if the name is refused, the component stays unready and
        // no "init" entry is written.
        SetName(m_pendingName);
        m_ready = true;
        m_log->append(u"%1 init (owner %2)"_s.arg(Name(), Owner() ? Owner()->Name() : u"-"_s));
    }
    void BeforeDestruction() override { m_log->append(Name() + u" before destruction"_s); }

    // Not owned. The log must outlive the probes, because even their destructors write to it.
    QStringList *m_log;

private:
    QString describeForLog() const
    {
        // " unready" would appear if a component were announced before its Init had finished; the
        // expected logs contain no such entry.
        return u"%1(%2%3)"_s.arg(Name(), kind(), m_ready ? u""_s : u" unready"_s);
    }

    QString m_pendingName;
    TComponent *m_ref = nullptr;
    bool m_ready = false;
};

class TDerivedProbe : public TProbe
{
    KIV_CLASS(TDerivedProbe, TProbe)

public:
    QString kind() const override { return u"derived"_s; }

protected:
    using TProbe::TProbe;
};

// While it is freed, links its target to a peer: the target is dying too.
class TLinker : public TProbe
{
    KIV_CLASS(TLinker, TProbe)

public:
    // Both pointers must be set before the linker is freed, because BeforeDestruction uses them
    // without a check.
    TProbe *target = nullptr;
    TProbe *peer = nullptr;

protected:
    using TProbe::TProbe;
    void BeforeDestruction() override
    {
        target->FreeNotification(peer);
        TProbe::BeforeDestruction();
    }
};

// Files itself in another owner while it is made, as the list registry's components do.
class TMover : public TProbe
{
    KIV_CLASS(TMover, TProbe)

protected:
    TMover(TComponent *owner, QStringList *log, const QString &name, TComponent *home)
        : TProbe(owner, log, name)
        , m_home(home)
    { }
    void Init() override
    {
        // The old owner is left before the new one is joined, and both happen before the name is
        // set, so the name is checked among the siblings in the new home. A component made without
        // an owner skips the first step.
        if (Owner())
            Owner()->RemoveComponent(this);
        m_home->InsertComponent(this);
        TProbe::Init();
    }

private:
    TComponent *m_home;
};

class ComponentLifetime : public ::testing::Test
{
protected:
    TProbe *probe(TComponent *owner, const QString &name)
    {
        return TProbe::Create(owner, &m_log, name);
    }
    TDerivedProbe *derived(TComponent *owner, const QString &name)
    {
        return TDerivedProbe::Create(owner, &m_log, name);
    }

    QStringList m_log;
};

// The owner hears first, then its components from the newest to the oldest, the new one included.
// The init entry stands before them and already names the owner, so listeners meet a finished
// component.
TEST_F(ComponentLifetime, insertionIsHeardByEveryOwnedComponentAfterInit)
{
    TProbe *owner = probe(nullptr, u"Owner"_s);
    probe(owner, u"A"_s);
    probe(owner, u"B"_s);
    m_log.clear();
    derived(owner, u"C"_s);
    const QStringList expected {
        u"C init (owner Owner)"_s,
        u"Owner hears insert C(derived)"_s,
        u"C hears insert C(derived)"_s,
        u"B hears insert C(derived)"_s,
        u"A hears insert C(derived)"_s,
    };
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(owner->ComponentCount(), 3);
    owner->Free();
}

// Owned components are freed last first: C, B, A. For C the linked partners are told first, the
// latest link before the earlier one, then the owner, then the owned components. A is both partner
// and sibling of C and so hears of it twice. The owner's own "deleted" entry comes last, after its
// components are gone.
TEST_F(ComponentLifetime, freeTellsPartnersWhileWholeThenFreesOwnedLastFirst)
{
    TProbe *owner = probe(nullptr, u"Owner"_s);
    TProbe *a = probe(owner, u"A"_s);
    probe(owner, u"B"_s);
    TDerivedProbe *c = derived(owner, u"C"_s);
    TProbe *partner = probe(nullptr, u"Partner"_s);
    partner->linkTo(c);
    a->linkTo(c);
    const WeakRef<TProbe> weakA(a);
    const WeakRef<TDerivedProbe> weakC(c);
    const WeakObjectRef weakOwner = owner->weakRef();
    m_log.clear();

    owner->Free();

    const QStringList expected {
        u"Owner before destruction"_s,
        u"C before destruction"_s,
        u"A hears remove C(derived)"_s,
        u"Partner hears remove C(derived)"_s,
        u"Owner hears remove C(derived)"_s,
        u"C hears remove C(derived)"_s,
        u"B hears remove C(derived)"_s,
        u"A hears remove C(derived)"_s,
        u"C deleted"_s,
        u"B before destruction"_s,
        u"Owner hears remove B(probe)"_s,
        u"B hears remove B(probe)"_s,
        u"A hears remove B(probe)"_s,
        u"B deleted"_s,
        u"A before destruction"_s,
        u"Owner hears remove A(probe)"_s,
        u"A hears remove A(probe)"_s,
        u"A deleted"_s,
        u"Owner deleted"_s,
    };
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(weakA.get(), nullptr);
    EXPECT_EQ(weakC.get(), nullptr);
    EXPECT_EQ(weakOwner.get(), nullptr);
    // The weak reference still knows the class of the object although the object itself is gone.
    EXPECT_EQ(weakOwner.classInfo(), TProbe::classInfo());
    EXPECT_EQ(partner->ref(), nullptr);
    partner->Free();
}

TEST_F(ComponentLifetime, destroyingMarksEverythingOwned)
{
    TProbe *owner = probe(nullptr, u"Owner"_s);
    TProbe *child = probe(owner, u"Child"_s);
    TProbe *grandchild = probe(child, u"Grandchild"_s);
    TProbe *outsider = probe(nullptr, u"Outsider"_s);
    EXPECT_FALSE(grandchild->ComponentState().contains(csDestroying));
    // Only marks: the state spreads from the owner to the child and on to the grandchild, but
    // nothing is freed, so the Free calls below are still needed.
    owner->Destroying();
    for (TComponent *component : {static_cast<TComponent *>(owner),
             static_cast<TComponent *>(child), static_cast<TComponent *>(grandchild)})
        EXPECT_TRUE(component->ComponentState().contains(csDestroying))
            << component->Name().toStdString();
    EXPECT_FALSE(outsider->ComponentState().contains(csDestroying));
    owner->Free();
    outsider->Free();
}

// Freed in either order, the survivor must have lost its pointer, otherwise ref() would point to
// freed memory.
TEST_F(ComponentLifetime, freeNotificationWorksBothWays)
{
    for (const bool freeFirst : {true, false}) {
        SCOPED_TRACE(freeFirst ? "first freed" : "second freed");
        TProbe *first = probe(nullptr, u"First"_s);
        TProbe *second = probe(nullptr, u"Second"_s);
        first->linkTo(second);
        second->linkTo(first);
        TProbe *doomed = freeFirst ? first : second;
        TProbe *survivor = freeFirst ? second : first;
        doomed->Free();
        EXPECT_EQ(survivor->ref(), nullptr);
        survivor->Free();
    }
}

TEST_F(ComponentLifetime, removedFreeNotificationIsSilent)
{
    TProbe *first = probe(nullptr, u"First"_s);
    TProbe *second = probe(nullptr, u"Second"_s);
    first->linkTo(second);
    first->RemoveFreeNotification(second);
    m_log.clear();
    second->Free();
    // With the link removed nobody cleared the pointer. It is only compared here and must not be
    // followed, as its object is gone.
    EXPECT_EQ(first->ref(), second);
    EXPECT_FALSE(m_log.contains(u"First hears remove Second(probe)"_s));
    first->Free();
}

// A link made by code that runs after the partners were told must not leave a dangling entry.
TEST_F(ComponentLifetime, lateLinkToADyingComponentDoesNotDangle)
{
    TProbe *owner = probe(nullptr, u"Owner"_s);
    TProbe *outsider = probe(nullptr, u"Outsider"_s);
    TLinker *linker = TLinker::Create(owner, &m_log, u"Linker"_s);
    linker->target = owner;
    linker->peer = outsider;
    // The owner's partners have been told by the time it frees what it owns, and just then the
    // linker ties the dying owner to the outsider.
    owner->Free();
    m_log.clear();
    outsider->Free();
    // An entry left over from that late link would make the outsider notify an owner that no
    // longer exists; the log shows just its own two lines.
    EXPECT_EQ(m_log, (QStringList {u"Outsider before destruction"_s, u"Outsider deleted"_s}));
}

TEST_F(ComponentLifetime, freeingAnOwnedComponentLeavesTheOwner)
{
    TProbe *owner = probe(nullptr, u"Owner"_s);
    TProbe *a = probe(owner, u"A"_s);
    TProbe *b = probe(owner, u"B"_s);
    TProbe *c = probe(owner, u"C"_s);
    b->Free();
    // Taking out the middle component closes the gap and keeps the order: A, B, C becomes A, C.
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(owner->Components(1), c);
    a->Free();
    ASSERT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->Components(0), c);
    EXPECT_EQ(owner->FindComponent(u"A"_s), nullptr);
    owner->Free();
}

// Regression: a component that files itself in another owner while it is made stood twice in
// that owner's list and was announced there twice.
TEST_F(ComponentLifetime, componentMovedByItsInitIsFiledOnce)
{
    TProbe *home = probe(nullptr, u"Home"_s);
    TProbe *asked = probe(nullptr, u"Asked"_s);
    m_log.clear();
    // Asks for one owner, but Init files the component in `home`. Creation must then respect the
    // owner it finds and not insert or announce the component again.
    TMover *mover = TMover::Create(asked, &m_log, u"Mover"_s, home);
    EXPECT_EQ(mover->Owner(), home);
    EXPECT_EQ(home->ComponentCount(), 1);
    EXPECT_EQ(asked->ComponentCount(), 0);
    EXPECT_EQ(m_log.filter(u"Home hears insert"_s).size(), 1);
    mover->Free();
    EXPECT_EQ(home->ComponentCount(), 0);
    home->Free();
    asked->Free();
}

TEST_F(ComponentLifetime, failedInitFreesTheComponentAndLeavesTheOwnerClean)
{
    TProbe *owner = probe(nullptr, u"Owner"_s);
    probe(owner, u"Twin"_s);
    m_log.clear();
    // Names are compared without regard to case, so "twin" clashes with "Twin". Init raises, the
    // new component is freed, and the siblings hear nothing because announcements come after a
    // successful Init.
    EXPECT_THROW(probe(owner, u"twin"_s), EComponentError);
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_FALSE(m_log.join(u'|').contains(u"hears insert"_s));
    owner->Free();
}

TEST_F(ComponentLifetime, ownerChangeMovesTheComponentAndNotifiesBothSides)
{
    TProbe *left = probe(nullptr, u"Left"_s);
    TProbe *right = probe(nullptr, u"Right"_s);
    TProbe *moved = probe(left, u"Moved"_s);
    m_log.clear();
    // No separate removal is needed: inserting into a new owner takes the component out of the old
    // one, and both sides are told.
    right->InsertComponent(moved);
    EXPECT_EQ(moved->Owner(), right);
    EXPECT_EQ(left->ComponentCount(), 0);
    EXPECT_TRUE(m_log.contains(u"Left hears remove Moved(probe)"_s));
    EXPECT_TRUE(m_log.contains(u"Right hears insert Moved(probe)"_s));
    // Frees an owner that no longer holds the moved component; that one is freed together with
    // `right`.
    left->Free();
    right->Free();
}

} // namespace
} // namespace kiv
