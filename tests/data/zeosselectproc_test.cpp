/*
 * Checks how a procedure call, written as a name followed by arguments, turns into SQL for a
 * direct PostgreSQL connection and for an application server, and which data set class serves each
 * kind. The fixture builds the alias whose prefix and select-procedure kind shape the text. A data
 * set holds its call in an executor object, and a change of the call or its name rebuilds the
 * statement. Server kind and application-server mode are settings outside the fixture, which the
 * tests change and the destructor resets.
 */
#include "data/connections/appservermode.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/tkivzeosselectproc.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/datasets/tkivzeostlocation.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/supports.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tparams.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace zeosselectproc_test {

// Select procedures on the program's alias "KIV" (prefix "s.") of a PostgreSQL server.
class KivSelectProc : public testing::Test
{
protected:
    KivSelectProc()
    {
        InitRootEnv();
        SetServerKind(TDatabaseKind::PostgreSQL);
        program.reset(AliasListOf(nullptr));
        TAliasDesc *main = program->FindAlias(u"KIV"_s);
        main->SetObjectPrefix(u"s."_s);
        main->GetConnDesc()->SetSelectProcKind(spkSelect);
    }
    // Data sets go first, while the alias and list descriptions they were bound to still exist;
    // the environment was set up first and goes last. The server kind and the application-server
    // mode are not members, so without the two resets a value set here would reach the next test
    // in the same process.
    ~KivSelectProc() override
    {
        owner.reset();
        program.reset();
        DoneDescLists();
        ClearAliasLists();
        DoneConnDescList();
        ResetDatabaseKind();
        ResetAppServerMode();
        DoneRootEnv();
    }

    TKIVZeosSelectProc *selectProc()
    {
        TKIVZeosSelectProc *made = TKIVZeosSelectProc::Create(owner.get());
        made->SetListID(u"KIV"_s);
        return made;
    }

    OwnedPtr<TKIVAliasList> program;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

TEST_F(KivSelectProc, TheExecutorBuildsTheTextAndTheParameters)
{
    TKIVZeosSelectProc *proc = selectProc();
    // The first space ends the name: "f" is the procedure, and ":A, :B" goes between parentheses
    // after the prefixed name.
    proc->SetProcExec(u"f :A, :B"_s);
    EXPECT_EQ(proc->SQL()->Text().trimmed(), u"SELECT * FROM s.f(:A, :B)"_s);
    EXPECT_EQ(proc->ObjectName(), u"f"_s);
    ASSERT_EQ(proc->Params()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(proc->Params()->Items(i)->DataType(), ftInteger);
        EXPECT_TRUE(proc->Params()->Items(i)->Value().isNull());
    }
    // A new object name replaces only the name; the arguments survive, and the call reads back
    // without the prefix.
    proc->SetObjectName(u"g"_s);
    EXPECT_EQ(proc->SQL()->Text().trimmed(), u"SELECT * FROM s.g(:A, :B)"_s);
    EXPECT_EQ(proc->ProcExec(), u"g :A, :B"_s);
}

TEST_F(KivSelectProc, AssigningAnExecutorCopiesItsCall)
{
    TKIVZeosSelectProc *first = selectProc();
    TKIVZeosSelectProc *second = selectProc();
    first->SetProcExec(u"f :A"_s);
    // The call is copied into the second data set's own executor. Taking over the pointer would
    // leave two data sets sharing one.
    second->SetSPExec(first->SPExec());
    EXPECT_NE(second->SPExec(), first->SPExec());
    EXPECT_EQ(second->ProcExec(), u"f :A"_s);
    EXPECT_EQ(second->SQL()->Text().trimmed(), u"SELECT * FROM s.f(:A)"_s);
}

TEST_F(KivSelectProc, TheExecutorAnswersISelectProcAndTheDataSetItsOwnIdentities)
{
    TKIVZeosSelectProc *proc = selectProc();
    EXPECT_EQ(QueryObjectInterface<ISelectProc>(proc), static_cast<ISelectProc *>(proc->SPExec()));
    auto *control = QueryObjectInterface<IDataSetControl>(proc);
    ASSERT_NE(control, nullptr);
    control->SetObjectName(u"h"_s);
    EXPECT_EQ(control->GetObjectName(), u"h"_s);
    EXPECT_EQ(proc->SPExec()->Name(), u"h"_s);

    void *byText = nullptr;
    // Asked by GUID, the same identity gives a pointer to IMasterControl instead of the executor.
    // The void pointer carries no type, so it must be cast to exactly that interface.
    ASSERT_TRUE(ObjectSupports(proc, GuidQuery(ISelectProc::iid().guid), &byText));
    static_cast<IMasterControl *>(byText)->SetComponentName(u"Rows"_s);
    EXPECT_EQ(proc->Name(), u"Rows"_s) << "the shared GUID text answers the component name";
    EXPECT_EQ(proc->SPExec()->Name(), u"h"_s);
}

TEST_F(KivSelectProc, TheDirectConnectionTableNamesAClassPerKind)
{
    const std::vector<std::pair<TDataSetKind, const ClassInfo *>> table = {
        {dskTable, TKIVZeosTLocation::classInfo()},
        {dskLocation, TKIVZeosTLocation::classInfo()},
        {dskList, TKIVZeosSPList::classInfo()},
        {dskQLocation, TKIVZeosQLocation::classInfo()},
        {dskSelectProc, TKIVZeosSelectProc::classInfo()},
        {dskSPList, TKIVZeosSPList::classInfo()},
    };
    for (const auto &[kind, cls] : table) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(DirectDataSetClass(kind), cls);
        EXPECT_EQ(DataSetClassOf(kind), cls);
    }
    // From here DataSetClassOf gives null for each of these kinds, so a caller has to handle a
    // missing class. The mode stays on until the destructor.
    SetAppServerMode(u"APPSERVER=S"_s);
    for (const auto &row : table)
        EXPECT_EQ(DataSetClassOf(row.first), nullptr) << "the application-server row is empty";
}

