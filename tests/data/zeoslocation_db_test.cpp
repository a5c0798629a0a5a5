/*
 * Runs locations against the demo database and checks real columns and field classes, the sharing
 * of a connection through an alias, and the log written under DEBUG=Y. SetUp obtains the
 * connection, and the tests create their locations under one owner component. The alias list,
 * descriptor registry, debug hook, connection cache and root environment are shared by the whole
 * program, so the fixture's destructor clears them between tests.
 */
#include "data/connections/getconnection.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tkivaliaslist.h"
#include "data/connections/tzconnectioncontrol.h"
#include "data/datasets/kivfields.h"
#include "data/datasets/tkivzeostlocation.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/kivparam.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzconnection.h"
#include "support/demodatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The program parameters of a command line with DEBUG=Y.
class zeoslocation_db_DebugParams : public IrParams
{
public:
    // No interface is offered; the out pointer is cleared so that a caller that overlooks the
    // result does not read an undefined pointer.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    QString ReadString(const QString &, const QString &, const QString &def) override
    {
        return def;
    }
    QString ParamValue(const QString &name) override
    {
        // Only the exact name DEBUG has a value; any other name gives a null string, and the two
        // Read functions hand back the caller's default.
        return name == u"DEBUG"_s ? u"Y"_s : QString();
    }
    int ReadInteger(const QString &, const QString &, int def) override { return def; }
};

// Locations on the demo database through the program's aliases.
class DbZeosLocation : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        const std::string text = kivtest::demoConnectionText();
        ASSERT_FALSE(text.empty());
        conn = GetConnection(QString::fromStdString(text));
    }
    ~DbZeosLocation() override
    {
        // The locations go first, while the connection and the alias they were bound to still
        // exist; the lists and the cached connections follow, and the root environment goes last.
        owner.reset();
        setDebugHook(nullptr);
        AliasListOf(nullptr)->Free();
        DoneDescLists();
        ClearAliasLists();
        ClearConnectionCache();
        DoneRootEnv();
    }

    TZConnection *conn = nullptr;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(DbZeosLocation, TableLocationOpensTheSetupViewAndBindsItsConnectionToTheAlias)
{
    auto *lists = TKIVZeosTLocation::Create(owner.get());
    lists->SetName(u"Lists"_s);
    lists->SetConnection(conn);
    lists->SetListID(u"  SETUP  "_s);
    lists->SetIndexFieldNames(u"ROOTID"_s);
    // The table name is set last, and the text checked next already holds the prefix and the index
    // order: LISTS_V becomes SETUP_LISTS_V with ORDER BY ROOTID.
    lists->SetTableName(u"LISTS_V"_s);
    EXPECT_EQ(lists->SQL()->Text().trimmed(), u"SELECT * FROM SETUP_LISTS_V ORDER BY ROOTID"_s);
    lists->Open();
    EXPECT_GT(lists->RecordCount(), 0);
    // The server's columns are lower case; the names the program uses are upper case.
    ASSERT_NE(lists->FindField(u"ROOTID"_s), nullptr);
    EXPECT_FALSE(lists->FieldByName(u"OBJECTNAME"_s)->AsString().isEmpty());
    EXPECT_FALSE(lists->CanModify());
    // Fields of the system's own classes.
    EXPECT_EQ(lists->FieldByName(u"ROOTID"_s)->ClassType(), TKIVStringField::classInfo());
    EXPECT_EQ(lists->FieldByName(u"INSERTSQL"_s)->ClassType(), TKIVMemoField::classInfo());

    // The connection now carries its transaction control, bound to the alias's descriptor...
    TConnControl *control = ConnControlOf(conn);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ClassType(), TZConnectionControl::classInfo());
    TConnectionDesc *connDesc = lists->ListControl()->GetKIVAliasDesc()->GetConnDesc();
    ASSERT_NE(connDesc, nullptr);
    EXPECT_EQ(control->Desc(), connDesc);
    // ...so that a location of the same alias without a connection finds it there.
    auto *count = TKIVZeosQLocation::Create(owner.get());
    count->SetName(u"Count"_s);
    count->SetListID(u"  SETUP  "_s);
    count->SQL()->SetText(u"select count(*) as N from aliases"_s);
    count->Open();
    // This location was given no connection of its own, so the same pointer here shows that it
    // came through the alias.
    EXPECT_EQ(count->Connection(), conn);
    EXPECT_EQ(count->FieldByName(u"N"_s)->AsInteger(), 3);
}

TEST_F(DbZeosLocation, DebugParameterSendsTheStatementsWithTheirDurationsToTheLog)
{
    QTemporaryDir dir;
    // The log asks the lambda for its folder, so dir is declared first and outlives both the log
    // and the scope.
    DiagnosticLog log([&dir] { return dir.path(); });
    ScopedDiagnosticLog scope(log);
    zeoslocation_db_DebugParams params;
    applyDebugParameter(params);

    auto *update = TKIVZeosQLocation::Create(owner.get());
    update->SetName(u"Touch"_s);
    update->SetConnection(conn);
    // A select that yields no row lets Execute run a real statement without changing data.
    update->SQL()->SetText(u"select 1 where false"_s);
    update->Execute();

    QFile file(log.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u"Debug : before Touch.ExecSQL: select 1 where false"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"( duration = "_s)) << text.toStdString();
}

} // namespace
} // namespace kiv
