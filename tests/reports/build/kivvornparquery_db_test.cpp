/*
 * Runs the data keys against a PostgreSQL database and checks both the data sets they leave and
 * what becomes of the open transaction. A test passes a key text to run, which gathers the shown
 * texts in messages and lets a callback look into the TRF; scalar reads the tables back over the
 * same connection, so it sees uncommitted rows. SetUp installs process-wide hooks before it starts
 * the transaction, and TearDown rolls back and clears them, so that one test does not affect the
 * next. DbBuildRefresh adds what is needed to build a report file.
 */
#include "data/pgconnection.h"
#include "env/trootenv.h"
#include "keytextrun.h"
#include "platform/classes/tstrings.h"
#include "platform/core/codepage.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzreadonlyquery.h"
#include "reportdatasets.h"
#include "reports/build/kivvorn_buildpasses.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndlgkeys.h"
#include "reports/language/kivvorndlgmodel.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornfilekeys.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "support/demodatabase.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace parquerydbtest {

// The data keys over the demo database, each case inside a transaction that is rolled back at
// its end, as the user's unsaved work of a period would be.
class DbDataKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the connection fails, the assertion ends SetUp and the test body is skipped, but
        // TearDown still runs.
        ASSERT_TRUE(kiv::datatest::connectToServer(conn.get(), kivtest::demoPgConnectionText()));
        InitRootEnv();
        reportharness::InstallReportDataSets(conn.get());
        const TKeyProcRegistration families[] = {RegisterRunControlKeys, RegisterVariableKeys,
            RegisterFlowKeys, RegisterDataKeys, RegisterDialogKeys};
        m_procs = BuildKeyProcs(families);
        InstallFormatExpander();
        InstallBuildRun();
        InstallFieldRefResolver();
        // The transaction is opened here and not by the keys, so a test can tell whether a failing
        // key has ended it.
        conn->StartTransaction();
    }
    void TearDown() override
    {
        // Asked first, because TearDown also runs after a SetUp that stopped before the
        // transaction was started.
        if (conn->InTransaction())
            conn->Rollback();
        SetFormatFieldResolver(nullptr);
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
        // The data sets were given a plain pointer to conn, which is destroyed with the fixture,
        // so it must not stay installed.
        reportharness::InstallReportDataSets(nullptr);
        DoneRootEnv();
        // The flag lives outside the fixture, so a value left by a stopped run would reach the
        // next test.
        VornStopped = false;
    }

    // Returns false when a failing statement ended the run. Failures that a key merely records in
    // "LastErrText", as -TRYEXEC and -INSERTINTOTABLE do, still give true.
    bool run(const std::string &text, const std::function<void(TRF &)> &inspect = {})
    {
        return reporttest::RunKeyText(m_procs, text, messages, inspect);
    }

    // The first column of the first row of a query on the test's connection.
    std::string scalar(const char *sql)
    {
        // The query must yield a row, since the first field is read without a check. An aggregate
        // without GROUP BY does so even over an empty table.
        OwnedPtr<TZReadOnlyQuery> q {TZReadOnlyQuery::Create(nullptr)};
        q->SetConnection(conn.get());
        q->SQL()->SetText(QString::fromUtf8(sql));
        q->Open();
        return q->Fields(0)->AsString().toStdString();
    }

    std::string shown() const { return messages.join(u'|').toStdString(); }

    OwnedPtr<TZConnection> conn {TZConnection::Create(nullptr)};
    QStringList messages;
    TKeyProcArray m_procs {};
};

TEST_F(DbDataKeys, MainQueriesAndCachedNamedTablesReadTheDemoTables)
{
    std::string kinds;
    EXPECT_TRUE(run("-REPQ \"select id, region from rep_sales where id > 0 order by id\" "
                    "-OPEN R \"select code, caption, sortno from rep_regions order by sortno\" "
                    "CASH \"code, sortno\" ORDERED sortno DESC "
                    "-MES \"[*A.ID] [*A.REGION] [*R.CODE?SORTNO=2]\"",
        [&](TRF &rf) {
            TVornData *a = PartDatas(CurPart(rf)).GetItem(0);
            TVornData *r = RunDatas(rf).FindByAlias("R");
            // A failed ASSERT inside the lambda leaves the lambda, not the test; kinds then stays
            // empty and the comparison below fails as well.
            ASSERT_NE(r, nullptr);
            ASSERT_TRUE(r->Cache);
            kinds = std::to_string(a->Kind) + std::to_string(r->Kind) + " "
                + std::to_string(r->Cache->CachedCount) + " "
                + std::to_string(r->Cache->OrderedIndex) + std::to_string(r->Cache->Ascending) + " "
                + std::to_string(rf.ReportQueryCount);
        }))
        << shown();
    // Read in order: both data sets have kind 0; two fields are cached (code and sortno); the
    // ordering field has index 1, sortno, with Ascending 0 for DESC; and one report query is
    // counted, since -OPEN adds none.
    EXPECT_EQ(kinds, "00 2 10 1");
    // The first record of A gives "1 Север", and the lookup SORTNO=2 finds the region whose code
    // is S.
    EXPECT_NE(shown().find("1 Север S"), std::string::npos) << shown();
}

