/*
 * Runs report data sets against live queries on the demo PostgreSQL database and checks typing,
 * navigation, caching, keyed lookups, skip formulas and a failing statement. The fixture connects
 * before each test, and its helper wraps a statement in a query, hands that to the data set and
 * opens it, so tests start on the first record. Some tests go further and let a format string or a
 * whole report run reach the data set through shared state such as the build state, the installed
 * resolvers and two file-level pointers. What a test installs there it takes out again before it
 * ends, because that state outlives the objects it refers to.
 */
#include "data/pgconnection.h"
#include "env/trootenv.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzreadonlyquery.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"
#include "support/demodatabase.h"

#include <QString>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vorndatadbtest {

// Report data sets over queries of the demo database's report tables.
class DbVornQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs its
        // statements on a missing connection.
        ASSERT_TRUE(kiv::datatest::connectToServer(conn.get(), kivtest::demoPgConnectionText()));
    }

    // A query data set (the data set owns the query).
    TVornData &open(const char *sql)
    {
        // The query is created without an owner, since SetDataSet hands it to the data set. The
        // kind is set before the query is attached, and connection and text are complete before
        // Open sends the statement.
        TZReadOnlyQuery *q = TZReadOnlyQuery::Create(nullptr);
        q->SetConnection(conn.get());
        q->SQL()->SetText(QString::fromUtf8(sql));
        data.SetKind(rdtQuery);
        data.SetDataSet(q);
        data.Open();
        return data;
    }

    // Members are destroyed in reverse order, so the data set and the query it owns go first,
    // while the connection the query points to still exists.
    OwnedPtr<TZConnection> conn {TZConnection::Create(nullptr)};
    TVornData data;
};

TEST_F(DbVornQuery, TheTypesProbeOpensWithNormalisedTypesAndWidths)
{
    // The table holds one filled record and one of nulls. Sorting nulls last fixes the filled one
    // in front, which the checks before and after the first Next depend on.
    open("select * from rep_types order by c_integer nulls last");
    const struct
    {
        const char *name;
        TFieldType type;
        // A null text leaves the field's string form unchecked; some of those columns are compared
        // by typed value further down.
        const char *text;
    } columns[] = {
        {"c_smallint", ftInteger, "-12"},
        {"c_integer", ftInteger, "123456"},
        {"c_bigint", ftInteger, "9000000000"},
        {"c_numeric", ftFloat, nullptr},
        {"c_float8", ftFloat, nullptr},
        {"c_boolean", ftBoolean, nullptr},
        {"c_date", ftDateTime, nullptr},
        {"c_time", ftDateTime, nullptr},
        {"c_timestamp", ftDateTime, nullptr},
        {"c_varchar", ftString, "строка"},
        {"c_text", ftString, "длинный текст"},
        {"c_bytea", ftString, nullptr},
        {"c_uuid", ftString, nullptr},
    };
    // Both counts are fatal checks because the loop below indexes descriptors by the position of
    // the expected column.
    ASSERT_EQ(data.FieldCount(), int(std::size(columns)));
    ASSERT_EQ(data.Fields.Count(), int(std::size(columns)));
    EXPECT_EQ(data.RecordCount(), 2);
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const auto &c = columns[i];
        TVornField *field = data.Fields.GetItem(i);
        EXPECT_EQ(field->FieldName, c.name);
        EXPECT_EQ(field->FieldType, c.type) << c.name;
        EXPECT_GT(field->DisplayWidth, 0) << c.name;
        EXPECT_LT(field->DisplayWidth, 1000) << c.name << ": a width a report can use";
        EXPECT_FALSE(field->IsNull()) << c.name;
        if (c.text) {
            EXPECT_EQ(fromAnsi(field->AsString()), QString::fromUtf8(c.text)) << c.name;
        }
    }
    // The column is found although its name is given in capitals. The value 9000000000 does not
    // fit in 32 bits, so this also shows that AsInteger carries 64.
    EXPECT_EQ(data.FieldByName("C_BIGINT")->AsInteger(), 9000000000LL);
    EXPECT_TRUE(data.FieldByName("c_boolean")->AsBoolean());
    EXPECT_DOUBLE_EQ(data.FieldByName("c_numeric")->AsFloat(), 1234.56);
    EXPECT_DOUBLE_EQ(data.FieldByName("c_float8")->AsFloat(), 2.5);
    // On the record of nulls each descriptor turns null and its text becomes empty, while Eof
    // stays false: the end is reported by the Next that finds no further record.
    data.Next();
    EXPECT_FALSE(data.Eof());
    for (int i = 0; i < data.Fields.Count(); ++i) {
        EXPECT_TRUE(data.Fields.GetItem(i)->IsNull()) << data.Fields.GetItem(i)->FieldName;
        EXPECT_EQ(data.Fields.GetItem(i)->AsString(), "");
    }
    data.Next();
    EXPECT_TRUE(data.Eof());
}

