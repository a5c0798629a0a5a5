/*
 * Exercises list descriptors, their properties and views, and the field views that link the two,
 * while these are made, ordered, renamed and freed. The view tests force a list into the fixture's
 * registry, add properties by name, get field views through GetField, ViewFor or FieldViewOf, and
 * compare the resulting column names. A field view is held both by its property and by its view's
 * columns, so the tests free either side and check what remains on the other. Further tests use
 * displayed properties in a collection without a list, for captions, cell variants and style
 * texts. The last moves a property between collections and compares its answers with plain class
 * tests.
 */
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tdisplayedfielddesc.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tlistdescview.h"
#include "data/descriptors/tviewedfielddesc.h"
#include "data/descriptors/tviewedlistdesc.h"
#include "data/registry/tdbdesclist.h"
#include "foundation/kivsys.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "support/datafixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::messageOf;

class KivViews : public DataLayerTest
{
protected:
    ~KivViews() override
    {
        // Members are destroyed only after this body has run. Without the explicit reset the
        // registry and its lists would still exist while ClearAliasLists runs.
        descs.reset();
        ClearAliasLists();
    }

    TViewedListDesc *list(const QString &name)
    {
        // The cast is unchecked. It holds because the registry below is created with
        // TViewedListDesc as its item class; another class there would make this undefined
        // behaviour.
        return static_cast<TViewedListDesc *>(descs->ForceItem(name));
    }
    static TViewedFieldDesc *prop(TViewedListDesc *owner, const QString &name)
    {
        return owner->Props()->AddProp(name);
    }
    // The property names of a view's columns, in display order.
    static QStringList columns(TListDescView *view)
    {
        QStringList names;
        // Reads the columns as they are held, without removing repeats: an entry held twice gives
        // its name twice. The held-twice cases further down depend on this to see A, B, C, B.
        for (int i = 0; i < view->ViewFields()->Count(); ++i)
            names << view->ViewFields()->ViewAt(i)->Prop()->GetName();
        return names;
    }
    OwnedPtr<TKIVAliasList> aliasList {AliasListOf(nullptr)};
    OwnedPtr<TDBDescList> descs {TDBDescList::Create(TViewedListDesc::classInfo())};
};

TEST_F(KivViews, ANewListHasTheDefaultViewAndViewOne)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    ASSERT_EQ(goods->Views()->Count(), 2);
    EXPECT_EQ(goods->Views()->ViewAt(0)->GetListDesc(), goods);
    EXPECT_EQ(goods->Views()->ViewAt(1)->StoredIndex(), 1);
    // Beyond the existing views empty ones are appended; below 0 gives view 0.
    TListDescView *third = goods->Views()->ViewAt(3);
    // ViewAt can grow the collection: with views 0 and 1 present, asking for 3 appends 2 and 3,
    // which gives four. A loop that must not create views has to stay below Count.
    EXPECT_EQ(goods->Views()->Count(), 4);
    EXPECT_EQ(third->StoredIndex(), 3);
    EXPECT_EQ(third->ViewFields()->Count(), 0);
    EXPECT_EQ(goods->Views()->ViewAt(-4), goods->Views()->Items(0));
    EXPECT_EQ(goods->Views()->Count(), 4);
}

TEST_F(KivViews, ViewForViewFiveMakesSixFieldViewsAtTheEndOfTheirColumns)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TListDescView *five = goods->Views()->ViewAt(5);
    TViewedFieldDesc *name = prop(goods, u"NAME"_s);
    TViewedFieldDesc *price = prop(goods, u"PRICE"_s);
    price->ViewFor(five); // each view already holds a PRICE column when NAME joins
    // The default is given values unlike those of a new field view before ViewFor runs, so that
    // the loop below can tell that the new entries took their settings from it.
    TDefaultFieldView *standard = name->GetField();
    standard->SetVisible(false);
    standard->SetPropertyVisible(false);
    standard->SetDisplayWidth(17);
    ASSERT_EQ(name->FieldViews()->Count(), 1);

    TFieldView *inFive = name->ViewFor(five);
    // Entry 0 is the default and entries 1 to 5 belong to views 1 to 5. Asking for view 5 alone
    // fills the gap before it, which keeps an entry's position equal to its view's index.
    ASSERT_EQ(name->FieldViews()->Count(), 6);
    EXPECT_EQ(inFive, name->FieldViews()->ViewAt(5));
    EXPECT_EQ(goods->Views()->Count(), 6);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        TFieldView *entry = name->FieldViews()->ViewAt(k);
        EXPECT_FALSE(entry->Visible());
        EXPECT_FALSE(entry->PropertyVisible());
        EXPECT_EQ(entry->DisplayWidth(), 17);
        TListDescView *view = goods->Views()->ViewAt(k);
        // Comparing the pointers proves that entry k sits in the columns of view k itself, not
        // merely in some view whose columns have the same names.
        EXPECT_EQ(entry->ViewFields(), view->ViewFields());
        EXPECT_EQ(columns(view), (QStringList {u"PRICE"_s, u"NAME"_s}));
        EXPECT_EQ(entry->GetIndex(), 1);
    }
    // Asking again, or without a view, makes nothing new.
    EXPECT_EQ(name->ViewFor(five), inFive);
    EXPECT_EQ(name->ViewFor(nullptr), standard);
    EXPECT_EQ(name->FieldViews()->Count(), 6);
    // The lookup ignores case, as "name" finds NAME. A name that no property of the list has gives
    // null and makes nothing.
    EXPECT_EQ(five->FieldViewOf(u"name"_s), inFive);
    EXPECT_EQ(five->FieldViewOf(u"NONE"_s), nullptr);
}

