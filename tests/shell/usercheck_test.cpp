/*
 * Checks how the user check of the login is described, prepared, run and read back for each kind
 * of database. UserCheckCallFor turns a server kind, a user and a password into a call
 * description; PrepareUserCheck sets its procedure on a data set, and RunUserCheck fills the
 * parameters, runs it and gives an Id and a privileged flag. The fixture plays the server with a
 * recording data set: its columns, rows and outputs are the answer, and its log keeps the order of
 * the steps. Within one test the data set is shared by all checks, so a procedure set by an
 * earlier check is still there for the next.
 */
#include "platform/core/varianttesting.h"
#include "platform/db/tfield.h"
#include "recordingprocdataset.h"
#include "shell/login/usercheck.h"

#include <gtest/gtest.h>

namespace kiv::usercheck_test {
using namespace Qt::StringLiterals;
using shelltest::TRecordingProcDataSet;

// What one parameter of a call must look like. The value is not here, because the table test
// compares the user and the password itself.
struct ParamRow
{
    QString name;
    TFieldType type;
    int size;
    TParamType direction;
};

struct CallCase
{
    const char *name;
    TDatabaseKindRecord kind;
    QString procedure;
    QString paramText;
    std::vector<ParamRow> params;
    TUserCheckRun run;
    TUserCheckReadBack readBack;
};

// Shared by the three rows of kind Other. The SQLOLEDB row uses it too, although its parameter
// text names four: the text and the parameter list are checked separately.
const std::vector<ParamRow> kTwoInputs {
    {u"UNAME"_s, ftString, 255, ptInput}, {u"UPASS"_s, ftString, 255, ptInput}};

std::vector<CallCase> callCases()
{
    const QString fourParams = u":UNAME, :UPASS, :ID, :LICNAME"_s;
    const QString fourOutputs = u":UNAME OUTPUT, :UPASS OUTPUT, :ID OUTPUT, :LICNAME OUTPUT"_s;
    // On PostgreSQL the user and password go in one way, and ID is an integer. The other list
    // makes all four two-way and ID a float, because there the answer comes back through the
    // parameters. A size of -1 stands with the numeric ID in both.
    const std::vector<ParamRow> postgres {{u"UNAME"_s, ftString, 255, ptInput},
        {u"UPASS"_s, ftString, 255, ptInput}, {u"ID"_s, ftInteger, -1, ptInputOutput},
        {u"LICNAME"_s, ftString, 1024, ptInputOutput}};
    const std::vector<ParamRow> others {{u"UNAME"_s, ftString, 255, ptInputOutput},
        {u"UPASS"_s, ftString, 255, ptInputOutput}, {u"ID"_s, ftFloat, -1, ptInputOutput},
        {u"LICNAME"_s, ftString, 1024, ptInputOutput}};
    // The two flags after the kind matter within kind Other: with the second one set the call is
    // XP_USER with four OUTPUT names, otherwise it is SP_USER with two. Unknown gives the same
    // call as Oracle, so a check made before the kind is known still has a defined form.
    return {
        {"PostgreSQL", {TDatabaseKind::PostgreSQL, false, false}, u"XP_USER"_s, fourParams,
            postgres, TUserCheckRun::Open, TUserCheckReadBack::FirstColumn},
        {"SQL Server", {TDatabaseKind::Other, false, false}, u"SP_USER"_s, u":UNAME, :UPASS"_s,
            kTwoInputs, TUserCheckRun::Open, TUserCheckReadBack::Fields},
        {"SQL Server through SQLOLEDB", {TDatabaseKind::Other, false, true}, u"XP_USER"_s,
            fourOutputs, kTwoInputs, TUserCheckRun::Open, TUserCheckReadBack::Fields},
        {"MSDASQL on SQL Server", {TDatabaseKind::Other, true, false}, u"SP_USER"_s,
            u":UNAME, :UPASS"_s, kTwoInputs, TUserCheckRun::Open, TUserCheckReadBack::Fields},
        {"Oracle", {TDatabaseKind::Oracle, false, false}, u"XP_USER"_s, fourParams, others,
            TUserCheckRun::Execute, TUserCheckReadBack::OutputParams},
        {"no connection yet", {TDatabaseKind::Unknown, false, false}, u"XP_USER"_s, fourParams,
            others, TUserCheckRun::Execute, TUserCheckReadBack::OutputParams},
    };
}

TEST(UserCheckCall, tableByServerKind)
{
    for (const CallCase &c : callCases()) {
        SCOPED_TRACE(c.name);
        // The password holds a semicolon and both quotes. It must come back unchanged in the
        // parameter value below, since nothing is escaped or pasted into the statement text.
        const TUserCheckCall call = UserCheckCallFor(c.kind, u"иванов"_s, u"п;'\""_s);
        EXPECT_EQ(call.Procedure, c.procedure);
        EXPECT_EQ(call.ParamText, c.paramText);
        EXPECT_EQ(call.Run, c.run);
        EXPECT_EQ(call.ReadBack, c.readBack);
        // This has to stop the test on a mismatch, as the loop below indexes call.Params by the
        // expected count.
        ASSERT_EQ(call.Params.size(), c.params.size());
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            SCOPED_TRACE(qPrintable(c.params[i].name));
            EXPECT_EQ(call.Params[i].Name, c.params[i].name);
            EXPECT_EQ(call.Params[i].DataType, c.params[i].type);
            EXPECT_EQ(call.Params[i].Size, c.params[i].size);
            EXPECT_EQ(call.Params[i].Direction, c.params[i].direction);
        }
        EXPECT_EQ(call.Params[0].Value, Variant(u"иванов"_s));
        EXPECT_EQ(call.Params[1].Value, Variant(u"п;'\""_s));
    }
}

