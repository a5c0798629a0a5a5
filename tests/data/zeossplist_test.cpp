/*
 * Drives TKIVZeosSPList through opening, key handling, locating, batches, sorting and its bond
 * with a TListDesc, over a driver that records what is sent and answers from prepared results.
 * Those results are keyed by statement text, so a test registers the text it expects before the
 * data set sends it. The usual path is server kind, list description, data set bound by calling or
 * boundTo, open, then a comparison of the driver's log, the rows and the state left behind. The
 * registry and the driver's log are shared by the cases of one test, so loops clear the log, free
 * the data set or number their list names.
 */
#include "data/bindings/tlistcontrol.h"
#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/debuglines.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/splistfixture.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlog.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/db/tstringfield.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzupdatesql.h"

#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace zeossplist_test {

using datatest::debugLines;
using datatest::recordDebugLine;

// Counts the data-set events it is given.
class TEventCounter : public TComponent
{
    KIV_CLASS(TEventCounter, TComponent)

public:
    int calls = 0;
    // The data set passed in is ignored, so one counter type serves both AfterScroll and the end
    // of a batch.
    void fire(TDataSet *) { ++calls; }

protected:
    using TComponent::TComponent;
};

// Notes which list's calculation ran for which row.
class TCalcLog : public TComponent
{
    KIV_CLASS(TCalcLog, TComponent)

public:
    QString list;
    // Borrowed from the test, not owned. It must be set before the handler is attached, since calc
    // writes through it without a check, and the list it points to must outlive the last
    // calculation.
    QStringList *entries = nullptr;
    // Adds the label, a blank and the CODE of the row being calculated: under label "A", the row
    // with code "a" gives "A a".
    void calc(TDataSet *dataSet)
    {
        *entries << list + u' ' + dataSet->FieldByName(QStringLiteral("CODE"))->AsString();
    }

protected:
    using TComponent::TComponent;
};

// Procedure lists over a recording driver on a PostgreSQL connection, bound to lists of a fresh
// registry on the program's alias "KIV".
class KivSPList : public splisttest::RecordedSPListTest
{
protected:
    // A list of the registry on the alias "KIV" with its statements and tagged properties.
    TListDesc *list(const QString &name, const QString &paramText = {},
        const QString &insertSQL = {}, const QString &modifySQL = {}, const QString &deleteSQL = {})
    {
        // The name serves twice, as the registry's key and as the object the list calls, so the
        // list "units" is read as SELECT * FROM units(...). A test that needs the two to differ
        // calls SetupFromSpec again or builds its own description.
        TListDesc *made = DescLists()->AddListDesc(name);
        made->SetupFromSpec(name, insertSQL, modifySQL, deleteSQL, paramText);
        made->SetAliasID(u"KIV"_s);
        made->SetPrimaryFields(u"ID"_s);
        // The tags number the properties in order, ID as 1 and NAME as 2. Statements refer to them
        // by that number: ":1" becomes ":ID" and ":-1" the old value ":OLD_ID". Reordering the
        // names here would change the statements that the preparing tests expect.
        int tag = 0;
        for (const QString &prop : {u"ID"_s, u"NAME"_s}) {
            auto *desc = static_cast<TDBPropDesc *>(made->Props()->ForceItem(prop));
            desc->ItemComponent()->SetTag(++tag);
        }
        return made;
    }
    // Calls keep the text they are given (no select-procedure rewriting).
    void keepCallTexts()
    {
        // This is set on the alias's connection description, not on a data set, so it holds for
        // all lists a test puts on "KIV". Call it before opening.
        program->FindAlias(u"KIV"_s)->GetConnDesc()->SetSelectProcKind(spkCall);
    }
    // Bound to the list, calling its procedure with the parameters, as CreateProcList binds it.
    TKIVZeosSPList *calling(TListDesc *desc, const QString &callParams)
    {
        // No statement text is set here: the call is built from the list's object and these
        // parameters. ":FILTER, :ORDER" on the list "units" is sent as SELECT * FROM units($1,
        // $2).
        TKIVZeosSPList *made = spList();
        made->SetListID(desc->GetName());
        SetSelectProcParams(made, callParams);
        return made;
    }
    TKIVZeosSPList *boundTo(TListDesc *desc, const QString &sql)
    {
        // The statement is taken as given and need not call the list's own procedure. The list
        // still supplies the key fields, the update statements and the default order.
        TKIVZeosSPList *made = spList();
        made->SetListID(desc->GetName());
        made->SQL()->SetText(sql);
        return made;
    }
};

// ---- Opening ----------------------------------------------------------------------------------

