/*
 * Checks locations without a server: a recording driver answers statements by their exact text and
 * keeps what was sent, while a debug hook collects the logged lines. The base fixture sets up
 * driver, hook and connection, and derived fixtures add an Oracle server kind with a stored
 * procedure, or a list whose component receives events. The tests follow a statement from its text
 * through rewriting and parameters to the driver, then the binding between a location, its list
 * control and its list. Server kind, registry, aliases and hook are shared by the whole program,
 * so a test that changes them relies on the fixture's destructor to put them back.
 */
#include "data/bindings/tdbparamscontrol.h"
#include "data/bindings/tlistcontrol.h"
#include "data/casename.h"
#include "data/connections/getconnection.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/tkivcounter.h"
#include "data/datasets/tkivzeosqlocation.h"
#include "data/datasets/tkivzeostlocation.h"
#include "data/debuglines.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/event.h"
#include "platform/classes/tstrings.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/streamstring.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "support/datafixture.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A location that changes its text while opening, as descendants that add a filter do.
class TZeosLocationTestFiltering : public TKIVZeosQLocation
{
    KIV_CLASS(TZeosLocationTestFiltering, TKIVZeosQLocation)

protected:
    using TKIVZeosQLocation::TKIVZeosQLocation;

    void DoBeforeOpen() override
    {
        // The inherited step runs before the text changes, and the close test finds the unfiltered
        // text in OpenedSQL. The text is trimmed because it ends with a line break, which would
        // otherwise stand between the statement and the added condition and keep it from matching
        // the result set up for it.
        inherited::DoBeforeOpen();
        SQL()->SetText(SQL()->Text().trimmed() + u" where id > 0"_s);
    }
};

// Locations over a recording driver: the statements they send and the lines they log.
class ZeosLocation : public testing::Test
{
protected:
    // The driver scope is a member, so it is already in place when the body asks for a connection.
    // Results and errors are registered under the exact statement text, which means that a test
    // sending a different text must register its own.
    ZeosLocation()
    {
        InitRootEnv();
        datatest::debugLines().clear();
        setDebugHook(&datatest::recordDebugLine);
        conn = GetConnection(u"HostName=h;Database=d"_s);
        RecordingDriver::Result rows;
        rows.columns.push_back(RecordingDriver::column(u"id"_s, ftInteger));
        rows.addRow({Variant(1)});
        drivers.driver().setResult(u"select id from t"_s, rows);
        drivers.driver().setResult(u"select id from t where id > 0"_s, rows);
        drivers.driver().setResult(u"update t set id = 2"_s, {});
        drivers.driver().setError(u"update nothing"_s, u"relation \"nothing\" does not exist"_s);
    }
    ~ZeosLocation() override
    {
        // Locations are destroyed before the registry, aliases and connections they refer to.
        owner.reset();
        setDebugHook(nullptr);
        // The registry is asked for without creating it, since many tests here use no list and one
        // frees the registry itself.
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        AliasListOf(nullptr)->Free();
        ClearAliasLists();
        ClearConnectionCache();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    // Creates a named location on the recording connection. The owner component frees it, so tests
    // call Free only when the destruction itself is being checked. The name matters: it opens the
    // statement part of the log lines, as in "before Upd.ExecSQL".
    template<class T> T *make(const QString &name)
    {
        T *location = T::Create(owner.get());
        location->SetName(name);
        location->SetConnection(conn);
        return location;
    }

    // Declared first and therefore destroyed last, after the owner and the connection pointer.
    RecordingDriverScope drivers;
    TZConnection *conn = nullptr;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(ZeosLocation, ExecuteLogsTheStatementBeforeAndWithItsDuration)
{
    auto *query = make<TKIVZeosQLocation>(u"Upd"_s);
    query->SQL()->SetText(u"update t set id = 2"_s);
    // The call goes through the interface, the way code that knows only IQueryControl runs a
    // statement.
    static_cast<IQueryControl *>(query)->Execute();
    const QStringList &lines = datatest::debugLines();
    ASSERT_EQ(lines.size(), 2);
    const QString first = u"before Upd.ExecSQL: update t set id = 2\n"_s;
    EXPECT_EQ(lines[0], first);
    EXPECT_TRUE(lines[1].startsWith(first + u"( duration = 0,"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"s)"_s));
    // The length pins the format to one digit, a decimal comma and three decimals, whatever
    // milliseconds were measured: the suffix is 20 characters long, as in "( duration = 0,000s)".
    // A run of a second or more would fail the check above.
    EXPECT_EQ(lines[1].size(), first.size() + QString(u"( duration = 0,000s)"_s).size());
    EXPECT_EQ(drivers.driver().sqlLog().last(), u"update t set id = 2"_s);
}

TEST_F(ZeosLocation, FailingExecuteRaisesAndLeavesTheFirstLineOnly)
{
    auto *query = make<TKIVZeosQLocation>(u"Bad"_s);
    query->SQL()->SetText(u"update nothing"_s);
    // The line with the duration is written after the statement has succeeded, so an error leaves
    // only the "before" line, which still names the statement that failed.
    EXPECT_THROW(query->Execute(), Exception);
    EXPECT_EQ(datatest::debugLines(), QStringList {u"before Bad.ExecSQL: update nothing\n"_s});
}

TEST_F(ZeosLocation, CloseRestoresTheTextADescendantChangedWhileOpening)
{
    auto *query = make<TZeosLocationTestFiltering>(u"Filtered"_s);
    query->SQL()->SetText(u"select id from t"_s);
    query->Open();
    // While the data set is open, the two texts differ: SQL holds what was sent, and OpenedSQL
    // holds what Close will put back.
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"select id from t where id > 0"_s);
    EXPECT_EQ(query->OpenedSQL().trimmed(), u"select id from t"_s);
    query->Close();
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"select id from t"_s);
    // The next open starts again from the remembered text, not from the changed one.
    query->Open();
    // One filtered statement was sent per open. Without the restore, the second open would send
    // "where id > 0 where id > 0", for which no result is registered.
    EXPECT_EQ(drivers.driver().sqlLog().filter(u"where"_s).size(), 2);
    EXPECT_EQ(query->RecordCount(), 1);
}

