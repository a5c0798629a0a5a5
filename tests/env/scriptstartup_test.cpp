#include "env/scriptstartup.h"
#include "env/trootenv.h"
#include "foundation/kivparam.h"
#include "platform/core/environment.h"
#include "support/fakeclsroot.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

QStringList g_calls;

TEST(ScriptStartUp, LibrariesRegisterInTheirFixedOrder)
{
    g_calls.clear();
    TScriptLibraryRegistrations libraries;
    // Filled out of order on purpose: the order is the engine's, not the caller's.
    libraries.RegisterDataSetsScriptLib = [] { g_calls.append(u"DataSets"_s); };
    libraries.RegisterControlScriptClasses = [] { g_calls.append(u"Controls"_s); };
    libraries.RegisterDsProcScriptLib = [] { g_calls.append(u"DsProc"_s); };
    libraries.RegisterGlobalsScriptLib = [] { g_calls.append(u"Globals"_s); };
    libraries.RegisterStdScriptLibraries = [] { g_calls.append(u"Std"_s); };
    RegisterScriptLibraries(libraries);
    EXPECT_EQ(
        g_calls, QStringList({u"Std"_s, u"Globals"_s, u"DsProc"_s, u"Controls"_s, u"DataSets"_s}));
}

class ScriptStartUpParams : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        RootEnv()->SetHost(m_host);
        m_host->answer = &m_item;
    }
    void TearDown() override
    {
        DoneRootEnv();
        setParamConstHook({});
        setProgramArguments({});
    }

    std::shared_ptr<FakeClsRoot> m_host = std::make_shared<FakeClsRoot>();
    FakeItem m_item;
};

TEST_F(ScriptStartUpParams, ParamsFillTheirSlotOnceAndPublishTheirConstants)
{
    setProgramArguments({u"/opt/kiv/kivb"_s, u"DEBUG=Y"_s, u"user/secret"_s, u"=x"_s});
    InstallProgramParams();

    IrParams *params = RootEnv()->service<IrParams>();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->ParamValue(u"debug"_s), u"Y"_s);
    const QStringList published {u"AddConst kivDEBUG Y"_s, u"AddConst kivREG DEFAULT"_s};
    EXPECT_EQ(m_host->log, published);
    // The fake answers one item for every constant, as the host does for a name given again:
    // the item keeps the caption of its first registration.
    EXPECT_EQ(m_item.caption, u"ParamStr(1) = 'DEBUG=Y'"_s);

    setProgramArguments({u"/opt/kiv/kivb"_s, u"DEBUG=N"_s});
    InstallProgramParams();
    EXPECT_EQ(RootEnv()->service<IrParams>(), params);
    EXPECT_EQ(m_host->log, published);
}

// Start-up reads the parameters before the script host exists and stores them into the slot
// itself: installing then publishes their constants, once.
TEST_F(ScriptStartUpParams, ParamsStoredBeforeTheHostArePublishedOnceWhenInstalled)
{
    setParamConstHook({});
    setProgramArguments({u"/opt/kiv/kivb"_s, u"DEBUG=Y"_s});
    const std::shared_ptr<TrParams> early = MakeShared<TrParams>();
    RootEnv()->setService<IrParams>(std::shared_ptr<IrParams>(early));
    EXPECT_TRUE(m_host->log.isEmpty());

    InstallProgramParams();
    InstallProgramParams();
    EXPECT_EQ(RootEnv()->service<IrParams>(), static_cast<IrParams *>(early.get()));
    EXPECT_EQ(m_host->log, (QStringList {u"AddConst kivDEBUG Y"_s, u"AddConst kivREG DEFAULT"_s}));
}

} // namespace
} // namespace kiv