class UserCheckRun : public ::testing::Test
{
protected:
    OwnedPtr<TRecordingProcDataSet> query {TRecordingProcDataSet::Create(nullptr)};

    // Goes through the whole path once. The same call object is given to both steps, because the
    // way to run and to read back is taken from it and must fit the procedure that was prepared.
    TUserCheckResult check(TDatabaseKind kind, const QString &user = u"operator"_s)
    {
        const TUserCheckCall call = UserCheckCallFor({kind, false, false}, user, u"secret"_s);
        PrepareUserCheck(query.get(), call);
        return RunUserCheck(query.get(), call);
    }
    TParam *param(const QString &name) { return query->Params()->ParamByName(name); }
};

TEST_F(UserCheckRun, postgresOpensTheSelectProcedureAndReadsTheFirstColumn)
{
    // The column is called xp_user, not ID, so 7 can be found by position alone. The second column
    // holds "1", which would mean privileged on the Other kind; here it must be ignored.
    query->columns = {{u"xp_user"_s, ftInteger}, {u"upass"_s, ftString}};
    query->rows = {{Variant(7), Variant(u"1"_s)}};
    const TUserCheckResult result = check(TDatabaseKind::PostgreSQL);
    EXPECT_EQ(result.Id, 7);
    EXPECT_FALSE(result.Privileged) << "on PostgreSQL only the built-in name is privileged";
    // The order is part of the check: the parameter text is emptied, then the name changes, then
    // the new text is set, and the data set is opened last.
    EXPECT_EQ(query->log,
        (QStringList {u"params "_s, u"name XP_USER"_s, u"params :UNAME, :UPASS, :ID, :LICNAME"_s,
            u"open"_s}));
    EXPECT_EQ(param(u"UNAME"_s)->Value(), Variant(u"operator"_s));
    EXPECT_EQ(param(u"UNAME"_s)->DataType(), ftString);
    EXPECT_EQ(param(u"UNAME"_s)->Size(), 255);
    EXPECT_EQ(param(u"UNAME"_s)->ParamType(), ptInput);
    EXPECT_EQ(param(u"UPASS"_s)->Value(), Variant(u"secret"_s));
    EXPECT_EQ(param(u"ID"_s)->DataType(), ftInteger);
    EXPECT_EQ(param(u"ID"_s)->Size(), -1);
    EXPECT_EQ(param(u"ID"_s)->ParamType(), ptInputOutput);
    EXPECT_EQ(param(u"LICNAME"_s)->Size(), 1024);
    EXPECT_EQ(param(u"LICNAME"_s)->ParamType(), ptInputOutput);
}

TEST_F(UserCheckRun, refusedAnswersGiveZero)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<Variant>> rows;
    };
    // All three answers must end as Id 0 without an exception: a plain 0, an empty result and a
    // NULL in the first column.
    const Case cases[] {
        {"zero", {{Variant(0)}}},
        {"no row", {}},
        {"null", {{Null()}}},
    };
    query->columns = {{u"xp_user"_s, ftInteger}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        query->rows = c.rows;
        EXPECT_EQ(check(TDatabaseKind::PostgreSQL).Id, 0);
    }
}

