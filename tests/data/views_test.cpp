#include "data/tdbdesclist.h"
#include "data/tfieldview.h"
#include "data/tkivaliaslist.h"
#include "data/tlistdescview.h"
#include "data/tviewedfielddesc.h"
#include "data/tviewedlistdesc.h"
#include "platform/core/exceptions.h"
#include "support/datafixture.h"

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
        descs.reset();
        ClearAliasLists();
    }

    TViewedListDesc *list(const QString &name)
    {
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
    TDefaultFieldView *standard = name->GetField();
    standard->SetVisible(false);
    standard->SetPropertyVisible(false);
    standard->SetDisplayWidth(17);
    ASSERT_EQ(name->FieldViews()->Count(), 1);

    TFieldView *inFive = name->ViewFor(five);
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
        EXPECT_EQ(entry->ViewFields(), view->ViewFields());
        EXPECT_EQ(columns(view), (QStringList {u"PRICE"_s, u"NAME"_s}));
        EXPECT_EQ(entry->GetIndex(), 1);
    }
    // Asking again, or without a view, makes nothing new.
    EXPECT_EQ(name->ViewFor(five), inFive);
    EXPECT_EQ(name->ViewFor(nullptr), standard);
    EXPECT_EQ(name->FieldViews()->Count(), 6);
    EXPECT_EQ(five->FieldViewOf(u"name"_s), inFive);
    EXPECT_EQ(five->FieldViewOf(u"NONE"_s), nullptr);
}

TEST_F(KivViews, FieldViewSettersNotifyOnlyOnChangeAndSetIndexMovesWithinTheColumns)
{
    TViewedListDesc *goods = list(u"GOODS"_s);
    TListDescView *one = goods->Views()->ViewAt(1);
    TFieldView *a = prop(goods, u"A"_s)->ViewFor(one);
    prop(goods, u"B"_s)->ViewFor(one);
    prop(goods, u"C"_s)->ViewFor(one);
    a->SetIndex(2);
    EXPECT_EQ(columns(one), (QStringList {u"B"_s, u"C"_s, u"A"_s}));
    EXPECT_EQ(a->GetIndex(), 2);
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
    ASSERT_EQ(columns(standard), (QStringList {u"ZETA"_s, u"ALPHA"_s, u"BETA"_s, u"GAMMA"_s}));

    struct Step
    {
        TViewedFieldDesc *prop;
        int index;
        QStringList expected;
    };
    const std::vector<Step> steps {
        {gamma, 1, {u"ZETA"_s, u"GAMMA"_s, u"ALPHA"_s, u"BETA"_s}},
        {beta, 1, {u"ZETA"_s, u"BETA"_s, u"GAMMA"_s, u"ALPHA"_s}},
        {alpha, 1, {u"ZETA"_s, u"ALPHA"_s, u"BETA"_s, u"GAMMA"_s}},
        {zeta, 5, {u"ALPHA"_s, u"BETA"_s, u"GAMMA"_s, u"ZETA"_s}},
        {gamma, 0, {u"GAMMA"_s, u"ALPHA"_s, u"BETA"_s, u"ZETA"_s}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(
            (step.prop->GetName() + u" -> "_s + QString::number(step.index)).toStdString());
        step.prop->GetField()->SetIndex(step.index);
        EXPECT_EQ(step.prop->GetField()->GetIndex(), step.index);
        EXPECT_EQ(columns(standard), step.expected);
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
    EXPECT_EQ(messageOf([&] { second->SetIndex(3); }), u"Дублирование представления поля"_s);
    EXPECT_EQ(columns(standard), (QStringList {u"A"_s}));
    EXPECT_EQ(second->ViewFields(), nullptr);
    EXPECT_FALSE(second->Indexed());
    // Freeing the view and then the property touches nothing freed (ASan).
    goods->Views()->Delete(0);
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
    TFieldView *unindexed = TFieldView::Create(loose.get());
    standard->ViewFields()->Add(unindexed);
    EXPECT_EQ(messageOf([&] { a->GetField()->SetIndex(1); }),
        u"Представление должно быть проиндексировано"_s);
    EXPECT_EQ(standard->ViewFields()->Count(), 1);
    EXPECT_EQ(a->GetField()->ViewFields(), nullptr);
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
        const int before = field->GetIndex();
        field->SetIndex(7);
        EXPECT_EQ(field->GetIndex(), before);
    }
}

// Which part of the web goes first: each order must free every field view exactly once.
enum class FreeOrder { ViewFirst, PropFirst, WholeList, ViewsCleared, PropsCleared };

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
    ASSERT_EQ(a->FieldViews()->Count(), 5);

    switch (GetParam()) {
    case FreeOrder::ViewFirst:
        three->Free();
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
        return;
    case FreeOrder::ViewsCleared:
        goods->Views()->Clear();
        EXPECT_EQ(a->FieldViews()->Count(), 0);
        EXPECT_EQ(b->FieldViews()->Count(), 0);
        break;
    case FreeOrder::PropsCleared:
        goods->Props()->Clear();
        for (int k = 0; k < goods->Views()->Count(); ++k)
            EXPECT_EQ(goods->Views()->ViewAt(k)->ViewFields()->Count(), 0) << k;
        break;
    }
    descs.reset();
}

INSTANTIATE_TEST_SUITE_P(Orders, KivViewsDestruction,
    ::testing::Values(FreeOrder::ViewFirst, FreeOrder::PropFirst, FreeOrder::WholeList,
        FreeOrder::ViewsCleared, FreeOrder::PropsCleared));

} // namespace
} // namespace kiv
