/*
 * Checks how an interface is looked up on an object, on the COM object bound to it, and along its
 * owner and parent chains. The probe classes answer with a text that identifies them, either their
 * component name or the word bound, so a test sees who answered and not merely that someone did.
 * Interface searches clear the caller's reference on a miss, whereas class searches leave it
 * untouched. The last part links a reference to a found component and relies on free notification
 * to clear it.
 */
#include "foundation/kivsys.h"
#include "foundation/tcoobject.h"
#include "platform/classes/supports.h"
#include "platform/classes/tinterfacedobject.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The returned text identifies the answering object. Virtual inheritance gives a class that
// combines several interfaces a single shared IInterface base.
class IProbe : public virtual IInterface
{
public:
    KIV_INTERFACE("{8A2D40C1-5E1B-4C7A-9F10-000000000001}", IProbe)
    virtual QString probe() = 0;
};

// None of the classes here implements it, so asking for it exercises a plain miss.
class IOther : public virtual IInterface
{
public:
    KIV_INTERFACE("{8A2D40C1-5E1B-4C7A-9F10-000000000002}", IOther)
};

// A component that answers IProbe from its own table, and that can have a visual parent apart
// from its owner.
class TProbeComponent : public TComponent, public IProbe
{
    KIV_CLASS(TProbeComponent, TComponent)

public:
    // Enters IProbe in the class's interface table; TPlainComponent has no such entry and must
    // rely on its bound object.
    static void describe(ClassBuilder<TProbeComponent> &c) { c.implements<IProbe>(); }
    QString probe() override { return Name(); }
    // The parent is a plain stored pointer, independent of the owner and not owned, so the tests
    // can let the two chains differ.
    TComponent *GetParentComponent() const override { return m_parent; }
    void SetParentComponent(TComponent *parent) override { m_parent = parent; }

protected:
    using TComponent::TComponent;

private:
    TComponent *m_parent = nullptr;
};

// A plain component (no IProbe of its own) with a parent.
class TPlainComponent : public TComponent
{
    KIV_CLASS(TPlainComponent, TComponent)

public:
    TComponent *GetParentComponent() const override { return m_parent; }
    void SetParentComponent(TComponent *parent) override { m_parent = parent; }

protected:
    using TComponent::TComponent;

private:
    TComponent *m_parent = nullptr;
};

// What a component's COM object slot may hold: an object answering IProbe.
class TBoundProbe : public TCoObject, public IProbe
{
    KIV_CLASS(TBoundProbe, TCoObject)

public:
    static void describe(ClassBuilder<TBoundProbe> &c) { c.implements<IProbe>(); }
    QString probe() override { return u"bound"_s; }

protected:
    TBoundProbe() = default;
};

// A COM object that claims success without handing out a reference.
class TLyingObject : public TCoObject
{
    KIV_CLASS(TLyingObject, TCoObject)

public:
    // Gives the same answer for any id, so a caller that went by the result code alone would go on
    // with a null pointer.
    HRESULT QueryInterface(const InterfaceId &, void **object) override
    {
        *object = nullptr;
        return S_OK;
    }

protected:
    TLyingObject() = default;
};

// With a nil owner the caller has to take over the new component; the tests then put it in an
// OwnedPtr.
template<class T> T *named(TComponent *owner, const QString &name)
{
    T *component = T::Create(owner);
    component->SetName(name);
    return component;
}

TEST(KivSysQueryObjectInterface, FallsBackToTheBoundObject)
{
    OwnedPtr<TPlainComponent> edit(named<TPlainComponent>(nullptr, u"Edit"_s));
    OwnedPtr<TBoundProbe> bound(TBoundProbe::Create());
    IProbe *probe = nullptr;

    // Nothing is bound yet, and the component has no IProbe of its own.
    EXPECT_FALSE(QueryObjectInterface(edit.get(), probe));
    edit->SetVCLComObject(static_cast<IInterface *>(bound.get()));
    ASSERT_TRUE(QueryObjectInterface(edit.get(), probe));
    EXPECT_EQ(probe->probe(), u"bound"_s);
    // ObjectSupports does not consult the bound object, and it clears the reference that the
    // successful query had filled.
    EXPECT_FALSE(ObjectSupports(edit.get(), probe));
    EXPECT_EQ(probe, nullptr);
    // QueryThroughUnknown does reach the bound object, while ObjectImplements, like
    // ObjectSupports, judges the component alone.
    EXPECT_TRUE(QueryThroughUnknown(edit.get(), IProbe::iid(), reinterpret_cast<void **>(&probe)));
    EXPECT_FALSE(ObjectImplements(edit.get(), IProbe::iid()));
    EXPECT_TRUE(ObjectImplements(edit.get(), IInterfaceComponentReference::iid()));
}