TEST_F(ZeosLocation, SetSQLIfChangedKeepsAnEqualText)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SQL()->SetText(u"select id from t"_s);
    // The text does not mention this parameter, so it lasts only as long as the text is not
    // assigned again. That makes it a marker for whether SetSQLIfChanged touched the query.
    query->Params()->CreateParam(ftInteger, u"kept"_s, ptInput);
    EXPECT_FALSE(TKIVZeosQLocation::SetSQLIfChanged(query, u"select id from t"_s));
    EXPECT_EQ(query->Params()->Count(), 1);
    EXPECT_TRUE(TKIVZeosQLocation::SetSQLIfChanged(query, u"select :a from t"_s));
    // The count is again 1, but for a different reason: the new text rebuilt the parameters,
    // dropping "kept" and adding "a".
    EXPECT_EQ(query->Params()->Count(), 1);
    EXPECT_EQ(query->Params()->Items(0)->Name(), u"a"_s);
    // A null query is accepted and reported as unchanged.
    EXPECT_FALSE(TKIVZeosQLocation::SetSQLIfChanged(nullptr, u"x"_s));
}

TEST_F(ZeosLocation, AnswersTheDataAccessInterfaces)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SQL()->SetText(u"select id from t where id = :ID"_s);
    auto *ref = QueryObjectInterface<IConnectionRef>(query);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetConnection(), conn);
    auto *params = QueryObjectInterface<IrParamDataSet>(query);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->GetParams()->GetCount(), 1);
    EXPECT_EQ(params->GetParams()->GetItem(0)->GetName(), u"ID"_s);
    // The lookup ignores case, so "id" finds ID, and the value written through the interface lands
    // in the query's own parameter rather than in a copy.
    params->GetParams()->ItemByName(u"id"_s)->SetValue(7);
    EXPECT_EQ(query->Params()->Items(0)->Value(), Variant(7));
    auto *control = QueryObjectInterface<IQueryControl>(query);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetSQLText().trimmed(), u"select id from t where id = :ID"_s);
    EXPECT_EQ(query->ListControl()->Conn(), conn);
    // The counter belongs to the connection, not to the query it was asked for.
    EXPECT_EQ(CounterOfDataSet(query)->Owner(), conn);
}