// A later view (a user's kept set-up, a column move's view) gives every property an entry in each
// stored set-up before it. One a set-up did not name is hidden there and stands after the column
// of the property before it in the list's own view, where "Показать" brings it back; read afresh,
// the set-ups free those entries with their columns.
TEST_F(KivViews, AnEntryASetUpDidNotNameStandsAfterItsNeighbourInTheList)
{
    // One arrangement of set-up 2 and the order of its columns after view 3 has been asked for by
    // every property. The lists A to E are the same in each case, so only the named columns and
    // the asking order vary.
    struct Case
    {
        const char *name;
        // What set-up 2 names, in its order.
        QStringList named;
        // Whether the later view asks the properties from the last one.
        bool backwards;
        QStringList expected;
    };
    // Take D, B as named. A has no property before it and goes first, C follows B, and E follows
    // D: A, D, E, B, C. Asked backwards from C, A, E comes while D is still absent and lands
    // behind C; D then goes right behind C, so the result is again C, D, E, A, B.
    const std::vector<Case> cases {
        {"in the list's order", {u"B"_s, u"D"_s}, false, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}},
        {"turned round", {u"D"_s, u"B"_s}, false, {u"A"_s, u"D"_s, u"E"_s, u"B"_s, u"C"_s}},
        {"turned round, asked backwards", {u"D"_s, u"B"_s}, true,
            {u"A"_s, u"D"_s, u"E"_s, u"B"_s, u"C"_s}},
        {"the last alone", {u"E"_s}, false, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}},
        {"the middle first", {u"C"_s, u"A"_s}, false, {u"C"_s, u"D"_s, u"E"_s, u"A"_s, u"B"_s}},
        {"the middle first, asked backwards", {u"C"_s, u"A"_s}, true,
            {u"C"_s, u"D"_s, u"E"_s, u"A"_s, u"B"_s}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TViewedListDesc *goods = list(u"GOODS%1"_s.arg(++n));
        std::vector<TViewedFieldDesc *> props;
        // The list's own view: A to E.
        for (const QString &name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s})
            props.push_back(prop(goods, name));
        // GetField makes each default entry and so fills view 0 with A to E. This order decides
        // which column counts as the neighbour of a property that set-up 2 did not name.
        for (TViewedFieldDesc *each : props)
            each->GetField();
        TListDescView *two = goods->Views()->ViewAt(2);
        // For a property that has no column in this view yet, FieldViewOf makes one at the end, so
        // the order of the calls becomes the order of the columns. The assertion after the loop
        // secures this starting point.
        for (const QString &name : c.named)
            two->FieldViewOf(name);
        ASSERT_EQ(columns(two), c.named);
        TListDescView *three = goods->Views()->ViewAt(3);
        if (c.backwards)
            std::reverse(props.begin(), props.end());
        // This is the step under test: asking for view 3 also gives each property its missing
        // entry in view 2. With backwards set, E asks first and A last, and the outcome must not
        // change.
        for (TViewedFieldDesc *each : props)
            each->ViewFor(three);
        EXPECT_EQ(columns(two), c.expected);
        EXPECT_EQ(columns(three).size(), 5);
        for (TViewedFieldDesc *each : props) {
            const bool named = c.named.contains(each->GetName());
            // By now ViewFor finds an existing entry. An entry filled in for an unnamed property
            // is hidden, whereas one the set-up named keeps its visibility, so Visible tells the
            // two apart.
            EXPECT_EQ(each->ViewFor(two)->Visible(), named) << each->GetName().toStdString();
            EXPECT_EQ(each->ViewFor(two)->ViewFields(), two->ViewFields());
        }
        // Read afresh: the set-ups go from the last, and each entry goes with its view.
        goods->Views()->Delete(3);
        // View 2 is the last one once view 3 has gone, so no deletion shifts the index of a view
        // that stays. Each property is then left with two entries, for views 0 and 1.
        goods->Views()->Delete(2);
        for (TViewedFieldDesc *each : props)
            EXPECT_EQ(each->FieldViews()->Count(), 2) << each->GetName().toStdString();
        // ViewAt(2) appends a new view here, since only views 0 and 1 are left. It must start
        // empty and show none of the columns of the deleted one.
        EXPECT_EQ(columns(goods->Views()->ViewAt(2)), QStringList {});
    }
}

TEST_F(KivViews, SetIndexMovesAFieldViewWithinItsViewsColumns)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TListDescView *one = goods->Views()->ViewAt(1);
    TFieldView *a = prop(goods, u"A"_s)->ViewFor(one);
    prop(goods, u"B"_s)->ViewFor(one);
    prop(goods, u"C"_s)->ViewFor(one);
    // For a plain field view the index is its position among the columns: moving A from 0 to 2
    // shifts B and C down by one. A default view treats its index differently, as an ordering key.
    a->SetIndex(2);
    EXPECT_EQ(columns(one), (QStringList {u"B"_s, u"C"_s, u"A"_s}));
    EXPECT_EQ(a->GetIndex(), 2);
}

// A field view that counts its change notifications.
class TCountingFieldView : public TFieldView
{
    KIV_CLASS(TCountingFieldView, TFieldView)

public:
    int changes = 0;

protected:
    using TFieldView::TFieldView;
    // Only counts and does not call the base, so a notification has no other effect in this test.
    void FieldViewChanged() override { ++changes; }
};

TEST_F(KivViews, SettersStoreOnlyADifferentValueAndThenNotify)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TViewedFieldDesc *price = prop(goods, u"PRICE"_s);
    // The default must exist first so that it takes entry 0. The counting view made next then
    // lands at entry 1, and the property owns and frees it, which is why no owning pointer is
    // used.
    price->GetField();
    auto *view = TCountingFieldView::Create(price);
    ASSERT_EQ(price->FieldViews()->ViewAt(1), view);
    struct NotifyStep
    {
        const char *name;
        std::function<void()> set;
        // The running total after the step, not the number of notifications the step caused. A
        // step that repeats a value therefore expects the same total as the step before it.
        int changes;
    };
    // The steps build on each other and on the starting values: visible, property visible and
    // width 0. That is why setting true or 0 first is expected to count nothing, and why steps
    // cannot be reordered without new totals.
    const std::vector<NotifyStep> steps {
        {"same visible", [&] { view->SetVisible(true); }, 0},
        {"hidden", [&] { view->SetVisible(false); }, 1},
        {"hidden again", [&] { view->SetVisible(false); }, 1},
        {"same property visible", [&] { view->SetPropertyVisible(true); }, 1},
        {"property hidden", [&] { view->SetPropertyVisible(false); }, 2},
        {"same width", [&] { view->SetDisplayWidth(0); }, 2},
        {"width", [&] { view->SetDisplayWidth(15); }, 3},
        {"width again", [&] { view->SetDisplayWidth(15); }, 3},
    };
    for (const NotifyStep &step : steps) {
        SCOPED_TRACE(step.name);
        step.set();
        EXPECT_EQ(view->changes, step.changes);
    }
    EXPECT_FALSE(view->Visible());
    EXPECT_FALSE(view->PropertyVisible());
    EXPECT_EQ(view->DisplayWidth(), 15);
}

