/*
 * Runs scripts stored in a database copy through the started application. SetUp connects, fills
 * the list registry and gives the application its script and settings data sets; the tests then
 * execute a stored calculation or open a root, before or after the packages are compiled. The
 * application, registry and connection cache are reached through global functions, so TearDown has
 * to clear them for the next test.
 */
#include "app/tstartup.h"
#include "data/connections/getconnection.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/tkivzeostlocation.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "env/scriptvalues.h"
#include "platform/core/environment.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzreadonlyquery.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/declarations/trootcls.h"
#include "script/events/ty.h"
#include "support/demodatabase.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

using namespace Qt::StringLiterals;

// The real engine over a private copy of the demo database: the stored scripts' view as the
// application's source through a table location, the settings table registered, the registry
// loaded from the lists' metadata.
class DbAppScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivb"_s});
        AddCoreStartupSteps(startup);
        startup.start();
        // A failure here leaves SetUp at once and skips the test body, but TearDown still runs,
        // with `conn` and `app` null.
        ASSERT_TRUE(demo.isReady());
        conn = GetConnection(QString::fromStdString(demo.connectionText()));
        aliases.reset(AliasListOf(nullptr));
        app = GetKIVApp();
        TKIVDescList *registry = DescLists();
        registry->LoadListsFrom(query(u"select * from setup_lists_v"_s));
        registry->LoadPropsFrom(query(u"select * from setup_listfld_v"_s));
        // Comes after both loads, since links can be resolved only once the lists and their
        // properties are present.
        registry->ResolveLinks();
        app->AddScriptDataSet(location(u"SETUP_SCRIPTS_V"_s));
        AddSettingsDataSet(location(u"SETUP_VALLIST_V"_s));
    }
    void TearDown() override
    {
        // The application goes first because it was given a data set that `owner` holds. The data
        // sets go next, before the connection cache is cleared, because they use its connection.
        DoneKIVApp();
        owner.reset();
        aliases.reset();
        DoneDescLists();
        ClearAliasLists();
        ClearConnectionCache();
        DoneConnDescList();
        startup.stop();
        setProgramArguments({});
    }

    // The data set belongs to `owner`, so callers must not free it. It is returned open, unlike
    // the one from location().
    TDataSet *query(const QString &sql)
    {
        TZReadOnlyQuery *rows = TZReadOnlyQuery::Create(owner.get());
        rows->SetConnection(conn);
        rows->SQL()->SetText(sql);
        rows->Open();
        return rows;
    }
    TDataSet *location(const QString &table)
    {
        auto *made = TKIVZeosTLocation::Create(owner.get());
        made->SetConnection(conn);
        made->SetIndexFieldNames(u"ROOTID"_s);
        made->SetTableName(table);
        return made;
    }
    // Builds the calculation into a fresh component and runs its TY on 1200; the top after it.
    double calculate()
    {
        // A new target for each call, so FindComponent cannot find what an earlier call built.
        TComponent *target = TComponent::Create(owner.get());
        app->ExecuteScript(target, u"Демо.Расчет"_s);
        auto *ty = dynamic_cast<TY *>(target->FindComponent(u"Расчет"_s));
        // The results -1 (nothing built) and -2 (empty stack) cannot be mistaken for the expected
        // 24000 or 60.
        if (!ty)
            return -1;
        const OwnedPtr<TYA> args(TYA::Create(nullptr));
        args->Add(tyrFloat::Create(1200));
        EXPECT_EQ(ty->Execute(args.get()), 0);
        return args->Top() ? args->Top()->AsFloat() : -2;
    }

    TStartup startup;
    kivtest::DemoDatabase demo;
    TZConnection *conn = nullptr;
    OwnedPtr<TKIVAliasList> aliases;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TKIVApp *app = nullptr;
};

// The same stored text is calculated twice: 1200 * 20 = 24000 before CompilePackages and 1200 / 20
// = 60 after it. The first calculation must therefore stay ahead of the compile call.
TEST_F(DbAppScripts, ThePackagesDecideWhatTheStoredCalculationBuilds)
{
    // Before the packages: no "НДС" in the root class, the rate times the amount.
    EXPECT_DOUBLE_EQ(calculate(), 1200.0 * 20);
    // An executed script must leave no name behind on the stack.
    EXPECT_TRUE(app->NameStack().isEmpty()) << app->NameStack().join(u' ').toStdString();
    app->CompilePackages();
    Variant net;
    RootCls()->CalcFormula(net, u"БезНДС(1200)"_s);
    EXPECT_DOUBLE_EQ(net.toDouble(), 1000);
    // With "НДС" compiled the same text divides.
    EXPECT_DOUBLE_EQ(calculate(), 1200.0 / 20);
}

TEST_F(DbAppScripts, AWorkWindowRootOverTheCounterparties)
{
    Variant result;
    app->OpenRoot(result, nullptr, u"Демо.Расчет"_s, u"контрагенты"_s, nullptr);
    // The root comes back as an object inside a Variant; the ASSERT below keeps a wrong type or an
    // empty result from being dereferenced.
    auto *root = dynamic_cast<TKIVRoot *>(VariantToObject(result));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), u"KIVRoot_1"_s);
    EXPECT_EQ(root->MasterListID(), u"контрагенты"_s);
    EXPECT_EQ(root->MasterListName(), u"ObjTable"_s);
    EXPECT_EQ(root->MasterScriptID(), u"Демо.Расчет"_s);
    // Shows that the script was executed into the new root: this is the component calculate()
    // looks for as well.
    EXPECT_NE(root->FindComponent(u"Расчет"_s), nullptr);
}

} // namespace
} // namespace kiv
