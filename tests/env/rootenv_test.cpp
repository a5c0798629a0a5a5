#include "env/databasekind.h"
#include "env/kivenvintf.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/core/varianttesting.h"
#include "support/fakeclsroot.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

TEST(RootEnvContract, InterfacesKeepTheirGuids)
{
    struct Case
    {
        const InterfaceId &id;
        const char *guid;
    };
    const Case cases[] = {
        {IClsRoot::iid(), "{7E07796A-5F51-4C0A-875B-F09EB988DDEA}"},
        {ICompItem::iid(), "{AA88A35B-9732-4B25-AF51-AA33EB6DA649}"},
        {IConstArrayItem::iid(), "{C86987F6-09F9-4680-BB4A-543C4D49DC28}"},
        {IVarArrayItem::iid(), "{EFA96A39-1A3C-424E-9EC3-8A17BE138126}"},
        {IComp::iid(), "{39781409-5254-460D-A33B-68063005A73A}"},
        {ICls::iid(), "{39781409-5254-460D-A33B-68063005A73A}"},
        {IEntryItem::iid(), "{73C640A1-0364-4699-A57E-0EB21E4375F3}"},
        {IrParams::iid(), "{C5284D37-B701-4314-B46E-ACE86DD6306F}"},
        {IrRunner::iid(), "{A02B3D4B-9491-4406-B2B5-748B2D511A8E}"},
        {IrApp::iid(), "{BE39E7EE-87AC-457D-89EC-7F0454552521}"},
        {IrAppRoot::iid(), "{3EB10346-2AE5-4D71-8A55-BF86E23398C3}"},
        {IrActionCtrl::iid(), "{7EE652CE-72F9-44D9-8197-DC266D66A927}"},
        {IrTrnCtrl::iid(), "{665D75A0-9DCB-4B8D-B5DE-29572C5D1272}"},
        {IrVerCtrl::iid(), "{B0902CD1-5DDE-43BE-AF57-6EE85CE6B891}"},
        {IrMainF::iid(), "{9F5C2520-0BF5-4B2E-ADEB-A48BEF28E5A2}"},
        {IrStatusPanel::iid(), "{93AE2A81-9E40-4EFE-ACDB-235C6461DB96}"},
        {IrSetupFr::iid(), "{B292E6D1-10F5-4FDC-BBAC-A8C462C8A7E2}"},
        {IrMultiSelect::iid(), "{B61434A7-64F6-452F-BACE-DFE87DF7FB79}"},
        {IDispatchLike::iid(), "{00020400-0000-0000-C000-000000000046}"},
        {IClsIntf::iid(), "{C16A7EE4-37DA-4CB4-BBC4-8804DC3A4758}"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.id.guid, c.guid) << c.id.name;
}

// A counted service that tells when it is released.
class CountedAliases : public IrAliases
{
public:
    explicit CountedAliases(bool &released)
        : m_released(released)
    { }
    ~CountedAliases() override { m_released = true; }
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    void RollbackAll() override { }

private:
    bool &m_released;
};

// A service implemented by an owned component.
class TProbeLists : public TComponent, public IrLists
{
    KIV_CLASS(TProbeLists, TComponent)

public:
    static void describe(ClassBuilder<TProbeLists> &c) { c.implements<IrLists>(); }
    IrListDesc *GetListDesc(const QString &) override { return nullptr; }
    void ListsHook() override { }

protected:
    explicit TProbeLists(TComponent *owner)
        : TComponent(owner)
    { }
};

class RootEnvironment : public testing::Test
{
protected:
    void SetUp() override { InitRootEnv(); }
    void TearDown() override
    {
        DoneRootEnv();
        setSharedRootEnvHooks(nullptr, nullptr);
    }
};

TEST_F(RootEnvironment, IsCreatedPublishedAndFreedByTheModuleThatCreatedIt)
{
    TRootEnv *env = RootEnv();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(GetSharedRootEnv(), env);
    EXPECT_EQ(env->PrimaryEnv(), env);
    InitRootEnv();
    EXPECT_EQ(RootEnv(), env);

    const WeakRef<TRootEnv> watch(env);
    DoneRootEnv();
    EXPECT_EQ(RootEnv(), nullptr);
    EXPECT_EQ(GetSharedRootEnv(), nullptr);
    EXPECT_FALSE(watch);
}

TRootEnv *g_otherModulesEnv = nullptr;

TEST_F(RootEnvironment, APublishedEnvironmentIsSharedAndLeftToItsCreator)
{
    DoneRootEnv();
    setSharedRootEnvHooks(
        [] { return g_otherModulesEnv; }, [](TRootEnv *env) { g_otherModulesEnv = env; });
    g_otherModulesEnv = TRootEnv::Create();
    const WeakRef<TRootEnv> watch(g_otherModulesEnv);

    InitRootEnv();
    EXPECT_EQ(RootEnv(), g_otherModulesEnv);
    DoneRootEnv();
    EXPECT_EQ(RootEnv(), nullptr);
    EXPECT_EQ(g_otherModulesEnv, watch.get());
    ASSERT_TRUE(watch);
    FreeAndNil(g_otherModulesEnv);
}

TEST_F(RootEnvironment, StartUpResetsValueHooksAndDatabaseKind)
{
    DoneRootEnv();
    SetDatabaseKind(u"Protocol=oracle;Provider=MSDASQL"_s);
    ASSERT_EQ(DatabaseKind().Kind, TDatabaseKind::Oracle);
    ASSERT_TRUE(DatabaseKind().Msdasql);
    TScriptValueHooks hooks;
    hooks.variantToObject = [](const Variant &) -> TObject * { return nullptr; };
    setScriptValueHooks(hooks);

    InitRootEnv();
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::Unknown);
    EXPECT_FALSE(DatabaseKind().Msdasql);
    const OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    EXPECT_EQ(VariantToObject(ObjectToVariant(component.get())), component.get());
}

