/*
 * Covers how objects answer interface queries: from an inherited class table, through a held
 * object, or through a bound object. Small probe classes return their class name or a fixed
 * number, so a test can tell which object replied. Typed queries keep interfaces with equal GUIDs
 * apart, while GuidQuery goes by text and table order. The last tests follow a counted object's
 * lifetime through shared pointers and a log.
 */
#include "platform/classes/supports.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tinterfacedobject.h"
#include "platform/core/varianttesting.h"

#include <QStringList>

#include <exception>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class IProbe : public virtual IInterface
{
public:
    KIV_INTERFACE("{5B0F2C11-0000-4000-8000-000000000001}", IProbe)
    virtual QString probe() = 0;
};

// Two interfaces that share one GUID text.
class IFirstOfPair : public virtual IInterface
{
public:
    KIV_INTERFACE("{5B0F2C11-0000-4000-8000-0000000000AA}", IFirstOfPair)
    virtual int first() = 0;
};
class ISecondOfPair : public virtual IInterface
{
public:
    KIV_INTERFACE("{5B0F2C11-0000-4000-8000-0000000000AA}", ISecondOfPair)
    virtual int second() = 0;
};

class TProbeComponent : public TComponent, public IProbe
{
    KIV_CLASS(TProbeComponent, TComponent)

public:
    static void describe(ClassBuilder<TProbeComponent> &c) { c.implements<IProbe>(); }
    // Returns the run-time class name, so the answer reveals which object was reached.
    QString probe() override { return ClassName(); }

protected:
    using TComponent::TComponent;
};

// Has no describe of its own, so IProbe has to come from the parent's table.
class TProbeChild : public TProbeComponent
{
    KIV_CLASS(TProbeChild, TProbeComponent)

protected:
    using TProbeComponent::TProbeComponent;
};

class TSecondOnly : public TComponent, public ISecondOfPair
{
    KIV_CLASS(TSecondOnly, TComponent)

public:
    static void describe(ClassBuilder<TSecondOnly> &c) { c.implements<ISecondOfPair>(); }
    int second() override { return 2; }

protected:
    using TComponent::TComponent;
};

class TBothOfPair : public TComponent, public IFirstOfPair, public ISecondOfPair
{
    KIV_CLASS(TBothOfPair, TComponent)

public:
    static void describe(ClassBuilder<TBothOfPair> &c)
    {
        // The order of these two calls matters: a query by the shared GUID text answers the first
        // entry.
        c.implements<IFirstOfPair>();
        c.implements<ISecondOfPair>();
    }
    int first() override { return 1; }
    int second() override { return 2; }

protected:
    using TComponent::TComponent;
};

class TPlainComponent : public TComponent
{
    KIV_CLASS(TPlainComponent, TComponent)

protected:
    using TComponent::TComponent;
};

// Answers IProbe through the component it holds.
class TProbeHolder : public TComponent
{
    KIV_CLASS(TProbeHolder, TComponent)

public:
    static void describe(ClassBuilder<TProbeHolder> &c)
    {
        // Held is consulted at query time, so a later dropHeld changes the answer.
        c.implementsBy<IProbe, &TProbeHolder::Held>();
    }
    TProbeComponent *Held() const { return m_held.get(); }
    void dropHeld() { m_held.reset(); }

protected:
    using TComponent::TComponent;

private:
    OwnedPtr<TProbeComponent> m_held {TProbeComponent::Create(nullptr)};
};

// Counted; logs its end and whether an exception was unwinding then.
class TScopeGuard : public TInterfacedObject, public IProbe
{
    KIV_CLASS(TScopeGuard, TInterfacedObject)

public:
    static void describe(ClassBuilder<TScopeGuard> &c) { c.implements<IProbe>(); }
    QString probe() override { return u"guard"_s; }

protected:
    // Remembers how many exceptions were already in flight, so that a guard created during
    // unwinding is not taken for a cancelled one.
    explicit TScopeGuard(QStringList *log)
        : m_log(log)
        , m_exceptions(std::uncaught_exceptions())
    { }
    void BeforeDestruction() override
    {
        // A count above the remembered one means that an exception thrown after construction is
        // ending the guard.
        m_log->append(std::uncaught_exceptions() > m_exceptions ? u"cancelled"_s : u"ended"_s);
    }

private:
    // Borrowed: the list must outlive the guard, which writes to it while being destroyed.
    QStringList *m_log;
    int m_exceptions;
};