// The location's list control adapts the query's own parameters.
TEST_F(ZeosLocation, TheListControlWorksOnTheQuerysParameters)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    TKIVZeosControl *control = query->ListControl();
    // Each mention gets its own placeholder, but a repeated name shares one parameter: three
    // question marks here, two parameters below.
    EXPECT_EQ(control->ParseSQL(u"select :A, :B, :A"_s, true), u"select ?, ?, ?"_s);
    EXPECT_EQ(control->GetParams(), query->Params());
    ASSERT_EQ(query->Params()->Count(), 2);
    TParam *a = query->Params()->Items(0);
    // Parameters are handled by pointer from here on, so renaming A to ID does not lose it.
    control->SetParamName(a, u"ID"_s);
    control->SetParamDataType(a, ftInteger);
    control->SetParamValue(a, 12);
    control->SetParamType(a, ptInputOutput);
    control->SetParamSize(a, 4);
    EXPECT_EQ(a->Name(), u"ID"_s);
    EXPECT_EQ(control->GetParamName(a), u"ID"_s);
    EXPECT_EQ(control->GetParamDataType(a), ftInteger);
    EXPECT_EQ(control->GetParamValue(a), Variant(12));
    EXPECT_EQ(control->GetParamType(a), int(ptInputOutput));
    EXPECT_EQ(control->GetParamSize(a), 4);
    TParam *b = query->Params()->Items(1);
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    TMemoryStream stream(QByteArray("\x00\x01\x02", 3));
    control->LoadParamFromStream(b, &stream);
    EXPECT_EQ(b->DataType(), ftBlob);
    EXPECT_EQ(b->AsBlob(), QByteArray("\x00\x01\x02", 3));
    // Anything that is not a parameter reads as nothing and takes nothing.
    control->SetParamValue(nullptr, 1);
    control->SetParamName(nullptr, u"X"_s);
    EXPECT_EQ(control->GetParamDataType(nullptr), ftUnknown);
    EXPECT_EQ(control->GetParamName(nullptr), QString());
    // The type is returned as an integer so that -1 can stand for "not a parameter", which no real
    // type uses.
    EXPECT_EQ(control->GetParamType(nullptr), -1);
    EXPECT_TRUE(control->GetParamValue(nullptr).isNull());
    EXPECT_EQ(control->GetParamSize(nullptr), 0);
}

// One case of building a table's text: the server kind, the index fields as a caller may write
// them, and the trimmed text expected.
struct ZeosLocationTestTableCase
{
    const char *name;
    TDatabaseKind kind;
    QString index;
    QString expected;
};

class ZeosTableNames : public ZeosLocation,
                       public testing::WithParamInterface<ZeosLocationTestTableCase>
{ };

TEST_P(ZeosTableNames, SelectsTheQualifiedTableInIndexOrder)
{
    // The kind is set before the table name, because the text is built when the name is assigned
    // and the kind decides whether the NOLOCK hint is added.
    SetServerKind(GetParam().kind);
    auto *table = make<TKIVZeosTLocation>(u"T"_s);
    // The object prefix belongs to the alias, so it is set before the location is bound to that
    // alias and builds its text.
    AliasListOf(nullptr)->ForceAlias(u"KIV"_s)->SetObjectPrefix(u"dbo."_s);
    table->SetListID(u"KIV"_s);
    table->SetIndexFieldNames(GetParam().index);
    table->SetTableName(u"GOODS"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), GetParam().expected);
    EXPECT_TRUE(table->ReadOnly());
    // Clearing the read-only property is not enough to make a table location editable; CanModify
    // still refuses.
    table->SetReadOnly(false);
    EXPECT_FALSE(table->CanModify());
}

