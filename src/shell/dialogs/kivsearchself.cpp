/*
 * Shows a list of values in a grid whose row 0 is the title, and gives out the chosen one through
 * SelectedText. SetItems fills column 1, after which FindRow can preselect a value. Typed
 * characters gather in m_searchText, and each moves the current row to a value that begins with
 * the whole text, if there is one, until a pause, Backspace or Escape starts afresh. A row change
 * is posted as a message that repaints the old and the new row, so that the indicator drawn by
 * SearchGridDrawCell follows.
 */
#include "shell/dialogs/kivsearchself.h"

#include "controls/kivctrls.h"
#include "controls/kivpanel.h"
#include "platform/classes/tmessage.h"
#include "platform/core/tickcount.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/tpen.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/grids/tdrawgrid.h"
#include "platform/ui/messagebox.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivsearchself {

// Shared by every selection dialog, as the keyboard is.
quint64 g_lastKeyTick = 0;

constexpr TColor kCellColor = 0xC0DCC0;
constexpr TColor kIndicatorColor = 0xE6FFE6;
constexpr TColor kEdgeLight = 0xF8AE2D;
constexpr TColor kEdgeDark = 0xEA3A0F;
constexpr TColor kArrowMask = 0x008080;

bool startsWithIgnoringCase(const QString &text, const QString &start)
{
    return text.left(start.size()).toUpper().localeAwareCompare(start.toUpper()) == 0;
}

// Draws a one-pixel border and shrinks the caller's rectangle by it, so that what is drawn next
// stays inside. LineTo leaves out its end point, as in GDI, hence the last line runs to Left - 1
// to cover the corner.
void frame3D(TCanvas *canvas, TRect &rect, TColor topLeft, TColor bottomRight)
{
    canvas->Pen()->SetColor(topLeft);
    canvas->MoveTo(rect.Left, rect.Bottom - 1);
    canvas->LineTo(rect.Left, rect.Top);
    canvas->LineTo(rect.Right - 1, rect.Top);
    canvas->Pen()->SetColor(bottomRight);
    canvas->LineTo(rect.Right - 1, rect.Bottom - 1);
    canvas->LineTo(rect.Left - 1, rect.Bottom - 1);
    rect.Left += 1;
    rect.Top += 1;
    rect.Right -= 1;
    rect.Bottom -= 1;
}

} // namespace kivsearchself

void TSearchSelectForm::describe(ClassBuilder<TSearchSelectForm> &c)
{
    c.method<&TSearchSelectForm::WizCancelMIClick>(u"WizCancelMIClick"_s);
    c.method<&TSearchSelectForm::SearchGridDblClick>(u"SearchGridDblClick"_s);
    c.method<&TSearchSelectForm::SearchGridDrawCell>(u"SearchGridDrawCell"_s);
    c.method<&TSearchSelectForm::SearchGridKeyPress>(u"SearchGridKeyPress"_s);
    c.method<&TSearchSelectForm::SearchGridSelectCell>(u"SearchGridSelectCell"_s);
    c.field(u"DBGroupBox"_s, &TSearchSelectForm::DBGroupBox);
    c.field(u"SearchGrid"_s, &TSearchSelectForm::SearchGrid);
    c.message<&TSearchSelectForm::AMSearchRowChangedMessage>(AMSearchRowChanged);
}

void TSearchSelectForm::Loaded()
{
    inherited::Loaded();
    // Set here, as a stored form cannot re-state an inherited menu item.
    if (auto *next = dynamic_cast<TMenuItem *>(FindComponent(u"WizNextMI"_s)))
        next->SetCaption(u"OK"_s);
    // Loading again keeps the first image list; the form is its owner, while the bitmap lives only
    // in this method.
    if (m_arrows)
        return;
    OwnedPtr<TBitmap> arrow(TBitmap::Create());
    arrow->LoadFromResourceName(u"KIVGARROW"_s);
    m_arrows = TImageList::Create(this);
    m_arrows->SetWidth(arrow->Width());
    m_arrows->SetHeight(arrow->Height());
    m_arrows->AddMasked(arrow.get(), kivsearchself::kArrowMask);
}

void TSearchSelectForm::SetItems(const QStringList &items)
{
    // One row must remain below the fixed ones: with one fixed row and only a title the count is
    // 2, not 1.
    SearchGrid->SetRowCount(std::max<int>(int(items.size()), SearchGrid->FixedRows() + 1));
    SearchGrid->SetCols(1, items);
}

QString TSearchSelectForm::SelectedText() const
{
    return SearchGrid->Cells(1, SearchGrid->Row());
}

