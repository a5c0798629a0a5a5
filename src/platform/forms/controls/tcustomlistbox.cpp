/*
 * Keeps a list box control and its QListWidget in step. The items live in the owned m_items, with
 * one selection flag for each in m_selected; a change to the list runs itemsChanged, which resizes
 * the flags and refills the widget. Current row, selection and top row are read from the widget if
 * it exists and from members otherwise. User actions come back through the signals connected in
 * WidgetCreated, which m_filling silences while fillWidget or SetItemIndex is at work. drawItem
 * and measureItem serve owner-drawn rows.
 */
#include "platform/forms/controls/tcustomlistbox.h"

#include "platform/classes/tstringlist.h"
#include "platform/forms/controls/listitemdelegate.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/ui/exceptionboundary.h"

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

namespace kiv {

void TCustomListBox::describe(ClassBuilder<TCustomListBox> &c)
{
    c.prop(QStringLiteral("BorderStyle"), &TCustomListBox::BorderStyle,
         &TCustomListBox::SetBorderStyle)
        .defaultValue(bsSingle);
    c.prop(QStringLiteral("Columns"), &TCustomListBox::Columns, &TCustomListBox::SetColumns)
        .defaultValue(0);
    c.prop(QStringLiteral("ExtendedSelect"), &TCustomListBox::ExtendedSelect,
         &TCustomListBox::SetExtendedSelect)
        .defaultValue(true);
    c.prop(QStringLiteral("IntegralHeight"), &TCustomListBox::IntegralHeight,
         &TCustomListBox::SetIntegralHeight)
        .defaultValue(false);
    c.prop(
         QStringLiteral("ItemHeight"), &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
        .defaultValue(16);
    c.prop(QStringLiteral("Items"), &TCustomListBox::Items, &TCustomListBox::SetItems);
    c.prop(QStringLiteral("ItemIndex"), &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
        .defaultValue(-1);
    c.prop(QStringLiteral("MultiSelect"), &TCustomListBox::MultiSelect,
         &TCustomListBox::SetMultiSelect)
        .defaultValue(false);
    c.prop(QStringLiteral("Sorted"), &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
        .defaultValue(false);
    c.prop(QStringLiteral("Style"), &TCustomListBox::Style, &TCustomListBox::SetStyle)
        .defaultValue(lbStandard);
    // The scroll position is not stored with the form.
    c.prop(QStringLiteral("TopIndex"), &TCustomListBox::TopIndex, &TCustomListBox::SetTopIndex)
        .stored(false);
    c.prop(QStringLiteral("OnDrawItem"), &TCustomListBox::OnDrawItem);
    c.prop(QStringLiteral("OnMeasureItem"), &TCustomListBox::OnMeasureItem);
}

TCustomListBox::TCustomListBox(TComponent *owner)
    : TWinControl(owner)
    , m_items(std::make_unique<TStringList>())
    , m_canvas(std::make_unique<TCanvas>())
{
    initColor(clWindow, false);
    m_defaultTabStop = true;
    SetTabStop(true);
    // Callers change the list through Items(), so this handler is how the flags and the widget
    // learn of it.
    m_items->OnChange = MakeMethod<&TCustomListBox::itemsChanged>(this);
    SetBounds(0, 0, 121, 97);
}

// Defaulted here, where the classes held by unique_ptr are complete.
TCustomListBox::~TCustomListBox() = default;

QListWidget *TCustomListBox::listWidget() const
{
    return qobject_cast<QListWidget *>(widget());
}

TStrings *TCustomListBox::Items() const
{
    return m_items.get();
}

void TCustomListBox::SetItems(TStrings *items)
{
    m_items->Assign(items);
}

void TCustomListBox::itemsChanged(TObject *)
{
    // The flags must match the item count before fillWidget runs, as it indexes them by row
    // without a check.
    m_selected.resize(size_t(m_items->Count()));
    // While a form loads, the index may be read before the items, so an index past the end is left
    // alone until Loaded checks it.
    if (m_itemIndex >= m_items->Count() && !isLoading())
        m_itemIndex = -1;
    itemsCountChanged();
    fillWidget();
}

void TCustomListBox::fillWidget()
{
    QListWidget *list = listWidget();
    if (!list)
        return;
    // Clearing and filling moves the current row and the selection. Without the flag the handlers
    // would overwrite m_itemIndex and m_selected, which are still needed below, and fire clicks
    // nobody made.
    m_filling = true;
    list->clear();
    list->addItems(m_items->toStringList());
    for (int i = 0; i < list->count(); ++i) {
        if (m_selected[size_t(i)])
            list->item(i)->setSelected(true);
    }
    list->setCurrentRow(m_itemIndex);
    m_filling = false;
}

int TCustomListBox::ItemIndex() const
{
    if (const QListWidget *list = listWidget())
        return list->currentRow();
    return m_itemIndex;
}

void TCustomListBox::SetItemIndex(int index)
{
    // Out of range means no current row: with three items, 3 becomes -1. During loading any index
    // is stored as it is.
    if (!isLoading() && (index < -1 || index >= m_items->Count()))
        index = -1;
    m_itemIndex = index;
    if (QListWidget *list = listWidget()) {
        m_filling = true;
        list->setCurrentRow(index);
        m_filling = false;
    }
}

void TCustomListBox::Loaded()
{
    TWinControl::Loaded();
    // Runs the stored index through the range check again, now that the items have been read.
    SetItemIndex(m_itemIndex);
}

void TCustomListBox::SetMultiSelect(bool multiSelect)
{
    m_multiSelect = multiSelect;
    applySelectionMode();
}

void TCustomListBox::SetExtendedSelect(bool extended)
{
    m_extendedSelect = extended;
    applySelectionMode();
}

void TCustomListBox::applySelectionMode()
{
    if (QListWidget *list = listWidget()) {
        // ExtendedSelect counts only together with MultiSelect. With both on, Ctrl and Shift
        // extend the selection; with MultiSelect alone, a click toggles a row.
        list->setSelectionMode(!m_multiSelect ? QAbstractItemView::SingleSelection
                : m_extendedSelect            ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::MultiSelection);
    }
}

void TCustomListBox::SetSorted(bool sorted)
{
    m_sorted = sorted;
    m_items->SetSorted(sorted);
}

void TCustomListBox::SetStyle(TListBoxStyle style)
{
    m_style = style;
    if (QListWidget *list = listWidget()) {
        // The view does not own its delegate, so the list is made the delegate's parent and
        // deletes it.
        list->setItemDelegate(
            style == lbStandard ? new QStyledItemDelegate(list) : new ListItemDelegate(this, list));
    }
}

void TCustomListBox::SetColumns(int columns)
{
    m_columns = std::max(columns, 0);
    if (QListWidget *list = listWidget()) {
        list->setFlow(QListView::TopToBottom);
        // For the widget just zero or more matters: any count above 0 lets the rows wrap into
        // further columns.
        list->setWrapping(m_columns > 0);
    }
}

void TCustomListBox::SetItemHeight(int height)
{
    m_itemHeight = std::max(height, 1);
    // Makes the view lay out its rows again, since their height may have changed.
    if (QListWidget *list = listWidget())
        list->doItemsLayout();
}

void TCustomListBox::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    if (QListWidget *list = listWidget())
        list->setFrameShape(style == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const
{
    if (QListWidget *list = listWidget()) {
        // The position is relative to the whole control, while indexAt expects viewport
        // coordinates, which start inside the frame.
        const QModelIndex index = list->indexAt(list->viewport()->mapFrom(list, pos.toQPoint()));
        if (index.isValid())
            return index.row();
    }
    // A miss gives -1, or the item count if existing is false: with five items that is 5, the
    // place where an item would be appended. The same holds without a widget.
    return existing ? -1 : m_items->Count();
}

int TCustomListBox::TopIndex() const
{
    if (const QListWidget *list = listWidget()) {
        // The item under the viewport's top left corner; an empty list has none and reports 0.
        const QListWidgetItem *top = list->itemAt(0, 0);
        return top ? list->row(top) : 0;
    }
    return m_topIndex;
}

void TCustomListBox::SetTopIndex(int index)
{
    // A negative index is stored as 0 but does not scroll the widget.
    m_topIndex = std::max(index, 0);
    if (QListWidget *list = listWidget(); list && index >= 0 && index < list->count())
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

bool TCustomListBox::Selected(int index) const
{
    if (const QListWidget *list = listWidget())
        return index >= 0 && index < list->count() && list->item(index)->isSelected();
    return index >= 0 && size_t(index) < m_selected.size() && m_selected[size_t(index)];
}

void TCustomListBox::SetSelected(int index, bool selected)
{
    // This check guards both the flag and item(index) below, which would be null for a missing
    // row.
    if (index < 0 || index >= m_items->Count())
        return;
    m_selected[size_t(index)] = selected;
    // m_filling is not raised, so the selection handler runs and copies the widget's whole
    // selection into the flags, including rows the widget deselected by itself.
    if (QListWidget *list = listWidget())
        list->item(index)->setSelected(selected);
}

int TCustomListBox::SelCount() const
{
    int count = 0;
    // Asks Selected for each row, so the count follows the widget or the flags, whichever holds
    // the selection now.
    for (int i = 0; i < m_items->Count(); ++i)
        count += Selected(i) ? 1 : 0;
    return count;
}

void TCustomListBox::Clear()
{
    m_items->Clear();
}

// Draws one row with a painter lent by the caller. Colours are set before OnDrawItem runs, so a
// handler starts with the highlight colours on a selected row; a handler replaces the default
// drawing entirely.
void TCustomListBox::drawItem(
    QPainter &painter, int index, const QRect &rect, TOwnerDrawState state)
{
    m_canvas->setPainter(&painter);
    m_canvas->SetFont(Font());
    m_canvas->Brush()->SetColor(state.contains(odSelected) ? clHighlight : Color());
    m_canvas->Font()->SetColor(state.contains(odSelected) ? clHighlightText : Font()->Color());
    // The painter belongs to the caller and must not stay in m_canvas after this call. The
    // destructor takes it out on every way out, also when OnDrawItem throws.
    struct Reset
    {
        TCanvas *canvas;
        ~Reset() { canvas->setPainter(nullptr); }
    } reset {m_canvas.get()};
    if (OnDrawItem.isAssigned()) {
        OnDrawItem(this, index, TRect::fromQRect(rect), state);
        return;
    }
    m_canvas->FillRect(TRect::fromQRect(rect));
    m_canvas->TextOut(rect.left() + 2, rect.top(), m_items->Strings(index));
}

int TCustomListBox::measureItem(int index)
{
    int height = m_itemHeight;
    // Only lbOwnerDrawVariable asks the handler row by row; other styles use ItemHeight for all
    // rows.
    if (m_style == lbOwnerDrawVariable)
        OnMeasureItem(this, index, height);
    return height;
}

QWidget *TCustomListBox::CreateWidget(QWidget *parentWidget)
{
    return new QListWidget(parentWidget);
}

void TCustomListBox::WidgetCreated()
{
    TWinControl::WidgetCreated();
    QListWidget *list = listWidget();
    // In a Qt item view the mouse events arrive at the viewport, not at the list widget, so the
    // viewport is attached as a part too.
    attachWidgetPart(list->viewport());
    // Set before the rows are filled: a new QListWidget allows a single selected row and could not
    // take several flags.
    applySelectionMode();
    if (m_style != lbStandard)
        list->setItemDelegate(new ListItemDelegate(this, list));
    if (m_columns > 0)
        list->setWrapping(true);
    if (m_borderStyle != bsSingle)
        list->setFrameShape(QFrame::NoFrame);
    fillWidget();
    // Connected after the fill. A change of the current row by mouse or keyboard counts as a
    // click, while SetItemIndex is silenced by m_filling and does not.
    QObject::connect(list, &QListWidget::currentRowChanged, guarded([this](int row) {
        if (m_filling)
            return;
        m_itemIndex = row;
        Click();
    }));
    QObject::connect(list, &QListWidget::itemDoubleClicked, guarded([this] { DblClick(); }));
    QObject::connect(list, &QListWidget::itemSelectionChanged, guarded([this, list] {
        if (m_filling)
            return;
        // Keeps the flags current so that a later fillWidget can restore the selection. Both
        // bounds are tested because list and flags can differ in length while one of them is being
        // changed.
        for (int i = 0; i < list->count() && size_t(i) < m_selected.size(); ++i)
            m_selected[size_t(i)] = list->item(i)->isSelected();
    }));
}

// Copies current row, top row and selection into the members while the widget can still be read;
// the getters use them once it is gone.
void TCustomListBox::SaveWidgetState()
{
    if (const QListWidget *list = listWidget()) {
        m_itemIndex = list->currentRow();
        m_topIndex = TopIndex();
        for (int i = 0; i < list->count() && size_t(i) < m_selected.size(); ++i)
            m_selected[size_t(i)] = list->item(i)->isSelected();
    }
}

} // namespace kiv