// Semicolons between index fields become commas and a closing ASC in either case is dropped, while
// the blank after a separator stays. So " NAME; CODE asc " gives "NAME, CODE" and "NAME;CODE ASC"
// gives "NAME,CODE". Without index fields there is no ORDER BY at all.
INSTANTIATE_TEST_SUITE_P(Kinds, ZeosTableNames,
    testing::Values(
        ZeosLocationTestTableCase {"SqlServerTwoFieldsWithAsc", TDatabaseKind::Other,
            u" NAME; CODE asc "_s, u"SELECT * FROM dbo.GOODS WITH (NOLOCK) ORDER BY NAME, CODE"_s},
        ZeosLocationTestTableCase {"PostgreSQL", TDatabaseKind::PostgreSQL, u"NAME;CODE ASC"_s,
            u"SELECT * FROM dbo.GOODS ORDER BY NAME,CODE"_s},
        ZeosLocationTestTableCase {
            "NoIndex", TDatabaseKind::PostgreSQL, u""_s, u"SELECT * FROM dbo.GOODS"_s}),
    datatest::caseName<ZeosLocationTestTableCase>);

TEST_F(ZeosLocation, TheSameTableNameTwiceLeavesTheTextAlone)
{
    auto *table = make<TKIVZeosTLocation>(u"T"_s);
    table->SetTableName(u"GOODS"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), u"SELECT * FROM GOODS"_s);
    table->SQL()->SetText(u"select id from t"_s);
    // Assigning the name it already has does nothing, so a text set by hand survives; only a
    // different name builds the text anew.
    table->SetTableName(u"GOODS"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), u"select id from t"_s);
    table->SetTableName(u"OTHER"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), u"SELECT * FROM OTHER"_s);
}

// One requery case: the text before, the value of the FILTER parameter, and the text that must be
// both held and sent afterwards.
struct ZeosLocationTestFilterCase
{
    const char *name;
    QString text;
    Variant filter;
    QString expected;
};

class ZeosOracleRequery : public ZeosLocation,
                          public testing::WithParamInterface<ZeosLocationTestFilterCase>
{ };

TEST_P(ZeosOracleRequery, FilterBecomesTheWhereTail)
{
    // The rewriting of the tail is tied to the Oracle kind; the requery test on the default kind
    // shows the text left alone.
    SetServerKind(TDatabaseKind::Oracle);
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SQL()->SetText(GetParam().text);
    // With the check off, assigning a text does not rebuild the parameters. FILTER does not occur
    // in the text, so it would otherwise be lost as soon as Requery writes the new tail.
    query->SetParamCheck(false);
    query->Params()->CreateParam(ftString, u"FILTER"_s, ptInput)->SetValue(GetParam().filter);
    RecordingDriver::Result rows;
    rows.columns.push_back(RecordingDriver::column(u"id"_s, ftInteger));
    drivers.driver().setResult(GetParam().expected, rows);
    query->Requery();
    EXPECT_EQ(query->SQL()->Text().trimmed(), GetParam().expected);
    // The query was not open before, so Requery also opens a closed data set.
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(drivers.driver().sqlLog().last(), GetParam().expected);
}

// Everything from the where on is replaced: "where old" with the filter "id = 3" becomes "where id
// = 3", and the same filter form adds a where to a text that has none. Null and an empty string
// both remove the tail.
INSTANTIATE_TEST_SUITE_P(Filters, ZeosOracleRequery,
    testing::Values(ZeosLocationTestFilterCase {"NullRemovesTheTail",
                        u"select id from t where id > 5"_s, Null(), u"select id from t"_s},
        ZeosLocationTestFilterCase {"EmptyRemovesTheTail", u"select id from t where x"_s,
            Variant(u""_s), u"select id from t"_s},
        ZeosLocationTestFilterCase {"ConditionReplacesTheTail", u"select id from t where old"_s,
            Variant(u"id = 3"_s), u"select id from t where id = 3"_s},
        ZeosLocationTestFilterCase {"ConditionAdded", u"select id from t"_s, Variant(u"id = 4"_s),
            u"select id from t where id = 4"_s}),
    datatest::caseName<ZeosLocationTestFilterCase>);

TEST_F(ZeosLocation, RequeryReopensAnOpenDataSetOnOtherKindsUnchanged)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SQL()->SetText(u"select id from t where id > 0"_s);
    // The filter is left without a value, which on Oracle would cut off the where tail; the
    // statement below still has it.
    query->Params()->CreateParam(ftString, u"FILTER"_s, ptInput);
    query->Open();
    // The first open is cleared from the record, so the single statement expected below is the
    // reopening one.
    drivers.driver().clearCalls();
    query->Requery();
    EXPECT_EQ(drivers.driver().sqlLog(), QStringList {u"select id from t where id > 0"_s});
}

