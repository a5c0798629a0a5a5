/*
 * Checks how table descriptors, their alias and the connection controls hang together. A table is
 * reached through its alias, and a transaction scope opened on the table raises or lowers the
 * depth of the alias's connection descriptor. The other tests tie a control to a connection
 * component and ask which control answers for it, whether it is connected and which data sets it
 * has. The descriptor list is shared between tests, so the fixture ends it after each one.
 */
#include "data/connections/taliasdesclist.h"
#include "data/connections/tconncontrol.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tdbconncontrol.h"
#include "data/descriptors/ttabledesc.h"
#include "data/descriptors/ttabledesclist.h"
#include "foundation/kivsys.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "support/datafixture.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::TProbeConnControl;
using datatest::TProbeConnection;

// The tables of an alias of this class come from a list class of its own.
class TOwnTables : public TTableDescList
{
    KIV_CLASS(TOwnTables, TTableDescList)

protected:
    using TTableDescList::TTableDescList;
};

class TAliasWithOwnTables : public TAliasDesc
{
    KIV_CLASS(TAliasWithOwnTables, TAliasDesc)

protected:
    using TAliasDesc::TAliasDesc;
    TTableDescList *CreateTables() override { return TOwnTables::Create(this); }
};

class TableDescs : public DataLayerTest
{
protected:
    // Runs before the fixture's members are destroyed, so the alias list still exists when the
    // connection descriptors go.
    void TearDown() override { DoneConnDescList(); }

    // The class passed here decides what ForceAlias makes, which is how the overridden
    // CreateTables comes into play.
    OwnedPtr<TAliasDescList> aliases {TAliasDescList::Create(TAliasWithOwnTables::classInfo())};
};

TEST_F(TableDescs, TablesAreMadeOnceByTheAliasAndScopeItsConnection)
{
    TAliasDesc *alias = aliases->ForceAlias(u"MAIN"_s);
    ASSERT_TRUE(alias->Tables()->InheritsFrom(TOwnTables::classInfo()));
    TTableDesc *goods = alias->Tables()->ForceTable(u"GOODS"_s);
    EXPECT_EQ(alias->Tables()->ForceTable(u"GOODS"_s), goods);
    EXPECT_EQ(goods->GetAliasDesc(), alias);

    // The scope calls go through the interface found at run time, not through the table class, as
    // a caller that knows only the interface would make them.
    ITransactionControl *scopes = QueryObjectInterface<ITransactionControl>(goods);
    ASSERT_EQ(scopes, static_cast<ITransactionControl *>(goods));
    TConnDesc *conn = alias->GetConnDesc();
    // Calls one scope method on the table and reads the depth from the connection. The steps give
    // 1, 2, 1, 0, so cancel and end both close one level.
    const auto step = [&](void (ITransactionControl::*call)(), int depth) {
        (scopes->*call)();
        EXPECT_EQ(conn->ScopeDepth(), depth);
    };
    step(&ITransactionControl::BeginScope, 1);
    step(&ITransactionControl::BeginScope, 2);
    step(&ITransactionControl::CancelScope, 1);
    step(&ITransactionControl::EndScope, 0);
}

// A database binding's connection control: connected while it has a component.
class TBindingConnControl : public TConnControl
{
    KIV_CLASS(TBindingConnControl, TConnControl)

public:
    bool GetConnected() const override { return HasComponent(); }
    TDataSet *GetDataSet(int) const override { return nullptr; }
    int GetDataSetCount() const override { return 0; }

protected:
    using TConnControl::TConnControl;
};

TEST_F(TableDescs, ConnControlOfAnswersOnlyControlsThatAnswerIConnControl)
{
    TConnectionDesc *desc = connDesc(u"MAIN"_s);
    TProbeConnection *bound = TProbeConnection::Create(owner());
    TBindingConnControl *control = track(TBindingConnControl::Create(bound));
    control->SetDesc(desc);
    EXPECT_EQ(ConnControlOf(bound), control);
    EXPECT_EQ(control->GetConnectionDesc(), desc);

    TProbeConnection *plain = TProbeConnection::Create(owner());
    // This control is attached to its connection too, but the lookup must still give null for it,
    // just as for a connection with no control at all.
    track(TProbeConnControl::Create(plain));
    EXPECT_EQ(ConnControlOf(plain), nullptr);
    EXPECT_EQ(ConnControlOf(TProbeConnection::Create(owner())), nullptr);
}

TEST_F(TableDescs, DbConnControlReportsItsConnectionComponent)
{
    auto *conn = TZConnection::Create(owner());
    TDBConnControl *control = track(TDBConnControl::Create(conn));
    EXPECT_FALSE(control->GetConnected());
    EXPECT_EQ(control->GetDataSetCount(), 0);

    TZQuery *query = TZQuery::Create(owner());
    query->SetConnection(conn);
    EXPECT_EQ(control->GetDataSetCount(), 1);
    EXPECT_EQ(control->GetDataSet(0), query);

    // The control outlives its component here. A count of -1 tells a connection that is gone from
    // a live one without data sets, which gives 0.
    conn->Free();
    EXPECT_FALSE(control->GetConnected());
    EXPECT_EQ(control->GetDataSetCount(), -1);
    EXPECT_EQ(control->GetDataSet(0), nullptr);
}

} // namespace
} // namespace kiv
