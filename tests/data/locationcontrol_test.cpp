/*
 * Tests a control that ties a data set to a list or alias descriptor and decides whether the data
 * set must be re-pointed and reopened. The fixture starts with object name, connection and list in
 * agreement, so a test changes just the part whose effect it wants to see. Results are read from
 * three places: the data set's name and open count, the probe's count of connection bindings, and
 * the events recorded by the link. The state flags are shared between the control and the
 * interfaces queried from the data set, and one of them, dfLocationChanging, holds back idle
 * refreshes and notifications.
 */
#include "data/bindings/tlocationcontrol.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "support/datafixture.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::infoOf;
using datatest::RecordingLink;
using datatest::TProbeDataSet;

// Finds lists and aliases by name, and counts the connection bindings, as the database binding
// does.
class TProbeLocation : public TLocationControl
{
    KIV_CLASS(TProbeLocation, TLocationControl)

public:
    // Both collections are borrowed from the fixture and may stay null; the lookup then skips
    // them.
    TObjectDescList *lists = nullptr;
    TObjectDescList *aliases = nullptr;
    int attached = 0;

    // Lists are searched before aliases, so a list hides an alias of the same name. An unknown
    // name sets a null descriptor, which unbinds the control instead of keeping the previous one.
    void SetDescByName(const QString &name) override
    {
        TObjectDesc *found = lists ? lists->FindDesc(name) : nullptr;
        SetDesc(found ? found : (aliases ? aliases->FindDesc(name) : nullptr));
    }
    // Only counts: the data set's connection stays as the test left it, even after a re-point.
    void AttachConnection() override { ++attached; }

protected:
    using TLocationControl::TLocationControl;
};

class KivLocationControl : public DataLayerTest
{
protected:
    // The members below are already built when this body runs. The name and connection given here
    // match the ORDERS list and its alias, so a refresh finds no difference until a test makes
    // one.
    KivLocationControl()
    {
        control->lists = lists.get();
        control->aliases = aliases.get();
        dataSet->objectName = u"dbo.ORDERS"_s;
        dataSet->connection = connect(main->ConnDesc());
    }

    // Declaration order matters, because the initialisers run in it: orders needs main, and both
    // control and link need dataSet.
    TDBAliasDesc *main = alias(u"MAIN"_s);
    TDataSetDesc *orders = list(u"ORDERS"_s, main, u"dbo.ORDERS"_s);
    TProbeDataSet *dataSet = makeDataSet(u"Orders"_s);
    TProbeLocation *control = track(TProbeLocation::Create(dataSet));
    RecordingLink &link = listen(dataSet);
};

TEST_F(KivLocationControl, TheDescriptorGivesAliasConnectionAndList)
{
    EXPECT_EQ(control->GetAliasDesc(), nullptr);
    EXPECT_EQ(control->GetConnDesc(), nullptr);
    EXPECT_EQ(control->GetListName(), u""_s);

    control->SetDesc(orders);
    EXPECT_EQ(control->GetDataSetDesc(), orders);
    EXPECT_EQ(control->GetAliasDesc(), main);
    EXPECT_EQ(control->GetConnDesc(), main->ConnDesc());
    EXPECT_EQ(control->GetListName(), u"ORDERS"_s);

    // An alias can be the descriptor itself. It then serves as its own alias and gives its own
    // name as the list name, while the data set descriptor is null.
    control->SetDesc(main);
    EXPECT_EQ(control->GetDataSetDesc(), nullptr);
    EXPECT_EQ(control->GetAliasDesc(), main);
    EXPECT_EQ(control->GetListName(), u"MAIN"_s);

    SetStrProp(control, u"ListName"_s, u"ORDERS"_s);
    EXPECT_EQ(control->Desc(), main) << "writing ListName changes nothing";
    EXPECT_EQ(GetStrProp(control, u"ListName"_s), u"MAIN"_s);
}