TEST_F(KivViews, DefaultViewOrdersByIndexThenNameIgnoringCase)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TListDescView *standard = goods->Views()->ViewAt(0);
    TViewedFieldDesc *zeta = prop(goods, u"ZETA"_s);
    TViewedFieldDesc *alpha = prop(goods, u"alpha"_s);
    TViewedFieldDesc *beta = prop(goods, u"BETA"_s);
    TViewedFieldDesc *gamma = prop(goods, u"GAMMA"_s);
    for (TViewedFieldDesc *p : {zeta, alpha, beta, gamma})
        p->GetField();
    ASSERT_EQ(columns(standard), (QStringList {u"ZETA"_s, u"alpha"_s, u"BETA"_s, u"GAMMA"_s}));

    struct OrderStep
    {
        TViewedFieldDesc *prop;
        int index;
        QStringList expected;
    };
    // Each step starts from the order the previous one left. After the third step GAMMA, BETA and
    // alpha all have index 1 and the names decide: alpha, BETA, GAMMA. A comparison that respected
    // case would put alpha behind both, as capitals sort before small letters.
    const std::vector<OrderStep> steps {
        {gamma, 1, {u"ZETA"_s, u"alpha"_s, u"GAMMA"_s, u"BETA"_s}},
        {beta, 1, {u"ZETA"_s, u"alpha"_s, u"BETA"_s, u"GAMMA"_s}},
        {alpha, 1, {u"ZETA"_s, u"alpha"_s, u"BETA"_s, u"GAMMA"_s}},
        {zeta, 5, {u"alpha"_s, u"BETA"_s, u"GAMMA"_s, u"ZETA"_s}},
        {gamma, 0, {u"GAMMA"_s, u"alpha"_s, u"BETA"_s, u"ZETA"_s}},
    };
    for (const OrderStep &step : steps) {
        SCOPED_TRACE(
            (step.prop->GetName() + u" -> "_s + QString::number(step.index)).toStdString());
        step.prop->GetField()->SetIndex(step.index);
        // A default view keeps the index it was given as an ordering key: ZETA answers 5 although
        // it stands last of four columns, at position 3.
        EXPECT_EQ(step.prop->GetField()->GetIndex(), step.index);
        EXPECT_EQ(columns(standard), step.expected);
    }
}

// An entry that stands at its place stays; one held twice (added again by hand) is taken out
// wholly and placed once, wherever the search finds its place.
TEST_F(KivViews, DefaultViewMovesOnlyWhenItsPlaceIsElsewhere)
{
    struct Case
    {
        const char *name;
        bool heldTwice;
        int index;
        QStringList expected;
    };
    // A, B and C start with indexes 1, 2 and 3, and only B is changed. With 3 it ties with C and
    // stays before it by name; with 1 it ties with A and stays after it; only 4 and 0 move it past
    // a neighbour.
    const std::vector<Case> cases {
        {"stays between its neighbours", false, 2, {u"A"_s, u"B"_s, u"C"_s}},
        {"stays before an equal index of a later name", false, 3, {u"A"_s, u"B"_s, u"C"_s}},
        {"stays after an equal index of an earlier name", false, 1, {u"A"_s, u"B"_s, u"C"_s}},
        {"moves to the end", false, 4, {u"A"_s, u"C"_s, u"B"_s}},
        {"moves to the front", false, 0, {u"B"_s, u"A"_s, u"C"_s}},
        {"held twice, placed once where it stood", true, 2, {u"A"_s, u"B"_s, u"C"_s}},
        {"held twice, placed once at the end", true, 4, {u"A"_s, u"C"_s, u"B"_s}},
        {"held twice, placed once at the front", true, 0, {u"B"_s, u"A"_s, u"C"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's position in the vector makes the list name unique, so no case meets columns
        // left by another. It works because c is a reference into the vector; a copy would have an
        // unrelated address.
        TViewedListDesc *goods = list(u"GOODS"_s + QString::number(&c - cases.data()));
        TListDescView *standard = goods->Views()->ViewAt(0);
        TViewedFieldDesc *a = prop(goods, u"A"_s);
        TViewedFieldDesc *b = prop(goods, u"B"_s);
        TViewedFieldDesc *cc = prop(goods, u"C"_s);
        a->GetField()->SetIndex(1);
        b->GetField()->SetIndex(2);
        cc->GetField()->SetIndex(3);
        ASSERT_EQ(columns(standard), (QStringList {u"A"_s, u"B"_s, u"C"_s}));
        if (c.heldTwice) {
            // Adding straight to the columns bypasses the ordering and puts the same entry in a
            // second time. The property still owns a single field view.
            standard->ViewFields()->Add(b->GetField());
            ASSERT_EQ(columns(standard), (QStringList {u"A"_s, u"B"_s, u"C"_s, u"B"_s}));
        }
        // Both occurrences have to go before the place is searched. If only one were removed, the
        // expected three columns would come out as four, even when the index stays 2.
        b->GetField()->SetIndex(c.index);
        EXPECT_EQ(b->GetField()->GetIndex(), c.index);
        EXPECT_EQ(columns(standard), c.expected);
    }
}

TEST_F(KivViews, DuplicateDefaultIndexRaisesAndLeavesTheEntryOutOfTheView)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TListDescView *standard = goods->Views()->ViewAt(0);
    TViewedFieldDesc *a = prop(goods, u"A"_s);
    TViewedFieldDesc *b = prop(goods, u"B"_s);
    a->GetField()->SetIndex(3);
    TDefaultFieldView *second = b->GetField();
    // B poses as A at the same index: a second entry with the same index and name.
    b->SetName(u"a"_s);
    // The renaming alone causes no clash, because the indexes still differ. Setting 3 makes index
    // and name equal to those of A, case being ignored, so no order between the two exists and the
    // insertion raises.
    EXPECT_EQ(messageOf([&] { second->SetIndex(3); }), u"Дублирование представления поля"_s);
    EXPECT_EQ(columns(standard), (QStringList {u"A"_s}));
    // The entry is taken out of the columns before its new place is searched, and the raise
    // prevents it from being put back. It is left in no view and not indexed, but its property
    // still holds it.
    EXPECT_EQ(second->ViewFields(), nullptr);
    EXPECT_FALSE(second->Indexed());
    // Freeing the view and then the property touches nothing freed (ASan).
    goods->Views()->Delete(0);
    // Deleting view 0 frees the field views in its columns. This entry had already left them, so
    // it survives and is freed with its property on the next line.
    EXPECT_EQ(b->FieldViews()->Count(), 1);
    b->Free();
}

TEST_F(KivViews, AnUnindexedColumnRaisesWhenProbed)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TListDescView *standard = goods->Views()->ViewAt(0);
    TViewedFieldDesc *a = prop(goods, u"A"_s);
    // A field view of a property outside any list joins no view and is not indexed.
    OwnedPtr<TViewedFieldDesc> loose {TViewedFieldDesc::Create(nullptr)};
    a->GetField();
    // The loose property owns this field view, while the columns below only refer to it. Without a
    // list there is no order index to compare it by.
    TFieldView *unindexed = TFieldView::Create(loose.get());
    standard->ViewFields()->Add(unindexed);
    EXPECT_EQ(messageOf([&] { a->GetField()->SetIndex(1); }),
        u"Представление должно быть проиндексировано"_s);
    // The entry of A was already out of the columns when the search met the unindexed one, so only
    // the column added by hand is left and A belongs to no view.
    EXPECT_EQ(standard->ViewFields()->Count(), 1);
    EXPECT_EQ(a->GetField()->ViewFields(), nullptr);
}