TEST_F(DbDataKeys, DialogTablesTakeTheirAlternativesFromReportQueries)
{
    // A named table and the part's data set A, found by alias in any case; the formats read
    // the current record through field references.
    std::vector<TDlgPair> items[4];
    // The four boxes cover a named table written in lower case, an unknown table, an empty key
    // format and the part's own data set. The two formats after the table name give the key and
    // the caption of an alternative, worked out for one record after another.
    EXPECT_TRUE(run("-REPQ \"select id from rep_sales where id between 1 and 2 order by id\" "
                    "-OPEN R \"select code, caption from rep_regions order by sortno\" "
                    "-DIALOGSHOWING Off -DIALOG "
                    "COMBOBOX VAR A TABLE r \"[*R.CODE]\" \"[*R.CODE]: [*R.CAPTION]\" "
                    "COMBOBOX VAR B TABLE NOSUCH x y "
                    "COMBOBOX VAR C TABLE R \"\" \"[*R.CAPTION]\" "
                    "COMBOBOX VAR D TABLE a \"[*A.ID]\" \"№[*A.ID]\" "
                    "SHOW KIND ОставлятьПослеДалее",
        [&](TRF &rf) {
            ASSERT_TRUE(rf.Dialog);
            for (int i = 0; i < 4; ++i) {
                const TDlgCell &cell = *rf.Dialog->Cells.Cell(i);
                items[i].assign(cell.Items.begin(), cell.Items.end());
            }
        }))
        << shown();
    // The items hold text in the ANSI code page, so the expected UTF-8 literals are converted
    // before they are compared.
    const auto ansi = [](const char *utf8) { return toAnsi(QString::fromUtf8(utf8)); };
    EXPECT_EQ(items[0],
        (std::vector<TDlgPair> {
            {"N", ansi("N: Север")}, {"S", ansi("S: Юг")}, {"X", "X: A & B <c> \"q\""}}));
    // An unknown table leaves the list empty and does not end the run.
    EXPECT_TRUE(items[1].empty());
    // An empty key format still gives one item per record, each with an empty key.
    EXPECT_EQ(items[2],
        (std::vector<TDlgPair> {{"", ansi("Север")}, {"", ansi("Юг")}, {"", "A & B <c> \"q\""}}));
    EXPECT_EQ(items[3], (std::vector<TDlgPair> {{"1", ansi("№1")}, {"2", ansi("№2")}}));
}

TEST_F(DbDataKeys, FieldsOfTableDefineAHandMadeTableLikeTheDatabaseTable)
{
    std::vector<std::string> fields;
    // The query text is empty, so the columns come from rep_sales and the records from VALS: eight
    // values, split at the commas, for eight columns.
    EXPECT_TRUE(run("-OPEN T \"\" FIELDSOFTABLE rep_sales VALS \"7, Запад, 4, 1.5, 2, "
                    "01.02.2024, True, x\"",
        [&](TRF &rf) {
            TVornData *t = RunDatas(rf).FindByAlias("T");
            ASSERT_NE(t, nullptr);
            // Names are put in lower case so that the comparison does not depend on the case in
            // which the table definition delivers them.
            for (int i = 0; i < t->Fields.Count(); ++i)
                fields.push_back(toAnsi(fromAnsi(t->Fields.GetItem(i)->FieldName).toLower()) + ":"
                    + std::to_string(int(t->Fields.GetItem(i)->FieldType)));
            EXPECT_EQ(t->Kind, rdtHandle);
            // One record, the one from VALS: the rows of rep_sales itself are not taken over.
            EXPECT_EQ(t->StoredRecordCount(), 1);
        }))
        << shown();
    EXPECT_EQ(fields,
        (std::vector<std::string> {
            "id:3", "region:1", "month:3", "qty:6", "amount:6", "sold_on:11", "paid:5", "note:1"}));
}