TEST_F(KivSPList, ACommentedSelectOfSeveralLinesIsSwitchedOnAndALineAloneIsLeft)
{
    struct Case
    {
        const char *name;
        QStringList text;
        QStringList opened; // the text while open; empty: the open fails
        QStringList sent;
    };
    // In the first case the leading "-- " goes and the line is closed with ";", so two statements
    // are sent. In the second case line two also loses its trailing "-- ", and the comment on line
    // three travels with the statement before it. A single commented line is left as it is, so
    // there is nothing to open.
    const std::vector<Case> cases = {
        {"two lines", {u"-- SELECT ID, CODE FROM a"_s, u"SELECT ID, CODE FROM b"_s},
            {u"SELECT ID, CODE FROM a;"_s, u"SELECT ID, CODE FROM b"_s},
            {u"SELECT ID, CODE FROM a"_s, u"SELECT ID, CODE FROM b"_s}},
        {"three lines, the second uncommented",
            {u"-- SELECT ID, CODE FROM a"_s, u"-- ; SELECT ID, CODE FROM c -- "_s,
                u"-- the list's own text"_s},
            {u"SELECT ID, CODE FROM a;"_s, u"; SELECT ID, CODE FROM c "_s,
                u"-- the list's own text"_s},
            {u"SELECT ID, CODE FROM a"_s, u"SELECT ID, CODE FROM c \n-- the list's own text"_s}},
        {"one line", {u"-- SELECT ID, CODE FROM a"_s}, {}, {}},
    };
    // The answers are keyed by the text as sent. For the third one that includes the blank before
    // the line break and the comment after it.
    rows(u"SELECT ID, CODE FROM a"_s, {{1, u"a"_s}});
    rows(u"SELECT ID, CODE FROM b"_s, {{2, u"b"_s}});
    rows(u"SELECT ID, CODE FROM c \n-- the list's own text"_s, {{3, u"c"_s}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKIVZeosSPList *data = spList();
        data->SQL()->SetText(c.text.join(u'\n'));
        driver().clearCalls();
        if (c.opened.isEmpty()) {
            EXPECT_THROW(data->Open(), Exception);
            // A failed open must leave the text as the caller wrote it, not half rewritten.
            EXPECT_EQ(data->SQL()->Text().trimmed(), c.text.join(u'\n'));
            continue;
        }
        data->Open();
        EXPECT_EQ(data->SQL()->Text().trimmed(), c.opened.join(u'\n'));
        // A copy is trimmed, because blanks at either end of a statement are of no interest here;
        // a blank inside, such as the one before the line break, still counts.
        QStringList sent = driver().sqlLog();
        for (QString &line : sent)
            line = line.trimmed();
        EXPECT_EQ(sent, c.sent);
        data->Free();
    }
}

TEST_F(KivSPList, OpeningIsLoggedBeforeAndWithItsDuration)
{
    rows(u"SELECT ID, CODE FROM t"_s, {{1, u"a"_s}});
    TKIVZeosSPList *data = spList(u"Units"_s);
    data->SQL()->SetText(u"SELECT ID, CODE FROM t"_s);
    data->Open();
    // One line is written before the statement runs, so a statement that hangs or fails is still
    // on record; the second repeats it with the time taken.
    const QStringList &lines = debugLines();
    ASSERT_EQ(lines.size(), 2);
    const QString first = u"before Units.DoBeforeOpen: SELECT ID, CODE FROM t\n"_s;
    EXPECT_EQ(lines[0], first);
    EXPECT_TRUE(lines[1].startsWith(first + u"( duration = 0,"_s)) << lines[1].toStdString();
    // The milliseconds vary from run to run. The prefix fixes the text up to the comma, and
    // comparing the length with a sample of three digits checks the rest without naming them.
    EXPECT_EQ(lines[1].size(), first.size() + QString(u"( duration = 0,000s)"_s).size());
}

// ---- The update object ------------------------------------------------------------------------

// ---- Lists: parameters, statements -----------------------------------------------------------

TEST_F(KivSPList, OnOracleWithoutOrderTheListsDefaultOrderIsUsed)
{
    SetServerKind(TDatabaseKind::Oracle);
    // The description's ORD gives the default order DOCNO. ORDER is left without a value below, so
    // the read falls back to it, and as the call has no FILTER the read has no "where".
    TListDesc *desc = list(u"docs"_s, u"ORD=(DOCNO)"_s);
    desc->SetTempTableNames(u"DOCS_RES"_s);
    const QString read = u"SELECT * FROM DOCS_RES RES order by DOCNO"_s;
    rows(read, {{2, u"b"_s}});
    // The call itself answers no columns; the rows come from the result table read after it.
    driver().setResult(u"CALL P($1)"_s, {});
    TKIVZeosSPList *data = boundTo(desc, u"CALL P(:ORDER)"_s);
    data->Open();
    EXPECT_EQ(driver().sqlLog().last(), read);
}

TEST_F(KivSPList, StatementsArePreparedOncePerListAndAgainAfterItsChange)
{
    struct Case
    {
        const char *name;
        TDatabaseKind kind;
        QString insert;
        QString modify;
        QString remove;
    };
    const std::vector<Case> cases = {
        {"PostgreSQL", TDatabaseKind::PostgreSQL, u"select * from u_ins(:ID, :NAME)"_s,
            u"select * from u_upd(:OLD_ID, :ID, :NAME)"_s, u"select * from u_del(:OLD_ID)"_s},
        {"SQL Server", TDatabaseKind::Other, u"EXEC u_ins :ID, :NAME"_s,
            u"EXEC u_upd :OLD_ID, :ID, :NAME"_s, u"EXEC u_del :OLD_ID"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetServerKind(c.kind);
        // The same numbered statements are given for both servers. On PostgreSQL "EXEC u_ins :1,
        // :2" turns into "select * from u_ins(:ID, :NAME)", while the other kind keeps EXEC and
        // gets just the names filled in.
        TListDesc *desc = list(QString::fromLatin1(c.name), {}, u"EXEC u_ins :1, :2"_s,
            u"EXEC u_upd :-1, :1, :2"_s, u"EXEC u_del :-1"_s);
        TKIVZeosSPList *data = boundTo(desc, u"SELECT * FROM u(:FILTER, :ORDER)"_s);
        // Before the preparation the two must not both hold: a data set that claims to be
        // modifiable while it has an update object would already have its statements.
        EXPECT_FALSE(data->CanModify() && data->UpdateObject());
        data->PrepareUpdateObject();
        ASSERT_NE(data->UpdateObject(), nullptr);
        EXPECT_TRUE(data->CanModify());
        EXPECT_EQ(data->UpdateObject()->InsertSQL()->Text().trimmed(), c.insert);
        EXPECT_EQ(data->UpdateObject()->ModifySQL()->Text().trimmed(), c.modify);
        EXPECT_EQ(data->UpdateObject()->DeleteSQL()->Text().trimmed(), c.remove);

        // Changing the description directly tells the data set nothing, so preparing again keeps
        // the old delete statement.
        desc->SetDeleteSQL(u"EXEC u_gone :OLD_ID"_s);
        data->PrepareUpdateObject();
        EXPECT_EQ(data->UpdateObject()->DeleteSQL()->Text().trimmed(), c.remove) << "once";
        // The change is announced by an event carrying the description's address. It makes the
        // prepared statements stale, and the next PrepareUpdateObject builds them anew, now with
        // u_gone.
        data->DataEvent(dePropertyChange, reinterpret_cast<std::intptr_t>(desc));
        data->PrepareUpdateObject();
        EXPECT_TRUE(data->UpdateObject()->DeleteSQL()->Text().contains(u"u_gone"_s))
            << "the list announced a change";
        data->Free();
    }
}

TEST_F(KivSPList, AnInsertStatementAloneGivesTheTableParametersToTheExecutor)
{
    TListDesc *desc = DescLists()->AddListDesc(u"adds"_s);
    // Here the object text carries its own parameters, "adds :A, :B", which the list helper cannot
    // express without making them part of the registry name.
    desc->SetupFromSpec(u"adds :A, :B"_s, u"EXEC add_row :A"_s, {}, {}, {});
    desc->SetAliasID(u"KIV"_s);
    TKIVZeosSPList *data = boundTo(desc, u"SELECT 1"_s);
    data->PrepareUpdateObject();
    // With no modify and no delete statement there is no update object. The executor gets the
    // parameters of the object text, A and B, and not just the A that the insert statement names.
    EXPECT_EQ(data->UpdateObject(), nullptr);
    EXPECT_EQ(data->SPExec()->Params(), u":A, :B"_s);
}

TEST_F(KivSPList, TheKeyOfAListIsItsKeyFields)
{
    TListDesc *desc = list(u"units"_s);
    desc->SetPrimaryFields(u"CODE;ID"_s);
    TKIVZeosSPList *data = boundTo(desc, u"SELECT * FROM u()"_s);
    // An empty text asks for the rule's key instead of clearing it. The list's fields come back in
    // the order given, CODE before ID, although ID is the usual key.
    data->SetUniqueKeyFields({});
    EXPECT_EQ(data->UniqueKeyFields(), u"CODE;ID"_s);
}

// ---- Key fields and locating ------------------------------------------------------------------

TEST_F(KivSPList, WithoutAListTheKeyIsIdOrTheFirstField)
{
    TKIVZeosSPList *data = spList();
    data->SetUniqueKeyFields({});
    EXPECT_EQ(data->UniqueKeyFields(), u"ID"_s) << "closed";
    RecordingDriver::Result result;
    // There is no ID among these columns, so the rule has to fall back to the first field, CODE.
    result.columns = {RecordingDriver::column(u"CODE"_s, ftString, 5),
        RecordingDriver::column(u"NAME"_s, ftString, 5)};
    driver().setResult(u"select codes"_s, result);
    data->SQL()->SetText(u"select codes"_s);
    data->Open();
    // The empty key is set again after each open so that the rule is applied to the fields the
    // data set has now; while it was closed the answer was ID.
    data->SetUniqueKeyFields({});
    EXPECT_EQ(data->UniqueKeyFields(), u"CODE"_s);
    data->Close();
    // A result without rows still brings its columns, and the rule looks at fields, not at rows.
    rows(u"select ids"_s, {});
    data->SQL()->SetText(u"select ids"_s);
    data->Open();
    data->SetUniqueKeyFields({});
    EXPECT_EQ(data->UniqueKeyFields(), u"ID"_s);
    // A key given by name wins over the rule, even though the open data set has an ID.
    data->SetUniqueKeyFields(u"CODE"_s);
    EXPECT_EQ(data->UniqueKeyFields(), u"CODE"_s);
}

// Never set, the key is the rule's at the time it is read: the bound list's key fields, which
// keep the row across a refresh that changed its other values. A key of the list that the open
// data set does not carry keeps nothing rather than failing the refresh.
TEST_F(KivSPList, AKeyNeverSetIsTheListsKeyAndKeepsTheRow)
{
    TListDesc *desc = list(u"units"_s);
    rows(u"select units"_s, {{1, u"шт"_s}, {2, u"кг"_s}, {3, u"м"_s}});
    TKIVZeosSPList *data = boundTo(desc, u"select units"_s);
    EXPECT_EQ(data->UniqueKeyFields(), u"ID"_s);
    data->Open();
    EXPECT_EQ(DataSetKeyFields(data), u"ID"_s);
    data->SetRecNo(2);
    // The row with ID 2 comes back third and with another code, so neither its old position nor
    // its CODE could find it again. Ending on record 3 proves that the ID was used.
    rows(u"select units"_s, {{3, u"м"_s}, {1, u"шт"_s}, {2, u"кило"_s}});
    data->Refresh();
    EXPECT_EQ(data->FieldByName(u"ID"_s)->AsInteger(), 2);
    EXPECT_EQ(data->RecNo(), 3);

    // The key was never set on the data set, so the list's change shows at once. UniqueKeyFields
    // repeats the list's text, while DataSetKeyFields checks it against the open fields and
    // answers empty because NOPE is not among them.
    desc->SetPrimaryFields(u"NOPE;ID"_s);
    EXPECT_EQ(data->UniqueKeyFields(), u"NOPE;ID"_s);
    EXPECT_EQ(DataSetKeyFields(data), QString());
    EXPECT_NO_THROW(data->Refresh());
    EXPECT_TRUE(DataSetKeyValue(data).isNull());
}

// An open data set of four rows whose key is CODE and not ID, so a test can tell a locate on the
// key from one on another field. The codes "кг" and "кгс" share a beginning, which gives a partial
// search two candidates.
class KivSPListLocate : public KivSPList
{
protected:
    KivSPListLocate()
    {
        rows(u"select units"_s, {{1, u"шт"_s}, {2, u"кг"_s}, {3, u"м"_s}, {4, u"кгс"_s}});
        data = spList();
        data->SQL()->SetText(u"select units"_s);
        data->Open();
        data->SetUniqueKeyFields(u"CODE"_s);
    }
    TKIVZeosSPList *data = nullptr;
};

TEST_F(KivSPListLocate, AnswersTrueOnlyWhenTheCurrentRowIsTheMatch)
{
    struct Case
    {
        const char *name;
        QString fields;
        Variant values;
        TLocateOptions options;
        bool found;
        int recNo;
    };
    // Blank values, an unknown field and a miss on a field other than the key leave the current
    // row alone, at 3. A miss on the key itself goes to record 1. The partial search for "КГ"
    // ignoring case stops at "кг" in row 2 and does not go on to "кгс" in row 4.
    const std::vector<Case> cases = {
        {"unassigned value", u"CODE"_s, Variant(), {}, false, 3},
        {"null value", u"CODE"_s, Null(), {}, false, 3},
        {"blank values", u"CODE;ID"_s, VarArrayOf({Null(), Variant()}), {}, false, 3},
        {"exact key", u"CODE"_s, Variant(u"кг"_s), {}, true, 2},
        {"another field", u"ID"_s, Variant(4), {}, true, 4},
        {"another field missing", u"ID"_s, Variant(9), {}, false, 3},
        {"partial single key", u"CODE"_s, Variant(u"КГ"_s), {loPartialKey, loCaseInsensitive}, true,
            2},
        {"missing key", u"CODE"_s, Variant(u"л"_s), {}, false, 1},
        {"unknown field", u"NOPE"_s, Variant(1), {}, false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from row 3 makes the outcomes distinct: staying gives 3, falling back to the
        // first row gives 1, and the matches lie on 2 and 4.
        data->SetRecNo(3);
        EXPECT_EQ(data->Locate(c.fields, c.values, c.options), c.found);
        EXPECT_EQ(data->RecNo(), c.recNo);
    }
}

// Regression: the inherited locate matched "ШТ" ignoring case, the exact scan found nothing,
// and the answer was still true with the first row current, so callers edited the wrong row.
TEST_F(KivSPListLocate, AKeyMatchedOnlyIgnoringCaseAnswersFalseOnTheFirstRow)
{
    data->SetRecNo(3);
    EXPECT_FALSE(data->Locate(u"CODE"_s, Variant(u"ШТ"_s), {loCaseInsensitive}));
    EXPECT_EQ(data->RecNo(), 1);
}

TEST_F(KivSPListLocate, TheCurrentRowOnTheKeyAnswersWithoutMoving)
{
    data->SetRecNo(2);
    TEventCounter *scrolls = TEventCounter::Create(owner.get());
    // The handler is attached after the move to row 2, so that move is not counted. The locate
    // below also writes the field's name in small letters, which must still be taken as the key.
    data->AfterScroll = MakeMethod<&TEventCounter::fire>(scrolls);
    EXPECT_TRUE(data->Locate(u"code"_s, Variant(u"кг"_s), {}));
    EXPECT_EQ(scrolls->calls, 0);
    EXPECT_EQ(data->RecNo(), 2);
}

TEST_F(KivSPListLocate, ARefreshWhoseStatementFailsRaisesAndKeepsTheRows)
{
    data->SetRecNo(2);
    // The error replaces the rows prepared for the same text. The data set was opened in the
    // fixture's constructor, so it is the refresh that meets it, and the four rows already read
    // must survive.
    driver().setError(u"select units"_s, u"relation \"units\" does not exist"_s);
    EXPECT_THROW(data->Refresh(), Exception);
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(data->RecordCount(), 4);
    EXPECT_EQ(data->FieldByName(u"CODE"_s)->AsString(), u"кг"_s);
}

TEST_F(KivSPListLocate, ARefreshStaysOnTheKeyAndRemembersIt)
{
    data->SetRecNo(3);
    // The code "м" moves from third to second place and the total falls from four to three, so
    // staying on record 3 would land on "шт".
    rows(u"select units"_s, {{9, u"л"_s}, {3, u"м"_s}, {1, u"шт"_s}});
    data->Refresh();
    EXPECT_EQ(data->FieldByName(u"CODE"_s)->AsString(), u"м"_s);
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_EQ(data->RecordCount(), 3);
    // The remembered value is that of the key field CODE, as a plain value and not an array, since
    // the key is a single field.
    EXPECT_EQ(data->RememberedKey(), Variant(u"м"_s));
}

// ---- Lookups by parameter ---------------------------------------------------------------------

TEST_F(KivSPList, LookupLocateSetsLeadingParametersAndReopensOnlyOnAChange)
{
    const QString sent = u"select * from units_of($1)"_s;
    rows(sent, {{1, u"шт"_s}});
    TKIVZeosSPList *data = spList();
    data->SQL()->SetText(u"select * from units_of(:KIND)"_s);
    // The parameter starts as a string, so the first case changes both its value and its type;
    // afterwards it is an integer.
    data->Params()->ParamByName(u"KIND"_s)->SetAsString(u"x"_s);
    data->Open();
    struct Case
    {
        const char *name;
        Variant kind;
        int reopened;
    };
    const std::vector<Case> cases = {
        {"first call", Variant(5), 1},
        {"same value", Variant(5), 0},
        {"changed value", Variant(6), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        driver().clearCalls();
        // Both variables are passed to be rewritten, so each case needs fresh ones. The leading
        // name "kind" matches the parameter KIND in any case and is taken off with its value. What
        // remains is "CODE" and a plain value in place of an array of one.
        QString names = u"kind;CODE"_s;
        Variant values = VarArrayOf({c.kind, Variant(u"шт"_s)});
        EXPECT_TRUE(data->LookupLocate(names, values, {}));
        EXPECT_EQ(names, u"CODE"_s);
        EXPECT_EQ(values, Variant(u"шт"_s));
        EXPECT_EQ(data->Params()->ParamByName(u"KIND"_s)->DataType(), ftInteger);
        EXPECT_EQ(data->Params()->ParamByName(u"KIND"_s)->Value(), c.kind);
        // The log was cleared for the case, so the count is the number of times the data set was
        // opened again: 1 for 5, 0 for 5 once more, 1 for 6.
        EXPECT_EQ(driver().sqlLog().count(sent), c.reopened);
        EXPECT_TRUE(data->Active());
    }
    // No parameter among the names: everything is handed back.
    QString names = u"CODE"_s;
    Variant values = Variant(u"кг"_s);
    EXPECT_FALSE(data->LookupLocate(names, values, {}));
    EXPECT_EQ(names, u"CODE"_s);
    EXPECT_EQ(values, Variant(u"кг"_s));
}

// ---- Batch updates ----------------------------------------------------------------------------

TEST_F(KivSPList, SwitchingTheBatchOffRequeriesAndEndsABatchOnce)
{
    rows(u"select units"_s, {{1, u"шт"_s}});
    TKIVZeosSPList *data = spList();
    data->SQL()->SetText(u"select units"_s);
    data->Open();
    TEventCounter *ended = TEventCounter::Create(owner.get());
    auto *batch = QueryObjectInterface<IBatchUpdateControl>(data);
    ASSERT_NE(batch, nullptr);
    batch->SetAfterBatchUpdate(MakeMethod<&TEventCounter::fire>(ended));
    batch->SetBatchUpdate(true);
    EXPECT_TRUE(batch->GetBatchUpdate());
    // The opening statement is dropped from the log, so what follows counts just the reads caused
    // by switching off: one after the first call and two after the second, as the log is not
    // cleared between them.
    driver().clearCalls();
    batch->SetBatchUpdate(false);
    EXPECT_EQ(ended->calls, 1);
    EXPECT_EQ(driver().sqlLog(), QStringList {u"select units"_s});
    batch->SetBatchUpdate(false);
    EXPECT_EQ(ended->calls, 1) << "it was off already";
    EXPECT_EQ(driver().sqlLog().size(), 2) << "but the data set is read again";
}

// Each row runs the calculation of the list bound at that moment, through its component as it is
// then: made, replaced or gone between two rows.
TEST_F(KivSPList, EachRowRunsTheCalculationOfTheListBoundAtThatMoment)
{
    rows(u"SELECT ID, CODE FROM u()"_s, {{1, u"a"_s}, {2, u"b"_s}});
    QStringList entries;
    // Gives the list's component a handler that logs under the first letter of the list's name.
    // "A3" is logged as "A", so the expected entries do not depend on the number of the case.
    const auto hook = [&](TListDesc *desc) {
        auto *log = TCalcLog::Create(owner.get());
        log->list = desc->GetName().left(1);
        log->entries = &entries;
        auto *component = static_cast<TKIVDataListDesc *>(desc->ItemComponent());
        component->OnCalcFields = MakeMethod<&TCalcLog::calc>(log);
    };
    struct Case
    {
        const char *name;
        bool hookFirst;
        std::function<void(TKIVZeosSPList *, TListDesc *, TListDesc *)> change;
        QStringList expected;
    };
    // In each case row "a" is calculated, the change is made, and the data set moves to row "b".
    // Closing and opening again starts over at "a", so list B runs for both rows; changing the
    // description while open keeps the place, so B runs for "b" alone. With the list freed or its
    // handler removed, row "b" adds no entry and must not fail.
    const std::vector<Case> cases = {
        {"the component made after the first row", false,
            [&](TKIVZeosSPList *, TListDesc *first, TListDesc *) { hook(first); }, {u"A b"_s}},
        {"another list between opens", true,
            [&](TKIVZeosSPList *data, TListDesc *, TListDesc *second) {
                hook(second);
                data->Close();
                data->SetListID(second->GetName());
                data->Open();
            },
            {u"A a"_s, u"B a"_s, u"B b"_s}},
        {"another list while open", true,
            [&](TKIVZeosSPList *data, TListDesc *, TListDesc *second) {
                hook(second);
                data->ListControl()->SetDesc(second);
            },
            {u"A a"_s, u"B b"_s}},
        {"the list freed while open", true,
            [&](TKIVZeosSPList *, TListDesc *first, TListDesc *) { first->Free(); }, {u"A a"_s}},
        {"the handler taken off", true,
            [&](TKIVZeosSPList *, TListDesc *first, TListDesc *) {
                static_cast<TKIVDataListDesc *>(first->ItemComponent())->OnCalcFields = {};
            },
            {u"A a"_s}},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        entries.clear();
        // Lists of earlier cases stay in the registry, so every case takes new names.
        ++made;
        TListDesc *first = list(u"A%1"_s.arg(made));
        TListDesc *second = list(u"B%1"_s.arg(made));
        for (TListDesc *desc : {first, second})
            rows(u"SELECT * FROM %1()"_s.arg(desc->GetName()), {{1, u"a"_s}, {2, u"b"_s}});
        if (c.hookFirst)
            hook(first);
        TKIVZeosSPList *data = boundTo(first, u"SELECT ID, CODE FROM u()"_s);
        auto *calculated = TStringField::Create(data);
        calculated->SetFieldName(u"CALC"_s);
        calculated->SetFieldKind(fkCalculated);
        calculated->SetDataSet(data);
        data->Open();
        ASSERT_EQ(data->FieldByName(u"CODE"_s)->AsString(), u"a"_s);
        // Reading the field asks for the row's calculation; the value itself does not matter.
        data->FieldByName(u"CALC"_s)->AsString();
        c.change(data, first, second);
        data->Next();
        ASSERT_EQ(data->FieldByName(u"CODE"_s)->AsString(), u"b"_s);
        data->FieldByName(u"CALC"_s)->AsString();
        // A row may be calculated more than once; which list ran for it is the point.
        entries.removeDuplicates();
        EXPECT_EQ(entries, c.expected);
        data->Free();
    }
}

TEST_F(KivSPList, AnswersTheListInterfaces)
{
    TKIVZeosSPList *data = spList();
    // The data set is closed here, so the key is given back as set although no KIND field exists
    // to check it against.
    data->SetUniqueKeyFields(u"ID;KIND"_s);
    EXPECT_EQ(DataSetKeyFields(data), u"ID;KIND"_s);
    EXPECT_NE(QueryObjectInterface<ILookupDataSet>(data), nullptr);
    auto *sorted = QueryObjectInterface<ISortedDataSet>(data);
    ASSERT_NE(sorted, nullptr);
    sorted->SetSortFieldNames(u"CODE"_s);
    EXPECT_EQ(data->IndexFieldNames(), u"CODE"_s);
    EXPECT_EQ(QueryObjectInterface<IrDataSet>(data)->GetDataSet(), data);
}

// The grid's sort text: terms joined by "," (or ";"), each a field with ASC, DESC or nothing.
TEST_F(KivSPList, TheSortTakesTheGridsTermsWithTheirDirections)
{
    // The codes "a" and "A" are there to tie: the sort ignores case, so rows 2 and 4 are equal on
    // CODE alone.
    rows(u"SELECT ID, CODE FROM t"_s, {{1, u"b"_s}, {2, u"a"_s}, {3, u"c"_s}, {4, u"A"_s}});
    TKIVZeosSPList *data = spList();
    data->SQL()->SetText(u"SELECT ID, CODE FROM t"_s);
    data->Open();
    auto *sorted = QueryObjectInterface<ISortedDataSet>(data);
    ASSERT_NE(sorted, nullptr);
    // Walks all rows and leaves the data set at its end, so a test that needs a current row must
    // move back.
    const auto ids = [data] {
        QStringList seen;
        for (data->First(); !data->Eof(); data->Next())
            seen << data->FieldByName(u"ID"_s)->AsString();
        return seen.join(u',');
    };
    // Equal codes keep the order they were read in, in both directions: CODE gives 2,4,1,3 and
    // CODE DESC gives 3,1,2,4, with 2 before 4 each time. A second term ID DESC breaks the tie the
    // other way, to 4,2. An empty text brings back the order of reading.
    const struct
    {
        QString text;
        QString ids;
    } cases[] = {
        {u" CODE "_s, u"2,4,1,3"_s},
        {u" CODE DESC"_s, u"3,1,2,4"_s},
        {u" CODE DESC, ID DESC"_s, u"3,1,4,2"_s},
        {u" CODE , ID DESC"_s, u"4,2,1,3"_s},
        {u"code desc;id"_s, u"3,1,2,4"_s},
        {u" CODE ASC"_s, u"2,4,1,3"_s},
        {u" ID DESC"_s, u"4,3,2,1"_s},
        {QString(), u"1,2,3,4"_s},
    };
    for (const auto &c : cases) {
        sorted->SetSortFieldNames(c.text);
        // The text is answered exactly as given, outer blanks included, not in a tidied form.
        EXPECT_EQ(sorted->GetSortFieldNames(), c.text);
        EXPECT_EQ(ids(), c.ids) << c.text.toStdString();
    }
    // A term naming no field raises naming it; the sort in force stays.
    sorted->SetSortFieldNames(u" CODE DESC"_s);
    try {
        sorted->SetSortFieldNames(u" CODE , NOSUCH DESC"_s);
        ADD_FAILURE() << "sorted by a field it does not have";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.message().contains(u"NOSUCH"_s)) << error.message().toStdString();
        // The message must name the field alone; the direction is not part of the name that was
        // looked for.
        EXPECT_FALSE(error.message().contains(u"DESC"_s)) << error.message().toStdString();
    }
    EXPECT_EQ(sorted->GetSortFieldNames(), u" CODE DESC"_s);
    EXPECT_EQ(ids(), u"3,1,2,4"_s);
}

// ---- Bound to a list ----

TEST_F(KivSPList, FilterAndOrderWithoutAKindTakeTheListsParameterKinds)
{
    // The star inside ORD makes ORDER an input-output parameter. The call below writes ":filter,
    // :Order", so the kinds must be matched to the names in any case.
    TListDesc *desc = list(u"units"_s, u"ORD=(*NAME)"_s);
    EXPECT_EQ(desc->OrderParamType(), ptInputOutput);
    const QString sent = u"SELECT * FROM units($1, $2)"_s;
    rows(sent, {{1, u"a"_s}});
    TKIVZeosSPList *data = calling(desc, u":filter, :Order"_s);
    data->Open();
    EXPECT_EQ(driver().sqlLog().last(), sent);
    EXPECT_EQ(data->Params()->ParamByName(u"filter"_s)->ParamType(), ptInput);
    EXPECT_EQ(data->Params()->ParamByName(u"Order"_s)->ParamType(), ptInputOutput);
    // A kind given stays; the value typed goes out.
    data->Close();
    data->Params()->ParamByName(u"filter"_s)->SetAsString(u"ID > 0"_s);
    // The kind is set by hand between two opens; the second open must not put the list's kind back
    // over it.
    data->Params()->ParamByName(u"Order"_s)->SetParamType(ptOutput);
    data->Open();
    EXPECT_EQ(data->Params()->ParamByName(u"Order"_s)->ParamType(), ptOutput);
    ASSERT_FALSE(driver().calls().empty());
    EXPECT_EQ(driver().calls().back().params[0].value, Variant(u"ID > 0"_s));
}

// Oracle-type server: the procedure fills its result table, which the data set then reads with
// the filter and the order; the order comes back from an input-output ORDER.
TEST_F(KivSPList, OnOracleTheResultTableIsReadWithFilterAndOrder)
{
    SetServerKind(TDatabaseKind::Oracle);
    keepCallTexts();
    TListDesc *desc = list(u"docs"_s, u"ORD=(*DOCNO)"_s);
    // Of the names parted by "/", the first is the table that is read.
    desc->SetTempTableNames(u"DOCS_RES/OTHER"_s);
    // Both parts come from the parameters' values. The ORDER given, CODE DESC, takes the place of
    // the list's default DOCNO.
    const QString read = u"SELECT * FROM DOCS_RES RES where ID > 1 order by CODE DESC"_s;
    rows(read, {{2, u"b"_s}});
    driver().setResult(u"CALL P($1, $2)"_s, {});
    TKIVZeosSPList *data = boundTo(desc, u"CALL P(:FILTER, :ORDER)"_s);
    data->SetUniqueKeyFields(u"UID"_s);
    data->Params()->ParamByName(u"FILTER"_s)->SetAsString(u"ID > 1"_s);
    data->Params()->ParamByName(u"ORDER"_s)->SetAsString(u"CODE DESC"_s);
    data->Open();
    EXPECT_EQ(driver().sqlLog(), (QStringList {u"CALL P($1, $2)"_s, read}));
    EXPECT_EQ(data->SQL()->Text().trimmed(), read);
    // The key was set as UID before the open and is answered as UIDT once the result table has
    // been read.
    EXPECT_EQ(data->UniqueKeyFields(), u"UIDT"_s);
    // The data set's own lines; the registry logs its additions too.
    const QStringList lines = debugLines().filter(QRegularExpression(u"^before "_s));
    // In order: the open announces the call, the call is run, the run is logged with its duration,
    // and the open is announced with the read statement that has taken the call's place.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u"before L.DoBeforeOpen: CALL P"_s));
    EXPECT_TRUE(lines[1].startsWith(u"before L.ExecSQL: CALL P"_s));
    EXPECT_TRUE(lines[2].contains(u"( duration = "_s));
    EXPECT_TRUE(lines[3].startsWith(u"before L.DoBeforeOpen: "_s + read)) << lines[3].toStdString();
    // Close brings the call back for the next open.
    data->Close();
    EXPECT_EQ(data->SQL()->Text().trimmed(), u"CALL P(:FILTER, :ORDER)"_s);
}

TEST_F(KivSPList, AModifyStatementWithALeadingBlankSwitchesTheLookupCachesOn)
{
    struct Case
    {
        const char *name;
        TDatabaseKind kind;
        QString modify;
        bool caches;
    };
    // The blank counts on PostgreSQL but not on Oracle, where the same statement leaves both
    // caches out. The two caches are made together or not at all.
    const std::vector<Case> cases = {
        {"leading blank", TDatabaseKind::PostgreSQL, u" EXEC u_upd :-1, :1"_s, true},
        {"no blank", TDatabaseKind::PostgreSQL, u"EXEC u_upd :-1, :1"_s, false},
        {"leading blank on Oracle", TDatabaseKind::Oracle, u" EXEC u_upd :-1, :1"_s, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetServerKind(c.kind);
        TListDesc *desc = list(
            u"l"_s + QString::number(++n), {}, u"EXEC u_ins :1"_s, c.modify, u"EXEC u_del :-1"_s);
        TKIVZeosSPList *data = boundTo(desc, u"SELECT * FROM u()"_s);
        data->PrepareUpdateObject();
        EXPECT_EQ(data->LookupCache() != nullptr, c.caches);
        EXPECT_EQ(data->LookupKeyCache() != nullptr, c.caches);
        if (c.caches) {
            // The cache is keyed by the list's primary fields, so lookups by other fields are not
            // answered from it.
            EXPECT_EQ(data->LookupCache()->KeyFields(), u"ID"_s);
        }
        data->Free();
    }
}

TEST_F(KivSPList, PostingWithoutAStatementRaisesNamingTheListAndKeepsTheEdit)
{
    const QString select = u"SELECT * FROM единицы()"_s;
    rows(select, {{1, u"a"_s}});
    // The list is made without insert, modify or delete statements, so there is nothing a post
    // could send.
    TListDesc *desc = list(u"единицы"_s);
    TKIVZeosSPList *data = boundTo(desc, select);
    data->Open();
    data->Edit();
    data->FieldByName(u"CODE"_s)->SetAsString(u"typed"_s);
    try {
        data->Post();
        ADD_FAILURE() << "posted without a statement";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(u"\"единицы\""_s)) << e.message().toStdString();
    }
    // The failed post leaves the row in editing with the typed value, so the user can correct or
    // cancel it.
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_EQ(data->FieldByName(u"CODE"_s)->AsString(), u"typed"_s);
    // Cancelling first puts the data set back to browsing, so the delete is refused for want of a
    // statement and not because of the open edit. The row stays.
    data->Cancel();
    EXPECT_THROW(data->Delete(), EDatabaseError);
    EXPECT_EQ(data->RecordCount(), 1);
}

// A list whose description names no object (a lists view without OBJECTNAME reads it as
// empty) is refused naming the list and the column, not with a "no row set" that names nothing.
TEST_F(KivSPList, OpeningAListWithoutItsObjectNamesTheListAndTheColumn)
{
    TListDesc *desc = list(u"доступ_записи"_s);
    // Setting the description up again empties the object but leaves the registry name, which is
    // what the message can still show.
    desc->SetupFromSpec(QString(), {}, {}, {}, {});
    TKIVZeosSPList *data = calling(desc, u":FILTER, :ORDER"_s);
    try {
        data->Open();
        ADD_FAILURE() << "opened without an object";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(u"«доступ_записи»"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"OBJECTNAME"_s)) << e.message().toStdString();
    }
    EXPECT_FALSE(data->Active());
}

TEST_F(KivSPList, TheCurrentStoredSearchGoesIntoFilterOrIntoTheDataSetsFilter)
{
    struct Case
    {
        const char *name;
        QString list;
        QString callParams;
        QString sent;
        QString filterParam; // the FILTER parameter's value; empty when there is none
        bool filtered;
    };
    const std::vector<Case> cases = {
        {"with FILTER", u"docs"_s, u":FILTER"_s, u"SELECT * FROM docs($1)"_s, u"CODE = 'a'"_s,
            false},
        {"without FILTER", u"plain"_s, {}, u"SELECT * FROM plain()"_s, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stored search stands between the "~" signs, with the condition before the semicolon
        // and the caption shown to the user after it.
        TListDesc *desc = list(c.list, u"~CODE = 'a';Только а~"_s);
        rows(c.sent, {{1, u"a"_s}, {2, u"b"_s}});
        TKIVZeosSPList *data = calling(desc, c.callParams);
        data->Open();
        EXPECT_EQ(driver().sqlLog().last(), c.sent);
        if (!c.filterParam.isEmpty()) {
            EXPECT_EQ(data->Params()->ParamByName(u"FILTER"_s)->AsString(), c.filterParam);
        }
        EXPECT_EQ(data->Filtered(), c.filtered);
        // The driver answers both rows whatever FILTER holds, so 2 shows that the condition was
        // left to the server. Without the parameter the data set's own filter drops "b" and 1
        // remains.
        EXPECT_EQ(data->RecordCount(), c.filtered ? 1 : 2);
        EXPECT_EQ(QueryObjectInterface<ISearchDataSet>(data->ListControl())->GetSearchText(),
            u"Только а"_s);
        data->Free();
    }
}

} // namespace zeossplist_test
} // namespace kiv