TEST(KivSysQueryObjectInterface, OwnTableWinsAndNilAnswersNo)
{
    OwnedPtr<TProbeComponent> own(named<TProbeComponent>(nullptr, u"Own"_s));
    OwnedPtr<TBoundProbe> bound(TBoundProbe::Create());
    own->SetVCLComObject(static_cast<IInterface *>(bound.get()));
    IProbe *probe = nullptr;
    ASSERT_TRUE(QueryObjectInterface(own.get(), probe));
    // Both the component and its bound object could answer; the name Own shows that the component
    // is asked first.
    EXPECT_EQ(probe->probe(), u"Own"_s);

    // A non-null dummy, so that the nil afterwards proves the reference was cleared. It is never
    // called through.
    probe = reinterpret_cast<IProbe *>(&probe);
    EXPECT_FALSE(QueryObjectInterface(static_cast<TObject *>(nullptr), probe));
    EXPECT_EQ(probe, nullptr);
    IOther *other = nullptr;
    // Neither the component nor its bound object knows IOther, so both steps of the lookup fail.
    EXPECT_FALSE(QueryObjectInterface(own.get(), other));
}

TEST(KivSysQueryObjectInterface, SuccessWithoutAReferenceIsNo)
{
    OwnedPtr<TPlainComponent> edit(named<TPlainComponent>(nullptr, u"Edit"_s));
    OwnedPtr<TLyingObject> liar(TLyingObject::Create());
    edit->SetVCLComObject(static_cast<IInterface *>(liar.get()));
    IProbe *probe = nullptr;
    // S_OK with a null pointer has to count as no, here through the component's slot and below on
    // the interface itself.
    EXPECT_FALSE(QueryObjectInterface(edit.get(), probe));
    EXPECT_FALSE(IntfSupports(static_cast<IInterface *>(liar.get()), probe));
    EXPECT_FALSE(IntfImplements(static_cast<IInterface *>(liar.get()), IProbe::iid()));
}

TEST(KivSysQueryObjectInterface, InterfacesAnswerThroughTheirOwnQuery)
{
    auto counted = MakeShared<TInterfacedObject>();
    IInterfaceComponentReference *reference = nullptr;
    EXPECT_FALSE(IntfSupports(counted.get(), reference));
    void *unknown = nullptr;
    EXPECT_TRUE(QueryIntf(counted.get(), IInterface::iid(), &unknown));
    EXPECT_FALSE(IntfImplements(nullptr, IInterface::iid()));
    // The text is the id of COM's IUnknown, here given as a GUID string in place of an iid()
    // value.
    EXPECT_TRUE(IntfImplements(counted.get(), GuidQuery("{00000000-0000-0000-C000-000000000046}")));
}

// Form (IProbe) owns Panel (plain) and Edit (plain, parent Panel, bound to a probe); Panel's
// parent is Form.
class KivSysChains : public ::testing::Test
{
protected:
    // From Edit the owner chain is Edit, Form and the parent chain is Edit, Panel, Form. Form owns
    // both children, so the raw pointers are valid as long as it lives.
    void SetUp() override
    {
        form.reset(named<TProbeComponent>(nullptr, u"Form"_s));
        panel = named<TPlainComponent>(form.get(), u"Panel"_s);
        edit = named<TPlainComponent>(form.get(), u"Edit"_s);
        panel->SetParentComponent(form.get());
        edit->SetParentComponent(panel);
    }

    OwnedPtr<TProbeComponent> form;
    TPlainComponent *panel = nullptr;
    TPlainComponent *edit = nullptr;
};

