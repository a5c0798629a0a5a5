/*
 * Paints the cells of the simple grid: DrawCell draws the grid lines, then sends each cell by its
 * vector position and record to the indicator, title or data drawing. Record -1 is a vector's own
 * title, and -2 and below are the title levels above it. A title may cover several cells, so a
 * covered cell leaves the drawing to the cell that owns the title. Vectors answer for one active
 * record at a time, so data cells are drawn with their record made active and the former one
 * restored afterwards.
 */
#include "controls/grids/kivsimplegrid.h"
#include "controls/text/ttexttitle.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace kiv {

namespace {

constexpr TColor kGridLineColor = clSilver;

// Restores the active record of the grid also when drawing raises.
class ActiveRecordScope
{
public:
    ActiveRecordScope(TSimpleGrid *grid, int record)
        : m_grid(grid)
        , m_saved(grid->GetCurrentRecord())
    {
        // m_saved is already filled when this runs; read later, it could hold the record being
        // drawn, and the grid would stay on it.
        m_grid->SetActiveRecord(record);
    }
    ~ActiveRecordScope() { m_grid->SetActiveRecord(m_saved); }
    // A copy would restore the record a second time when it is destroyed.
    ActiveRecordScope(const ActiveRecordScope &) = delete;
    ActiveRecordScope &operator=(const ActiveRecordScope &) = delete;

private:
    TSimpleGrid *m_grid;
    int m_saved;
};

} // namespace

TRect TSimpleGrid::EditButtonRect(int col, int row) const
{
    const TRect cell = CellRect(col, row);
    if (cell.isEmpty())
        return {};
    return {cell.Right - m_buttonWidth, cell.Top, cell.Right, cell.Bottom};
}

void TSimpleGrid::DrawCell(int col, int row, const TRect &cellRect, TGridDrawState state)
{
    if (!CanPaint() || ComponentState().contains(csLoading))
        return;
    TCanvas *canvas = Canvas();
    if (!IsDataActive() || !Vectors() || Vectors()->Count() == 0) {
        // Nothing to show: the cell takes the grid's colour, not what the screen held (an empty
        // list's grid showed a black block).
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(state.contains(gdFixed) ? FixedColor() : Color());
        canvas->FillRect(cellRect);
        return;
    }
    TRect rect = cellRect;
    const bool fixed = state.contains(gdFixed);
    if (!fixed && Options().contains(goVertLine) && Options().contains(goHorzLine)) {
        canvas->Pen()->SetColor(kGridLineColor);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psSolid);
        // The lines take the cell's last pixel row and column, and the rectangle then shrinks by
        // one so that the content does not cover them: a cell of 100 by 20 has lines at x 99 and y
        // 19 and leaves 99 by 19.
        canvas->MoveTo(rect.Left, rect.Bottom - 1);
        canvas->LineTo(rect.Right, rect.Bottom - 1);
        canvas->MoveTo(rect.Right - 1, rect.Top);
        canvas->LineTo(rect.Right - 1, rect.Bottom);
        --rect.Right;
        --rect.Bottom;
    }
    int position = -1;
    int record = -1;
    CellToVecRec(col, row, position, record);
    TTextFormat *format = fixed ? FixedFormat() : Format();
    // A fixed cell without a vector is the indicator. It is handled before VectorAt, whose nil
    // would end the drawing.
    if (fixed && position < 0) {
        DrawIndicatorCell(record, position, rect, format);
        return;
    }
    TGridVector *vector = VectorAt(position);
    if (!vector || !vector->Visible())
        return;
    if (record < 0) {
        DrawTitleCell(vector, col, row, record, position, rect, format, state);
        return;
    }
    const bool focused = GridFocused();
    // Format 1 serves ordinary cells, 3 the current cell while the grid has the focus and
    // highlighting is not suppressed, and 2 the other cells of the current record in a flipped
    // grid.
    TTextFormat *stateFormat = vector->GetStateFormat(1);
    if (record == GetCurrentRecord()) {
        if (position == CurrentVecPos() && focused && !SuppressHighlight())
            stateFormat = vector->GetStateFormat(3);
        else if (Flipped())
            stateFormat = vector->GetStateFormat(2);
    }
    DrawDataCell(vector, col, row, record, position, rect, stateFormat, state);
    // Drawn last, over the finished cell, and only while this grid is the form's active control.
    // Row selection and design mode get no focus mark.
    if (m_defaultDrawing && state.contains(gdSelected) && focused
        && !ComponentState().contains(csDesigning) && !Options().contains(goRowSelect)
        && CellCursorVisible()) {
        TCustomForm *form = GetParentForm();
        if (form && form->ActiveControl() == this)
            canvas->DrawFocusRect(rect);
    }
}

