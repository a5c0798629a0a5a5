/*
 * Drives a tree view through its node objects, through code and through real mouse and key events,
 * and checks that nodes, widget items and fired events agree. The fixture owns a form whose
 * handlers log events by node text; it puts a tree on the form, wires the handlers, adds seven
 * nodes and empties the log, so a test starts from a known tree. The form's fields steer the
 * handlers: which nodes are refused, which raise and which load children late. Structure is
 * compared as two indented outlines, one walked through the nodes and one through the widget's
 * items. Tests that click, type or look at pixels call show() first.
 */
#include "itemviewtesting.h"
#include "platform/core/exceptions.h"
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/ui/exceptionboundary.h"
#include "support/probeform.h"

#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

namespace treeview_test {

// Logs the tree's events by node text; OnChanging refuses the nodes in refuse, OnExpanding
// loads the children listed in lazyChildren (once: only while the node has none).
class TTreeForm : public TForm
{
    KIV_CLASS(TTreeForm, TForm)
public:
    static void describe(ClassBuilder<TTreeForm> &c)
    {
        c.method<&TTreeForm::Changing>(u"Changing"_s);
        c.method<&TTreeForm::Changed>(u"Changed"_s);
        c.method<&TTreeForm::Expanding>(u"Expanding"_s);
        c.method<&TTreeForm::Expanded>(u"Expanded"_s);
        c.method<&TTreeForm::Collapsed>(u"Collapsed"_s);
        c.method<&TTreeForm::Deletion>(u"Deletion"_s);
        c.method<&TTreeForm::CustomDraw>(u"CustomDraw"_s);
    }
    // Gives "nil" for no node, so that log lines and expectation tables can name the absence of a
    // node like any other text.
    static QString textOf(TTreeNode *node) { return node ? node->Text() : u"nil"_s; }
    void Changing(TObject *sender, TTreeNode *node, bool &allow)
    {
        log << u"changing "_s + textOf(node);
        // The line is logged before the answer is worked out, so refused attempts appear in the
        // log too.
        allow = !refuse.contains(textOf(node));
        // Whatever the answer, the node does not show as selected yet.
        if (auto *tree = static_cast<TCustomTreeView *>(sender)->treeWidget(); tree && node)
            selectedWhileAsked |= node->item()->isSelected();
    }
    void Changed(TObject *sender, TTreeNode *node)
    {
        log << u"change "_s + textOf(node);
        // As a work window does on losing its node: it goes somewhere at once.
        auto *tree = static_cast<TCustomTreeView *>(sender);
        // Selecting from inside the handler calls it again, this time with a node, so the nesting
        // ends after one level. On an empty tree there is no first node and nothing is selected.
        if (reselectFirst && !node && tree->Items()->GetFirstNode())
            tree->SetSelected(tree->Items()->GetFirstNode());
    }
    void Expanding(TObject *sender, TTreeNode *node, bool &allow)
    {
        log << u"expanding "_s + textOf(node);
        // Refusals of expansion are stored with the prefix "expand ", so "expand B" stops B from
        // opening without stopping its selection, which would need plain "B".
        allow = !refuse.contains(u"expand "_s + textOf(node));
        // The exception leaves before any child is added, so a failed load keeps the node empty
        // and a later try loads from the start.
        if (raiseOn.contains(textOf(node)))
            throw Exception(u"Загрузка не удалась"_s);
        // The event fires at each expansion, not only the first. The check on the count keeps a
        // second opening from adding the same children again; a node with no entry in the table
        // gets none.
        if (node->Count() == 0) {
            for (const QString &child : lazyChildren.value(node->Text()))
                static_cast<TCustomTreeView *>(sender)->Items()->AddChild(node, child);
        }
    }
    void Expanded(TObject *, TTreeNode *node) { log << u"expanded "_s + textOf(node); }
    void Collapsed(TObject *, TTreeNode *node) { log << u"collapsed "_s + textOf(node); }
    void Deletion(TObject *, TTreeNode *node) { log << u"deletion "_s + textOf(node); }
    // Node "B": red bold text on yellow.
    void CustomDraw(TCustomTreeView *sender, TTreeNode *node, TCustomDrawState, bool &)
    {
        // The other nodes return with the canvas untouched, so a test can tell whether B's colours
        // leak into the rows drawn after it.
        if (node->Text() != u"B"_s)
            return;
        sender->Canvas()->Font()->SetColor(clRed);
        sender->Canvas()->Font()->SetStyle(TFontStyles {fsBold});
        sender->Canvas()->Brush()->SetColor(clYellow);
    }

