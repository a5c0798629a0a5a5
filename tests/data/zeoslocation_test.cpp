#include "data/getconnection.h"
#include "data/tkivaliaslist.h"
#include "data/tkivdesclist.h"
#include "data/tkivzeosqlocation.h"
#include "data/tkivzeostlocation.h"
#include "data/tlistdesc.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "support/datafixture.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

QStringList &zeoslocation_test_debugLines()
{
    static QStringList lines;
    return lines;
}

void zeoslocation_test_recordDebug(const QString &text)
{
    zeoslocation_test_debugLines() << text;
}

// A location that changes its text while opening, as descendants that add a filter do.
class TFilteringLocation : public TKIVZeosQLocation
{
    KIV_CLASS(TFilteringLocation, TKIVZeosQLocation)

protected:
    using TKIVZeosQLocation::TKIVZeosQLocation;

    void DoBeforeOpen() override
    {
        inherited::DoBeforeOpen();
        SQL()->SetText(SQL()->Text().trimmed() + u" where id > 0"_s);
    }
};

// Locations over a recording driver: the statements they send and the lines they log.
class ZeosLocation : public testing::Test
{
protected:
    ZeosLocation()
    {
        InitRootEnv();
        zeoslocation_test_debugLines().clear();
        setDebugHook(&zeoslocation_test_recordDebug);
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
        owner.reset();
        setDebugHook(nullptr);
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        AliasListOf(nullptr)->Free();
        ClearAliasLists();
        ClearConnectionCache();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    template<class T> T *make(const QString &name)
    {
        T *location = T::Create(owner.get());
        location->SetName(name);
        location->SetConnection(conn);
        return location;
    }

    RecordingDriverScope drivers;
    TZConnection *conn = nullptr;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(ZeosLocation, ExecuteLogsTheStatementBeforeAndWithItsDuration)
{
    auto *query = make<TKIVZeosQLocation>(u"Upd"_s);
    query->SQL()->SetText(u"update t set id = 2"_s);
    static_cast<IQueryControl *>(query)->Execute();
    const QStringList &lines = zeoslocation_test_debugLines();
    ASSERT_EQ(lines.size(), 2);
    const QString first = u"before Upd.ExecSQL: update t set id = 2\n"_s;
    EXPECT_EQ(lines[0], first);
    EXPECT_TRUE(lines[1].startsWith(first + u"( duration = 0,"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"s)"_s));
    EXPECT_EQ(lines[1].size(), first.size() + QString(u"( duration = 0,000s)"_s).size());
    EXPECT_EQ(drivers.driver().sqlLog().last(), u"update t set id = 2"_s);
}

TEST_F(ZeosLocation, FailingExecuteRaisesAndLeavesTheFirstLineOnly)
{
    auto *query = make<TKIVZeosQLocation>(u"Bad"_s);
    query->SQL()->SetText(u"update nothing"_s);
    EXPECT_THROW(query->Execute(), Exception);
    EXPECT_EQ(
        zeoslocation_test_debugLines(), QStringList {u"before Bad.ExecSQL: update nothing\n"_s});
}

TEST_F(ZeosLocation, CloseRestoresTheTextADescendantChangedWhileOpening)
{
    auto *query = make<TFilteringLocation>(u"Filtered"_s);
    query->SQL()->SetText(u"select id from t"_s);
    query->Open();
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"select id from t where id > 0"_s);
    EXPECT_EQ(query->OpenedSQL().trimmed(), u"select id from t"_s);
    query->Close();
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"select id from t"_s);
    // The next open starts again from the remembered text, not from the changed one.
    query->Open();
    EXPECT_EQ(drivers.driver().sqlLog().filter(u"where"_s).size(), 2);
    EXPECT_EQ(query->RecordCount(), 1);
}

TEST_F(ZeosLocation, SetSQLIfChangedKeepsAnEqualText)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SQL()->SetText(u"select id from t"_s);
    query->Params()->CreateParam(ftInteger, u"kept"_s, ptInput);
    EXPECT_FALSE(TKIVZeosQLocation::SetSQLIfChanged(query, u"select id from t"_s));
    EXPECT_EQ(query->Params()->Count(), 1);
    EXPECT_TRUE(TKIVZeosQLocation::SetSQLIfChanged(query, u"select :a from t"_s));
    EXPECT_EQ(query->Params()->Count(), 1);
    EXPECT_EQ(query->Params()->Items(0)->Name(), u"a"_s);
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
    params->GetParams()->ItemByName(u"id"_s)->SetValue(7);
    EXPECT_EQ(query->Params()->Items(0)->Value(), Variant(7));
    auto *control = QueryObjectInterface<IQueryControl>(query);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetSQLText().trimmed(), u"select id from t where id = :ID"_s);
    EXPECT_EQ(query->ListControl()->Conn(), conn);
    EXPECT_EQ(CounterOfDataSet(query)->Owner(), conn);
}

struct TableNameCase
{
    const char *name;
    TDatabaseKind kind;
    QString index;
    QString expected;
};

class ZeosTableNames : public ZeosLocation, public testing::WithParamInterface<TableNameCase>
{ };