void TSimpleGrid::DrawDataCell(TGridVector *vector, int col, int row, int recIndex, int position,
    const TRect &rect, TTextFormat *stateFormat, TGridDrawState state)
{
    // Read before the scope below changes the active record, so the comparisons use the record
    // that was current when the cell's drawing began.
    const int current = GetCurrentRecord();
    const ActiveRecordScope active(this, recIndex);
    const bool currentCell = recIndex == current && position == CurrentVecPos();
    const TColor color = GridFocused() && currentCell ? TColor(-1) : GetCellTextColor(vector);
    QString text;
    GetCellText(vector, text);
    if (m_defaultDrawing) {
        const bool button = recIndex == current
            && (Flipped()
                    ? VectorHasButton(row)
                    : VectorHasButton(col - 1) && rect.Right - m_buttonWidth <= ClientWidth());
        // The text keeps clear of the button: drawn under it, a right-aligned "10" read "1".
        TRect textRect = rect;
        const TRect buttonRect = button ? EditButtonRect(col, row) : TRect {};
        if (!buttonRect.isEmpty() && buttonRect.Left <= ClientWidth() && stateFormat) {
            // The outer max keeps the rectangle from turning inside out in a cell narrower than
            // the button: for a cell from 100 to 110 and a 16 pixel button, the button starts at
            // 94 and the text ends at 100, with no width.
            textRect.Right = std::max(textRect.Left, std::min(textRect.Right, buttonRect.Left));
            // The style's button need not cover its whole place.
            Canvas()->Brush()->SetColor(ColorToRGB(stateFormat->Color()));
            Canvas()->FillRect(TRect {textRect.Right, rect.Top, rect.Right, rect.Bottom});
        }
        DrawTextCell(textRect, stateFormat, vector, text, -1, 0, color, vector->Alignment());
        if (button)
            DrawEditButton(col, row, 0);
    }
    // Raised in both drawing modes while the record is still active, so a handler can draw over
    // the finished cell, or all of it when m_defaultDrawing is off.
    DoDrawColumnCell(rect, position, vector, state);
}

void TSimpleGrid::DrawEditButton(int col, int row, int pressed)
{
    const TRect button = EditButtonRect(col, row);
    if (button.isEmpty() || button.Left > ClientWidth() || !CanPaint())
        return;
    // Outside a paint pass the whole cell is redrawn instead; DrawDataCell then asks for the
    // button with 0, which takes its state from m_pressedButtonCell.
    if (!Painting()) {
        DrawCellNow(col, row);
        return;
    }
    bool down = pressed > 0;
    if (pressed == 0)
        down = m_pressedButtonCell == TGridCoord {col, row};
    if (VectorHasComboButton(Flipped() ? row : col - 1)) {
        DrawComboButton(button, down);
        return;
    }
    DrawButtonFrame(button, down);
    // Three square dots with gaps of one dot. A button 16 wide and 17 high gets dots of (17 + 1) /
    // 8 = 2 pixels, at 3, 7 and 11 from its left edge and 7 from its top, or 8 when down.
    const int dot = std::max(1, (button.Height() + 1) / 8);
    const int top = button.Top + (button.Height() - dot) / 2 + (down ? 1 : 0);
    const int middle = button.Left + (button.Width() - dot) / 2;
    TCanvas *canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnText);
    for (const int left : {middle - 2 * dot, middle, middle + 2 * dot})
        canvas->FillRect(TRect {left, top, left + dot, top + dot});
}