TEST_F(DbVornQuery, SavedPositionsComeBackAndReopenRebindsByPosition)
{
    open("select id, region from rep_sales order by id");
    TVornField *id = data.FieldByName("ID");
    ASSERT_NE(id, nullptr);
    // Two steps from the first record land on id 3, the position that is saved below.
    data.Next();
    data.Next();
    ASSERT_EQ(id->AsInteger(), 3);
    // RowValid travels with the saved position. It is true when saved and false afterwards, so
    // finding it true again proves that RestorePos put it back.
    data.RowValid = true;
    data.SavePos();
    data.RowValid = false;
    data.Next();
    EXPECT_EQ(id->AsInteger(), 4);
    data.RestorePos();
    EXPECT_EQ(id->AsInteger(), 3);
    EXPECT_TRUE(data.RowValid);
    EXPECT_TRUE(data.Bookmark.isEmpty()) << "the released bookmark is forgotten";
    // The first restore used up the bookmark. From id 3 this Next goes to 4, and the second
    // restore has nowhere to return to, so the record stays at 4 and does not jump back to 3.
    data.Next();
    data.RestorePos();
    EXPECT_EQ(id->AsInteger(), 4) << "without a kept bookmark the query stays";

    // Open of an open query only goes to its first record.
    data.Open();
    EXPECT_EQ(id->AsInteger(), 1);
    EXPECT_EQ(data.FieldByName("ID"), id) << "the descriptors stay";

    // Code may hold on to a field descriptor across a reopen: the lookup gives the same pointer,
    // and that pointer reads the first record of the new result.
    data.Reopen();
    EXPECT_EQ(data.FieldByName("ID"), id);
    EXPECT_EQ(id->AsInteger(), 1);
    int rows = 0;
    for (data.First(); !data.Eof(); data.Next())
        ++rows;
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(data.FieldIndex("region"), 1);
    // On a query data set an unknown name raises an exception, unlike the record store, where
    // FieldIndex answers -1.
    EXPECT_THROW(data.FieldIndex("NO_SUCH_FIELD"), std::exception);
}

TEST_F(DbVornQuery, AQueryFreedElsewhereIsForgotten)
{
    open("select id from rep_big order by id");
    ASSERT_NE(data.DataSet(), nullptr);
    // The query is freed directly, behind the data set's back. The data set has to drop its
    // pointer at that moment, otherwise the calls below and its own destruction would touch a dead
    // object.
    data.DataSet()->Free();
    EXPECT_EQ(data.DataSet(), nullptr);
    EXPECT_FALSE(data.Active());
    EXPECT_TRUE(data.Eof());
}

TEST_F(DbVornQuery, BigintKeysAreCachedAsNumbersInOrder)
{
    // The query sorts by the key and the cache is told so by naming ID as ordered, ascending. An
    // empty result from BuildCache means that all the requested fields were found.
    open("select id, name from rep_big order by id");
    ASSERT_EQ(data.BuildCache({"ID", "NAME"}, "ID", true), "");
    const TCashRecs &cache = *data.Cache;
    ASSERT_EQ(cache.RecordCount(), 6);
    EXPECT_EQ(cache.ValueKinds[0], varInt64);
    // Neighbouring keys must rise strictly as numbers. Compared as texts, "10" would come before
    // "9" and the sequence 3, 9, 10, 11, 100 would look out of order.
    for (int r = 1; r < cache.RecordCount(); ++r)
        EXPECT_EQ(VarCompareValue(cache.At(r - 1, 0), cache.At(r, 0)), vrLessThan) << r;
    // Row 5, column 0 is the last key; 5000000000 is beyond 32 bits and must not be cut short.
    EXPECT_EQ(cache.At(5, 0).toInt64(), 5000000000LL);
}

TEST_F(DbVornQuery, AnOrderedLookupByBigintKeyFindsEveryKey)
{
    TVornDatas report;
    TVornData *big = report.AddNew("BIG", rdtQuery, false);
    TZReadOnlyQuery *q = TZReadOnlyQuery::Create(nullptr);
    q->SetConnection(conn.get());
    q->SQL()->SetText(QStringLiteral("select id, name from rep_big order by id"));
    big->SetDataSet(q);
    big->Open();
    ASSERT_EQ(big->BuildCache({"ID", "NAME"}, "ID", true), "");
    TRF run;
    run.RepFormat = rtText;
    // The build state points at the local list, which is how the resolver installed next finds the
    // data set BIG. Both are undone at the end of the test, before the list goes out of scope.
    VornBuildState() = {nullptr, &report, nullptr, nullptr};
    InstallFieldRefResolver();
    const struct
    {
        const char *key;
        // An empty name marks a key that is not in the table. 4 falls between 3 and 9, and 12
        // between 11 and 100, so the search has to miss inside the range as well as hit.
        const char *name;
    } keys[] = {{"3", "three"}, {"9", "nine"}, {"10", "ten"}, {"11", "eleven"}, {"100", "hundred"},
        {"5000000000", "big"}, {"4", ""}, {"12", ""}};
    for (const auto &k : keys) {
        // For key 3 the compiled text is "[*BIG.NAME?ID=3]", which asks for NAME in the record
        // whose ID is 3. The key arrives as text and has to match a cached number.
        const auto commands
            = CompileFormatString(AnsiString("[*BIG.NAME?ID=") + k.key + "]", &run, false);
        AnsiString result;
        commands->Apply(result, 10, 10, 10, false, -1);
        EXPECT_EQ(result, k.name) << k.key;
    }
    SetFormatFieldResolver(nullptr);
    VornBuildState() = {};
}