// A failing EXEC, REPQ or OPEN ends the run with the server's message; the open transaction
// and the work done before the failure stay.
TEST_F(DbDataKeys, FailingStatementsEndTheRunAndTheTransactionServesOn)
{
    // The three failures arise at different points: a duplicate key while inserting, an unknown
    // column and an unknown table.
    const struct
    {
        const char *keys;
        const char *message;
    } cases[] = {
        {"-EXEC \"insert into rep_empty values (1, 'a'), (1, 'b')\"", "rep_empty_pkey"},
        {"-REPQ \"select nope from rep_sales\"", "nope"},
        {"-OPEN T \"select * from no_such_table\"", "no_such_table"},
    };
    for (const auto &c : cases) {
        // This row is the work done before the failure, which has to survive it.
        EXPECT_TRUE(run("-EXEC \"insert into rep_empty values (7, 'kept')\""));
        EXPECT_FALSE(run(std::string(c.keys) + " -MES after")) << c.keys;
        EXPECT_NE(shown().find(c.message), std::string::npos) << shown();
        EXPECT_EQ(shown().find("after"), std::string::npos) << shown();
        EXPECT_TRUE(conn->InTransaction()) << c.keys;
        // PostgreSQL refuses further statements in a transaction that an error has aborted, so
        // this insert passes only if the failure was confined to its own statement.
        EXPECT_TRUE(run("-EXEC \"insert into rep_empty values (8, 'next')\""));
        EXPECT_EQ(scalar("select string_agg(name, ',' order by id) from rep_empty"), "kept,next")
            << c.keys;
        // Takes out rows 7 and 8; otherwise the next case would break the primary key with its own
        // row 7.
        conn->Rollback();
        conn->StartTransaction();
    }
}

// A linked data set requeried for each main record whose query fails on the third record: the
// build ends with the server's message, writes no report and leaves the transaction usable.
class DbBuildRefresh : public DbDataKeys
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        DbDataKeys::SetUp();
        const TKeyProcRegistration families[] = {RegisterRunControlKeys, RegisterVariableKeys,
            RegisterFlowKeys, RegisterFileKeys, RegisterOutputKeys, RegisterDataKeys};
        // Replaces the table built by the base class: the file and output keys are needed here,
        // the dialog keys are not.
        m_procs = BuildKeyProcs(families);
        // Saved before InstallBuildPasses, so that TearDown can put back the hooks that were in
        // force until then.
        m_hooks = PrepareHooks();
        InstallBuildPasses();
    }
    void TearDown() override
    {
        // The build's own hooks go first; the base class then rolls back and clears the rest.
        SetPrepareHooks(m_hooks);
        SetBuildServices({});
        SetFormatFieldBinder(nullptr);
        DbDataKeys::TearDown();
    }

    QTemporaryDir m_folder;
    TPrepareHooks m_hooks;
};

TEST_F(DbBuildRefresh, AFailingRequeryEndsTheBuildAndTheTransactionServesOn)
{
    const std::string report = m_folder.filePath(QStringLiteral("refresh.txt")).toStdString();
    // Appended piece by piece: GCC 12 at -O3 misreads a literal joined to a string.
    std::string keys = "-FILE \"";
    keys += report;
    // For main record 1 the condition is 1 / -2 = 0 and for record 2 it is 1 / -1 = -1, so both
    // run without an error and find no lines. Record 3 divides by zero, in the middle of the
    // build.
    keys += "\" -REPQ \"select id, region from rep_sales order by id\" "
            "-REPQ \"select sale_id, item from rep_sale_lines where sale_id = [*A.ID] "
            "and 1 / ([*A.ID] - 3) = 1 order by line_no\" REFRESHBY EachRec "
            "-LINK \"ID\" \"SALE_ID\" -REPBUILD -MES after";
    EXPECT_TRUE(run("-EXEC \"insert into rep_empty values (7, 'kept')\""));
    EXPECT_FALSE(run(keys));
    EXPECT_NE(shown().find("division by zero"), std::string::npos) << shown();
    EXPECT_EQ(shown().find("after"), std::string::npos) << shown();
    // Two main records were passed before the failure, yet not even a partial file may be left.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(report)));
    EXPECT_TRUE(conn->InTransaction());
    // A new run in the same transaction reads the row inserted before the build, so neither the
    // row nor the connection was lost.
    EXPECT_TRUE(run("-OPEN C \"select string_agg(name, ',') as n from rep_empty\" "
                    "-MES \"n=[*C.N]\""))
        << shown();
    EXPECT_NE(shown().find("n=kept"), std::string::npos) << shown();
}

