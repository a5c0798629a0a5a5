#include "data/debuglines.h"
#include "data/getconnection.h"
#include "data/taliasdesc.h"
#include "data/tconndesc.h"
#include "data/tconndesclist.h"
#include "data/tkivaliaslist.h"
#include "data/tkivdesclist.h"
#include "data/tkivzeossplist.h"
#include "data/tlistdesc.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/tstrings.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzupdatesql.h"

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
    void fire(TDataSet *) { ++calls; }

protected:
    using TComponent::TComponent;
};

// Procedure lists over a recording driver on a PostgreSQL connection, bound to lists of a fresh
// registry on the program's alias "KIV".
class KivSPList : public testing::Test
{
protected:
    KivSPList()
    {
        InitRootEnv();
        SetServerKind(TDatabaseKind::PostgreSQL);
        program.reset(AliasListOf(nullptr));
        program->FindAlias(u"KIV"_s)->GetConnDesc()->SetSelectProcKind(spkSelect);
        conn = GetConnection(u"HostName=h;Database=d"_s);
        debugLines().clear();
        setDebugHook(&recordDebugLine);
    }
    ~KivSPList() override
    {
        owner.reset();
        setDebugHook(nullptr);
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        program.reset();
        ClearAliasLists();
        ClearConnectionCache();
        DoneConnDescList();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    RecordingDriver &driver() { return drivers.driver(); }

    TKIVZeosSPList *spList(const QString &name = u"L"_s)
    {
        TKIVZeosSPList *made = TKIVZeosSPList::Create(owner.get());
        made->SetName(name);
        made->SetConnection(conn);
        return made;
    }
    // A list of the registry on the alias "KIV" with its statements and tagged properties.
    TListDesc *list(const QString &name, const QString &paramText = {},
        const QString &insertSQL = {}, const QString &modifySQL = {}, const QString &deleteSQL = {})
    {
        TListDesc *made = DescLists()->AddListDesc(name);
        made->SetupFromSpec(name, insertSQL, modifySQL, deleteSQL, paramText);
        made->SetAliasID(u"KIV"_s);
        made->SetPrimaryFields(u"ID"_s);
        int tag = 0;
        for (const QString &prop : {u"ID"_s, u"NAME"_s}) {
            auto *desc = static_cast<TDBPropDesc *>(made->Props()->ForceItem(prop));
            desc->ItemComponent()->SetTag(++tag);
        }
        return made;
    }
    TKIVZeosSPList *boundTo(TListDesc *desc, const QString &sql)
    {
        TKIVZeosSPList *made = spList();
        made->ListControl()->SetDesc(desc);
        made->SQL()->SetText(sql);
        return made;
    }
    // Rows of (ID, CODE) answered for the text.
    void rows(const QString &sql, const std::vector<std::pair<int, QString>> &values)
    {
        RecordingDriver::Result result;
        result.columns = {RecordingDriver::column(u"ID"_s, ftInteger),
            RecordingDriver::column(u"CODE"_s, ftString, 20)};
        for (const auto &[id, code] : values)
            result.addRow({Variant(id), Variant(code)});
        driver().setResult(sql, result);
    }

    RecordingDriverScope drivers;
    OwnedPtr<TKIVAliasList> program;
    TZConnection *conn = nullptr;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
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
            EXPECT_EQ(data->SQL()->Text().trimmed(), c.text.join(u'\n'));
            continue;
        }
        data->Open();
        EXPECT_EQ(data->SQL()->Text().trimmed(), c.opened.join(u'\n'));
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
    const QStringList &lines = debugLines();
    ASSERT_EQ(lines.size(), 2);
    const QString first = u"before Units.DoBeforeOpen: SELECT ID, CODE FROM t\n"_s;
    EXPECT_EQ(lines[0], first);
    EXPECT_TRUE(lines[1].startsWith(first + u"( duration = 0,"_s)) << lines[1].toStdString();
    EXPECT_EQ(lines[1].size(), first.size() + QString(u"( duration = 0,000s)"_s).size());
}

// ---- The update object ------------------------------------------------------------------------

// ---- Key fields and locating ------------------------------------------------------------------