// GetField keeps its answer between calls: after each change below it still answers the default
// view that stands at entry 0, never one that was freed or a plain view in its place.
TEST_F(KivViews, GetFieldAnswersTheDefaultAtEntryZeroAfterEachChange)
{
    // One thing done to a property between two GetField calls, and whether the first answer must
    // survive it. The answer may only change when the default itself was freed.
    struct Change
    {
        const char *name;
        std::function<void(TViewedFieldDesc *)> apply;
        // Whether the default asked for before is still the answer.
        bool same;
    };
    const std::vector<Change> cases {
        {"nothing", [](TViewedFieldDesc *) {}, true},
        {"renamed", [](TViewedFieldDesc *p) { p->SetName(u"OTHER"_s); }, true},
        {"a view for view 3 asked",
            [](TViewedFieldDesc *p) { p->ViewFor(p->ViewedListDesc()->Views()->ViewAt(3)); }, true},
        {"index set", [](TViewedFieldDesc *p) { p->GetField()->SetIndex(4); }, true},
        {"the default freed", [](TViewedFieldDesc *p) { p->FieldViews()->ViewAt(0)->Free(); },
            false},
        {"the default freed and a plain view made in its place",
            [](TViewedFieldDesc *p) {
                // With the default gone, the plain view made next becomes entry 0. GetField must
                // not return it as a default, but has to make a new default and place it in front.
                p->FieldViews()->ViewAt(0)->Free();
                TFieldView::Create(p);
            },
            false},
        {"every field view freed, then a view asked",
            [](TViewedFieldDesc *p) {
                // Asking for view 2 gives the property entries 0 to 2 first, so that Clear has
                // several field views to free, not just the default.
                p->ViewFor(p->ViewedListDesc()->Views()->ViewAt(2));
                p->FieldViews()->Clear();
                TFieldView::Create(p);
            },
            false},
    };
    int n = 0;
    for (const Change &c : cases) {
        SCOPED_TRACE(c.name);
        TViewedListDesc *goods = list(u"GOODS%1"_s.arg(++n));
        TViewedFieldDesc *p = prop(goods, u"PRICE"_s);
        // A weak reference becomes empty when its object is freed. A raw pointer could not be used
        // here: a new default may be allocated at the old address and would then look like the
        // same one.
        const WeakRef<TDefaultFieldView> before(p->GetField());
        c.apply(p);
        TDefaultFieldView *now = p->GetField();
        ASSERT_NE(now, nullptr);
        // Compares the exact class. Checking only that the result is some field view would let a
        // plain one at entry 0 pass.
        EXPECT_EQ(now->ClassType(), TDefaultFieldView::classInfo());
        EXPECT_EQ(p->FieldViews()->ViewAt(0), now);
        EXPECT_EQ(now->Prop(), p);
        EXPECT_EQ(before.get() == now, c.same);
        EXPECT_EQ(bool(before), c.same) << "a default is freed only by the change";
        EXPECT_EQ(p->GetField(), now) << "asked again, the same answer";
        EXPECT_EQ(p->ViewFor(nullptr), now);
    }
}

// A property holds its one field view without a list until more join or the list is asked for.
// Twins, one whose list is made at once and one left alone, go through the same steps: after
// each step both read the same, and at the end both lists hold the same entries.
TEST_F(KivViews, AFieldViewListMadeLateReadsAsOneMadeAtOnce)
{
    using TwinStep = std::function<void(TViewedListDesc *, TViewedFieldDesc *)>;
    const auto view = [](TViewedListDesc *l, int k) { return l->Views()->ViewAt(k); };
    const TwinStep getField = [](TViewedListDesc *, TViewedFieldDesc *p) { p->GetField(); };
    const TwinStep setIndex
        = [](TViewedListDesc *, TViewedFieldDesc *p) { p->GetField()->SetIndex(3); };
    const TwinStep viewTwo
        = [view](TViewedListDesc *l, TViewedFieldDesc *p) { p->ViewFor(view(l, 2)); };
    // GetField makes the default when there is none, so this step always has an object to free,
    // also as the first step of a case.
    const TwinStep freeDefault
        = [](TViewedListDesc *, TViewedFieldDesc *p) { p->GetField()->Free(); };
    const TwinStep plainView
        = [](TViewedListDesc *, TViewedFieldDesc *p) { TFieldView::Create(p); };
    const TwinStep rename = [](TViewedListDesc *, TViewedFieldDesc *p) { p->SetName(u"AA"_s); };
    const TwinStep moveFirst = [](TViewedListDesc *, TViewedFieldDesc *p) { p->SetIndex(0); };
    const TwinStep clearViews = [](TViewedListDesc *l, TViewedFieldDesc *) { l->Views()->Clear(); };
    const TwinStep freeViewTwo
        = [view](TViewedListDesc *l, TViewedFieldDesc *) { view(l, 2)->Free(); };
    const TwinStep copyViewTwo = [view](TViewedListDesc *l, TViewedFieldDesc *) {
        view(l, 1)->AssignFieldViews(view(l, 2));
    };
    struct Case
    {
        const char *name;
        std::vector<TwinStep> steps;
    };
    const std::vector<Case> cases {
        {"the default only", {getField}},
        {"indexed, renamed, moved", {setIndex, rename, moveFirst, setIndex}},
        {"the default freed and asked again", {getField, freeDefault, getField, setIndex}},
        {"the default freed, a plain view in its place", {freeDefault, plainView, getField}},
        {"a second view joins", {getField, viewTwo, setIndex}},
        {"the second view's view freed", {viewTwo, freeViewTwo, getField}},
        {"view two copied into view one", {viewTwo, copyViewTwo, getField}},
        {"every view cleared, then asked", {viewTwo, clearViews, getField, viewTwo}},
        {"the default freed after a second joined", {viewTwo, freeDefault, getField}},
    };
    // What a property reads as, without asking for its list of field views.
    const auto reading = [](TViewedListDesc *l, TViewedFieldDesc *p) {
        // Calling FieldViews here would make the late twin's list and end the difference being
        // tested, so only GetField, ViewFor and the views are used. After index 3 is set in the
        // second case the text is "3|1|1|B,A||": index, indexed, same answer, then the columns of
        // views 0, 1 and 2.
        QStringList out;
        TDefaultFieldView *standard = p->GetField();
        out << QString::number(standard->GetIndex()) << QString::number(standard->Indexed())
            << QString::number(p->ViewFor(nullptr) == standard);
        for (int k = 0; k < l->Views()->Count(); ++k)
            out << columns(l->Views()->ViewAt(k)).join(u',');
        return out.join(u'|');
    };
    // Each entry: its class, the view whose columns hold it (-1 for none), its width.
    const auto entries = [](TViewedListDesc *l, TViewedFieldDesc *p) {
        // This does ask for the list of field views, so it may run only after the last step. The
        // first case has one step, which sets width 10, and gives "TDefaultFieldView@0:10".
        QStringList out;
        TFieldViews *views = p->FieldViews();
        for (int i = 0; i < views->Count(); ++i) {
            TFieldView *entry = views->ViewAt(i);
            int in = -1;
            for (int k = 0; k < l->Views()->Count(); ++k)
                if (entry->ViewFields() == l->Views()->ViewAt(k)->ViewFields())
                    in = k;
            out << u"%1@%2:%3"_s.arg(entry->ClassName()).arg(in).arg(entry->DisplayWidth());
        }
        return out.join(u' ');
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TViewedListDesc *early = list(u"EARLY%1"_s.arg(++n));
        TViewedListDesc *late = list(u"LATE%1"_s.arg(n));
        for (TViewedListDesc *l : {early, late}) {
            // Both lists start alike: B at index 1 gives A something to be ordered against, and
            // asking for view 2 makes sure that views 0 to 2 exist before the first step.
            prop(l, u"B"_s)->GetField()->SetIndex(1);
            view(l, 2);
        }
        TViewedFieldDesc *a = prop(early, u"A"_s);
        TViewedFieldDesc *b = prop(late, u"A"_s);
        // More than a check: this call makes the early twin's list before any step. The late twin
        // must not be asked for its own until the steps are done.
        ASSERT_NE(a->FieldViews(), nullptr);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            c.steps[i](early, a);
            c.steps[i](late, b);
            // The width differs per step, 10, 11 and so on, so an entry that missed an update
            // shows in the final comparison. GetField also makes a default again if the step has
            // just freed it, so every step ends with one on both sides.
            a->GetField()->SetDisplayWidth(int(i) + 10);
            b->GetField()->SetDisplayWidth(int(i) + 10);
            ASSERT_EQ(reading(late, b), reading(early, a));
        }
        EXPECT_EQ(entries(late, b), entries(early, a));
        EXPECT_EQ(b->FieldViews()->ViewAt(0), b->GetField());
        // Freed either way, each field view once (ASan), leaving every column.
        a->Free();
        b->Free();
        // Has to be an assertion that stops the test: the loop asks both lists for each index, and
        // ViewAt would append views to the shorter one.
        ASSERT_EQ(late->Views()->Count(), early->Views()->Count());
        for (int k = 0; k < late->Views()->Count(); ++k) {
            const QStringList left = columns(late->Views()->ViewAt(k));
            EXPECT_EQ(left, columns(early->Views()->ViewAt(k))) << k;
            // Both names are looked for because the rename step turns A into AA; in the other
            // cases the second name never occurs.
            EXPECT_FALSE(left.contains(u"A"_s) || left.contains(u"AA"_s)) << k;
        }
    }
}