TEST_F(RootEnvironment, CountedServiceIsKeptUntilReplaced)
{
    bool firstReleased = false;
    bool secondReleased = false;
    RootEnv()->setService<IrAliases>(std::make_shared<CountedAliases>(firstReleased));
    EXPECT_FALSE(firstReleased);
    ASSERT_NE(RootEnv()->service<IrAliases>(), nullptr);

    RootEnv()->setService<IrAliases>(std::make_shared<CountedAliases>(secondReleased));
    EXPECT_TRUE(firstReleased);
    EXPECT_FALSE(secondReleased);

    DoneRootEnv();
    EXPECT_TRUE(secondReleased);
}

TEST_F(RootEnvironment, OwnedServiceReadsNilOnceItsImplementerIsFreed)
{
    TProbeLists *lists = TProbeLists::Create(nullptr);
    RootEnv()->setService<IrLists>(lists);
    EXPECT_EQ(RootEnv()->service<IrLists>(), static_cast<IrLists *>(lists));
    EXPECT_EQ(RootEnv()->service<IrAliases>(), nullptr);

    lists->Free();
    EXPECT_EQ(RootEnv()->service<IrLists>(), nullptr);
}

TEST_F(RootEnvironment, FirstHostStaysWithItsLateBoundView)
{
    TRootEnv *env = RootEnv();
    EXPECT_EQ(env->Host(), nullptr);
    EXPECT_TRUE(env->HostVariant().isEmpty());
    env->SetHost(nullptr);
    EXPECT_EQ(env->Host(), nullptr);

    auto first = std::make_shared<FakeClsRoot>();
    env->SetHost(first);
    env->SetHost(std::make_shared<FakeClsRoot>());
    EXPECT_EQ(env->Host(), first.get());
    EXPECT_EQ(env->HostDispatch().get(), &first->dispatch);
    EXPECT_EQ(env->HostVariant().type(), varDispatch);
    EXPECT_EQ(env->HostVariant().toDispatch()->invoke(u"RoundSum"_s, {}), Variant(u"RoundSum"_s));

    // The environment keeps the host alive.
    const std::weak_ptr<FakeClsRoot> watch = first;
    first.reset();
    EXPECT_FALSE(watch.expired());
    DoneRootEnv();
    EXPECT_TRUE(watch.expired());
}

TEST_F(RootEnvironment, HostWithoutLateBoundViewLeavesTheVariantEmpty)
{
    RootEnv()->SetHost(std::make_shared<FakeClsRoot>(false));
    EXPECT_NE(RootEnv()->Host(), nullptr);
    EXPECT_EQ(RootEnv()->HostDispatch(), nullptr);
    EXPECT_TRUE(RootEnv()->HostVariant().isEmpty());
}

TEST_F(RootEnvironment, AttachFillsAnEmptyHolderOnly)
{
    TRootEnv *env = RootEnv();
    EXPECT_EQ(env->Count(), 0);
    EXPECT_EQ(env->Items(0), nullptr);

    TRootEnvHolder holder;
    env->Attach(holder);
    EXPECT_EQ(holder.Env, env);
    EXPECT_EQ(holder.PrimaryEnv, env);
    EXPECT_EQ(env->Count(), 1);
    EXPECT_EQ(env->Items(0), env);

    env->Attach(holder);
    TRootEnvHolder taken {env, nullptr};
    env->Attach(taken);
    EXPECT_EQ(taken.PrimaryEnv, nullptr);
    EXPECT_EQ(env->Count(), 1);
}

} // namespace
} // namespace kiv