class ZeosOracleCall : public ZeosLocation
{
protected:
    ZeosOracleCall()
    {
        SetServerKind(TDatabaseKind::Oracle);
        // The list ties the name used in an EXEC text, SAVE_DOC, to the procedure that is really
        // called, PKG.SAVE_DOC. It must exist before a statement is prepared.
        TListDesc *list = DescLists()->AddListDesc(u"SAVE_DOC"_s);
        list->SetAliasID(u"KIV"_s);
        list->SetTableName(u"PKG.SAVE_DOC"_s);
        query = make<TKIVZeosQLocation>(u"Exec"_s);
        query->SetListID(u"KIV"_s);
    }
    TKIVZeosQLocation *query = nullptr;
};

TEST_F(ZeosOracleCall, ExecTextBecomesCallAndTheBlobGoesFirstIntoImagesTemp)
{
    // Assigning the text creates the parameters ID, 12 and NOTE. The name 12 is deliberate: a
    // parameter's name, read as a number, becomes the first value of the row that takes its long
    // content.
    query->SQL()->SetText(u"EXEC SAVE_DOC :ID, :12, :NOTE"_s);
    query->Params()->ParamByName(u"ID"_s)->SetAsInteger(5);
    query->Params()->ParamByName(u"12"_s)->SetAsBlob(QByteArray("\x01\x02", 2));
    query->Params()->ParamByName(u"NOTE"_s)->SetAsMemo(u"long text"_s);
    // The driver sees numbered placeholders instead of names, so the results are registered under
    // that form.
    drivers.driver().setResult(u"CALL PKG.SAVE_DOC($1, $2, $3)"_s, {});
    drivers.driver().setResult(u"Insert Into ImagesTemp Values($1,$2)"_s, {});
    drivers.driver().setResult(u"Insert Into TextsTemp Values($1,$2)"_s, {});
    drivers.driver().clearCalls();
    // Preparing moves the long values into the temporary tables and rewrites the text; Execute
    // then sends the call. The order matters, since the procedure can only find rows that were
    // inserted before it runs.
    query->PrepareExecution();
    query->Execute();
    const auto &calls = drivers.driver().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].sql, u"Insert Into ImagesTemp Values($1,$2)"_s);
    EXPECT_EQ(calls[0].params[0].value, Variant(12));
    EXPECT_EQ(calls[0].params[1].dataType, ftBlob);
    EXPECT_EQ(calls[1].sql, u"Insert Into TextsTemp Values($1,$2)"_s);
    // A name that is no number gives TYPEID 0.
    EXPECT_EQ(calls[1].params[0].value, Variant(0));
    EXPECT_EQ(calls[1].params[1].value, Variant(u"long text"_s));
    EXPECT_EQ(calls[2].sql, u"CALL PKG.SAVE_DOC($1, $2, $3)"_s);
    EXPECT_EQ(calls[2].params[0].value, Variant(5));
    // Both moved values go to the call as null, while the ordinary parameter ID keeps its 5.
    EXPECT_TRUE(calls[2].params[1].value.isNull());
    EXPECT_TRUE(calls[2].params[2].value.isNull());
}

TEST_F(ZeosOracleCall, CallTextRunsUnchangedAndAFailedMoveKeepsTheValue)
{
    query->SQL()->SetText(u"CALL X(:1)"_s);
    query->Params()->ParamByName(u"1"_s)->SetAsBlob(QByteArray("z"));
    drivers.driver().clearCalls();
    query->PrepareExecution();
    // A text that is already a CALL is taken as it stands: nothing is inserted and the blob stays
    // in its parameter.
    EXPECT_TRUE(drivers.driver().calls().empty());
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"CALL X(:1)"_s);

    query->SQL()->SetText(u"EXEC UNKNOWN :1"_s);
    query->Params()->ParamByName(u"1"_s)->SetAsBlob(QByteArray("z"));
    drivers.driver().setError(u"Insert Into ImagesTemp Values($1,$2)"_s, u"no table"_s);
    // The insert fails inside PrepareExecution, and the error reaches the caller. The text is
    // still the EXEC form and the blob is still in place, so a failure does not lose the user's
    // data.
    EXPECT_THROW(query->PrepareExecution(), Exception);
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"EXEC UNKNOWN :1"_s);
    EXPECT_FALSE(query->Params()->ParamByName(u"1"_s)->IsNull());
    // Only the fixture's query is left under the owner; a helper component created there for the
    // insert and not freed would be counted here.
    EXPECT_EQ(owner->ComponentCount(), 1);
}