// Columns a view's own field views joined and columns added by hand: each leaves when freed.
TEST_F(KivViews, EveryColumnLeavesTheViewWhenFreed)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TViewedFieldDesc *a = prop(goods, u"A"_s);
    a->GetField()->SetIndex(1);
    TViewedFieldDesc *b = prop(goods, u"B"_s);
    b->GetField()->SetIndex(2);
    TListDescView *standard = goods->Views()->ViewAt(0);
    ASSERT_EQ(columns(standard), (QStringList {u"A"_s, u"B"_s}));
    OwnedPtr<TViewedFieldDesc> loose {TViewedFieldDesc::Create(nullptr)};
    loose->SetName(u"LOOSE"_s);
    TFieldView *byHand = TFieldView::Create(loose.get());
    standard->ViewFields()->Add(byHand);
    ASSERT_EQ(standard->ViewFields()->Count(), 3);

    // Frees the property and with it the field view it owns, which takes itself out of the columns
    // of a view in a list the property never belonged to. A column left behind would be a dangling
    // pointer.
    loose.reset();
    EXPECT_EQ(columns(standard), (QStringList {u"A"_s, u"B"_s}));
    a->Free();
    EXPECT_EQ(columns(standard), (QStringList {u"B"_s}));
    b->GetField()->Free();
    EXPECT_EQ(standard->ViewFields()->Count(), 0);
    // Freeing the field view alone also removes it from its property. Counting the entries does
    // not bring a default back; only asking for one does.
    EXPECT_EQ(b->FieldViews()->Count(), 0);
}

TEST_F(KivViews, APropertyWithoutNameOrListKeepsItsDefaultIndex)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TViewedFieldDesc *nameless = prop(goods, u"X"_s);
    nameless->SetName(QString());
    OwnedPtr<TViewedFieldDesc> loose {TViewedFieldDesc::Create(nullptr)};
    loose->SetName(u"LOOSE"_s);
    for (TViewedFieldDesc *p : {nameless, loose.get()}) {
        SCOPED_TRACE(p->GetName().toStdString());
        TDefaultFieldView *field = p->GetField();
        // The starting index is read, not written as a number, as the test only claims that
        // SetIndex leaves it alone. One property lacks a name and the other a list, and missing
        // either is enough for the new index to be ignored.
        const int before = field->GetIndex();
        field->SetIndex(7);
        EXPECT_EQ(field->GetIndex(), before);
    }
}

// Which part of the web goes first: each order must free every field view exactly once.
enum class FreeOrder { ViewFirst, PropFirst, WholeList, ViewsCleared, PropsCleared };

// Runs the same test body once for each order named in the instantiation near the end. A new order
// needs a branch in the switch and an entry there.
class KivViewsDestruction : public KivViews, public ::testing::WithParamInterface<FreeOrder>
{ };

TEST_P(KivViewsDestruction, EveryOrderFreesEachFieldViewOnce)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TListDescView *three = goods->Views()->ViewAt(3);
    TViewedFieldDesc *a = prop(goods, u"A"_s);
    TViewedFieldDesc *b = prop(goods, u"B"_s);
    a->ViewFor(three);
    b->ViewFor(three);
    a->GetField()->SetIndex(2);
    goods->Views()->ViewAt(2)->AssignFieldViews(three);
    // Asking for view 3 gave A four entries, for views 0 to 3, and copying view 3 into view 2
    // added one more. Every order below therefore has to deal with a copied entry as well.
    ASSERT_EQ(a->FieldViews()->Count(), 5);

    switch (GetParam()) {
    case FreeOrder::ViewFirst:
        three->Free();
        // Exactly one entry goes with the view, 5 to 4; those in the other views stay with their
        // property.
        EXPECT_EQ(a->FieldViews()->Count(), 4);
        EXPECT_EQ(b->FieldViews()->Count(), 4);
        a->Free();
        EXPECT_EQ(columns(goods->Views()->ViewAt(1)), (QStringList {u"B"_s}));
        break;
    case FreeOrder::PropFirst:
        a->Free();
        for (int k = 0; k < goods->Views()->Count(); ++k)
            EXPECT_FALSE(columns(goods->Views()->ViewAt(k)).contains(u"A"_s)) << k;
        three->Free();
        break;
    case FreeOrder::WholeList:
        goods->Free();
        EXPECT_EQ(descs->Count(), 0);
        // The list took its views and properties with it, so goods, three, a and b are all
        // dangling here and nothing below may touch them. The fixture's destructor releases the
        // registry.
        return;
    case FreeOrder::ViewsCleared:
        goods->Views()->Clear();
        EXPECT_EQ(a->FieldViews()->Count(), 0);
        EXPECT_EQ(b->FieldViews()->Count(), 0);
        break;
    case FreeOrder::PropsCleared:
        goods->Props()->Clear();
        // The views outlive the properties but must hold none of their field views. The bound is
        // Count, so that ViewAt creates nothing.
        for (int k = 0; k < goods->Views()->Count(); ++k)
            EXPECT_EQ(goods->Views()->ViewAt(k)->ViewFields()->Count(), 0) << k;
        break;
    }
    // Destroying the registry inside the test frees whatever the chosen order left over, so a
    // second release of the same field view shows up in this test. The destructor's own reset then
    // has nothing to do.
    descs.reset();
}