TEST(Interfaces, tableIsInheritedAndQueriesAreTyped)
{
    OwnedPtr<TProbeChild> child(TProbeChild::Create(nullptr));
    IProbe *probe = Supports<IProbe>(child.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->probe(), u"TProbeChild"_s);
    void *raw = nullptr;
    // None of the probe classes declares this interface; the entry comes from TComponent.
    EXPECT_EQ(child->QueryInterface(IInterfaceComponentReference::iid(), &raw), S_OK);
    EXPECT_EQ(static_cast<IInterfaceComponentReference *>(raw)->GetComponent(), child.get());
    EXPECT_EQ(child->QueryInterface(IFirstOfPair::iid(), &raw), E_NOINTERFACE);
    // The failed query clears the pointer left by the successful one before it.
    EXPECT_EQ(raw, nullptr);
}

TEST(Interfaces, sharedGuidsStayDistinctWhenTypedAndAnswerInTableOrderByText)
{
    OwnedPtr<TSecondOnly> second(TSecondOnly::Create(nullptr));
    OwnedPtr<TBothOfPair> both(TBothOfPair::Create(nullptr));
    EXPECT_EQ(Supports<IFirstOfPair>(second.get()), nullptr);
    ASSERT_NE(Supports<ISecondOfPair>(second.get()), nullptr);

    void *found = nullptr;
    // The lower-case text matches the upper-case declaration. It carries no interface type, so it
    // cannot tell the pair apart.
    const InterfaceId byText = GuidQuery("{5b0f2c11-0000-4000-8000-0000000000aa}");
    ASSERT_TRUE(second->GetInterface(byText, &found));
    // A void pointer must be cast back to the very interface that was stored in it, here the one
    // TSecondOnly implements.
    EXPECT_EQ(static_cast<ISecondOfPair *>(found)->second(), 2);
    ASSERT_TRUE(both->GetInterface(byText, &found));
    EXPECT_EQ(found, static_cast<IFirstOfPair *>(both.get()));
    EXPECT_FALSE(both->GetInterface(GuidQuery("{00000000-1111-2222-3333-444444444444}"), &found));
}

TEST(Interfaces, aHeldObjectAnswersOnlyTheInterfaceItIsNamedFor)
{
    OwnedPtr<TProbeHolder> holder(TProbeHolder::Create(nullptr));
    IProbe *probe = Supports<IProbe>(holder.get());
    EXPECT_EQ(probe, static_cast<IProbe *>(holder->Held()));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->probe(), u"TProbeComponent"_s);
    void *raw = nullptr;
    // Delegation covers IProbe alone; the component reference still leads to the holder.
    EXPECT_EQ(holder->QueryInterface(IInterfaceComponentReference::iid(), &raw), S_OK);
    EXPECT_EQ(static_cast<IInterfaceComponentReference *>(raw)->GetComponent(), holder.get())
        << "the holder's own identity";
    holder->dropHeld();
    // With the held object gone, the query fails cleanly with null.
    EXPECT_EQ(Supports<IProbe>(holder.get()), nullptr);
}

TEST(Interfaces, componentFallsBackToItsBoundObject)
{
    OwnedPtr<TPlainComponent> plain(TPlainComponent::Create(nullptr));
    OwnedPtr<TProbeComponent> bound(TProbeComponent::Create(nullptr));
    void *found = nullptr;
    EXPECT_EQ(Supports<IProbe>(plain.get()), nullptr);

    plain->SetVCLComObject(static_cast<IInterface *>(bound.get()));
    IProbe *probe = Supports<IProbe>(plain.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->probe(), u"TProbeComponent"_s);
    // GetInterface consults the class table and not the bound object, so it fails where Supports
    // has just succeeded.
    EXPECT_FALSE(plain->GetInterface(IProbe::iid(), &found));

    // The local bound is destroyed before plain, so the binding is cleared while both are alive.
    plain->SetVCLComObject(nullptr);
    EXPECT_EQ(Supports<IProbe>(plain.get()), nullptr);
}

TEST(Interfaces, countedObjectDiesWithItsLastHolder)
{
    QStringList log;
    std::shared_ptr<IProbe> probe;
    {
        auto guard = MakeShared<TScopeGuard>(&log);
        probe = Supports<IProbe>(guard);
        ASSERT_TRUE(probe);
        // The interface pointer shares ownership with guard: one count for guard and one for
        // probe.
        EXPECT_EQ(probe.use_count(), 2);
    }
    // The guard variable is gone, but probe still keeps the object alive.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(probe->probe(), u"guard"_s);
    probe.reset();
    EXPECT_EQ(log, QStringList {u"ended"_s});
}

TEST(Interfaces, scopeGuardKnowsWhetherAnExceptionEndedIt)
{
    QStringList log;
    {
        auto guard = MakeShared<TScopeGuard>(&log);
    }
    try {
        auto guard = MakeShared<TScopeGuard>(&log);
        // Unwinding destroys the guard before the handler body runs, so "cancelled" is logged
        // ahead of "handled".
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error &) {
        log.append(u"handled"_s);
    }
    EXPECT_EQ(log, (QStringList {u"ended"_s, u"cancelled"_s, u"handled"_s}));
}

} // namespace
} // namespace kiv