TEST_F(UserCheckRun, theProcedureIsSetOnlyWhenItChanges)
{
    query->columns = {{u"xp_user"_s, ftInteger}};
    query->rows = {{Variant(1)}};
    check(TDatabaseKind::PostgreSQL);
    // Drops the steps of the first check, so that the next comparison sees the second one alone.
    query->log.clear();
    check(TDatabaseKind::PostgreSQL, u"второй"_s);
    EXPECT_EQ(query->log, QStringList {u"open"_s});
    // The procedure was left alone, yet the value is new: parameter values are written on every
    // run, not just when the procedure is set.
    EXPECT_EQ(param(u"UNAME"_s)->Value(), Variant(u"второй"_s));
    query->log.clear();
    // Kind Other reads by field name, so the columns must now be called ID and UPASS. Its
    // procedure is SP_USER instead of XP_USER, which brings back the full sequence of setting
    // steps.
    query->columns = {{u"ID"_s, ftInteger}, {u"UPASS"_s, ftString}};
    check(TDatabaseKind::Other);
    EXPECT_EQ(query->log,
        (QStringList {u"params "_s, u"name SP_USER"_s, u"params :UNAME, :UPASS"_s, u"open"_s}));
}

TEST_F(UserCheckRun, sqlServerReadsTheFieldsIdAndUpass)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<Variant>> rows;
        int id;
        bool privileged;
    };
    // Privileged needs both a non-zero ID and "1" in UPASS. The refused row has ID 0 with "1" and
    // must still give false.
    const Case cases[] {
        {"privileged", {{Variant(5), Variant(u"1"_s)}}, 5, true},
        {"plain", {{Variant(5), Variant(u"0"_s)}}, 5, false},
        {"refused", {{Variant(0), Variant(u"1"_s)}}, 0, false},
        {"no row", {}, 0, false},
    };
    query->columns = {{u"ID"_s, ftInteger}, {u"UPASS"_s, ftString}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        query->rows = c.rows;
        const TUserCheckResult result = check(TDatabaseKind::Other);
        EXPECT_EQ(result.Id, c.id);
        EXPECT_EQ(result.Privileged, c.privileged);
    }
}

TEST_F(UserCheckRun, otherKindsExecuteAndReadTheOutputParameters)
{
    struct Case
    {
        const char *name;
        Variant id;
        QString upass;
        int expectedId;
        bool privileged;
    };
    // The ID comes as a float, as its parameter is declared, and 3.0 must become the integer 3. A
    // UPASS other than "1", such as "x", is an ordinary user.
    const Case cases[] {
        {"privileged", Variant(3.0), u"1"_s, 3, true},
        {"plain", Variant(3.0), u"x"_s, 3, false},
        {"refused", Variant(0.0), u"1"_s, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this an "execute" left from an earlier round would satisfy the check below.
        query->log.clear();
        query->outputs = {{u"ID"_s, c.id}, {u"UPASS"_s, Variant(c.upass)}};
        const TUserCheckResult result = check(TDatabaseKind::Oracle);
        EXPECT_EQ(result.Id, c.expectedId);
        EXPECT_EQ(result.Privileged, c.privileged);
        EXPECT_TRUE(query->log.contains(u"execute"_s));
        EXPECT_FALSE(query->log.contains(u"open"_s));
    }
    EXPECT_EQ(param(u"ID"_s)->DataType(), ftFloat);
    EXPECT_EQ(param(u"UNAME"_s)->ParamType(), ptInputOutput);
}

TEST_F(UserCheckRun, aParameterTheDataSetLacksIsAnError)
{
    const TUserCheckCall call
        = UserCheckCallFor({TDatabaseKind::PostgreSQL, false, false}, u"u"_s, u"p"_s);
    // The procedure is set already, with a parameter text that names two of the four.
    ISelectProc *proc = query->procedure();
    proc->SetName(u"XP_USER"_s);
    proc->SetParams(u":UNAME, :UPASS"_s);
    // The name is already XP_USER, so the two-name text stays as it is and this step passes. The
    // missing ID and LICNAME come to light in the run, which must throw instead of leaving them
    // out.
    PrepareUserCheck(query.get(), call);
    EXPECT_THROW(RunUserCheck(query.get(), call), EDatabaseError);
}

TEST(UserCheckDataSets, aDataSetWithoutProcedureTextsIsRefused)
{
    OwnedPtr<TMemDataSet> plain(TMemDataSet::Create(nullptr));
    const TUserCheckCall call
        = UserCheckCallFor({TDatabaseKind::PostgreSQL, false, false}, u"u"_s, u"p"_s);
    // Preparing throws on such a data set, while asking for its parameters answers with null, so
    // callers of ProcParamsOf have to test the result.
    EXPECT_THROW(PrepareUserCheck(plain.get(), call), EDatabaseError);
    EXPECT_EQ(ProcParamsOf(plain.get()), nullptr);
}

} // namespace kiv::usercheck_test