TEST_F(KivViews, TitlesGatherEarlierTitlesOrTheColumnsBeforeThem)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    // Names that start with a minus are titles, and the order matters: a title takes the ordinary
    // properties back to the title before it. So -SUB1 gets A and B, -SUB2 only C, and -TOP, with
    // no column directly before it, gathers the two titles.
    for (const QString &name : {u"A"_s, u"B"_s, u"-SUB1"_s, u"C"_s, u"-SUB2"_s, u"-TOP"_s})
        prop(goods, name);
    TViewedFieldDesc *sub1 = goods->Props()->PropByName(u"-SUB1"_s);
    TViewedFieldDesc *sub2 = goods->Props()->PropByName(u"-SUB2"_s);
    TViewedFieldDesc *top = goods->Props()->PropByName(u"-TOP"_s);
    EXPECT_EQ(sub1->GroupFieldNames(), u"A;B"_s);
    EXPECT_EQ(sub2->GroupFieldNames(), u"C"_s);
    // A title after a title: the earlier ungrouped titles, nearest first.
    EXPECT_EQ(top->GroupFieldNames(), u"-SUB2;-SUB1"_s);
    EXPECT_EQ(goods->Props()->PropByName(u"A"_s)->GroupField(), sub1);
    EXPECT_EQ(sub2->GroupField(), top);
    EXPECT_EQ(top->GroupField(), nullptr);
    EXPECT_EQ(goods->Props()->PropByName(u"A"_s)->GroupFieldNames(), QString());
    top->SetGroupFieldNames(u"X;Y"_s);
    // The names are worked out from the group's members, so the text assigned above has no effect
    // on what is read.
    EXPECT_EQ(top->GroupFieldNames(), u"-SUB2;-SUB1"_s);
    // Leaving the group, or the title going, resets GroupField.
    goods->Props()->PropByName(u"C"_s)->Free();
    // With C gone, -SUB2 directly follows -SUB1 but does not take it as a member: losing a member
    // does not start the gathering again.
    EXPECT_EQ(sub2->GroupFieldNames(), QString());
    top->Free();
    EXPECT_EQ(sub1->GroupField(), nullptr);
    EXPECT_EQ(sub2->GroupField(), nullptr);
}

TEST_F(KivViews, TitleNamesCarrySizeStyleAndAlignment)
{
    struct Case
    {
        QString name;
        int size;
        int style;
        TAlignment alignment;
    };
    const std::vector<Case> cases {
        {u"-Итого"_s, 0, 0, taLeftJustify},
        {u"-ИтогоCB12"_s, 12, 1, taCenter},
        {u"-SumRBI"_s, 0, 3, taRightJustify},
        {u"-Sum9"_s, 9, 0, taLeftJustify},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TViewedListDesc *lines = list(u"L"_s + QString::number(descs->Count()));
        // The ordinary property has to come first. A title that is alone in its list forms no
        // group, and its name is then not read for settings.
        prop(lines, u"QTY"_s);
        TViewedFieldDesc *title = prop(lines, c.name);
        EXPECT_EQ(title->FontSize(), c.size);
        EXPECT_EQ(title->FontStyle(), c.style);
        EXPECT_EQ(title->Alignment(), c.alignment);
        ASSERT_NE(title->TitleGroup(), nullptr);
    }
    // The only property of a list is no title.
    TViewedFieldDesc *alone = prop(list(u"ALONE"_s), u"-X12"_s);
    EXPECT_EQ(alone->TitleGroup(), nullptr);
    // The 12 at the end of the name is not taken as a size, since the settings are read only for a
    // property that became a title.
    EXPECT_EQ(alone->FontSize(), 0);
}

class KivDisplayed : public ::testing::Test
{
protected:
    TDisplayedFieldDesc *prop(const QString &name)
    {
        // Valid because the collection below is created with TDisplayedFieldDesc as its item
        // class, so AddProp makes items of that class.
        return static_cast<TDisplayedFieldDesc *>(props->AddProp(name));
    }

    OwnedPtr<TViewedFieldDescList> props {
        TViewedFieldDescList::Create(nullptr, TDisplayedFieldDesc::classInfo())};
};

TEST_F(KivDisplayed, LabelAndHintFollowTheCaptionWhileTheyEqualIt)
{
    TDisplayedFieldDesc *price = prop(u"PRICE"_s);
    price->SetDisplayName(u"Цена"_s);
    EXPECT_EQ(price->DisplayLabel(), u"Цена"_s);
    price->SetDisplayLabel(u"Цена"_s);
    price->SetFieldHint(u"Цена"_s);
    // A label equal to the caption counts as not set, even though it was assigned explicitly. That
    // is why both texts change along with the caption in the next lines.
    EXPECT_FALSE(price->IsDisplayLabelStored());
    price->SetDisplayName(u"Цена, руб."_s);
    EXPECT_EQ(price->DisplayLabel(), u"Цена, руб."_s);
    EXPECT_EQ(price->FieldHint(), u"Цена, руб."_s);
    // Once different, they stay; an empty value is ignored.
    price->SetDisplayLabel(u"Цена\rза ед."_s);
    price->SetDisplayLabel(QString());
    price->SetFieldHint(QString());
    price->SetDisplayName(u"Стоимость"_s);
    EXPECT_EQ(price->DisplayLabel(), u"Цена\rза ед."_s);
    EXPECT_TRUE(price->IsDisplayLabelStored());
    // The hint never differed from the caption and the empty value was ignored, so it still
    // follows, while the label given its own text stayed behind.
    EXPECT_EQ(price->GetHint(), u"Стоимость"_s);

    TDisplayedFieldDesc *copy = prop(u"COPY"_s);
    copy->CopyTexts(price);
    EXPECT_EQ(copy->GetDisplayName(), u"Стоимость"_s);
    EXPECT_EQ(copy->DisplayLabel(), u"Цена\rза ед."_s);
    EXPECT_EQ(copy->FieldHint(), u"Стоимость"_s);
}

// A property list that counts the change notifications of single items.
class TCountingPropList : public TViewedFieldDescList
{
    KIV_CLASS(TCountingPropList, TViewedFieldDescList)

public:
    void Update(TCollectionItem *item) override
    {
        // An update without an item concerns the collection as a whole. Leaving it out keeps the
        // count to changes of single properties.
        if (item)
            ++itemChanges;
        TViewedFieldDescList::Update(item);
    }
    int itemChanges = 0;

protected:
    using TViewedFieldDescList::TViewedFieldDescList;
};