    QStringList log;
    // Holds two kinds of entry: a node's text refuses its selection, and "expand " with the text
    // refuses its expansion.
    QStringList refuse;
    // Nodes whose expansion raises (a children query the server refused).
    QStringList raiseOn;
    QHash<QString, QStringList> lazyChildren;
    // Set once an OnChanging call finds its node already selected and not reset by the handlers,
    // so one check at the end covers all attempts before it.
    bool selectedWhileAsked = false;
    bool reselectFirst = false;

protected:
    using TForm::TForm;
};

// A node class of the program's own, made by the tree's factory.
class TTaggedNode : public TTreeNode
{
    KIV_CLASS(TTaggedNode, TTreeNode)
public:
    // A value the base class does not have: reading 42 back shows that the node was really
    // constructed as this class.
    int tag = 42;

protected:
    using TTreeNode::TTreeNode;
};

class TTaggedTreeView : public TTreeView
{
    KIV_CLASS(TTaggedTreeView, TTreeView)
protected:
    using TTreeView::TTreeView;
    // The tree asks this method for its nodes, so overriding it is enough to change their class;
    // the callers of Add() and AddChild() stay the same.
    TTreeNode *CreateNode() override { return TTaggedNode::Create(Items()); }
};

// A, with A1 (with A1a) and A2; B with B1; C. A is expanded, A1 and B are not.
class TreeView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses<TTreeForm>();
        m_form.reset(TForm::CreateNew<TTreeForm>(nullptr));
        m_form->SetBounds(0, 0, 300, 400);
        m_tree = makeTree<TTreeView>();
        build();
    }
    void TearDown() override
    {
        // The form goes first and takes its tree with it, then the deferred deletions are run so
        // that none is left for the next test. A test may already have reset the form, in which
        // case the reset does nothing.
        m_form.reset();
        flushDeletes();
    }
    // The handlers are wired before the caller adds nodes. A second tree made here shares the form
    // and therefore the log with the first.
    template<class T> T *makeTree()
    {
        T *tree = T::Create(m_form.get());
        tree->SetParent(m_form.get());
        tree->SetBounds(0, 0, 280, 380);
        tree->OnChanging = MakeMethod<&TTreeForm::Changing>(m_form.get());
        tree->OnChange = MakeMethod<&TTreeForm::Changed>(m_form.get());
        tree->OnExpanding = MakeMethod<&TTreeForm::Expanding>(m_form.get());
        tree->OnExpanded = MakeMethod<&TTreeForm::Expanded>(m_form.get());
        tree->OnCollapsed = MakeMethod<&TTreeForm::Collapsed>(m_form.get());
        tree->OnDeletion = MakeMethod<&TTreeForm::Deletion>(m_form.get());
        return tree;
    }
    void build()
    {
        TTreeNodes *items = m_tree->Items();
        TTreeNode *a = items->Add(nullptr, u"A"_s);
        TTreeNode *a1 = items->AddChild(a, u"A1"_s);
        items->AddChild(a1, u"A1a"_s);
        items->AddChild(a, u"A2"_s);
        // Add() takes a sibling, not a parent: given A it puts B on the top level after A, while
        // nullptr also means the top level.
        TTreeNode *b = items->Add(a, u"B"_s);
        items->AddChild(b, u"B1"_s);
        items->Add(nullptr, u"C"_s);
        // The argument false opens A alone and leaves A1 closed below it. Opening it fires events,
        // which is why the log is emptied afterwards.
        a->Expand(false);
        m_form->log.clear();
    }
    void show()
    {
        m_form->Show();
        // Rectangles, clicks and grabs need a window that is laid out and on screen, so this waits
        // for the exposure instead of trusting Show() alone.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form->Handle()));
    }
    // Searches from the first node at each call, collapsed branches included, so it stays right
    // after moves and deletions. With duplicate texts the first in display order wins; a missing
    // text gives nullptr.
    TTreeNode *node(const QString &text) const
    {
        for (TTreeNode *n = m_tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
            if (n->Text() == text)
                return n;
        }
        return nullptr;
    }
    QTreeWidget *widget() const { return m_tree->treeWidget(); }
    // The texts of the nodes in display order, with their levels, as the widget holds them.
    QStringList widgetOutline() const
    {
        QStringList lines;
        // The lambda calls itself through the std::function it captures by reference. It reads
        // only widget items, so a node the widget missed or put elsewhere makes this outline
        // differ from nodeOutline().
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int level) {
            lines << QString(level * 2, u' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), level + 1);
        };
        for (int i = 0; i < widget()->topLevelItemCount(); ++i)
            walk(widget()->topLevelItem(i), 0);
        return lines;
    }
    QStringList nodeOutline() const
    {
        QStringList lines;
        for (TTreeNode *n = m_tree->Items()->GetFirstNode(); n; n = n->GetNext())
            lines << QString(n->Level() * 2, u' ') + n->Text();
        return lines;
    }
    QRect viewportRect(TTreeNode *n) const { return widget()->visualItemRect(n->item()); }
    // The highlight of the window's state, active or not.
    QRgb highlightColour() const
    {
        // Whether the test window gets activated depends on the platform, and the palette can hold
        // a different highlight for each state.
        const QPalette::ColorGroup group
            = widget()->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        return widget()->palette().color(group, QPalette::Highlight).rgb();
    }

    OwnedPtr<TTreeForm> m_form;
    TTreeView *m_tree = nullptr;
};

TEST_F(TreeView, walksInDisplayOrderOverCollapsedBranches)
{
    // Visible means that all parents are expanded, not that the row is scrolled into view. A1 is
    // collapsed, so its next node is A1a but its next visible one is A2. From the hidden A1a the
    // visible neighbours are found from its place in the order: A1 before it and A2 after it.
    const struct
    {
        const char *node;
        const char *next;
        const char *prev;
        const char *nextVisible;
        const char *prevVisible;
        int absoluteIndex;
        int level;
        bool visible;
    } rows[] = {
        {"A", "A1", "nil", "A1", "nil", 0, 0, true},
        {"A1", "A1a", "A", "A2", "A", 1, 1, true},
        {"A1a", "A2", "A1", "A2", "A1", 2, 2, false},
        {"A2", "B", "A1a", "B", "A1", 3, 1, true},
        {"B", "B1", "A2", "C", "A2", 4, 0, true},
        {"B1", "C", "B", "C", "B", 5, 1, false},
        {"C", "nil", "B1", "nil", "B", 6, 0, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.node);
        TTreeNode *n = node(QString::fromLatin1(row.node));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(TTreeForm::textOf(n->GetNext()), QLatin1StringView(row.next));
        EXPECT_EQ(TTreeForm::textOf(n->GetPrev()), QLatin1StringView(row.prev));
        EXPECT_EQ(TTreeForm::textOf(n->GetNextVisible()), QLatin1StringView(row.nextVisible));
        EXPECT_EQ(TTreeForm::textOf(n->GetPrevVisible()), QLatin1StringView(row.prevVisible));
        EXPECT_EQ(n->AbsoluteIndex(), row.absoluteIndex);
        EXPECT_EQ(n->Level(), row.level);
        EXPECT_EQ(n->IsVisible(), row.visible);
        // The absolute index counts collapsed nodes as well, so looking a node up by its own index
        // must give the same node back.
        EXPECT_EQ(m_tree->Items()->Item(row.absoluteIndex), n);
    }
    EXPECT_EQ(m_tree->Items()->Count(), 7);
    EXPECT_EQ(m_tree->Items()->TopLvlCount(), 3);
    TTreeNode *a = node(u"A"_s);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Items(1)->Text(), u"A2"_s);
    EXPECT_EQ(a->GetLastChild()->GetPrevSibling(), a->GetFirstChild());
    EXPECT_EQ(a->GetNextChild(a->GetFirstChild())->Index(), 1);
    EXPECT_TRUE(node(u"A1a"_s)->HasAsParent(a));
}