TEST_F(ZeosLocation, OtherKindsAndListsDoNotRewrite)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SetListID(u"KIV"_s);
    query->SQL()->SetText(u"EXEC SAVE_DOC :1"_s);
    query->Params()->ParamByName(u"1"_s)->SetAsBlob(QByteArray("z"));
    // The server kind is left at its default, so the same sort of EXEC text with a blob causes no
    // insert and keeps its value.
    drivers.driver().clearCalls();
    query->PrepareExecution();
    EXPECT_TRUE(drivers.driver().calls().empty());
    EXPECT_FALSE(query->Params()->ParamByName(u"1"_s)->IsNull());
}

// What a location's events reach: its own handlers and the handler of its list's component.
class TZeosLocationTestLog : public TObject
{
    KIV_CLASS(TZeosLocationTestLog, TObject)

public:
    TZeosLocationTestLog() = default;
    void LocationFieldChange(TField *field)
    {
        // The entry is written before the handler makes its own change, so the order of entries is
        // the order in which the handlers were entered.
        entries << u"location "_s + field->FieldName() + u"="_s + field->AsString();
        // A change made by the handler does not come back to the handlers.
        if (!alsoSet.isEmpty())
            field->DataSet()->FieldByName(alsoSet)->SetAsString(u"7"_s);
    }
    void ListFieldChange(TField *field)
    {
        entries << u"list "_s + field->FieldName() + u"="_s + field->AsString();
    }
    // Records property changes only and notes whether the object passed along is the sender
    // itself. The sender is cast without a check, so this handler suits only events sent by
    // components.
    void ListEvent(TObject *sender, int event, TObject *object)
    {
        if (event == dePropertyChange)
            entries << u"event "_s + static_cast<TComponent *>(sender)->Name()
                    + (object == sender ? u" self"_s : u" other"_s);
    }
    QStringList entries;
    // Name of a second field that the location's handler sets to 7; empty means it changes
    // nothing.
    QString alsoSet;
};

class ZeosLocationList : public ZeosLocation
{
protected:
    // The list must be in the registry before a location names it. Its component is kept as well,
    // because the list's field change handler is assigned there.
    ZeosLocationList()
    {
        RecordingDriver::Result rows;
        rows.columns = {RecordingDriver::column(u"id"_s, ftInteger),
            RecordingDriver::column(u"name"_s, ftString, 40)};
        rows.addRow({Variant(1), Variant(u"one"_s)});
        drivers.driver().setResult(u"select id, name from t"_s, rows);
        list = DescLists()->AddListDesc(u"GOODS"_s);
        component = static_cast<TKIVDataListDesc *>(list->ItemComponent());
    }

    // Each call makes another location bound to the same GOODS list, so a test can have several
    // side by side under different names.
    TKIVZeosQLocation *goods(const QString &name = u"Goods"_s)
    {
        auto *query = make<TKIVZeosQLocation>(name);
        query->SQL()->SetText(u"select id, name from t"_s);
        query->SetListID(u"GOODS"_s);
        return query;
    }

    TListDesc *list = nullptr;
    TKIVDataListDesc *component = nullptr;
};

