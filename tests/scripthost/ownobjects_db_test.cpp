// The own-objects library's rows run by scripts against a private copy of the demo database, as
// the program has it after login: the list registry read from its LISTS, the setup alias's
// settings table registered, the aliases bound to the connection.
#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tkivaliaslist.h"
#include "data/connections/tzconnectioncontrol.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "data/services/settingstable.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzreadonlyquery.h"
#include "scriptharness.h"
#include "support/demodatabase.h"
#include "support/pgsession.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A procedure list of the documents with the filter and order parameters.
constexpr char kDocumentsFixture[] = "object Fixture: TComponent\n"
                                     "  object Documents: TKIVZeosSPList\n"
                                     "    ListID = 'документы'\n"
                                     "    SPExec.Params = ':FILTER, :ORDER'\n"
                                     "  end\n"
                                     "end\n";

class DbOwnObjectsScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript"_s});
        ASSERT_TRUE(demo.isReady());
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(u"documents.txt"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDocumentsFixture);
    }
    void TearDown() override
    {
        ClearSettingsDataSets();
        owner.reset();
        DoneDescLists();
        aliases.reset();
        ClearAliasLists();
        ClearConnectionCache();
    }

    // After the system started: what the shell does after login.
    void login()
    {
        text = QString::fromStdString(demo.connectionText());
        TZConnection *conn = GetConnection(text);
        aliases.reset(AliasListOf(nullptr));
        for (const QString &alias : {u"  SETUP  "_s, u"KIV"_s})
            TZConnectionControl::Create(conn)->SetDesc(aliases->FindAlias(alias)->GetConnDesc());
        aliases->FindAlias(u"KIV"_s)->GetConnDesc()->SetSelectProcKind(spkSelect);
        ASSERT_NE(OpenSettingsTable(owner.get(), u"  SETUP  "_s), nullptr);
        TKIVDescList *registry = DescLists();
        registry->LoadListsFrom(metadata(conn, u"select * from setup_lists_v"_s));
        registry->ResolveLinks();
        registry->LoadPropsFrom(metadata(conn, u"select * from setup_listfld_v"_s));
        registry->ResolveLinks();
    }
    scriptharness::Outcome run(const QByteArray &program)
    {
        return scriptharness::Run(
            {u"-f"_s, folder.filePath(u"documents.txt"_s), u"-c"_s, text, u"-m"_s, u"-"_s},
            program);
    }
    TDataSet *metadata(TZConnection *conn, const QString &sql)
    {
        TZReadOnlyQuery *rows = TZReadOnlyQuery::Create(owner.get());
        rows->SetConnection(conn);
        rows->SQL()->SetText(sql);
        rows->Open();
        return rows;
    }

    kivtest::DemoDatabase demo;
    QTemporaryDir folder;
    QString text;
    OwnedPtr<TKIVAliasList> aliases;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(DbOwnObjectsScripts, ListsSettingsAndParametersOfTheDemo)
{
    scriptharness::System system;
    login();
    if (HasFatalFailure())
        return;
    const scriptharness::Outcome outcome
        = run("var L: TKIVListDesc; Q: TZQuery; A: Integer;\n"
              "begin\n"
              "  L := FindListDesc('контрагенты');\n"
              "  Echo(L <> nil);\n"
              "  Echo(L = FindListDesc('КОНТРАГЕНТЫ'));\n"
              "  Echo(FindListDesc('нет такого') = nil);\n"
              "  Echo(Fixture.GetValueA('orgtown'));\n"
              "  Fixture.SetValueA('ORGTOWN', 'Тверь');\n"
              "  Fixture.SetValueA('НОВЫЙ', 'ключ');\n"
              "  Echo(Fixture.GetValueA('orgtown'));\n"
              "  Documents.Open;\n"
              "  Echo(Documents.RecordCount > 2);\n"
              "  A := Documents.RecordCount;\n"
              "  Documents.SetParam('FILTER', 'ID = 2', False);\n"
              "  Echo(Documents.GetParam('FILTER', 0));\n"
              "  Documents.SetParam('FILTER', 'ID = 2', True);\n"
              "  Echo(Documents.Active);\n"
              "  Echo(Documents.RecordCount = A);\n"
              "  Echo(Copy(Documents.GetParam('FILTER', 0), 1, 10));\n"
              "  Echo(Documents.FieldByName('DOCNO').PropDesc <> nil);\n"
              "  Echo(Documents.FieldByName('DOCNO').PropDescOwner <> nil);\n"
              "  Q := CreateComponent('TZQuery');\n"
              "  Q.Connection := Connection;\n"
              "  Q.SQL.TEXT := 'select 1 as plain';\n"
              "  Q.OPEN;\n"
              "  Echo(Q.FieldByName('plain').PropDesc = nil);\n"
              "  Echo(Q.FieldByName('plain').PropDescOwner = nil);\n"
              "  FreeObject(Q)\n"
              "end.\n");
    const char *const expected[] = {
        "True", "True", "True", // the registry read from the demo's LISTS
        "Самара", "Тверь", // the setting as stored, then as written
        "True", "ID = 2", "True", "True",
        // The documents' FILTER carries the list's fixed search: a reopen puts it back.
        "DOCDATE>='", "True",
        "True", // a list field's descriptor and the property component it is filed under
        "True", "True", // a plain query's field has neither
    };
    std::string lines;
    for (const char *line : expected)
        lines += std::string(line) + "\n";
    EXPECT_EQ(outcome.output.toStdString(), lines);
    // The settings reached the server's table.
    kivtest::PgSession other(demo.pgConnectionText());
    for (const auto &[key, value] : {std::pair {"ORGTOWN", "Тверь"}, {"НОВЫЙ", "ключ"}}) {
        const kivtest::PgResult rows
            = other.query("select vstring from setup_vallist where upper(rootid) = $1", {key});
        ASSERT_EQ(rows.rows.size(), 1u) << key;
        EXPECT_EQ(rows.text(0, "vstring"), value) << key;
    }
}

} // namespace
} // namespace kiv