TEST_F(KivLocationControl, RefreshOfAnUnchangedOpenDataSetClosesNothing)
{
    control->SetDesc(orders);
    // True means the data set ended up in place, not that something was re-pointed. The property
    // change is sent even though nothing moved.
    EXPECT_TRUE(control->Refresh(true));
    EXPECT_TRUE(dataSet->Active());
    EXPECT_EQ(dataSet->openCount, 1) << "never closed, so never opened again";
    EXPECT_EQ(control->attached, 0);
    EXPECT_EQ(link.count(dePropertyChange), 1);
    EXPECT_EQ(link.lastInfo(dePropertyChange), infoOf(orders));
    EXPECT_FALSE(control->TestStateFlag(dfLocationChanging));
}

// Reopen returns whether it re-pointed the data set, which takes a different object name or a
// connection that is not the alias's. A fixed option takes its own half out of the comparison, and
// the other half can still force a re-point.
TEST_F(KivLocationControl, ReopenRepointsWhenObjectOrConnectionDiffers)
{
    TDBAliasDesc *other = alias(u"OTHER"_s);
    struct Case
    {
        const char *name;
        QString object;
        TComponent *connection;
        TKIVDBControlOptions options;
        bool reactivate;
        bool repoint;
        QString objectAfter;
    };
    // Kept before the loop, which overwrites the data set's connection in each case.
    TComponent *bound = dataSet->connection;
    TComponent *stranger = connect(other->ConnDesc());
    // The first case differs only in letter case and counts as the same object. With a fixed
    // object name and a foreign connection, the data set is re-pointed but keeps dbo.ORDERS
    // although dbo.GOODS was asked for.
    const Case cases[] = {
        {"same object, same connection", u"DBO.orders"_s, bound, {}, true, false, u"dbo.ORDERS"_s},
        {"other object", u"dbo.GOODS"_s, bound, {}, true, true, u"dbo.GOODS"_s},
        {"other object, not reopened", u"dbo.GOODS"_s, bound, {}, false, true, u"dbo.GOODS"_s},
        {"connection of another alias", u"dbo.ORDERS"_s, stranger, {}, true, true, u"dbo.ORDERS"_s},
        {"no connection", u"dbo.ORDERS"_s, nullptr, {}, true, true, u"dbo.ORDERS"_s},
        {"empty name keeps the object", u""_s, nullptr, {}, true, true, u"dbo.ORDERS"_s},
        {"fixed object name", u"dbo.GOODS"_s, bound, {dcoFixedObjectName}, true, false,
            u"dbo.ORDERS"_s},
        {"fixed object name, other connection", u"dbo.GOODS"_s, stranger, {dcoFixedObjectName},
            true, true, u"dbo.ORDERS"_s},
        {"fixed database name", u"dbo.ORDERS"_s, stranger, {dcoFixedDatabaseName}, true, false,
            u"dbo.ORDERS"_s},
        {"fixed database name, other object", u"dbo.GOODS"_s, stranger, {dcoFixedDatabaseName},
            true, true, u"dbo.GOODS"_s},
    };
    control->SetDesc(orders);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dataSet->objectName = u"dbo.ORDERS"_s;
        dataSet->connection = c.connection;
        control->SetOptions(c.options);
        control->attached = 0;
        // The case that is not reopened leaves the data set closed for the next one. Opening it
        // here, before the count is taken, keeps this open out of the expected number.
        if (!dataSet->Active())
            dataSet->Open();
        const int opens = dataSet->openCount;

        EXPECT_EQ(control->Reopen(c.object, c.reactivate), c.repoint);
        EXPECT_EQ(dataSet->objectName, c.objectAfter);
        EXPECT_EQ(control->attached, c.repoint ? 1 : 0);
        // A re-point closes the data set, and only reactivate opens it again. For "other object,
        // not reopened" that gives inactive and no further open; a case without a re-point stays
        // active whatever reactivate says.
        EXPECT_EQ(dataSet->Active(), c.reactivate || !c.repoint);
        EXPECT_EQ(dataSet->openCount, opens + (c.repoint && c.reactivate ? 1 : 0));
        EXPECT_FALSE(control->TestStateFlag(dfLocationChanging));
    }
}