TEST_F(KivSysChains, InterfaceSearchesStartWhereTheirNamesSay)
{
    OwnedPtr<TBoundProbe> bound(TBoundProbe::Create());
    // Edit could now answer with the word bound; the rows starting there expect Form, which shows
    // that the bound object was passed over.
    edit->SetVCLComObject(static_cast<IInterface *>(bound.get()));
    OwnedPtr<TProbeComponent> lone(named<TProbeComponent>(nullptr, u"Lone"_s));

    struct Case
    {
        const char *name;
        // The pointer type fixes the signature, so one loop can run all the search templates.
        bool (*search)(TComponent *, IProbe *&);
        TComponent *start;
        QString expected; // "" when nothing is found
    };
    // The InOwners and InParents searches test the start itself, so Lone finds Lone. The other two
    // begin one step up, so the same Lone, having no owner, finds nothing.
    const Case cases[] = {
        {"in owners includes the start", FindInterfaceInOwners<IProbe>, lone.get(), u"Lone"_s},
        {"in owners walks up past a bound object", FindInterfaceInOwners<IProbe>, edit, u"Form"_s},
        {"in parents walks the parents", FindInterfaceInParents<IProbe>, edit, u"Form"_s},
        {"owner search skips the start", FindOwnerInterface<IProbe>, lone.get(), QString()},
        {"owner search finds the owner", FindOwnerInterface<IProbe>, edit, u"Form"_s},
        {"parent search skips the start", FindParentInterface<IProbe>, form.get(), QString()},
        {"parent search finds a parent", FindParentInterface<IProbe>, panel, u"Form"_s},
        {"nil start", FindOwnerInterface<IProbe>, nullptr, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Non-null at the start, so a miss has to clear it actively.
        IProbe *probe = reinterpret_cast<IProbe *>(&probe);
        const bool found = c.search(c.start, probe);
        EXPECT_EQ(found, !c.expected.isEmpty());
        // The probe is called only after a hit, because on a miss it is null.
        EXPECT_EQ(found ? probe->probe() : QString(), c.expected);
        if (!found) {
            EXPECT_EQ(probe, nullptr);
        }
    }
}

TEST_F(KivSysChains, ParentSearchUsesTheBoundObjectOnTheWay)
{
    OwnedPtr<TBoundProbe> bound(TBoundProbe::Create());
    panel->SetVCLComObject(static_cast<IInterface *>(bound.get()));
    IProbe *probe = nullptr;
    ASSERT_TRUE(FindParentInterface(edit, probe));
    EXPECT_EQ(probe->probe(), u"bound"_s);
    // FindParentInterface accepted Panel's bound object, but this search looks at the components'
    // own tables and so walks on from Panel to Form.
    ASSERT_TRUE(FindInterfaceInParents(edit, probe));
    EXPECT_EQ(probe->probe(), u"Form"_s);
}

TEST_F(KivSysChains, ClassSearchesLeaveTheReferenceAloneOnAMiss)
{
    // Preset to a recognisable value, so an unwanted write on a miss would show.
    TComponent *found = panel;
    EXPECT_FALSE(FindOwnerOfClass(form.get(), TProbeComponent::classInfo(), found));
    EXPECT_EQ(found, panel);
    // Edit is itself a TPlainComponent, but the search begins at its owner, and Form is of another
    // class.
    EXPECT_FALSE(FindOwnerOfClass(edit, TPlainComponent::classInfo(), found));
    EXPECT_EQ(found, panel);

    TProbeComponent *typed = nullptr;
    // This overload takes the wanted class from the type of the reference.
    EXPECT_TRUE(FindOwnerOfClass(edit, typed));
    EXPECT_EQ(typed, form.get());
    found = nullptr;
    EXPECT_TRUE(FindParentOfClass(edit, TPlainComponent::classInfo(), found));
    EXPECT_EQ(found, panel);
    // Panel does not count as its own parent, and Form is no TPlainComponent, so the earlier
    // result stays.
    EXPECT_FALSE(FindParentOfClass(panel, TPlainComponent::classInfo(), found));
    EXPECT_EQ(found, panel);
}

// Clears its reference when the component it refers to is freed (free notification).
class THolder : public TComponent
{
    KIV_CLASS(THolder, TComponent)

public:
    TComponent *host = nullptr;
    TComponent *parent = nullptr;
    TComponent *GetParentComponent() const override { return parent; }
    // Notices arrive for other components too, so the reference is cleared only when the removed
    // one is the host. The inherited handling runs first.
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == host)
            host = nullptr;
    }

protected:
    using TComponent::TComponent;
};

TEST(KivSysLinks, ALinkedReferenceIsClearedWhenItsTargetDies)
{
    OwnedPtr<TProbeComponent> host(named<TProbeComponent>(nullptr, u"Host"_s));
    OwnedPtr<THolder> holder(THolder::Create(nullptr));
    // Without a parent there is nothing to link to.
    EXPECT_FALSE(LinkParentOfClass(holder.get(), TProbeComponent::classInfo(), holder->host));
    holder->parent = host.get();
    EXPECT_TRUE(LinkParentOfClass(holder.get(), TProbeComponent::classInfo(), holder->host));
    EXPECT_EQ(holder->host, host.get());
    // The holder was created without an owner and its host is linked already; the call still
    // answers true.
    EXPECT_TRUE(LinkOwnerOfClass(holder.get(), TProbeComponent::classInfo(), holder->host));

    // Destroying the host sends the notice that makes the holder clear its reference; otherwise
    // the pointer would dangle.
    host.reset();
    EXPECT_EQ(holder->host, nullptr);
}

} // namespace
} // namespace kiv
