/*
 * Exercises a list view from both sides: through its own items and properties, and through the
 * QListWidget behind it, which gets simulated keys and clicks. The fixture builds a form with one
 * report-style list of three items, and the form's handlers turn each event into a line of its
 * log. The tests compare item captions with the widget's texts to see that both stay in step, and
 * read the log for which events came, how often and in what order. The items belong to the list
 * view, so they exist before the widget is made and after it is destroyed.
 */
#include "itemviewtesting.h"
#include "platform/core/exceptions.h"
#include "platform/forms/controls/tlistview.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "support/probeform.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;

namespace listview_test {

// Logs the list view's events by item caption.
class TListForm : public TForm
{
    KIV_CLASS(TListForm, TForm)
public:
    // Pairs each handler with a name. The tests in this file bind handlers through MakeMethod
    // instead, so they would not notice a wrong name here.
    static void describe(ClassBuilder<TListForm> &c)
    {
        c.method<&TListForm::DoubleClick>(u"DoubleClick"_s);
        c.method<&TListForm::Deletion>(u"Deletion"_s);
        c.method<&TListForm::SelectItem>(u"SelectItem"_s);
        c.method<&TListForm::KeyDownLog>(u"KeyDownLog"_s);
        c.method<&TListForm::KeyPressLog>(u"KeyPressLog"_s);
        c.method<&TListForm::CustomDraw>(u"CustomDraw"_s);
    }
    // Accepts null and gives "nil", so an event without an item still leaves a line that can be
    // recognised.
    static QString captionOf(TListItem *item) { return item ? item->Caption() : u"nil"_s; }
    void DoubleClick(TObject *sender)
    {
        // The event brings no item, so the handler asks the list for its selection. The cast is
        // unchecked: only list views may be bound to this handler.
        log << u"dblclick "_s + captionOf(static_cast<TCustomListView *>(sender)->Selected());
    }
    // Reads the caption during the event, so the item must still be intact when OnDeletion is
    // raised.
    void Deletion(TObject *, TListItem *item) { log << u"deletion "_s + captionOf(item); }
    void SelectItem(TObject *, TListItem *item, bool selected)
    {
        // One line for each item whose state changes, so moving the selection gives an "unselect"
        // line and a "select" line.
        log << u"%1 %2"_s.arg(selected ? u"select"_s : u"unselect"_s, captionOf(item));
    }
    void KeyDownLog(TObject *, Word &key, TShiftState) { log << u"down %1"_s.arg(key); }
    void KeyPressLog(TObject *, QChar &key) { log << u"press %1"_s.arg(key.unicode()); }
    // "два": red text on yellow.
    void CustomDraw(TCustomListView *sender, TListItem *item, TCustomDrawState, bool &)
    {
        // Other items return with the canvas untouched, which lets the drawing test see whether
        // colours carry over from one item to the next.
        if (item->Caption() != u"два"_s)
            return;
        sender->Canvas()->Font()->SetColor(clRed);
        sender->Canvas()->Brush()->SetColor(clYellow);
    }

    QStringList log;

protected:
    using TForm::TForm;
};

class ListView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses<TListForm>();
        m_form.reset(TForm::CreateNew<TListForm>(nullptr));
        m_form->SetBounds(0, 0, 300, 300);
        m_list = TListView::Create(m_form.get());
        m_list->SetName(u"List"_s);
        m_list->SetParent(m_form.get());
        m_list->SetBounds(0, 0, 280, 280);
        m_list->SetViewStyle(vsReport);
        for (const QString &caption : {u"один"_s, u"два"_s, u"три"_s})
            m_list->Items()->AddItem(caption);
        // Bound after the items are added, so nothing raised while the list is filled reaches the
        // log.
        m_list->OnDblClick = MakeMethod<&TListForm::DoubleClick>(m_form.get());
        m_list->OnDeletion = MakeMethod<&TListForm::Deletion>(m_form.get());
        m_list->OnSelectItem = MakeMethod<&TListForm::SelectItem>(m_form.get());
    }
    void TearDown() override
    {
        // Frees the list along with the form that owns it, so m_list must not be used after this.
        // The flush then completes any pending widget deletion before the next test.
        m_form.reset();
        flushDeletes();
    }
    // Waits until the window is exposed, because the tests go on to use item positions, mouse
    // clicks and painted pixels.
    void show()
    {
        m_form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form->Handle()));
    }
    // Asked for anew on each call, since DestroyHandle() and HandleNeeded() replace the widget and
    // a kept pointer would go stale.
    QListWidget *widget() const { return m_list->listWidget(); }
    QStringList captions() const
    {
        QStringList texts;
        for (int i = 0; i < m_list->Items()->Count(); ++i)
            texts << m_list->Items()->Item(i)->Caption();
        return texts;
    }
    // Reads the texts from the widget itself and not from the items, so that comparing them with
    // captions() means something. The widget must exist.
    QStringList widgetTexts() const
    {
        QStringList texts;
        for (int i = 0; i < widget()->count(); ++i)
            texts << widget()->item(i)->text();
        return texts;
    }

    OwnedPtr<TListForm> m_form;
    TListView *m_list = nullptr;
};