TEST_F(KivLocationControl, AnAliasOrAListWithoutTableReopensWithoutAName)
{
    TObjectDesc *free = list(u"FREE"_s, main);
    // The cast gives both elements one type, without which the braced list could not be deduced.
    for (TObjectDesc *desc : {static_cast<TObjectDesc *>(main), free}) {
        SCOPED_TRACE(desc->GetName().toStdString());
        control->SetDesc(desc);
        // With no object name to compare, the missing connection is what forces the re-point. It
        // has to be cleared in each round.
        dataSet->connection = nullptr;
        link.events.clear();
        const int opens = dataSet->openCount;
        EXPECT_TRUE(control->Refresh(true));
        EXPECT_EQ(dataSet->objectName, u"dbo.ORDERS"_s);
        EXPECT_EQ(dataSet->openCount, opens + 1) << "re-pointed for another connection";
        // For the list without a table, too, the event carries the alias and not the list.
        EXPECT_EQ(link.lastInfo(dePropertyChange), infoOf(main));
    }
}

TEST_F(KivLocationControl, WithoutAnAliasRefreshClosesAndReopenRaises)
{
    // A list with a table but no alias, so there is no connection to bind to.
    TDataSetDesc *loose = list(u"LOOSE"_s, nullptr, u"dbo.LOOSE"_s);
    control->SetDesc(loose);
    EXPECT_FALSE(control->Refresh(true));
    EXPECT_FALSE(dataSet->Active());
    EXPECT_EQ(link.count(dePropertyChange), 0);

    // Sets a flag first, so that the comparison below shows the failed call preserving a non-empty
    // set.
    control->SetCanceled(true);
    const TKIVDataSetFlags before = control->GetStateFlags();
    EXPECT_EQ(datatest::messageOf([&] { control->Reopen(u"dbo.LOOSE"_s, true); }),
        u"Orders.AliasDesc = nil"_s);
    EXPECT_EQ(control->GetStateFlags(), before);
    EXPECT_FALSE(dataSet->Active());
}

// A failed open must not leave the control believing a reopen is still in progress, or it would
// never refresh again.
TEST_F(KivLocationControl, AFailedReopenEndsTheLocationChange)
{
    control->SetDesc(orders);
    dataSet->failOpen = true;
    EXPECT_THROW(control->Reopen(u"dbo.GOODS"_s, true), EDatabaseError);
    EXPECT_FALSE(control->TestStateFlag(dfLocationChanging));
    EXPECT_EQ(dataSet->objectName, u"dbo.GOODS"_s);
    dataSet->failOpen = false;
    control->RefreshIfIdle();
    EXPECT_EQ(dataSet->objectName, u"dbo.ORDERS"_s) << "refreshed on the list's table";
    // One binding from the reopen that failed while opening, after the name had already changed,
    // and one from the refresh that moved the name back.
    EXPECT_EQ(control->attached, 2);
}

TEST_F(KivLocationControl, IdleOperationsWaitWhileTheLocationChanges)
{
    control->SetDesc(orders);
    // Differs from the list's table, so a refresh that wrongly ran would show in the name and in
    // the binding count.
    dataSet->objectName = u"dbo.GOODS"_s;
    control->SetStateFlag(dfLocationChanging);
    control->RefreshIfIdle();
    control->NotifyIfIdle();
    EXPECT_TRUE(link.events.empty());
    EXPECT_EQ(dataSet->objectName, u"dbo.GOODS"_s);
    EXPECT_EQ(control->attached, 0);

    control->ClearStateFlag(dfLocationChanging);
    control->NotifyIfIdle();
    EXPECT_EQ(link.count(dePropertyChange), 1);
    // A plain notification carries the data set, whereas the refresh below carries the list.
    EXPECT_EQ(link.lastInfo(dePropertyChange), infoOf(dataSet));
    dataSet->objectName = u"dbo.ORDERS"_s;
    control->RefreshIfIdle();
    EXPECT_EQ(link.count(dePropertyChange), 2);
    EXPECT_EQ(link.lastInfo(dePropertyChange), infoOf(orders));
}

// A reopen inside another leaves the outer one's flag alone.
TEST_F(KivLocationControl, ANestedReopenKeepsTheOuterChange)
{
    control->SetDesc(orders);
    control->SetStateFlag(dfLocationChanging);
    // Not reactivated, so the data set is left closed; the flag set beforehand must survive the
    // call.
    EXPECT_TRUE(control->Reopen(u"dbo.GOODS"_s, false));
    EXPECT_TRUE(control->TestStateFlag(dfLocationChanging));
}