TEST(KivDisplayedChanges, ANewLabelOrHintIsReportedToTheCollection)
{
    OwnedPtr<TCountingPropList> props {
        TCountingPropList::Create(nullptr, TDisplayedFieldDesc::classInfo())};
    auto *price = static_cast<TDisplayedFieldDesc *>(props->AddProp(u"PRICE"_s));
    // Without this reset the totals below would include the notifications from adding and naming
    // the property.
    props->itemChanges = 0; // naming the new item reported it
    struct ChangeStep
    {
        const char *name;
        std::function<void()> set;
        int changes;
    };
    // The totals run on from step to step. An equal or an empty text changes nothing and must not
    // notify, so only the first label and the first hint raise the count.
    const std::vector<ChangeStep> steps {
        {"label", [&] { price->SetDisplayLabel(u"Цена"_s); }, 1},
        {"same label", [&] { price->SetDisplayLabel(u"Цена"_s); }, 1},
        {"empty label", [&] { price->SetDisplayLabel(QString()); }, 1},
        {"hint", [&] { price->SetFieldHint(u"Цена продажи"_s); }, 2},
        {"same hint", [&] { price->SetFieldHint(u"Цена продажи"_s); }, 2},
        {"empty hint", [&] { price->SetFieldHint(QString()); }, 2},
    };
    for (const ChangeStep &step : steps) {
        SCOPED_TRACE(step.name);
        step.set();
        EXPECT_EQ(props->itemChanges, step.changes);
    }
}

TEST_F(KivDisplayed, EachCellInterfaceAnswersItsOwnVariant)
{
    TDisplayedFieldDesc *cell = prop(u"CELL"_s);
    cell->SetDisplayLabel(u"Метка"_s);
    auto *displayed = QueryObjectInterface<IrDisplayedFieldDesc>(cell);
    ASSERT_NE(displayed, nullptr);
    EXPECT_EQ(displayed->GetName(), u"CELL"_s);
    IrCellDesc *flipped = displayed->GetCellDesc(true);
    void *found = nullptr;
    EXPECT_EQ(flipped->QueryInterface(IrFlippedCellDesc::iid(), &found), S_OK);
    // An object with several interfaces has a different address for each, and QueryInterface
    // returns an untyped pointer. The cast yields the address of this particular interface for the
    // comparison.
    EXPECT_EQ(found, dynamic_cast<IrFlippedCellDesc *>(flipped));
    EXPECT_EQ(flipped->GetDisplayLabel(), u"Метка"_s);
    // Each variant admits only to its own interface, so a caller can tell by the query which kind
    // of cell it holds. Any query that is not for a variant goes on to the descriptor.
    EXPECT_EQ(flipped->QueryInterface(IrSearchCellDesc::iid(), &found), E_NOINTERFACE);
    EXPECT_EQ(displayed->GetCellDesc(false)->QueryInterface(IrFlippedCellDesc::iid(), &found),
        E_NOINTERFACE);
    // Anything else is the descriptor's.
    EXPECT_EQ(flipped->QueryInterface(IrDisplayedFieldDesc::iid(), &found), S_OK);
    EXPECT_EQ(found, displayed);
    EXPECT_EQ(cell->SearchCellDesc()->GetName(), u"CELL"_s);
}

// The flipped and search variants are made on first use, each through its own accessor, and stay
// the same objects afterwards.
TEST_F(KivDisplayed, EachCellVariantIsMadeOnceOnFirstUse)
{
    TDisplayedFieldDesc *flippedFirst = prop(u"FLIPPED"_s);
    IrCellDesc *flipped = flippedFirst->GetCellDesc(true);
    ASSERT_NE(flipped, nullptr);
    EXPECT_NE(static_cast<void *>(flipped), static_cast<void *>(flippedFirst->GetCellDesc(false)));
    EXPECT_EQ(flippedFirst->GetCellDesc(true), flipped);
    EXPECT_EQ(flipped->GetName(), u"FLIPPED"_s);

    // A second property is used so that the search variant is asked for before any flipped one
    // exists; neither may depend on the other having been made.
    TDisplayedFieldDesc *searchFirst = prop(u"SEARCH"_s);
    IrSearchCellDesc *search = searchFirst->SearchCellDesc();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(searchFirst->SearchCellDesc(), search);
    EXPECT_EQ(search->GetName(), u"SEARCH"_s);
    EXPECT_NE(static_cast<void *>(searchFirst->GetCellDesc(true)), static_cast<void *>(search));
}

TEST_F(KivDisplayed, StyleTextsSplitIntoFlippedOrdinaryAndSearchPieces)
{
    struct Case
    {
        QString text;
        QString flipped, ordinary, search;
    };
    // The text is split at semicolons into flipped, ordinary and search pieces, and missing pieces
    // are empty. So ";Обычный" gives an empty flipped piece, the ordinary one and an empty search
    // piece.
    const std::vector<Case> cases {
        {u"Заголовок;Обычный;Поиск"_s, u"Заголовок"_s, u"Обычный"_s, u"Поиск"_s},
        {u"Заголовок"_s, u"Заголовок"_s, {}, {}},
        {{}, {}, {}, {}},
        {u";Обычный"_s, {}, u"Обычный"_s, {}},
    };
    TDisplayedFieldDesc *cell = prop(u"CELL"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        for (int index = 0; index < TDisplayedFieldDesc::StyleCount; ++index) {
            // The same property is used for all cases, so each text must replace the previous one
            // completely. The empty third case shows that no piece of the second remains.
            cell->SetStyleText(index, c.text);
            EXPECT_EQ(cell->StylePiece(index, 1), c.flipped);
            EXPECT_EQ(cell->StylePiece(index, 2), c.ordinary);
            EXPECT_EQ(cell->StylePiece(index, 3), c.search);
            // The display type has the same order as the style entries, so one index serves both
            // StylePiece and GetStyleName. Reordering either one breaks the comparisons below.
            const auto kind = TCellDisplayType(index);
            EXPECT_EQ(cell->GetCellDesc(true)->GetStyleName(kind), c.flipped);
            EXPECT_EQ(cell->GetCellDesc(false)->GetStyleName(kind), c.ordinary);
            EXPECT_EQ(cell->SearchCellDesc()->GetStyleName(kind), c.search);
        }
    }
    // The published names are the four entries, in order.
    cell->SetTitleStyleName(u"T"_s);
    cell->SetStandardStyleName(u"S"_s);
    cell->SetSelectedRowStyleName(u"R"_s);
    cell->SetSelectedCellStyleName(u"x;y;C"_s);
    EXPECT_EQ((QStringList {cell->StyleText(0), cell->StyleText(1), cell->StyleText(2),
                  cell->StylePiece(3, 3)}),
        (QStringList {u"T"_s, u"S"_s, u"R"_s, u"C"_s}));
}