void TSearchSelectForm::showRow(int row)
{
    SearchGrid->SetRow(row);
    const int rows = SearchGrid->RowCount();
    const int visible = SearchGrid->VisibleRowCount();
    // Near the end of the list the top row is pulled back: row 18 of 21 with 8 visible gives 14,
    // while row 5 goes to the top itself. A list shorter than the view would give less than 1,
    // which the next line raises to the first value row.
    int top = row + visible > rows ? rows - visible + 1 : row;
    SearchGrid->SetTopRow(std::max(top, 1));
    SearchGrid->Invalidate();
}

void TSearchSelectForm::FindRow(const QString &text)
{
    if (text.isEmpty())
        return;
    for (int row = 1; row < SearchGrid->RowCount(); ++row) {
        if (SearchGrid->Cells(1, row) == text) {
            showRow(row);
            return;
        }
    }
}

void TSearchSelectForm::resetSearch()
{
    m_searchText.clear();
    m_searchStartRow = 1;
}

void TSearchSelectForm::SearchGridKeyPress(TObject *, QChar &key)
{
    const QChar typed = key;
    // Cleared so that the grid does not act on the character as well.
    key = QChar();
    if (typed == QChar(u'\b') || typed == QChar(u'\x1b')) {
        resetSearch();
        return;
    }
    if (typed.unicode() < 32)
        return;
    if (GetTickCount64() - kivsearchself::g_lastKeyTick > kSearchKeyPause)
        resetSearch();
    kivsearchself::g_lastKeyTick = GetTickCount64();
    if (m_searchText.size() < kSearchTextLimit) {
        const QString candidate = m_searchText + typed;
        // The scan resumes at the last hit: rows above it do not begin with the shorter text, so
        // they cannot begin with the longer one either.
        for (int row = m_searchStartRow; row < SearchGrid->RowCount(); ++row) {
            if (kivsearchself::startsWithIgnoringCase(SearchGrid->Cells(1, row), candidate)) {
                showRow(row);
                m_searchStartRow = row;
                break;
            }
        }
        // Kept even without a match, so later characters extend the failed text and find nothing
        // until the search is reset.
        m_searchText = candidate;
    }
    // Stamped again so that the time the scan took does not count towards the pause.
    kivsearchself::g_lastKeyTick = GetTickCount64();
}

void TSearchSelectForm::SearchGridSelectCell(TObject *, int, int row, bool &)
{
    // During this event the grid still reports the old row, while row is the new one; posting
    // delays the repaint until the change is done.
    PostMessage(this, AMSearchRowChanged, SearchGrid->Row(), row);
}

void TSearchSelectForm::AMSearchRowChangedMessage(TMessage &message)
{
    if (!SearchGrid)
        return;
    SearchGrid->InvalidateRow(int(message.WParam));
    SearchGrid->InvalidateRow(int(message.LParam));
}

void TSearchSelectForm::SearchGridDblClick(TObject *)
{
    SetModalResult(mrOk);
}

void TSearchSelectForm::OkBtnClick(TObject *sender)
{
    inherited::OkBtnClick(sender);
    SetModalResult(mrOk);
}

void TSearchSelectForm::WizCancelMIClick(TObject *sender)
{
    inherited::WizCancelMIClick(sender);
    if (CancelBtn)
        CancelBtn->Click();
}

void TSearchSelectForm::SearchGridDrawCell(
    TObject *, int col, int row, TRect rect, TGridDrawState state)
{
    using namespace kivsearchself;
    TCanvas *canvas = SearchGrid->Canvas();
    const QString text = SearchGrid->Cells(1, row);
    const bool current = row == SearchGrid->Row();
    if (!state.contains(gdFixed)) {
        const bool focused = state.contains(gdFocused);
        canvas->Brush()->SetColor(focused ? clHighlight : kCellColor);
        canvas->Font()->SetColor(focused ? clHighlightText : clBlack);
        canvas->FillRect(rect);
        canvas->TextRect(rect, rect.Left + 1, rect.Top + 1, text);
        return;
    }
    canvas->Font()->SetColor(clCaptionText);
    canvas->Brush()->SetColor(current && col == 0 ? kIndicatorColor : SearchGrid->FixedColor());
    canvas->FillRect(rect);
    TRect inner = rect;
    if (current)
        frame3D(canvas, inner, clBlack, clBlack);
    else
        frame3D(canvas, inner, kEdgeLight, kEdgeDark);
    if (col == 0) {
        if (current && row > 0 && m_arrows && m_arrows->Count() > 0) {
            const int x = inner.Left + (inner.Width() - m_arrows->Width()) / 2;
            const int y = inner.Top + (inner.Height() - m_arrows->Height()) / 2;
            m_arrows->Draw(canvas, x, y, 0);
        }
        return;
    }
    // Reached by the fixed cells outside column 0. Text wider than the cell gives a negative
    // offset, so it is cut at both ends.
    const int width = canvas->TextWidth(text);
    const int height = canvas->TextHeight(text);
    canvas->TextRect(inner, inner.Left + (inner.Width() - width) / 2,
        inner.Top + (inner.Height() - height) / 2, text);
}

} // namespace kiv