TEST_P(ZeosTableNames, SelectsTheQualifiedTableInIndexOrder)
{
    SetServerKind(GetParam().kind);
    auto *table = make<TKIVZeosTLocation>(u"T"_s);
    AliasListOf(nullptr)->ForceAlias(u"KIV"_s)->SetObjectPrefix(u"dbo."_s);
    table->SetListID(u"KIV"_s);
    table->SetIndexFieldNames(GetParam().index);
    table->SetTableName(u"GOODS"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), GetParam().expected);
    EXPECT_TRUE(table->ReadOnly());
    table->SetReadOnly(false);
    EXPECT_FALSE(table->CanModify());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ZeosTableNames,
    testing::Values(
        TableNameCase {"SqlServerTwoFieldsWithAsc", TDatabaseKind::Other, u" NAME; CODE asc "_s,
            u"SELECT * FROM dbo.GOODS WITH (NOLOCK) ORDER BY NAME, CODE"_s},
        TableNameCase {"PostgreSQL", TDatabaseKind::PostgreSQL, u"NAME;CODE ASC"_s,
            u"SELECT * FROM dbo.GOODS ORDER BY NAME,CODE"_s},
        TableNameCase {"NoIndex", TDatabaseKind::PostgreSQL, u""_s, u"SELECT * FROM dbo.GOODS"_s}),
    [](const testing::TestParamInfo<TableNameCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(ZeosLocation, TheSameTableNameTwiceLeavesTheTextAlone)
{
    auto *table = make<TKIVZeosTLocation>(u"T"_s);
    table->SetTableName(u"GOODS"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), u"SELECT * FROM GOODS"_s);
    table->SQL()->SetText(u"select id from t"_s);
    table->SetTableName(u"GOODS"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), u"select id from t"_s);
    table->SetTableName(u"OTHER"_s);
    EXPECT_EQ(table->SQL()->Text().trimmed(), u"SELECT * FROM OTHER"_s);
}

struct FilterCase
{
    const char *name;
    QString text;
    Variant filter;
    QString expected;
};

class ZeosOracleRequery : public ZeosLocation, public testing::WithParamInterface<FilterCase>
{ };

TEST_P(ZeosOracleRequery, FilterBecomesTheWhereTail)
{
    SetServerKind(TDatabaseKind::Oracle);
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SQL()->SetText(GetParam().text);
    query->SetParamCheck(false);
    query->Params()->CreateParam(ftString, u"FILTER"_s, ptInput)->SetValue(GetParam().filter);
    RecordingDriver::Result rows;
    rows.columns.push_back(RecordingDriver::column(u"id"_s, ftInteger));
    drivers.driver().setResult(GetParam().expected, rows);
    query->Requery();
    EXPECT_EQ(query->SQL()->Text().trimmed(), GetParam().expected);
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(drivers.driver().sqlLog().last(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Filters, ZeosOracleRequery,
    testing::Values(FilterCase {"NullRemovesTheTail", u"select id from t where id > 5"_s, Null(),
                        u"select id from t"_s},
        FilterCase {"EmptyRemovesTheTail", u"select id from t where x"_s, Variant(u""_s),
            u"select id from t"_s},
        FilterCase {"ConditionReplacesTheTail", u"select id from t where old"_s,
            Variant(u"id = 3"_s), u"select id from t where id = 3"_s},
        FilterCase {"ConditionAdded", u"select id from t"_s, Variant(u"id = 4"_s),
            u"select id from t where id = 4"_s}),
    [](const testing::TestParamInfo<FilterCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(ZeosLocation, RequeryReopensAnOpenDataSetOnOtherKindsUnchanged)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SQL()->SetText(u"select id from t where id > 0"_s);
    query->Params()->CreateParam(ftString, u"FILTER"_s, ptInput);
    query->Open();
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
    query->SQL()->SetText(u"EXEC SAVE_DOC :ID, :12, :NOTE"_s);
    query->Params()->ParamByName(u"ID"_s)->SetAsInteger(5);
    query->Params()->ParamByName(u"12"_s)->SetAsBlob(QByteArray("\x01\x02", 2));
    query->Params()->ParamByName(u"NOTE"_s)->SetAsMemo(u"long text"_s);
    drivers.driver().setResult(u"CALL PKG.SAVE_DOC($1, $2, $3)"_s, {});
    drivers.driver().setResult(u"Insert Into ImagesTemp Values($1,$2)"_s, {});
    drivers.driver().setResult(u"Insert Into TextsTemp Values($1,$2)"_s, {});
    drivers.driver().clearCalls();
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
    EXPECT_TRUE(calls[2].params[1].value.isNull());
    EXPECT_TRUE(calls[2].params[2].value.isNull());
}

TEST_F(ZeosOracleCall, CallTextRunsUnchangedAndAFailedMoveKeepsTheValue)
{
    query->SQL()->SetText(u"CALL X(:1)"_s);
    query->Params()->ParamByName(u"1"_s)->SetAsBlob(QByteArray("z"));
    drivers.driver().clearCalls();
    query->PrepareExecution();
    EXPECT_TRUE(drivers.driver().calls().empty());
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"CALL X(:1)"_s);

    query->SQL()->SetText(u"EXEC UNKNOWN :1"_s);
    query->Params()->ParamByName(u"1"_s)->SetAsBlob(QByteArray("z"));
    drivers.driver().setError(u"Insert Into ImagesTemp Values($1,$2)"_s, u"no table"_s);
    EXPECT_THROW(query->PrepareExecution(), Exception);
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"EXEC UNKNOWN :1"_s);
    EXPECT_FALSE(query->Params()->ParamByName(u"1"_s)->IsNull());
    EXPECT_EQ(owner->ComponentCount(), 1);
}

TEST_F(ZeosLocation, OtherKindsAndListsDoNotRewrite)
{
    auto *query = make<TKIVZeosQLocation>(u"Q"_s);
    query->SetListID(u"KIV"_s);
    query->SQL()->SetText(u"EXEC SAVE_DOC :1"_s);
    query->Params()->ParamByName(u"1"_s)->SetAsBlob(QByteArray("z"));
    drivers.driver().clearCalls();
    query->PrepareExecution();
    EXPECT_TRUE(drivers.driver().calls().empty());
    EXPECT_FALSE(query->Params()->ParamByName(u"1"_s)->IsNull());
}

} // namespace
} // namespace kiv