// The style texts are held only once one is not empty; each sequence of settings reads back as
// the last text given to each entry, an empty one included.
TEST_F(KivDisplayed, StyleTextsReadBackTheLastSettingOfEachEntry)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, QString>> settings;
        QStringList expected;
    };
    const std::vector<Case> cases {
        {"none", {}, {{}, {}, {}, {}}},
        {"empty texts only", {{0, u""_s}, {3, QString()}}, {{}, {}, {}, {}}},
        {"one entry", {{2, u"R"_s}}, {{}, {}, u"R"_s, {}}},
        {"set, then emptied", {{1, u"S"_s}, {1, u""_s}}, {{}, {}, {}, {}}},
        {"one emptied, another kept", {{0, u"T"_s}, {3, u"C"_s}, {0, QString()}},
            {{}, {}, {}, u"C"_s}},
        {"out of range ignored", {{-1, u"X"_s}, {4, u"Y"_s}, {1, u"S"_s}}, {{}, u"S"_s, {}, {}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDisplayedFieldDesc *cell = prop(u"CELL%1"_s.arg(++n));
        for (const auto &[index, text] : c.settings)
            cell->SetStyleText(index, text);
        const QStringList read {cell->TitleStyleName(), cell->StandardStyleName(),
            cell->SelectedRowStyleName(), cell->SelectedCellStyleName()};
        EXPECT_EQ(read, c.expected);
        // Reads the same entries a second time by index, so that the named accessors and the
        // numbered one cannot drift apart.
        for (int index = 0; index < TDisplayedFieldDesc::StyleCount; ++index)
            EXPECT_EQ(cell->StyleText(index), c.expected[index]);
        // The valid range is 0 to 3. Reading just past it gives an empty text, matching the writes
        // to -1 and 4 that are ignored above.
        EXPECT_EQ(cell->StyleText(4), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, KivViewsDestruction,
    ::testing::Values(FreeOrder::ViewFirst, FreeOrder::PropFirst, FreeOrder::WholeList,
        FreeOrder::ViewsCleared, FreeOrder::PropsCleared));

// The list a property is in, by a class test of its collection and of that collection's list.
template<class List> List *classTested(const TLinkedPropDesc *prop)
{
    // Serves as the reference answer: it looks at the current collection on every call and
    // remembers nothing. A property in no collection, or in one without a list, gives null, as
    // does a list that is not of the class asked for.
    auto *collection = dynamic_cast<TFieldDescList *>(prop->Collection());
    TDataSetDesc *list = collection ? collection->DataSetDesc() : nullptr;
    return list && list->InheritsFrom(List::classInfo()) ? static_cast<List *>(list) : nullptr;
}

// Every way a property is asked for its list, against the class tests.
void expectListAsTested(TPropDesc *prop)
{
    EXPECT_EQ(prop->ListDescAs<TLinkedListDesc>(), classTested<TLinkedListDesc>(prop));
    EXPECT_EQ(prop->ListDescAs<TViewedListDesc>(), classTested<TViewedListDesc>(prop));
    EXPECT_EQ(prop->ListDescAs<TMovesListDesc>(), classTested<TMovesListDesc>(prop));
    EXPECT_EQ(prop->ListDescAs<TListDesc>(), classTested<TListDesc>(prop));
    EXPECT_EQ(prop->ListDescAs<TDBListDesc>(), classTested<TDBListDesc>(prop));
    EXPECT_EQ(prop->ListDescAs<TDataSetDesc>(), classTested<TDataSetDesc>(prop));
    // The three accessors without a template argument each stand for one class: GetListDesc for
    // TLinkedListDesc, ViewedListDesc for TViewedListDesc and ListDescOfProp for TListDesc.
    EXPECT_EQ(prop->GetListDesc(), classTested<TLinkedListDesc>(prop));
    EXPECT_EQ(prop->ViewedListDesc(), classTested<TViewedListDesc>(prop));
    EXPECT_EQ(ListDescOfProp(prop), classTested<TListDesc>(prop));
}

// A property learns its list's class once for the collection it is in. Made in a list of each
// class of the line, moved to a list of each (or of the same list), out of any list, into a
// collection of no list and back: after every step it answers as the class tests do. Fresh lists
// for each pair, so that what one move leaves in a list's component meets no other.
TEST_F(KivViews, APropertyAnswersItsListAsTheClassTestsDo)
{
    const std::vector<const ClassInfo *> classes {TLinkedListDesc::classInfo(),
        TViewedListDesc::classInfo(), TMovesListDesc::classInfo(), TListDesc::classInfo()};
    OwnedPtr<TFieldDescList> listless {TFieldDescList::Create(nullptr, TPropDesc::classInfo())};
    for (const ClassInfo *fromClass : classes) {
        for (const ClassInfo *toClass : classes) {
            for (const bool sameList : {false, true}) {
                // A move within one list makes sense only when both classes are equal. That leaves
                // 16 pairs of separate lists and 4 of the same list, 20 runs in all.
                if (sameList && fromClass != toClass)
                    continue;
                SCOPED_TRACE((fromClass->name() + u" -> "_s + toClass->name()
                    + (sameList ? u" (the same list)"_s : QString()))
                                 .toStdString());
                OwnedPtr<TDBDescList> fromRegistry {TDBDescList::Create(fromClass)};
                OwnedPtr<TDBDescList> toRegistry {TDBDescList::Create(toClass)};
                auto *from = static_cast<TDataSetDesc *>(fromRegistry->ForceItem(u"FROM"_s));
                auto *to
                    = sameList ? from : static_cast<TDataSetDesc *>(toRegistry->ForceItem(u"TO"_s));
                TPropDesc *prop = TPropDesc::Create(from->Props());
                ASSERT_EQ(prop->Collection(), from->Props());
                // Asking before the first move is essential: it makes the property learn the class
                // of its first list, so a stale answer after the move would differ from the class
                // tests.
                expectListAsTested(prop);
                ASSERT_NE(prop->ListDescAs<TDataSetDesc>(), nullptr);
                prop->SetCollection(to->Props());
                expectListAsTested(prop);
                EXPECT_EQ(prop->ListDescAs<TDataSetDesc>(), to);
                // Leaving every collection must also drop what was learned, otherwise the property
                // would go on answering with a list it is no longer in.
                prop->SetCollection(nullptr);
                expectListAsTested(prop);
                EXPECT_EQ(prop->ListDescAs<TDataSetDesc>(), nullptr);
                // Here there is a collection but no list behind it, a different path to the same
                // null answer as having no collection at all.
                prop->SetCollection(listless.get());
                expectListAsTested(prop);
                // Returning to the first list has to be learned anew after the null answers; a
                // remembered "no list" would fail here.
                prop->SetCollection(from->Props());
                expectListAsTested(prop);
                EXPECT_EQ(prop->ListDescAs<TDataSetDesc>(), from);
                prop->Free();
            }
        }
    }
}

} // namespace
} // namespace kiv