void TSimpleGrid::DrawIndicatorCell(int recIndex, int position, TRect rect, TTextFormat *format)
{
    (void)position;
    const int current = GetCurrentRecord();
    const bool isCurrent = recIndex >= 0 && recIndex == current;
    if (isCurrent) {
        format = SunkFixedFormat();
        m_indicatorRow = RecToLine(recIndex);
    }
    int kind = -1;
    bool selected = false;
    if (recIndex >= 0) {
        // IsRecordSelected takes no record, so the drawn one is made active for it. The scope ends
        // with this block, and GetIndicatorKind runs with the former record restored.
        const ActiveRecordScope active(this, recIndex);
        selected = IsRecordSelected();
    }
    if (isCurrent || selected) {
        kind = GetIndicatorKind();
        // Only kind 2 has selected forms: 6 on the current record, 5 on others. Any other kind
        // stays as it is.
        if (kind == 2 && selected)
            kind = isCurrent ? 6 : 5;
    }
    if (!Flipped() && recIndex < 0) {
        // The indicator's title part is one cell over all fixed rows.
        const TRect first = CellRect(0, 0);
        if (!first.isEmpty())
            rect.Top = first.Top;
        // Three fixed rows of height 20 give 20 * 3 + 2 = 62 pixels. Each of these cells draws the
        // same full rectangle, so their order does not matter.
        rect.Bottom = rect.Top + RowsHeight(0, FixedRecCount() - 1, true);
    }
    // A handler replaces the drawing completely; the format and kind chosen above are then not
    // used.
    if (OnDrawIndicatorColumn)
        OnDrawIndicatorColumn(this, rect, isCurrent, GetEditState());
    else
        DrawFixedCell(rect, format, QString(), kind, 0);
}

void TSimpleGrid::DrawTitleCell(TGridVector *vector, int col, int row, int recIndex, int position,
    TRect rect, TTextFormat *format, TGridDrawState state)
{
    TExtendedTitles *titles = ExtendedTitles();
    const bool levels = titles && titles->MaxLevel() >= 0 && !Flipped();
    if (recIndex == -1) {
        TTextTitle *title = vector->Title();
        const QString caption = title ? title->Caption() : QString();
        if (m_defaultDrawingTitle && title) {
            if (levels && FixedRecCount() > 1) {
                // Levels without a title over this vector are merged into its own title, which
                // grows upwards. With row 2, two merged levels and rows of height 20, the top
                // rises by 41 + 1 = 42. Limiting the count to row keeps the range from starting
                // above row 0.
                const int merged = std::min(titles->MergedLevelCount(position), row);
                if (merged > 0)
                    rect.Top -= RowsHeight(row - merged, row - 1, true) + 1;
            }
            if (!UsesExtendedTitles())
                DrawTitleText(rect, format, title, caption, title->IndIndex(), title->IndOffset(),
                    -1, title->Alignment());
            else
                DrawTitleText(
                    rect, vector->GetStateFormat(4), title, caption, -1, 0, -1, taRightJustify);
        }
        DoDrawTitleCell(rect, caption, vector);
        return;
    }
    if (levels)
        drawExtendedTitle(vector, col, row, recIndex, position, rect, state);
}

// Lets a covered cell decide whether it must draw the title's owner itself. Columns and rows
// scrolled out behind the fixed ones are not reached by the pass, nor are cells outside the clip;
// an empty clip region means that nothing is cut off.
bool TSimpleGrid::passDraws(int col, int row) const
{
    if (!Painting())
        return false;
    const bool shownCol = col < FixedCols() || col >= LeftCol();
    const bool shownRow = row < FixedRows() || row >= TopRow();
    if (!shownCol || !shownRow)
        return false;
    const QPainter *painter = Canvas()->painter();
    const QPaintEngine *engine = painter ? painter->paintEngine() : nullptr;
    const QRegion clip = engine ? engine->systemClip() : QRegion();
    return clip.isEmpty() || clip.intersects(CellRect(col, row).toQRect());
}