TEST_F(KivSPList, WithoutAListTheKeyIsIdOrTheFirstField)
{
    TKIVZeosSPList *data = spList();
    data->SetUniqueKeyFields({});
    EXPECT_EQ(data->UniqueKeyFields(), u"ID"_s) << "closed";
    RecordingDriver::Result result;
    result.columns = {RecordingDriver::column(u"CODE"_s, ftString, 5),
        RecordingDriver::column(u"NAME"_s, ftString, 5)};
    driver().setResult(u"select codes"_s, result);
    data->SQL()->SetText(u"select codes"_s);
    data->Open();
    data->SetUniqueKeyFields({});
    EXPECT_EQ(data->UniqueKeyFields(), u"CODE"_s);
    data->Close();
    rows(u"select ids"_s, {});
    data->SQL()->SetText(u"select ids"_s);
    data->Open();
    data->SetUniqueKeyFields({});
    EXPECT_EQ(data->UniqueKeyFields(), u"ID"_s);
    data->SetUniqueKeyFields(u"CODE"_s);
    EXPECT_EQ(data->UniqueKeyFields(), u"CODE"_s);
}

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
    data->AfterScroll = MakeMethod<&TEventCounter::fire>(scrolls);
    EXPECT_TRUE(data->Locate(u"code"_s, Variant(u"кг"_s), {}));
    EXPECT_EQ(scrolls->calls, 0);
    EXPECT_EQ(data->RecNo(), 2);
}

TEST_F(KivSPListLocate, ARefreshWhoseStatementFailsRaisesAndKeepsTheRows)
{
    data->SetRecNo(2);
    driver().setError(u"select units"_s, u"relation \"units\" does not exist"_s);
    EXPECT_THROW(data->Refresh(), Exception);
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(data->RecordCount(), 4);
    EXPECT_EQ(data->FieldByName(u"CODE"_s)->AsString(), u"кг"_s);
}

TEST_F(KivSPListLocate, ARefreshStaysOnTheKeyAndRemembersIt)
{
    data->SetRecNo(3);
    rows(u"select units"_s, {{9, u"л"_s}, {3, u"м"_s}, {1, u"шт"_s}});
    data->Refresh();
    EXPECT_EQ(data->FieldByName(u"CODE"_s)->AsString(), u"м"_s);
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_EQ(data->RecordCount(), 3);
    EXPECT_EQ(data->RememberedKey(), Variant(u"м"_s));
}

// ---- Lookups by parameter ---------------------------------------------------------------------

TEST_F(KivSPList, LookupLocateSetsLeadingParametersAndReopensOnlyOnAChange)
{
    const QString sent = u"select * from units_of($1)"_s;
    rows(sent, {{1, u"шт"_s}});
    TKIVZeosSPList *data = spList();
    data->SQL()->SetText(u"select * from units_of(:KIND)"_s);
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
        QString names = u"kind;CODE"_s;
        Variant values = VarArrayOf({c.kind, Variant(u"шт"_s)});
        EXPECT_TRUE(data->LookupLocate(names, values, {}));
        EXPECT_EQ(names, u"CODE"_s);
        EXPECT_EQ(values, Variant(u"шт"_s));
        EXPECT_EQ(data->Params()->ParamByName(u"KIND"_s)->DataType(), ftInteger);
        EXPECT_EQ(data->Params()->ParamByName(u"KIND"_s)->Value(), c.kind);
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
    driver().clearCalls();
    batch->SetBatchUpdate(false);
    EXPECT_EQ(ended->calls, 1);
    EXPECT_EQ(driver().sqlLog(), QStringList {u"select units"_s});
    batch->SetBatchUpdate(false);
    EXPECT_EQ(ended->calls, 1) << "it was off already";
    EXPECT_EQ(driver().sqlLog().size(), 2) << "but the data set is read again";
}

TEST_F(KivSPList, AnswersTheListInterfaces)
{
    TKIVZeosSPList *data = spList();
    data->SetUniqueKeyFields(u"ID;KIND"_s);
    EXPECT_EQ(DataSetKeyFields(data), u"ID;KIND"_s);
    EXPECT_NE(QueryObjectInterface<ILookupDataSet>(data), nullptr);
    auto *sorted = QueryObjectInterface<ISortedDataSet>(data);
    ASSERT_NE(sorted, nullptr);
    sorted->SetSortFieldNames(u"CODE"_s);
    EXPECT_EQ(data->IndexFieldNames(), u"CODE"_s);
    EXPECT_EQ(QueryObjectInterface<IrDataSet>(data)->GetDataSet(), data);
}

} // namespace zeossplist_test
} // namespace kiv