TEST_F(DbVornQuery, ASkipFormulaTrueForEveryRecordEndsFirstAtEof)
{
    InitRootEnv();
    InitDeclarationModel();
    SetCompilerClass(&TCodeCompiler::Create);
    {
        TRF run;
        open("select id from rep_sales order by id");
        // The formula is attached to a set that is already open and takes effect with the next
        // First. As it holds for each record, First runs through all of them and stops at the end.
        data.SkipFormula = CompileFormula(&run, "True");
        data.First();
        EXPECT_TRUE(data.Eof());
        data.SkipFormula = CompileFormula(&run, "False");
        data.First();
        EXPECT_FALSE(data.Eof());
        EXPECT_EQ(data.FieldByName("ID")->AsInteger(), 1);
        data.Next();
        EXPECT_EQ(data.FieldByName("ID")->AsInteger(), 2);
        // The data set belongs to the fixture and outlives this block, so the formula is released
        // by hand while its run and the script engine still exist.
        data.SkipFormula.reset();
    }
    SetCompilerClass(nullptr);
    DoneDeclarationModel();
    DoneRootEnv();
}

// A run whose key opens a query data set, as the data keys do.
TZConnection *g_runConnection = nullptr;
// A key procedure is handed nothing but the run, so the connection and the list it works on reach
// it through these two pointers. They must be set before the run starts.
TVornDatas *g_runDatas = nullptr;
void openQueryKey(TRF *run)
{
    // The argument is the quoted statement after -DEF. If opening it fails, the "rows" message
    // below is not added.
    const AnsiString sql = run->NextArg();
    TVornData *data = g_runDatas->AddNew("A", rdtQuery, false);
    TZReadOnlyQuery *q = TZReadOnlyQuery::Create(nullptr);
    q->SetConnection(g_runConnection);
    q->SQL()->SetText(fromAnsi(sql));
    data->SetDataSet(q);
    data->Open();
    run->AddMessage("rows " + std::to_string(data->RecordCount()), true, true);
}
void openQueryFamily(TKeyProcArray &procs)
{
    procs[keyDEF].Start = openQueryKey;
}

TEST_F(DbVornQuery, AQueryThatFailsToOpenEndsTheRunWithTheServersMessage)
{
    const TKeyProcRegistration families[] = {RegisterRunControlKeys, openQueryFamily};
    const TKeyProcArray procs = BuildKeyProcs(families);
    // The expander returns its input unchanged, so statements and messages go through the run as
    // written.
    SetFormatExpander([](TRF &, const AnsiString &text) { return text; });
    g_runConnection = conn.get();
    const struct
    {
        const char *text;
        bool ok;
        const char *message;
    } cases[] = {
        {"-DEF \"select id from rep_sales\" -MES after", true, "rows 5"},
        {"-DEF \"select id from no_such_table\" -MES after", false, "no_such_table"},
    };
    for (const auto &c : cases) {
        // Each case gets its own list, so the alias A is added to an empty one.
        TVornDatas datas;
        g_runDatas = &datas;
        QStringList messages;
        std::unique_ptr<TReports> reports;
        const bool ok = RunReportByKey(
            c.text, reports, [&messages](const AnsiString &m) { messages.append(fromAnsi(m)); },
            &procs);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(RunningReport, nullptr);
        const QString all = messages.join(u'\n');
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.message))) << all.toStdString();
        // The word "after" comes from the -MES key that follows -DEF. Its presence shows that the
        // run went on past the query, its absence that the failed open ended the run there.
        EXPECT_EQ(all.contains(u"after"_qs), c.ok) << all.toStdString();
        // The stop flag is shared between runs and is cleared so that one case cannot affect the
        // next.
        VornStopped = false;
    }
    g_runDatas = nullptr;
    g_runConnection = nullptr;
    SetFormatExpander(nullptr);
    // The connection still serves after the failed statement.
    open("select count(*) as n from rep_big");
    EXPECT_EQ(data.FieldByName("N")->AsInteger(), 6);
}

} // namespace vorndatadbtest