TEST_F(ListView, enterOnASelectedItemActsAsADoubleClick)
{
    m_list->OnKeyDown = MakeMethod<&TListForm::KeyDownLog>(m_form.get());
    m_list->OnKeyPress = MakeMethod<&TListForm::KeyPressLog>(m_form.get());
    show();
    widget()->setFocus();
    // Nothing selected: Enter is only a key.
    QTest::keyClick(widget(), Qt::Key_Return);
    EXPECT_FALSE(m_form->log.contains(u"dblclick nil"_s)) << m_form->log.join(u',').toStdString();
    m_list->Items()->Item(1)->SetSelected(true);
    // Drops the "select" line that choosing the item has just logged.
    m_form->log.clear();
    QTest::keyClick(widget(), Qt::Key_Return);
    // OnKeyPress is bound too, yet no "press 13" is expected: an Enter that acts as a double click
    // goes no further than OnKeyDown.
    EXPECT_EQ(m_form->log, (QStringList {u"down 13"_s, u"dblclick два"_s}));
    // The mouse's double click reaches the same handler, once.
    const QPoint centre = widget()->visualItemRect(widget()->item(2)).center();
    // Selects the third item first, so that the selection events fall before the log is emptied
    // and the double click finds its item already selected.
    QTest::mouseClick(widget()->viewport(), Qt::LeftButton, {}, centre);
    m_form->log.clear();
    QTest::mouseDClick(widget()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(m_form->log, QStringList {u"dblclick три"_s});
}

TEST_F(ListView, itemsAddedInsertedMovedAndDeletedKeepTheWidgetInStep)
{
    show();
    TListItems *items = m_list->Items();
    items->Insert(0)->SetCaption(u"ноль"_s);
    items->Move(3, 1);
    // The insert gives ноль, один, два, три; moving index 3 to 1 then puts три second. Index()
    // must follow the new order as well.
    EXPECT_EQ(captions(), (QStringList {u"ноль"_s, u"три"_s, u"один"_s, u"два"_s}));
    EXPECT_EQ(widgetTexts(), captions());
    EXPECT_EQ(items->Item(2)->Index(), 2);
    items->Delete(1);
    EXPECT_EQ(widgetTexts(), (QStringList {u"ноль"_s, u"один"_s, u"два"_s}));
    // A single line shows that neither the insert nor the move passed for a deletion.
    EXPECT_EQ(m_form->log, QStringList {u"deletion три"_s});
    // Freeing an item directly must take it out of both the list and the widget, just as Delete()
    // does.
    items->Item(0)->Free();
    EXPECT_EQ(widgetTexts(), (QStringList {u"один"_s, u"два"_s}));
    EXPECT_EQ(items->IndexOf(items->Item(1)), 1);
}

TEST_F(ListView, indexesOutOfRangeRaiseAListErrorNamingTheIndex)
{
    // With three items the valid indexes are 0 to 2, so Item(3) is the first one past the end.
    // Insert() is tried with 4, one beyond the place after the last item, and Move() with a good
    // source and a bad target.
    const struct
    {
        const char *name;
        std::function<void()> call;
        const char *index;
    } rows[] = {
        {"item", [this] { m_list->Items()->Item(3); }, "3"},
        {"insert", [this] { m_list->Items()->Insert(4); }, "4"},
        {"delete", [this] { m_list->Items()->Delete(-1); }, "-1"},
        {"moveTo", [this] { m_list->Items()->Move(0, 5); }, "5"},
        {"itemIndex", [this] { m_list->SetItemIndex(8); }, "8"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            ADD_FAILURE() << "no error";
        } catch (const EListError &e) {
            // The parentheses tie the match to the index itself, such as "(3)" or "(-1)", and not
            // to a digit elsewhere in the message.
            EXPECT_TRUE(e.message().contains(u"(%1)"_s.arg(QLatin1StringView(row.index))))
                << e.message().toStdString();
        }
    }
    // None of the refused calls may have changed the list.
    EXPECT_EQ(captions(), (QStringList {u"один"_s, u"два"_s, u"три"_s}));
}

TEST_F(ListView, selectionByCodeAndByTheUserIsReportedPerItem)
{
    show();
    // Selects once through the list and once through the item. The list holds one selection, so
    // taking три first releases один, and the log has the "unselect" line before the "select"
    // line.
    m_list->SetSelected(m_list->Items()->Item(0));
    m_list->Items()->Item(2)->SetSelected(true);
    EXPECT_EQ(m_form->log, (QStringList {u"select один"_s, u"unselect один"_s, u"select три"_s}));
    EXPECT_EQ(m_list->ItemIndex(), 2);
    EXPECT_TRUE(widget()->item(2)->isSelected());
    EXPECT_FALSE(widget()->item(0)->isSelected());
    m_form->log.clear();
    QTest::mouseClick(widget()->viewport(), Qt::LeftButton, {},
        widget()->visualItemRect(widget()->item(1)).center());
    EXPECT_EQ(m_form->log, (QStringList {u"unselect три"_s, u"select два"_s}));
    EXPECT_EQ(m_list->Selected(), m_list->Items()->Item(1));
    EXPECT_EQ(m_list->SelCount(), 1);
    m_form->log.clear();
    m_list->Items()->Delete(1);
    // Deleting the selected item reports the deletion first and the lost selection second, and the
    // caption must be readable in both events.
    EXPECT_EQ(m_form->log, (QStringList {u"deletion два"_s, u"unselect два"_s}));
    EXPECT_EQ(m_list->Selected(), nullptr);
}

TEST_F(ListView, getItemAtFindsEachItemByItsDisplayRect)
{
    show();
    for (int i = 0; i < m_list->Items()->Count(); ++i) {
        TListItem *item = m_list->Items()->Item(i);
        const QPoint centre = item->DisplayRect().toQRect().center();
        EXPECT_EQ(m_list->GetItemAt(centre.x(), centre.y()), item);
    }
    // A point near the bottom of the 280-high list, well below its three items.
    EXPECT_EQ(m_list->GetItemAt(5, 270), nullptr);
}

TEST_F(ListView, viewStylesChooseTheWidgetsLayout)
{
    show();
    const struct
    {
        TViewStyle style;
        QListView::ViewMode mode;
        bool wrapping;
    } rows[] = {
        {vsIcon, QListView::IconMode, true},
        {vsSmallIcon, QListView::ListMode, true},
        {vsList, QListView::ListMode, true},
        {vsReport, QListView::ListMode, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.style));
        m_list->SetViewStyle(row.style);
        EXPECT_EQ(widget()->viewMode(), row.mode);
        EXPECT_EQ(widget()->isWrapping(), row.wrapping);
    }
}