// A failed TRYEXEC leaves the open transaction usable: the next statement's row is there before
// any rollback, and the failure is only in "LastErrText".
TEST_F(DbDataKeys, TryExecReportsTheFailureAndTheTransactionGoesOn)
{
    // The doubled quote is SQL for one apostrophe; the name then has 34 characters and the field
    // takes 20.
    EXPECT_TRUE(
        run("-TRYEXEC \"insert into rep_empty values (1, 'it''s a name too long for the field')\" "
            "-MES \"1:[%LastErrText]|\" -TRYEXEC \"insert into rep_empty values (5, 'e')\" "
            "-MES \"2:[%LastErrText]|\" -OPEN C \"select count(*) as n from rep_empty\" "
            "-MES \"n=[*C.N]\""))
        << shown();
    EXPECT_NE(shown().find("1:value too long for type character varying(20) |"), std::string::npos)
        << shown();
    // The second -TRYEXEC succeeds and empties "LastErrText", so the earlier failure is not
    // reported twice.
    EXPECT_NE(shown().find("2:|"), std::string::npos) << shown();
    // Of the two inserts one row is there: the failed statement left nothing behind.
    EXPECT_NE(shown().find("n=1"), std::string::npos) << shown();
    EXPECT_TRUE(conn->InTransaction());
    EXPECT_EQ(scalar("select name from rep_empty where id = 5"), "e");
}

TEST_F(DbDataKeys, InsertIntoTableCopiesAllOrNothingAndNamesWhatWentWrong)
{
    // S is read from the database and N is made by hand. The amount -1 in N breaks the check
    // constraint of rep_copy, and the brackets in D[4] show whether a value is mistaken for a
    // field reference.
    const std::string source = "-OPEN S \"select code, amount from rep_copy_source order by code\" "
                               "-OPEN N \"\" FIELDS \"code s, amount f\" VALS \"C3, 5\" "
                               "VALS \"D[4], -1\" ";
    // The rows are written as code, note and amount run together, with a dash for null: "A1-10.50"
    // has no note, "B2--" has neither note nor amount. With the formats, C3 gets the note xC3 and
    // the amount 7.00, which also replaces the refused -1.
    const struct
    {
        const char *keys;
        const char *lastErr; // its start
        const char *rows; // rep_copy's rows after the key
    } cases[] = {
        {"-INSERTINTOTABLE S rep_copy", "", "A1-10.50,B2--"},
        // the check refuses the second record: the first goes too
        {"-INSERTINTOTABLE N rep_copy",
            "Ошибка вставки в \"rep_copy\" записи номер 2\r\nпри выполнении Post\r\n\r\n"
            "С сообщением: new row for relation \"rep_copy\" violates check constraint",
            ""},
        {"-INSERTINTOTABLE N rep_copy FORMAT note \"x[*N.CODE]\" FORMAT amount \"7\"", "",
            "C3xC37.00,D[4]xD[4]7.00"},
        {"-INSERTINTOTABLE S nosuch",
            "Ошибка при открытии таблицы \"nosuch\"\r\n\r\nС сообщением: relation", ""},
        {"-INSERTINTOTABLE S rep_copy DESTFIELDS \"code,zz\"",
            "В таблице \"rep_copy\" не найдено поле \"zz\"", ""},
        {"-INSERTINTOTABLE N rep_copy SOURCEFIELDS \"code,z[z]\"",
            // escaped in "LastErrText", so that showing it through a format string is exact
            "В таблице \"N\" не найдено поле \"z[z]\"", ""},
        {"-INSERTINTOTABLE S rep_copy_source DESTFIELDS code SOURCEFIELDS \"code,amount\"",
            "Не соответствие количества полей. В таблице \"rep_copy_source\" - 1, в \"S\" - 2", ""},
        // a missing source is no error, and the key after it runs
        {"-INSERTINTOTABLE NOSUCH rep_copy", "", ""},
    };
    for (const auto &c : cases) {
        // The run succeeds even where the copy fails, as the failure goes to "LastErrText" and the
        // keys after it are carried out.
        EXPECT_TRUE(run(source + c.keys + " -MES \"err=[%LastErrText]|\" -MES next")) << shown();
        const std::string all = shown();
        const std::size_t at = all.find("err=");
        ASSERT_NE(at, std::string::npos) << all;
        // Compared by its start, because the server's part of the message goes on after the text
        // given in the table.
        const std::string want = std::string("err=") + c.lastErr;
        EXPECT_EQ(all.substr(at, want.size()), want) << c.keys;
        EXPECT_NE(all.find("|next"), std::string::npos) << c.keys << all;
        // An empty rep_copy gives null from string_agg, which the outer coalesce turns into the
        // empty string the failing cases expect.
        EXPECT_EQ(scalar("select coalesce(string_agg(code || coalesce(note, '-') || "
                         "coalesce(amount::text, '-'), ',' order by code), '') from rep_copy"),
            c.rows)
            << c.keys;
        // Empties rep_copy again, so that the rows of a successful case are not counted in the
        // next one.
        conn->Rollback();
        conn->StartTransaction();
    }
}

} // namespace parquerydbtest