TEST_F(TreeView, nodeIndexesOutOfRangeRaiseAListErrorNamingTheIndex)
{
    // Each index is the first one out of range: seven nodes end at 6, A's two children at 1 and
    // the three roots at 2, with -1 for the lower end.
    const struct
    {
        const char *name;
        std::function<void()> call;
        const char *index;
    } rows[] = {
        {"item", [this] { m_tree->Items()->Item(7); }, "7"},
        {"negativeItem", [this] { m_tree->Items()->Item(-1); }, "-1"},
        {"child", [this] { node(u"A"_s)->Items(2); }, "2"},
        {"topLevel", [this] { m_tree->Items()->TopLvlItems(3); }, "3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            // Reached only when the call returns, so a missing exception fails the row instead of
            // passing unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            // The brackets belong to the text searched for, so "7" cannot be found by chance
            // inside some other number in the message.
            EXPECT_TRUE(e.message().contains(u"(%1)"_s.arg(QLatin1StringView(row.index))))
                << e.message().toStdString();
        }
    }
}

TEST_F(TreeView, addingInEveryPlaceKeepsTheWidgetInStep)
{
    show();
    TTreeNodes *items = m_tree->Items();
    // AddFirst() uses B only to find the level: the new node goes in front of all of B's siblings,
    // ahead of A, and not directly before B. Insert(), two lines on, does put its node directly
    // before the one given.
    items->AddFirst(node(u"B"_s), u"first"_s);
    items->AddChildFirst(node(u"A"_s), u"A0"_s);
    items->Insert(node(u"C"_s), u"beforeC"_s);
    // Adds beside A1a and not under it, so the new node is the last child of A1, and keeps the
    // pointer as the node's data.
    items->AddObject(node(u"A1a"_s), u"A1b"_s, m_form.get());
    EXPECT_EQ(node(u"A1b"_s)->Data(), m_form.get());
    const QStringList expected {u"first"_s, u"A"_s, u"  A0"_s, u"  A1"_s, u"    A1a"_s,
        u"    A1b"_s, u"  A2"_s, u"B"_s, u"  B1"_s, u"beforeC"_s, u"C"_s};
    EXPECT_EQ(nodeOutline(), expected);
    EXPECT_EQ(widgetOutline(), expected);
    EXPECT_EQ(items->Count(), 11);
    EXPECT_EQ(node(u"A2"_s)->Index(), 2);
}

TEST_F(TreeView, aVetoKeepsTheSelectionAndTheRefusedNodeNeverShowsSelected)
{
    show();
    m_tree->SetSelected(node(u"A"_s));
    m_form->log.clear();
    QStringList signalled;
    // The context object of both connections. It is declared after the list the lambdas write to,
    // so it is destroyed first and ends the connections while that list still exists.
    const QObject listening;
    QObject::connect(widget()->selectionModel(), &QItemSelectionModel::selectionChanged, &listening,
        [&] { signalled << u"selection"_s; });
    QObject::connect(widget()->selectionModel(), &QItemSelectionModel::currentChanged, &listening,
        [&] { signalled << u"current"_s; });
    m_form->refuse = QStringList {u"A2"_s, u"A1"_s};

    // By mouse, by keyboard and by code.
    QTest::mouseClick(
        widget()->viewport(), Qt::LeftButton, {}, viewportRect(node(u"A2"_s)).center());
    widget()->setFocus();
    // The key goes down from A and so asks about A1. Had the refused click moved the current item
    // to A2, the question would have been about another node.
    QTest::keyClick(widget(), Qt::Key_Down);
    node(u"A2"_s)->SetSelected(true);
    EXPECT_EQ(m_form->log, (QStringList {u"changing A2"_s, u"changing A1"_s, u"changing A2"_s}));
    // The selection model must not have signalled at all: selecting the node and then putting the
    // old selection back would end in the same state but be seen here.
    EXPECT_TRUE(signalled.isEmpty()) << signalled.join(u',').toStdString();
    EXPECT_FALSE(m_form->selectedWhileAsked);
    EXPECT_EQ(m_tree->Selected(), node(u"A"_s));
    EXPECT_TRUE(node(u"A"_s)->item()->isSelected());
    EXPECT_FALSE(node(u"A2"_s)->item()->isSelected());
    EXPECT_EQ(widget()->currentItem(), node(u"A"_s)->item());

    m_form->log.clear();
    m_form->refuse.clear();
    QTest::mouseClick(
        widget()->viewport(), Qt::LeftButton, {}, viewportRect(node(u"A2"_s)).center());
    // The same click, now allowed, asks once and tells once.
    EXPECT_EQ(m_form->log, (QStringList {u"changing A2"_s, u"change A2"_s}));
    EXPECT_EQ(m_tree->Selected(), node(u"A2"_s));
    EXPECT_TRUE(node(u"A2"_s)->Selected());
    EXPECT_EQ(widget()->selectedItems(), QList<QTreeWidgetItem *> {node(u"A2"_s)->item()});
}

TEST_F(TreeView, handlersDetachedForAWhileMissNothingAfterwards)
{
    show();
    // The handlers are copied, taken off and put back, as code does that wants to select without
    // being called.
    const TTVChangingEvent changing = m_tree->OnChanging;
    const TTVChangedEvent change = m_tree->OnChange;
    m_tree->OnChanging = {};
    m_tree->OnChange = {};
    m_tree->SetSelected(node(u"B"_s));
    EXPECT_TRUE(m_form->log.isEmpty());
    m_tree->OnChanging = changing;
    m_tree->OnChange = change;
    QTest::mouseClick(
        widget()->viewport(), Qt::LeftButton, {}, viewportRect(node(u"C"_s)).center());
    // The click on C gives just its own pair of events; the silent selection of B is not reported
    // late.
    EXPECT_EQ(m_form->log, (QStringList {u"changing C"_s, u"change C"_s}));
    EXPECT_EQ(m_tree->Selected(), node(u"C"_s));
}