TEST_F(ZeosLocationList, TheListControlIsAListControlOfTheBoundList)
{
    TKIVZeosQLocation *query = goods();
    TKIVZeosControl *control = query->ListControl();
    EXPECT_TRUE(control->InheritsFrom(TListControl::classInfo()));
    EXPECT_TRUE(control->InheritsFrom(TDBParamsControl::classInfo()));
    EXPECT_EQ(control->ListDesc(), list);
    EXPECT_EQ(query->ListID(), u"GOODS"_s);
    EXPECT_EQ(list->ObjectControls()->Count(), 1);
    // The binding is kept on both sides: the control knows its list, and the list holds the
    // control among its object controls.
    EXPECT_EQ(list->ObjectControls()->Items(0), control);
    // The data set answers the list control's interface, with its field lookup and message.
    auto *listControl = QueryObjectInterface<IrListControl>(query);
    ASSERT_NE(listControl, nullptr);
    EXPECT_EQ(listControl->GetControl(), control);
    query->Open();
    // The field is found whatever the case of its name, as in the data set's own lookup.
    EXPECT_EQ(listControl->FieldByName(u"NAME"_s), query->FieldByName(u"name"_s));
    try {
        listControl->FieldByName(u"NOPE"_s);
        ADD_FAILURE() << "no error for a missing field";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u"Поле/свойство 'NOPE' не найдено"_s))
            << e.message().toStdString();
    }
    // An ID that matches no list undoes the binding on both sides, and the location then reports
    // an empty ID rather than the one it was given.
    query->SetListID(u"NOT A LIST"_s);
    EXPECT_EQ(control->ListDesc(), nullptr);
    EXPECT_EQ(query->ListID(), u""_s);
    EXPECT_EQ(list->ObjectControls()->Count(), 0);
}

// The location owns its control: a list that goes lets it go (settings kept, nothing freed
// twice), and a location that goes takes it out of its list.
TEST_F(ZeosLocationList, TheLocationOwnsItsControlWhateverGoesFirst)
{
    TKIVZeosQLocation *query = goods();
    // The weak reference becomes null when the control is freed, which shows the moment of
    // destruction without keeping the control alive.
    const WeakRef<TKIVZeosControl> control(query->ListControl());
    control->SetAssignTitles(false);
    control->SetCopyRecord(true);
    // After this the fixture's component pointer must not be used; the second half of the test
    // registers a new list instead.
    component->Free();
    ASSERT_EQ(control.get(), query->ListControl()) << "freed with its list";
    EXPECT_EQ(control->ListDesc(), nullptr);
    EXPECT_EQ(query->ListID(), u""_s);
    EXPECT_FALSE(control->AssignTitles());
    EXPECT_TRUE(control->CopyRecord());
    // A location without a list is still a working query.
    query->Open();
    EXPECT_EQ(query->RecordCount(), 1);
    query->Free();
    EXPECT_EQ(control.get(), nullptr);

    TListDesc *again = DescLists()->AddListDesc(u"GOODS"_s);
    TKIVZeosQLocation *second = goods();
    const WeakRef<TKIVZeosControl> secondControl(second->ListControl());
    EXPECT_EQ(again->ObjectControls()->Count(), 1);
    second->Free();
    EXPECT_EQ(secondControl.get(), nullptr);
    EXPECT_EQ(again->ObjectControls()->Count(), 0);
    DescLists()->Free();
}

// A stored form sets the list control's properties on the location, which does not publish them.
TEST_F(ZeosLocationList, AStoredFormSetsTheListControlsPropertiesThroughTheLocation)
{
    // The location is already bound and named like the object in the text, and the reader fills
    // this existing component instead of creating one.
    TKIVZeosQLocation *query = goods(u"Stored"_s);
    TStringStream text(u"object Stored: TKIVZeosQLocation\r\n"
                       u"  ListID = 'GOODS'\r\n"
                       u"  AssignTitles = False\r\n"
                       u"  LinkBase = lbLinkID\r\n"
                       u"  LinkID = 'Источник'\r\n"
                       u"  CopyRecord = True\r\n"
                       u"  LoadParams = True\r\n"
                       u"end\r\n"_s);
    ReadComponent(&text, query);
    TKIVZeosControl *control = query->ListControl();
    EXPECT_EQ(control->ListDesc(), list);
    EXPECT_FALSE(control->AssignTitles());
    EXPECT_EQ(control->LinkBase(), lbLinkID);
    EXPECT_EQ(control->LinkID(), u"Источник"_s);
    EXPECT_TRUE(control->CopyRecord());
    // Unlike the settings before it, this one is read back from the location itself.
    EXPECT_TRUE(query->LoadParams());
}