TEST_F(ListView, aCustomDrawnItemUsesTheCanvasFontColourAndBrush)
{
    // Bound before the form is shown, so the first paint already goes through the handler.
    m_list->OnCustomDrawItem = MakeMethod<&TListForm::CustomDraw>(m_form.get());
    show();
    const QImage image = widget()->viewport()->grab().toImage();
    const QRect drawn = widget()->visualItemRect(widget()->item(1));
    // The item right after the coloured one: any colour left on the shared canvas would show up
    // here.
    const QRect plain = widget()->visualItemRect(widget()->item(2));
    // More yellow pixels than the row is wide means that the fill covers more than one line of
    // pixels.
    EXPECT_GT(countColour(image, drawn, qRgb(255, 255, 0), 0), drawn.width());
    EXPECT_GT(countColour(image, drawn, qRgb(255, 0, 0), 60), 3);
    EXPECT_EQ(countColour(image, plain, qRgb(255, 255, 0), 0), 0);
    EXPECT_EQ(countColour(image, plain, qRgb(255, 0, 0), 60), 0);
}

TEST_F(ListView, theStockModelStaysConsistentThroughAddsDeletesMovesAndClear)
{
    show();
    // The changes run inside the callback, on the live widget's model, so that a step leaving the
    // model inconsistent is reported as a failure.
    const QStringList failures = modelTesterFailures(widget()->model(), [&] {
        TListItems *items = m_list->Items();
        items->AddItem(u"четыре"_s);
        items->Insert(1)->SetCaption(u"полтора"_s);
        items->Item(2)->SetSelected(true);
        items->Move(0, 4);
        items->Move(3, 0);
        // The selected два starts at index 2, moves up to 1 when the first item goes to the end,
        // and returns to 2 when another item is put in front. This call therefore deletes the
        // selected item.
        items->Delete(2);
        EXPECT_EQ(widgetTexts(), captions());
        items->Clear();
        items->AddItem(u"снова"_s);
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(widgetTexts(), QStringList {u"снова"_s});
    // Three items plus two added make five; one goes through Delete() and four through Clear().
    // The item added last is still there.
    EXPECT_EQ(m_form->log.filter(u"deletion"_s).size(), 5);
}

TEST_F(ListView, theItemsOutliveTheWidget)
{
    show();
    m_list->Items()->Item(1)->SetSelected(true);
    m_list->DestroyHandle();
    // Finishes the widget's deletion, so the captions below can only come from the items.
    flushDeletes();
    EXPECT_EQ(captions(), (QStringList {u"один"_s, u"два"_s, u"три"_s}));
    // Makes a fresh widget, which has to be filled from the items and given back the selection.
    m_list->HandleNeeded();
    EXPECT_EQ(widgetTexts(), captions());
    EXPECT_TRUE(widget()->item(1)->isSelected());
    EXPECT_EQ(m_list->Selected(), m_list->Items()->Item(1));
}

} // namespace listview_test
} // namespace kiv