TEST_F(TreeView, expandingLoadsTheChildrenOnceBeforeTheNodeShowsExpanded)
{
    TTreeNode *lazy = m_tree->Items()->Add(nullptr, u"lazy"_s);
    // The node has no children yet but claims to have some, which gives it an expand button and so
    // a way to ask for them.
    lazy->SetHasChildren(true);
    m_form->lazyChildren.insert(u"lazy"_s, {u"x"_s, u"y"_s});
    show();
    EXPECT_EQ(lazy->item()->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    m_form->log.clear();
    // The user's expand: the Right key on the current node.
    m_tree->SetSelected(lazy);
    // Key events are sent to the widget, and the current node decides what the Right key opens, so
    // both selection and focus are set up first.
    widget()->setFocus();
    QTest::keyClick(widget(), Qt::Key_Right);
    EXPECT_TRUE(lazy->Expanded());
    EXPECT_TRUE(lazy->item()->isExpanded());
    EXPECT_EQ(lazy->Count(), 2);
    EXPECT_EQ(lazy->item()->childCount(), 2);
    // By code, collapsed and expanded again: nothing is loaded twice.
    lazy->Collapse(false);
    lazy->Expand(false);
    EXPECT_EQ(lazy->Count(), 2);
    // "expanding" comes before "expanded" both times. The second round fires both events again,
    // but the handler finds two children and adds nothing, which is why the count is still 2.
    EXPECT_EQ(m_form->log,
        (QStringList {u"changing lazy"_s, u"change lazy"_s, u"expanding lazy"_s, u"expanded lazy"_s,
            u"collapsed lazy"_s, u"expanding lazy"_s, u"expanded lazy"_s}));
}

TEST_F(TreeView, anEmptyLoadRemovesTheExpandButtonBeforeTheNextPaint)
{
    TTreeNode *empty = m_tree->Items()->Add(nullptr, u"empty"_s);
    empty->SetHasChildren(true);
    show();
    m_tree->SetSelected(empty);
    // Paints still waiting from showing and selecting are handled before the probe goes in,
    // because they would rightly show the button.
    QCoreApplication::processEvents();
    // Every paint from now on records whether it would draw the node expanded or with a button.
    QStringList painted;
    // Needs no signals or slots of its own, only the override of eventFilter(), so it can be a
    // local structure. Returning false lets the viewport paint as usual.
    struct PaintProbe : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } probe;
    probe.onPaint = [&] {
        painted << u"%1 %2"_s.arg(empty->item()->isExpanded() ? u"expanded"_s : u"collapsed"_s)
                       .arg(empty->item()->childIndicatorPolicy()
                                   == QTreeWidgetItem::DontShowIndicator
                               ? u"nobutton"_s
                               : u"button"_s);
    };
    // An item view paints its rows on the viewport, so that is where the paint events arrive, not
    // at the tree widget itself.
    widget()->viewport()->installEventFilter(&probe);
    widget()->setFocus();
    QTest::keyClick(widget(), Qt::Key_Right);
    // Before the event loop runs again, the node is already fixed up.
    EXPECT_FALSE(empty->Expanded());
    EXPECT_FALSE(empty->item()->isExpanded());
    EXPECT_FALSE(empty->HasChildren());
    EXPECT_EQ(empty->item()->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // Forces at least one paint, so that the check below does not pass on an empty list.
    widget()->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(painted.isEmpty());
    // The blank before "button" matters: without it the filter would also match "nobutton". The
    // one state that passes both filters is "collapsed nobutton".
    EXPECT_EQ(painted.filter(u"expanded"_s).size() + painted.filter(u" button"_s).size(), 0)
        << painted.join(u',').toStdString();
    widget()->viewport()->removeEventFilter(&probe);
    EXPECT_TRUE(m_form->log.contains(u"expanding empty"_s));
    EXPECT_FALSE(m_form->log.contains(u"expanded empty"_s));
}

TEST_F(TreeView, aRefusedExpansionLeavesTheNodeCollapsed)
{
    show();
    m_form->refuse = QStringList {u"expand B"_s};
    node(u"B"_s)->Expand(false);
    EXPECT_FALSE(node(u"B"_s)->Expanded());
    m_tree->SetSelected(node(u"B"_s));
    widget()->setFocus();
    QTest::keyClick(widget(), Qt::Key_Right);
    EXPECT_FALSE(node(u"B"_s)->Expanded());
    EXPECT_FALSE(node(u"B"_s)->item()->isExpanded());
    EXPECT_TRUE(node(u"B"_s)->HasChildren());
    // One attempt came from code and one from the key, and both asked the handler. B keeps its
    // children, so the refusal does not pass for an empty load.
    EXPECT_EQ(m_form->log.count(u"expanding B"_s), 2);
}

// A load that raises goes to the application's handler and leaves the node as it was, with its
// button, so that the user can try again.
TEST_F(TreeView, anExpansionThatRaisesLeavesTheNodeCollapsedWithItsButton)
{
    QStringList handled;
    // The load raises inside a key event, so the exception cannot reach the test as a throw. The
    // handler collects its message instead.
    setApplicationExceptionHandler([&](const Exception &e) { handled << e.message(); });
    TTreeNode *lazy = m_tree->Items()->Add(nullptr, u"lazy"_s);
    lazy->SetHasChildren(true);
    m_form->lazyChildren.insert(u"lazy"_s, {u"x"_s});
    show();
    m_tree->SetSelected(lazy);
    widget()->setFocus();
    m_form->raiseOn = QStringList {u"lazy"_s};
    QTest::keyClick(widget(), Qt::Key_Right);
    // Taken off at once because the handler refers to a local list that ends with the test.
    setApplicationExceptionHandler({});
    EXPECT_EQ(handled, QStringList {u"Загрузка не удалась"_s});
    EXPECT_FALSE(lazy->Expanded());
    EXPECT_FALSE(lazy->item()->isExpanded());
    EXPECT_TRUE(lazy->HasChildren());
    EXPECT_EQ(lazy->item()->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // The next try loads the children and expands at the first key press.
    m_form->raiseOn.clear();
    // The same key on the same node, with no new selection in between: the failed try must not
    // have left the widget believing that the node is open.
    QTest::keyClick(widget(), Qt::Key_Right);
    EXPECT_TRUE(lazy->Expanded());
    EXPECT_TRUE(lazy->item()->isExpanded());
    EXPECT_EQ(lazy->Count(), 1);
}

TEST_F(TreeView, deletingASubtreeFiresOnDeletionOncePerNode)
{
    show();
    m_tree->SetSelected(node(u"A1a"_s));
    m_form->log.clear();
    node(u"A"_s)->Delete();
    // A parent is reported before its children, in display order. The selected node A1a lies in
    // the deleted branch, and the lost selection is told once, after the last deletion.
    EXPECT_EQ(m_form->log,
        (QStringList {u"deletion A"_s, u"deletion A1"_s, u"deletion A1a"_s, u"deletion A2"_s,
            u"change nil"_s}));
    EXPECT_EQ(m_tree->Selected(), nullptr);
    EXPECT_EQ(m_tree->Items()->Count(), 3);
    EXPECT_EQ(widgetOutline(), (QStringList {u"B"_s, u"  B1"_s, u"C"_s}));
    m_form->log.clear();
    node(u"B"_s)->DeleteChildren();
    EXPECT_FALSE(node(u"B"_s)->HasChildren());
    m_tree->Items()->Clear();
    // B1 comes from DeleteChildren(). Clear() then takes the roots from the last to the first, so
    // C is reported before B.
    EXPECT_EQ(m_form->log, (QStringList {u"deletion B1"_s, u"deletion C"_s, u"deletion B"_s}));
    EXPECT_EQ(m_tree->Items()->Count(), 0);
    EXPECT_EQ(widget()->topLevelItemCount(), 0);
}

// Emptying the tree tells the selection's going once, when the tree is empty: told node by node,
// a handler that selects (and so loads) another node raced the emptying, which never ended.
TEST_F(TreeView, clearTellsTheLostSelectionOnceTheTreeIsEmpty)
{
    show();
    // Turns on the handler that selects the first node when it is told of none. If the event came
    // while nodes were still left, the handler would select one of them and the log would show it.
    m_form->reselectFirst = true;
    // C is a root and the first to go in Clear(); A1a lies deep in the branch that goes last. The
    // outcome must not depend on when the selected node is removed.
    for (const QString &selected : {u"C"_s, u"A1a"_s}) {
        SCOPED_TRACE(selected.toStdString());
        // In the first round this adds a second set of nodes to those from SetUp, fourteen in all,
        // and node() finds the earlier of each pair. In the second round the tree starts empty.
        build();
        m_tree->SetSelected(node(selected));
        m_form->log.clear();
        m_tree->Items()->Clear();
        EXPECT_EQ(m_tree->Items()->Count(), 0);
        EXPECT_EQ(m_tree->Selected(), nullptr);
        ASSERT_FALSE(m_form->log.isEmpty());
        // The text "chang" matches both "changing" and "change", so a single line also shows that
        // no handler was asked for permission.
        EXPECT_EQ(m_form->log.filter(u"chang"_s), QStringList {u"change nil"_s});
        EXPECT_EQ(m_form->log.last(), u"change nil"_s);
    }
    // Nothing selected: nothing told.
    build();
    // Deselecting is logged as well, so the log is emptied after it and holds only what Clear()
    // does.
    m_tree->SetSelected(nullptr);
    m_form->log.clear();
    m_tree->Items()->Clear();
    EXPECT_TRUE(m_form->log.filter(u"chang"_s).isEmpty()) << m_form->log.join(u',').toStdString();
}

TEST_F(TreeView, aNodeFreedDirectlyLeavesTheTreeAsDeleteWould)
{
    show();
    node(u"A1"_s)->Free();
    // The child of the freed node is reported too, although Free() was called on the parent alone.
    EXPECT_EQ(m_form->log, (QStringList {u"deletion A1"_s, u"deletion A1a"_s}));
    EXPECT_EQ(widgetOutline(), (QStringList {u"A"_s, u"  A2"_s, u"B"_s, u"  B1"_s, u"C"_s}));
    // A2 moves up from index 1 to 0, so the siblings close the gap.
    EXPECT_EQ(node(u"A2"_s)->Index(), 0);
}

TEST_F(TreeView, getNodeAtFindsEveryShownNodeByItsDisplayRect)
{
    show();
    for (TTreeNode *n = m_tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
        SCOPED_TRACE(n->Text().toStdString());
        // With false the rectangle is that of the whole row, with true that of the text, so the
        // row may not begin to the right of its text. A node in a collapsed branch has an empty
        // rectangle.
        const TRect rect = n->DisplayRect(false);
        if (!n->IsVisible()) {
            EXPECT_EQ(rect.Width(), 0);
            continue;
        }
        ASSERT_GT(rect.Height(), 0);
        const QPoint centre = rect.toQRect().center();
        EXPECT_EQ(m_tree->GetNodeAt(centre.x(), centre.y()), n);
        EXPECT_LE(rect.Left, n->DisplayRect(true).Left);
    }
    const TRect last = node(u"C"_s)->DisplayRect(false);
    // C is the last row, so 40 pixels below it lies empty space within the tree, where no node may
    // be found.
    EXPECT_EQ(m_tree->GetNodeAt(last.Left + 5, last.Bottom + 40), nullptr);
    EXPECT_EQ(m_tree->GetNodeAt(-5, 5), nullptr);
}

TEST_F(TreeView, aCustomDrawnNodeUsesTheCanvasFontAndBrush)
{
    m_tree->OnCustomDrawItem = MakeMethod<&TTreeForm::CustomDraw>(m_form.get());
    show();
    const QImage image = widget()->viewport()->grab().toImage();
    // The lambda hides the helper of the same name, hence the qualified call inside it.
    const auto countColour = [&](TTreeNode *n, QRgb wanted, int tolerance) {
        return kiv::countColour(image, viewportRect(n), wanted, tolerance);
    };
    TTreeNode *b = node(u"B"_s);
    TTreeNode *c = node(u"C"_s);
    // More yellow pixels than the row is wide means that more than one line of pixels is filled,
    // so this is a background and not a few stray dots.
    EXPECT_GT(countColour(b, qRgb(255, 255, 0), 0), viewportRect(b).width());
    // The edges of smoothed text are blends of red and yellow, so the red is matched with a
    // tolerance; the flat background is matched exactly.
    EXPECT_GT(countColour(b, qRgb(255, 0, 0), 60), 3);
    EXPECT_EQ(countColour(c, qRgb(255, 255, 0), 0), 0);
    EXPECT_EQ(countColour(c, qRgb(255, 0, 0), 60), 0);
}

// Images red, lime and blue: "B" shows red and, while selected, lime; "C" blue in both states.
TEST_F(TreeView, aSelectedNodeShowsItsSelectedImageUntintedBesideTheHighlight)
{
    OwnedPtr<TBitmap> strip(TBitmap::Create());
    // One bitmap of 48 by 16 is added in a single call and cut into three images of 16 by 16.
    // Add() returns the index of the first, 0, and the count becomes 3.
    strip->SetSize(48, 16);
    const TColor colours[] = {clRed, clLime, clBlue};
    for (int i = 0; i < 3; ++i) {
        strip->Canvas()->Brush()->SetColor(colours[i]);
        strip->Canvas()->FillRect({i * 16, 0, i * 16 + 16, 16});
    }
    TImageList *images = TImageList::Create(m_form.get());
    ASSERT_EQ(images->Add(strip.get(), nullptr), 0);
    ASSERT_EQ(images->Count(), 3);
    TTreeNode *b = node(u"B"_s);
    TTreeNode *c = node(u"C"_s);
    b->SetImageIndex(0);
    b->SetSelectedIndex(1);
    c->SetImageIndex(2);
    c->SetSelectedIndex(2);
    m_tree->SetImages(images);
    show();

    // The decoration of each state, as the view asks for it.
    const auto shown = [](TTreeNode *n, QIcon::Mode mode) {
        // Reads the icon from the item's data as the view does and takes the pixel in its middle,
        // so the wrong image is told apart from a right image that is painted wrongly.
        const QIcon icon = qvariant_cast<QIcon>(n->item()->data(0, Qt::DecorationRole));
        return icon.pixmap(QSize(16, 16), mode).toImage().pixelColor(8, 8);
    };
    const struct
    {
        TTreeNode *node;
        QIcon::Mode mode;
        QColor colour;
    } states[] = {{b, QIcon::Normal, Qt::red}, {b, QIcon::Selected, Qt::green},
        {c, QIcon::Normal, Qt::blue}, {c, QIcon::Selected, Qt::blue}};
    for (const auto &state : states) {
        SCOPED_TRACE(state.node->Text().toStdString() + " " + std::to_string(state.mode));
        EXPECT_EQ(shown(state.node, state.mode), state.colour);
    }

    // Painted: the selected node's image as it is, on the tree's own background, and the
    // highlight behind its text.
    const auto painted = [&](TTreeNode *n, QRgb wanted) {
        // The viewport is grabbed anew at each call because the selection changes between calls.
        const QImage image = widget()->viewport()->grab().toImage();
        return kiv::countColour(image, viewportRect(n), wanted, 0);
    };
    const QRgb highlight = highlightColour();
    for (TTreeNode *selected : {b, c}) {
        SCOPED_TRACE(selected->Text().toStdString());
        m_tree->SetSelected(selected);
        QCoreApplication::processEvents();
        const QRgb image = selected == b ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
        // A whole image has 16 x 16 = 256 pixels. Asking for 200 that match exactly leaves room
        // for a covered edge but not for a tint over the image.
        EXPECT_GE(painted(selected, image), 200) << "the selected image, untinted";
        EXPECT_GT(painted(selected, highlight), 0) << "the highlight behind the text";
        TTreeNode *other = selected == b ? c : b;
        // The node that is not selected must show its normal image at the same time: red for B,
        // blue for C.
        EXPECT_GE(painted(other, other == b ? qRgb(255, 0, 0) : qRgb(0, 0, 255)), 200);
    }
    // The highlight reaches neither the image nor the indent with the expander before it.
    m_tree->SetSelected(b);
    QCoreApplication::processEvents();
    const QImage image = widget()->viewport()->grab().toImage();
    const QRect row = viewportRect(b);
    // The row's rectangle must start after the indent; otherwise the area measured below would not
    // include the expander.
    ASSERT_GT(row.left(), 0);
    // Runs from the left edge of the viewport over the indent and the 16 pixels of the image, up
    // to where the text part begins.
    const QRect beforeText(0, row.top(), row.left() + 16, row.height());
    EXPECT_EQ(kiv::countColour(image, beforeText, highlight, 0), 0);
}

// Regression: the node a drag would drop on was remembered but drawn as any other, so the user
// dragging a folder saw no sign of where it would go. It is highlighted as a selected node is,
// and plain again once the drag leaves it.
TEST_F(TreeView, theDropTargetIsHighlightedWhileItIsOne)
{
    show();
    TTreeNode *b = node(u"B"_s);
    TTreeNode *c = node(u"C"_s);
    m_tree->SetSelected(b);
    const QRgb highlight = highlightColour();
    // Finding a single pixel in the exact highlight colour counts as lit. The check of C before it
    // becomes the target shows that an ordinary row has none.
    const auto lit = [&](TTreeNode *n) {
        QCoreApplication::processEvents();
        const QImage image = widget()->viewport()->grab().toImage();
        return kiv::countColour(image, viewportRect(n), highlight, 0) > 0;
    };
    EXPECT_FALSE(lit(c));
    m_tree->SetDropTarget(c);
    EXPECT_TRUE(lit(c)) << "the drop target";
    EXPECT_TRUE(lit(b)) << "the selection stays";
    m_tree->SetDropTarget(nullptr);
    EXPECT_FALSE(lit(c));
}

TEST_F(TreeView, theStockModelStaysConsistentThroughAddsDeletesMovesAndClear)
{
    show();
    // The changes run while the widget's model is being checked, so a wrong step in between is
    // found even when the final outline is right.
    const QStringList failures = modelTesterFailures(widget()->model(), [&] {
        TTreeNodes *items = m_tree->Items();
        node(u"B"_s)->Expand(false);
        items->AddChildFirst(node(u"B1"_s), u"B1a"_s);
        items->Insert(node(u"A2"_s), u"A1½"_s);
        node(u"A1"_s)->Expand(false);
        m_tree->SetSelected(node(u"A1a"_s));
        // Takes an expanded node with the selected A1a below it, so the move has to carry along
        // the branch, its open state and the selection.
        node(u"A1"_s)->MoveTo(node(u"C"_s), naAddChild);
        node(u"C"_s)->Expand(false);
        // naAddFirst counts among A's siblings, so B1 leaves B and becomes the first root.
        // naAddChildFirst, used for B below, goes inside the given node instead.
        node(u"B1"_s)->MoveTo(node(u"A"_s), naAddFirst);
        node(u"A2"_s)->MoveTo(nullptr, naAdd);
        node(u"C"_s)->MoveTo(node(u"B1"_s), naInsert);
        node(u"B"_s)->MoveTo(node(u"A1½"_s), naAddChildFirst);
        const QStringList expected {u"C"_s, u"  A1"_s, u"    A1a"_s, u"B1"_s, u"  B1a"_s, u"A"_s,
            u"  A1½"_s, u"    B"_s, u"A2"_s};
        EXPECT_EQ(nodeOutline(), expected);
        EXPECT_EQ(widgetOutline(), expected);
        // Expanded states and the selection survive the moves.
        EXPECT_TRUE(node(u"A1"_s)->item()->isExpanded());
        EXPECT_TRUE(node(u"C"_s)->item()->isExpanded());
        EXPECT_EQ(m_tree->Selected(), node(u"A1a"_s));
        EXPECT_EQ(widget()->currentItem(), node(u"A1a"_s)->item());
        node(u"A"_s)->Delete();
        items->Delete(node(u"A1a"_s));
        // Nine nodes were left after the moves. Deleting A takes A1½ and B with it, and A1a goes
        // by itself: 9 - 3 - 1 = 5.
        EXPECT_EQ(items->Count(), 5);
        items->Clear();
        // Adding after Clear() shows that the emptied tree can still be used.
        items->Add(nullptr, u"again"_s);
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(widgetOutline(), QStringList {u"again"_s});
}

// Insertions the widget's model announced, as "parent text: first-last" (roots under "root").
class InsertionLog
{
public:
    explicit InsertionLog(QAbstractItemModel *model)
        : m_connection(QObject::connect(model, &QAbstractItemModel::rowsInserted,
            [this, model](const QModelIndex &parent, int first, int last) {
                const QString name = parent.isValid()
                    ? model->data(parent, Qt::DisplayRole).toString()
                    : u"root"_s;
                lines << name + u": "_s + QString::number(first) + u'-' + QString::number(last);
            }))
    { }
    // The connection has no context object to end it, so it must be cut here; otherwise the model
    // would go on calling a lambda that holds a dangling pointer to this log.
    ~InsertionLog() { QObject::disconnect(m_connection); }
    // Declared before the connection, so the list exists by the time the first insertion can be
    // reported.
    QStringList lines;

private:
    QMetaObject::Connection m_connection;
};

TEST_F(TreeView, childrenAppendedDuringAnUpdateReachTheModelInOneInsertion)
{
    show();
    TTreeNodes *items = m_tree->Items();
    node(u"C"_s)->Expand(false);
    InsertionLog log(widget()->model());
    const QStringList failures = modelTesterFailures(widget()->model(), [&] {
        // Two nested updates: the first EndUpdate() only lowers the depth, and the second,
        // outermost one hands the children over.
        items->BeginUpdate();
        items->BeginUpdate();
        for (int i = 0; i < 5; ++i)
            items->AddChild(node(u"C"_s), u"C"_s + QString::number(i));
        items->EndUpdate();
        EXPECT_TRUE(log.lines.isEmpty()) << "held until the outermost EndUpdate";
        items->EndUpdate();
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    // Five children in one announcement, rows 0 to 4, instead of five announcements of one row
    // each.
    EXPECT_EQ(log.lines, QStringList {u"C: 0-4"_s});
    EXPECT_EQ(widgetOutline(), nodeOutline());
    EXPECT_EQ(node(u"C4"_s)->Index(), 4);
    // Outside an update every node reaches the model at once.
    items->AddChild(node(u"C"_s), u"C5"_s);
    EXPECT_EQ(log.lines.last(), u"C: 5-5"_s);
}

// Whatever runs inside an update finds the tree as it would without the holding back: another
// parent, an insertion in front, a deletion, a child of a held node, the widget's own answers.
TEST_F(TreeView, heldBackChildrenAreInPlaceForEverythingThatLooksAtThem)
{
    show();
    TTreeNodes *items = m_tree->Items();
    InsertionLog log(widget()->model());
    const QStringList failures = modelTesterFailures(widget()->model(), [&] {
        items->BeginUpdate();
        // A already has A1 and A2 in rows 0 and 1, so these two wait for rows 2 and 3. Asking for
        // A4's item puts both in place at once, which the log records as "A: 2-3".
        items->AddChild(node(u"A"_s), u"A3"_s);
        items->AddChild(node(u"A"_s), u"A4"_s);
        // Its item is in its parent's item as soon as someone asks for it.
        EXPECT_EQ(node(u"A4"_s)->item()->parent(), node(u"A"_s)->item());
        // Added after that request, so A5 waits by itself and is announced separately, as "A:
        // 4-4".
        items->AddChild(node(u"A"_s), u"A5"_s);
        items->AddChild(node(u"B"_s), u"B2"_s);
        items->AddChild(node(u"B"_s), u"B3"_s);
        // Goes in front of B1 while B2 and B3 may still be waiting, so their rows shift. The
        // deletion of B3 and the child given to B5 disturb the waiting nodes in other ways.
        items->AddChildFirst(node(u"B"_s), u"B0"_s);
        items->AddChild(node(u"B"_s), u"B4"_s);
        node(u"B3"_s)->Delete();
        items->AddChild(node(u"B"_s), u"B5"_s);
        items->AddChild(node(u"B5"_s), u"B5a"_s);
        items->AddChild(node(u"C"_s), u"C1"_s);
        m_tree->SetSelected(node(u"C1"_s));
        EXPECT_EQ(widget()->currentItem(), node(u"C1"_s)->item());
        items->AddChild(node(u"C"_s), u"C2"_s);
        node(u"C"_s)->Expand(false);
        EXPECT_TRUE(node(u"C"_s)->item()->isExpanded());
        items->AddChild(node(u"C"_s), u"C3"_s);
        items->AddChild(node(u"C"_s), u"C4"_s);
        // A rectangle exists only for a node that the widget has laid out, so asking for it must
        // bring in the waiting C3 and C4 first.
        EXPECT_FALSE(node(u"C4"_s)->DisplayRect(false).isEmpty());
        items->AddChild(node(u"C"_s), u"C5"_s);
        // Moves a node that was just appended to another parent, in front of children already in
        // place.
        node(u"C5"_s)->MoveTo(node(u"A"_s), naAddChildFirst);
        items->EndUpdate();
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    const QStringList expected {u"A"_s, u"  C5"_s, u"  A1"_s, u"    A1a"_s, u"  A2"_s, u"  A3"_s,
        u"  A4"_s, u"  A5"_s, u"B"_s, u"  B0"_s, u"  B1"_s, u"  B2"_s, u"  B4"_s, u"  B5"_s,
        u"    B5a"_s, u"C"_s, u"  C1"_s, u"  C2"_s, u"  C3"_s, u"  C4"_s};
    EXPECT_EQ(nodeOutline(), expected);
    EXPECT_EQ(widgetOutline(), expected);
    EXPECT_EQ(m_tree->Selected(), node(u"C1"_s));
    EXPECT_EQ(widget()->currentItem(), node(u"C1"_s)->item());
    // Seven nodes at the start, fourteen added and B3 deleted: 20, the length of the expected
    // outline.
    EXPECT_EQ(items->Count(), expected.size());
    // A3 to A5 came together; B's appends were broken up by the insertion in front.
    EXPECT_EQ(log.lines.first(), u"A: 2-3"_s);
    EXPECT_TRUE(log.lines.contains(u"A: 4-4"_s));
}

// Nodes still held back when the tree or its widget goes leave nothing behind (ASan).
TEST_F(TreeView, heldBackChildrenGoWithTheTreeAndSurviveTheWidget)
{
    show();
    TTreeNodes *items = m_tree->Items();
    items->BeginUpdate();
    items->AddChild(node(u"B"_s), u"B2"_s);
    items->AddChild(node(u"B"_s), u"B3"_s);
    // The widget goes while B2 and B3 are held back and the update is open. B4 is then added with
    // no widget there, and the new widget is made before EndUpdate(), so each of the three has to
    // reach it just once.
    m_tree->DestroyHandle();
    flushDeletes();
    items->AddChild(node(u"B"_s), u"B4"_s);
    m_tree->HandleNeeded();
    items->EndUpdate();
    node(u"B"_s)->Expand(false);
    EXPECT_EQ(widgetOutline(), nodeOutline());
    // B1 from the start and the three added here.
    EXPECT_EQ(node(u"B"_s)->Count(), 4);
    items->BeginUpdate();
    items->AddChild(node(u"C"_s), u"C1"_s);
    items->AddChild(node(u"C"_s), u"C2"_s);
    // The form goes in the middle of an update that is never ended. The tree goes with it, so
    // m_tree must not be used after this line.
    m_form.reset();
    flushDeletes();
}

TEST_F(TreeView, aNodeCannotMoveIntoItsOwnSubtree)
{
    // A1a lies two levels below A, so the move would make A its own ancestor. The outline is
    // compared afterwards to show that the refusal came before anything was moved.
    const QStringList before = nodeOutline();
    EXPECT_THROW(node(u"A"_s)->MoveTo(node(u"A1a"_s), naAddChild), EInvalidOperation);
    EXPECT_EQ(nodeOutline(), before);
}

TEST_F(TreeView, theNodesOutliveTheWidget)
{
    show();
    node(u"B"_s)->Expand(false);
    m_tree->SetSelected(node(u"B1"_s));
    m_tree->DestroyHandle();
    flushDeletes();
    // Count and text are read while there is no widget, so they must come from the nodes
    // themselves.
    EXPECT_EQ(m_tree->Items()->Count(), 7);
    EXPECT_EQ(node(u"B1"_s)->Text(), u"B1"_s);
    m_tree->HandleNeeded();
    EXPECT_EQ(widgetOutline(), nodeOutline());
    // The new widget gets its state from the nodes: B open as it was left, A1 still closed, and
    // the current item on B1 again.
    EXPECT_TRUE(node(u"B"_s)->item()->isExpanded());
    EXPECT_FALSE(node(u"A1"_s)->item()->isExpanded());
    EXPECT_EQ(widget()->currentItem(), node(u"B1"_s)->item());
}

TEST_F(TreeView, theNodeClassComesFromTheTreesFactory)
{
    auto *tree = makeTree<TTaggedTreeView>();
    TTreeNode *root = tree->Items()->Add(nullptr, u"r"_s);
    TTreeNode *child = tree->Items()->AddChild(root, u"c"_s);
    for (TTreeNode *n : {root, child}) {
        // Stops the test on a node of the wrong class, since the cast in the next line is not
        // checked.
        ASSERT_TRUE(n->InheritsFrom(TTaggedNode::classInfo()));
        EXPECT_EQ(static_cast<TTaggedNode *>(n)->tag, 42);
    }
    // The fixture's own tree keeps the plain node class, so the override works per tree class and
    // not for all trees.
    EXPECT_FALSE(node(u"A"_s)->InheritsFrom(TTaggedNode::classInfo()));
}

} // namespace treeview_test
} // namespace kiv