void TSimpleGrid::repaintFrozen(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < FixedCols(); ++col)
            DrawCellNow(col, row);
}

void TSimpleGrid::drawExtendedTitle(
    TGridVector *vector, int col, int row, int recIndex, int position, TRect rect, TGridDrawState)
{
    TExtendedTitles *titles = ExtendedTitles();
    TExtendedTitle *title = nullptr;
    const QString caption = titles->CaptionAt(recIndex, position, title);
    if (caption.isEmpty()) {
        // No title of its own here: the cell of the next row down with one covers it.
        for (int below = row + 1, rec = recIndex + 1; below < FixedRows(); ++below, ++rec) {
            TExtendedTitle *lower = nullptr;
            // Record -1 ends the search even without a caption, because the vector's own title
            // fills the levels left empty above it. That cell is drawn here only if the pass will
            // not reach it.
            if (rec == -1 || !titles->CaptionAt(rec, position, lower).isEmpty()) {
                if (!passDraws(col, below))
                    DrawCellNow(col, below);
                return;
            }
        }
        return;
    }
    // Record -2 is level 0, -3 is level 1, and so on upwards.
    const int level = -recIndex - 2;
    // Offset counts from 1 within the span: at column 5 with Offset 3, the title starts in column
    // 5 - 2 = 3.
    if (title->Offset >= 2) {
        // Inside a span: its first cell draws the whole span.
        const int firstCol = col - (title->Offset - 1);
        // Once per pass: a first cell the pass reaches anyway is not drawn again for each
        // further cell of its span.
        if (firstCol >= 0 && !passDraws(firstCol, row))
            DrawCellNow(firstCol, row);
        return;
    }
    // Each further vector adds its width and one pixel for the line between: Span 3 with following
    // widths 50 and 60 widens the title by 51 + 61 = 112. Positions past the last vector add
    // nothing.
    for (int further = 1; further < title->Span; ++further)
        if (TGridVector *next = VectorAt(position + further))
            rect.Right += next->Width() + 1;
    // Empty levels above are taken in as well, but no more than the rows that exist above this
    // one.
    const int above
        = std::min(titles->EmptyLevelsAbove(level, titles->TitleIndex(level, position)), row);
    if (above > 0)
        rect.Top -= RowsHeight(row - above, row - 1, true) + 1;
    TTextFormat *cellFormat = vector->GetStateFormat(0);
    if (!cellFormat)
        cellFormat = FixedFormat();
    const int glyph
        = level == titles->MaxLevel() && vector->Title() ? vector->Title()->IndIndex() : -1;
    // The background, frame and glyph; the caption follows in the title's own font.
    DrawTitleText(
        rect, cellFormat, cellFormat, QString(), glyph, 0, -1, TAlignment(title->Alignment));
    TCanvas *canvas = Canvas();
    TRect inner = rect;
    DrawCellFrame(inner, cellFormat);
    canvas->SetFont(cellFormat->Font());
    // The font must be set from the format first, as that would overwrite the title's style and
    // size. A FontSize of 0 keeps the format's size.
    canvas->Font()->SetStyle(title->FontStyle);
    if (title->FontSize > 0)
        canvas->Font()->SetSize(title->FontSize);
    SetCellColors(cellFormat, -1);
    const TBrushStyle brush = canvas->Brush()->Style();
    // With a clear brush the caption leaves the background and glyph drawn above visible. The
    // former brush style and the grid's font are put back for the cells that follow.
    canvas->Brush()->SetStyle(bsClear);
    DrawCellTextV(inner, cellFormat, caption, TAlignment(title->Alignment));
    canvas->Brush()->SetStyle(brush);
    canvas->SetFont(Font());
    // A title whose first column is scrolled out to the left can reach over the fixed columns, so
    // these are drawn again on top, in each row the title covers.
    if (FixedCols() > 0 && col >= FixedCols() && col < LeftCol())
        repaintFrozen(row - above, row);
}

} // namespace kiv