TEST_F(KivLocationControl, SelectListBindsByNameAndReopensWhenAsked)
{
    struct Case
    {
        const char *name;
        QString list;
        bool open;
        bool activeList;
        bool found;
        bool activeAfter;
    };
    // Lookup ignores letter case, as "orders" shows. A closed data set is opened only when
    // ActiveList is set, and an unknown name closes an open one even then.
    const Case cases[] = {
        {"open data set", u"orders"_s, true, false, true, true},
        {"closed data set", u"ORDERS"_s, false, false, true, false},
        {"closed, ActiveList", u"ORDERS"_s, false, true, true, true},
        {"an alias", u"MAIN"_s, true, false, true, true},
        {"unknown list", u"NOTHING"_s, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Unbinds first, so a descriptor found afterwards comes from this case's name and not from
        // the case before.
        control->SetDesc(nullptr);
        control->SetActiveList(c.activeList);
        dataSet->SetActive(c.open);
        EXPECT_EQ(control->SelectList(c.list), c.found);
        EXPECT_EQ(control->Desc() != nullptr, c.found);
        EXPECT_EQ(dataSet->Active(), c.activeAfter);
    }
}

TEST_F(KivLocationControl, TheFlagInterfacesShareTheStateFlags)
{
    ITableDesc *table = nullptr;
    ICanceledDataSet *canceled = nullptr;
    // Both interfaces are asked of the data set, not of the control, yet they work on the
    // control's flags: what one sets, the other and the control read back.
    ASSERT_TRUE(QueryObjectInterface(dataSet, table));
    ASSERT_TRUE(QueryObjectInterface(dataSet, canceled));

    canceled->SetCanceled(true);
    table->SetCanceledInsert(true);
    table->SetUpdated(true);
    EXPECT_TRUE(table->GetCanceled());
    EXPECT_TRUE(canceled->GetCanceledInsert());
    EXPECT_TRUE(table->GetUpdated());
    EXPECT_EQ(table->GetFlags(), TKIVDataSetFlags({dfCanceled, dfCanceledInsert, dfUpdated}));
    EXPECT_EQ(control->GetStateFlags(), table->GetFlags());

    // IncludeFlag and ExcludeFlag return whether they changed the flag, so repeating either gives
    // false.
    EXPECT_TRUE(table->IncludeFlag(dfFormatEvent)) << "was clear";
    EXPECT_FALSE(table->IncludeFlag(dfFormatEvent));
    EXPECT_TRUE(table->TestFlag(dfFormatEvent));
    EXPECT_TRUE(table->ExcludeFlag(dfFormatEvent)) << "was set";
    EXPECT_FALSE(table->ExcludeFlag(dfFormatEvent));
    table->SetFlag(dfNewRecord, true);
    EXPECT_TRUE(control->TestStateFlag(dfNewRecord));
    control->SetStateFlagTo(dfNewRecord, false);
    EXPECT_FALSE(table->TestFlag(dfNewRecord));
    canceled->SetCanceled(false);
    EXPECT_FALSE(control->TestStateFlag(dfCanceled));
}

TEST_F(KivLocationControl, AssigningCopiesTheOptions)
{
    TProbeLocation *other = track(TProbeLocation::Create(makeDataSet(u"Other"_s)));
    other->SetOptions({dcoFixedObjectName, dcoFixedSessionName});
    other->SetActiveList(true);
    control->Assign(other);
    EXPECT_EQ(control->Options(), TKIVDBControlOptions({dcoFixedObjectName, dcoFixedSessionName}));
    // ActiveList was set on the source but is not copied; only the options are.
    EXPECT_FALSE(control->ActiveList());
    // The set read as an ordinal has one bit per option: 1 + 4 = 5 for these two. Reordering the
    // enumerators would change the number.
    EXPECT_EQ(GetOrdProp(control, u"Options"_s), 5);
    EXPECT_THROW(control->Assign(dataSet), Exception);
}

} // namespace
} // namespace kiv
