// The tree's companion list view, the style drawing of both, and the picture for a person.
#include "dbtree_testing.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/itemviewtesting.h"

#include <QDir>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kiv::dbtreetest {
namespace {

// Puts a list view beside the tree but does not connect the two. Each test calls SetListView
// itself, before or after other preparation as it needs. The list is created with the form as
// owner, so the base TearDown covers it.
class DataTreeListTest : public DataTreeTest
{
protected:
    void SetUp() override
    {
        // Must run first: it makes the form that the list is created on.
        DataTreeTest::SetUp();
        list = TDBTreeListView::Create(form.get());
        list->SetParent(form.get());
        list->SetBounds(210, 0, 200, 260);
        list->SetViewStyle(vsList);
        list->OnOpenItem = MakeMethod<&TTreeTestForm::OpenItem>(form.get());
        list->HandleNeeded();
    }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < list->Items()->Count(); ++i)
            out << list->Items()->Item(i)->Caption();
        return out;
    }
    // Calls the key handler directly, so the test needs neither focus nor a running event loop.
    void pressEnter()
    {
        Word key = VK_RETURN;
        list->KeyDown(key, {});
    }
    TDBTreeListView *list = nullptr;
};

TEST_F(DataTreeListTest, ListsTheSelectedNodesChildrenAndOpensThem)
{
    // Connected before loading, so the list fills as the selection moves.
    tree->SetListView(list);
    EXPECT_EQ(list->Tree(), tree);
    // Loading and clicking happen inside the callback so that the model tester watches the list
    // while it is refilled. Loading selects 10 and lists 11 and 12; the click on 11 replaces them
    // with 13.
    QStringList failures = modelTesterFailures(list->listWidget()->model(), [&] {
        load();
        EXPECT_EQ(captions(), (QStringList {u"Склад 1"_s, u"Склад 2"_s}));
        click(node(11));
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    ASSERT_EQ(captions(), QStringList {u"Секция"_s});
    TListItem *item = list->Items()->Item(0);
    EXPECT_EQ(item->ImageIndex(), 1);
    TDBNodeObject *copy = TDBTreeListView::ItemObject(item);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Key.toInt(), 13);
    EXPECT_TRUE(copy->Loaded);
    // A copy, not the tree's own object.
    EXPECT_NE(copy, static_cast<TDBTreeNode *>(node(13))->NodeObject());

    // Enter with nothing selected does nothing.
    form->log.clear();
    // The list has an item at this point, but it is not selected. Neither the open event nor a
    // move of the tree may follow.
    pressEnter();
    EXPECT_TRUE(form->log.isEmpty());
    EXPECT_EQ(selectedKey(), 11);

    item->SetSelected(true);
    // Enter first reports the item, then moves the tree to 13, which refills the list with 14. The
    // old item is not used after this; the last check fetches the first item anew.
    pressEnter();
    EXPECT_TRUE(form->log.contains(u"open Секция"_s));
    EXPECT_EQ(selectedKey(), 13);
    EXPECT_EQ(captions(), QStringList {u"Полка"_s});
    EXPECT_FALSE(TDBTreeListView::ItemObject(list->Items()->Item(0))->Loaded);
}

// The handler runs between Enter and the navigation. The event is logged, but with the selection
// gone the tree stays on 10 instead of going to 11.
TEST_F(DataTreeListTest, AHandlerThatDeselectsStopsTheNavigation)
{
    tree->SetListView(list);
    load();
    form->deselectOnOpen = true;
    list->Items()->Item(0)->SetSelected(true);
    pressEnter();
    EXPECT_TRUE(form->log.contains(u"open Склад 1"_s));
    EXPECT_EQ(selectedKey(), 10);
}

TEST_F(DataTreeListTest, CopiesGoWithTheListAndEitherSideMayBeFreedFirst)
{
    tree->SetListView(list);
    load();
    ASSERT_EQ(list->Items()->Count(), 2);
    // A weak reference turns null when its object is freed, so the test can ask about a copy that
    // may be gone without touching dead memory.
    WeakObjectRef copy = TDBTreeListView::ItemObject(list->Items()->Item(0))->weakRef();
    // Refilling frees the old copies.
    click(node(11));
    EXPECT_EQ(copy.get(), nullptr);

    // Now refers to the copy of 13, made by the refill, which has to outlive the tree but not the
    // list.
    copy = TDBTreeListView::ItemObject(list->Items()->Item(0))->weakRef();
    tree->Free();
    tree = nullptr;
    EXPECT_EQ(list->Tree(), nullptr);
    list->Items()->Item(0)->SetSelected(true);
    // Without a tree the event still fires, and there is just nowhere to navigate.
    pressEnter();
    EXPECT_TRUE(form->log.contains(u"open Секция"_s));
    list->Free();
    EXPECT_EQ(copy.get(), nullptr);
}

// The tree has to forget a freed list, or the next selection would try to fill it. Clicking 20
// after the list is gone exercises that path.
TEST_F(DataTreeListTest, FreeingTheListLeavesTheTreeWorking)
{
    tree->SetListView(list);
    load();
    list->Free();
    list = nullptr;
    EXPECT_EQ(tree->ListView(), nullptr);
    click(node(20));
    EXPECT_EQ(selectedKey(), 20);
}

// ---- Styles -----------------------------------------------------------------------------------

class DataTreeStyleTest : public DataTreeListTest
{
protected:
    // The canvas as the item drawing sets it up before the handler.
    void prepare(TCanvas *canvas, TControl *control, bool selected)
    {
        // Starts from the control's font each time, which also clears the bold and colour an
        // earlier draw left on the same canvas. The highlight colour is laid over it afterwards.
        canvas->SetFont(control->Font());
        if (selected)
            canvas->Font()->SetColor(clHighlightText);
        canvas->Brush()->SetColor(selected ? clHighlight : control->Color());
    }
    // Needs a loaded tree, since node 11 must exist. It changes the node's own object and not the
    // table, where row 11 keeps style 3.
    TDBTreeNode *styled(int textStyle)
    {
        auto *target = static_cast<TDBTreeNode *>(node(11));
        target->NodeObject()->TextStyle = textStyle;
        return target;
    }
};

TEST_F(DataTreeStyleTest, TreeNodesTakeTheirStyleFont)
{
    load();
    // An unusual background, so that the brush check shows the style leaves the control's colour
    // in place.
    tree->SetColor(clYellow);
    TCanvas *canvas = tree->Canvas();
    TTextFormat *tree5 = style("Tree5");
    TTextFormat *treeS5 = style("TreeS5");
    // Stops here if a style is missing, because both are dereferenced below.
    ASSERT_TRUE(tree5 && treeS5);
    bool draw = true;

    prepare(canvas, tree, false);
    ApplyTreeNodeStyle(tree, styled(5), {}, draw);
    EXPECT_EQ(canvas->Font()->Style(), (TFontStyles {fsBold, fsStrikeOut}));
    EXPECT_EQ(canvas->Font()->Color(), tree5->Font()->Color());
    EXPECT_EQ(canvas->Brush()->Color(), clYellow);

    prepare(canvas, tree, true);
    // The selected state switches from Tree5 to TreeS5 for the same text style, while the brush
    // keeps the highlight colour set by prepare.
    ApplyTreeNodeStyle(tree, styled(5), TCustomDrawState {cdsSelected}, draw);
    EXPECT_EQ(canvas->Font()->Style(), (TFontStyles {fsBold, fsStrikeOut}));
    EXPECT_EQ(canvas->Font()->Color(), treeS5->Font()->Color());
    EXPECT_EQ(canvas->Brush()->Color(), clHighlight);

    // Style 0 is the case without a text format: font style and colour must come out as prepare
    // left them.
    prepare(canvas, tree, false);
    const TFontStyles plain = canvas->Font()->Style();
    ApplyTreeNodeStyle(tree, styled(0), {}, draw);
    EXPECT_EQ(canvas->Font()->Style(), plain);
    EXPECT_EQ(canvas->Font()->Color(), tree->Font()->Color());
    EXPECT_TRUE(draw);
}

TEST_F(DataTreeStyleTest, ListItemsTakeTheirStyleFont)
{
    tree->SetListView(list);
    load();
    TListItem *item = list->Items()->Item(0);
    TDBNodeObject *copy = TDBTreeListView::ItemObject(item);
    TCanvas *canvas = list->Canvas();
    // Starts false, so the check below proves that the call sets it.
    bool draw = false;

    // Set on the list's copy and not on the tree's node, because the copy is what the item is
    // drawn from.
    copy->TextStyle = 5;
    prepare(canvas, list, true);
    ApplyTreeListItemStyle(list, item, TCustomDrawState {cdsSelected}, draw);
    EXPECT_TRUE(draw);
    EXPECT_EQ(canvas->Font()->Style(), (TFontStyles {fsBold, fsStrikeOut}));
    EXPECT_EQ(canvas->Font()->Color(), style("TreeS5")->Font()->Color());

    prepare(canvas, list, false);
    ApplyTreeListItemStyle(list, item, {}, draw);
    EXPECT_EQ(canvas->Font()->Color(), style("Tree5")->Font()->Color());

    copy->TextStyle = 0;
    prepare(canvas, list, false);
    ApplyTreeListItemStyle(list, item, {}, draw);
    EXPECT_EQ(canvas->Font()->Style(), list->Font()->Style());
}

// A tree with nodes in styles 1 to 9 and the list view beside it, saved as tree.png.
TEST_F(DataTreeStyleTest, PictureOfTheStyles)
{
    // Replaced before loading, which is enough because the queries read this vector when they
    // open. Nodes 101 to 109 go under 1, and 201 to 209 under 105, the one node with a count of 1.
    table = {{1, std::nullopt, u"Стили"_s}};
    for (int n = 1; n <= 9; ++n) {
        table.push_back({100 + n, 1, u"Стиль %1"_s.arg(n), n == 5 ? 1 : 0, n});
        table.push_back({200 + n, 105, u"Элемент %1"_s.arg(n), 0, n});
    }
    tree->OnCustomDrawItem = MakeMethod<&TTreeTestForm::DrawNode>(form.get());
    list->OnCustomDrawItem = MakeMethod<&TTreeTestForm::DrawItem>(form.get());
    tree->SetListView(list);
    load();
    // The prepared path of 0 still names row 10, which is gone, so it is empty here. The path of
    // 105 is found through its parent: 1, then 105.
    tree->GotoNodeId(Variant(105));
    ASSERT_EQ(selectedKey(), 105);
    ASSERT_EQ(list->Items()->Count(), 9);
    // One selected item brings a selected style into the picture as well.
    list->Items()->Item(2)->SetSelected(true);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Handle()));
    const QImage image = form->Handle()->grab().toImage();
    // Saving does not create folders, so the output path is made first.
    QDir().mkpath(QStringLiteral(KIV_CONTROLS_TEST_OUTPUT));
    ASSERT_TRUE(image.save(QStringLiteral(KIV_CONTROLS_TEST_OUTPUT "/tree.png")));
}

} // namespace
} // namespace kiv::dbtreetest