// The text an application server is handed for a select procedure, by server kind; the
// registry knows a list "FP_GRIDSETUPS" with its table and a list "FP_NOTABLE" without one.
TEST_F(KivSelectProc, AnApplicationServerIsHandedTheCallForItsServerKind)
{
    TListDesc *setups = DescLists()->AddListDesc(u"FP_GRIDSETUPS"_s);
    setups->SetAliasID(u"KIV"_s);
    setups->SetTableName(u"GRIDSETUP.SETUPS"_s);
    DescLists()->AddListDesc(u"FP_NOTABLE"_s);
    const QString call = u"FP_GRIDSETUPS -45500,NULL,'Документы'"_s;
    const struct
    {
        const char *name;
        QString connectionText;
        TDatabaseKind kind;
        QString call;
        // Empty: the executor's own text stays.
        QString expected;
    } rows[] = {
        {"no application server", u"APPSERVER="_s, TDatabaseKind::Oracle, call, {}},
        {"Oracle-type server: the list's table", u"APPSERVER=Server"_s, TDatabaseKind::Oracle, call,
            u"SELECT * FROM TABLE(GRIDSETUP.SETUPS(-45500,NULL,'Документы'))"_s},
        {"Oracle-type server: no list of the name", u"APPSERVER=d"_s, TDatabaseKind::Oracle,
            u"FP_GRIDSETUPBID 7"_s, u"SELECT * FROM TABLE(FP_GRIDSETUPBID(7))"_s},
        {"Oracle-type server: a list without a table", u"APPSERVER=L"_s, TDatabaseKind::Oracle,
            u"FP_NOTABLE 1"_s, u"SELECT * FROM TABLE(FP_NOTABLE(1))"_s},
        {"SQL Server", u"APPSERVER=L"_s, TDatabaseKind::Other, call,
            u"EXEC FP_GRIDSETUPS -45500,NULL,'Документы'"_s},
        {"PostgreSQL", u"APPSERVER=S"_s, TDatabaseKind::PostgreSQL, u"FP_GRIDSETUPBID 7"_s,
            u"EXEC FP_GRIDSETUPBID 7"_s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SetServerKind(row.kind);
        SetAppServerMode(row.connectionText);
        TKIVZeosSelectProc *proc = selectProc();
        proc->SetProcExec(row.call);
        const QString before = proc->SQL()->Text();
        // For Oracle, "FP_GRIDSETUPBID 7" is split into name and arguments, and a list's table, if
        // there is one, replaces the name. For the other kinds the call follows EXEC unchanged,
        // even when the list has a table.
        SetAppServerProcSQL(proc);
        EXPECT_EQ(proc->SQL()->Text().trimmed(),
            row.expected.isEmpty() ? before.trimmed() : row.expected);
    }

    // A query without a procedure is no call.
    TKIVZeosQLocation *query = TKIVZeosQLocation::Create(owner.get());
    query->SQL()->SetText(u"select 1"_s);
    // The application server and PostgreSQL of the last row still hold, so it is the lack of a
    // procedure that keeps this text as it is.
    SetAppServerProcSQL(query);
    EXPECT_EQ(query->SQL()->Text().trimmed(), u"select 1"_s);
}

} // namespace zeosselectproc_test
} // namespace kiv