TEST_F(ZeosLocationList, SettingTheListControlCopiesIntoTheOwnOne)
{
    TKIVZeosQLocation *query = goods();
    TKIVZeosQLocation *model = goods(u"Model"_s);
    model->ListControl()->SetAssignTitles(false);
    TKIVZeosControl *own = query->ListControl();
    // Only the settings are taken over. The control object stays the location's own, so pointers
    // to it remain valid and the model keeps its control.
    query->SetListControl(model->ListControl());
    EXPECT_EQ(query->ListControl(), own);
    EXPECT_FALSE(own->AssignTitles());
    // Null is ignored; a location cannot be left without its control.
    query->SetListControl(nullptr);
    EXPECT_EQ(query->ListControl(), own);
}

// One field change case: whether the row is edited, whether field events are suppressed, which
// other field the handler sets, and the entries expected.
struct ZeosLocationTestFieldCase
{
    const char *name;
    bool edit;
    bool suppress;
    QString alsoSet;
    QStringList expected;
};

class ZeosLocationFieldEvents : public ZeosLocationList,
                                public testing::WithParamInterface<ZeosLocationTestFieldCase>
{ };

// A field change of an edited row reaches the location's handler (data fields), then the list's
// component; not in browse state, not while the control's users suppress field events with
// dfFieldChanging, and not again for a change the handlers make.
TEST_P(ZeosLocationFieldEvents, ReachTheLocationThenTheList)
{
    OwnedPtr<TZeosLocationTestLog> log {TZeosLocationTestLog::Create()};
    log->alsoSet = GetParam().alsoSet;
    TKIVZeosQLocation *query = goods();
    query->OnFieldChange = MakeMethod<&TZeosLocationTestLog::LocationFieldChange>(log.get());
    component->OnFieldChange = MakeMethod<&TZeosLocationTestLog::ListFieldChange>(log.get());
    query->Open();
    auto *flags = QueryObjectInterface<ITableDesc>(query);
    ASSERT_NE(flags, nullptr);
    // The flag is set through the data set's ITableDesc interface, the route open to code that
    // does not know the location's class.
    flags->SetFlag(dfFieldChanging, GetParam().suppress);
    if (GetParam().edit)
        query->Edit();
    query->FieldByName(u"NAME"_s)->SetAsString(u"two"_s);
    EXPECT_EQ(log->entries, GetParam().expected);
    query->Cancel();
}

// In the last case the location's handler sets ID to 7 while NAME is changing. The entries are the
// same two as for a plain edit, with none for ID, so neither handler was called again. Entries
// show "name" because they use the column's spelling.
INSTANTIATE_TEST_SUITE_P(Cases, ZeosLocationFieldEvents,
    testing::Values(ZeosLocationTestFieldCase {"Edited", true, false, {},
                        {u"location name=two"_s, u"list name=two"_s}},
        ZeosLocationTestFieldCase {"Suppressed", true, true, {}, {}},
        ZeosLocationTestFieldCase {"HandlerChangesAnother", true, false, u"ID"_s,
            {u"location name=two"_s, u"list name=two"_s}}),
    datatest::caseName<ZeosLocationTestFieldCase>);

TEST_F(ZeosLocationList, ABrowsedRowChangesNothingAndOpeningTellsTheListEvent)
{
    OwnedPtr<TZeosLocationTestLog> log {TZeosLocationTestLog::Create()};
    TKIVZeosQLocation *query = goods();
    query->OnFieldChange = MakeMethod<&TZeosLocationTestLog::LocationFieldChange>(log.get());
    query->OnListEvent = MakeMethod<&TZeosLocationTestLog::ListEvent>(log.get());
    component->OnFieldChange = MakeMethod<&TZeosLocationTestLog::ListFieldChange>(log.get());
    query->Open();
    // Opening may report more than one event, so the entry is looked for among the others.
    EXPECT_TRUE(log->entries.contains(u"event Goods self"_s))
        << log->entries.join(u'|').toStdString();
    log->entries.clear();
    // The event is raised directly, with the field's address as its argument, because the row is
    // not being edited. Even then neither handler may be called.
    query->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(query->FieldByName(u"NAME"_s)));
    EXPECT_TRUE(log->entries.isEmpty()) << log->entries.join(u'|').toStdString();
}

} // namespace
} // namespace kiv
