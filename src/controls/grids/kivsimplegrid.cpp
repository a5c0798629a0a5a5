/*
 * Joins a text grid to its vectors: it answers the cell editor's questions from the current
 * vector, turns presses on a cell's button into events and carries column or row moves over to the
 * vectors and their titles. Text reaches the editor through GetEditText, which also stores it in
 * m_editText; SetEditText changes only that stored text, and ApplyEditText hands it to the current
 * vector. A button press is remembered in m_pressedButtonCell from MouseDown until
 * ReleaseEditButton. Several virtual methods give neutral answers, such as record -1, for derived
 * grids to override.
 */
#include "controls/grids/kivsimplegrid.h"

#include "platform/classes/classbuilder.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"

#include <QLineEdit>

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

// TGridVector

TGridVector::TGridVector(TCollection *collection)
    : TTextVector(collection)
{ }

bool TGridVector::CanEdit()
{
    return !ReadOnly();
}

void TGridVector::Reserved1() { }

void TGridVector::Reserved2() { }

int TGridVector::GetCellFlags()
{
    return ReadOnly() ? 64 : 0;
}

int TGridVector::GetMaxLength()
{
    return 0;
}

QString TGridVector::GetEditMask()
{
    return {};
}

// Falls back on GetEditText, so a vector that overrides only that one starts the editor with the
// same text.
QString TGridVector::GetDisplayText()
{
    return GetEditText();
}

QString TGridVector::GetEditText()
{
    return {};
}

bool TGridVector::IsValidChar(QChar)
{
    return true;
}

QChar TGridVector::GetPasswordChar()
{
    return {};
}

// The text is dropped here; a vector that stores values must override this for ApplyEditText to
// have an effect.
void TGridVector::SetEditText(const QString &) { }

// TGridVectors

TGridVectors::TGridVectors(TTextGrid *grid, const ClassInfo *itemClass)
    : TTextVectors(grid, itemClass)
{ }

TGridVectors::~TGridVectors() = default;

void TGridVectors::Init()
{
    TTextVectors::Init();
    m_extendedTitles = TExtendedTitles::Create(this);
}

void TGridVectors::runDestruction()
{
    // The titles were created on this collection, so they go before the base takes it down.
    // FreeAndNil also makes ExtendedTitles answer nil from here on.
    FreeAndNil(m_extendedTitles);
    TTextVectors::runDestruction();
}

TGridVector *TGridVectors::Items(int index) const
{
    TTextVector *vector = TTextVectors::Items(index);
    return vector && vector->InheritsFrom(TGridVector::classInfo())
        ? static_cast<TGridVector *>(vector)
        : nullptr;
}

// TSimpleGrid

void TSimpleGrid::describe(ClassBuilder<TSimpleGrid> &c)
{
    c.prop(u"OnDrawIndicatorColumn"_s, &TSimpleGrid::OnDrawIndicatorColumn);
    c.prop(u"OnVectorMoved"_s, &TSimpleGrid::OnVectorMoved);
    // The declared default equals the value Init sets; keep the two in step when either changes.
    c.prop(u"NullIsFalse"_s, &TSimpleGrid::NullIsFalse, &TSimpleGrid::SetNullIsFalse)
        .defaultValue(false);
}

TSimpleGrid::TSimpleGrid(TComponent *owner)
    : TTextGrid(owner)
{ }

void TSimpleGrid::Init()
{
    TTextGrid::Init();
    m_editingEnabled = true;
    // The qualifier matters: a plain SetDefaultDrawing would reach this class's own method and
    // change m_defaultDrawing, leaving the base's switch alone.
    TCustomGrid::SetDefaultDrawing(false);
    m_defaultDrawing = true;
    m_defaultDrawingTitle = true;
    TCustomGrid::HideEditor();
    m_buttonWidth = 16;
    // Both at -1 means that no button is down; ReleaseEditButton returns at once on it.
    m_pressedButtonCell = {-1, -1};
    m_nullIsFalse = false;
}

TTextVectors *TSimpleGrid::CreateVectors()
{
    // GridVectors and VectorAt rely on the class created here: with a collection not derived from
    // TGridVectors both answer nil, and the grid finds no vector to draw or edit.
    return TGridVectors::Create(static_cast<TTextGrid *>(this), TGridVector::classInfo());
}

TGridVectors *TSimpleGrid::GridVectors() const
{
    TTextVectors *vectors = Vectors();
    return vectors && vectors->InheritsFrom(TGridVectors::classInfo())
        ? static_cast<TGridVectors *>(vectors)
        : nullptr;
}

TExtendedTitles *TSimpleGrid::ExtendedTitles() const
{
    TGridVectors *vectors = GridVectors();
    return vectors ? vectors->ExtendedTitles() : nullptr;
}

void TSimpleGrid::SetDefaultDrawing(bool on)
{
    if (on == m_defaultDrawing)
        return;
    m_defaultDrawing = on;
    Invalidate();
}

void TSimpleGrid::SetDefaultDrawingTitle(bool on)
{
    if (on == m_defaultDrawingTitle)
        return;
    m_defaultDrawingTitle = on;
    Invalidate();
}

TGridVector *TSimpleGrid::VectorAt(int position) const
{
    TGridVectors *vectors = GridVectors();
    return vectors ? vectors->Items(position) : nullptr;
}

// The virtual questions

bool TSimpleGrid::VectorAcceptsKey(QChar key)
{
    if (!IsDataActive())
        return false;
    TGridVector *vector = CurrentVector();
    return vector && vector->IsValidChar(key);
}

// The grid's own state comes first: a disabled, read-only or inactive grid refuses whatever the
// vector says, and a missing vector counts as not editable. EditorIsReadOnly is the exact opposite
// of this answer.
bool TSimpleGrid::CanEditCurrent()
{
    if (!m_editingEnabled || GetReadOnly() || !IsDataActive())
        return false;
    TGridVector *vector = CurrentVector();
    return vector && vector->CanEdit();
}

bool TSimpleGrid::EditorAllowed()
{
    const TGridOptions both {goEditing, goRowSelect};
    // The product keeps only the two options in question, so the comparison holds when goEditing
    // is set and goRowSelect is not. With both set it yields both, which differs from {goEditing},
    // and the editor is refused.
    return !ComponentState().contains(csDesigning) && CellCursorVisible()
        && (Options() * both) == TGridOptions {goEditing} && HandleAllocated();
}

void TSimpleGrid::DoCellClick(TGridVector *vector)
{
    if (OnCellClick)
        OnCellClick(vector);
}

void TSimpleGrid::StoreEditText(const QString &text)
{
    m_editText = text;
}

// -1 stands for no colour of the vector's own; DrawDataCell passes the same value for the focused
// current cell without asking here.
TColor TSimpleGrid::GetCellTextColor(TGridVector *)
{
    return -1;
}

// Acts only while the vectors are columns. In a flipped grid a column is a record, so moving it
// leaves the vectors alone and RowVectorMoved handles their moves.
void TSimpleGrid::ColVectorMoved(int fromLine, int toLine)
{
    if (!Flipped())
        MoveVector(LineToVec(fromLine), LineToVec(toLine));
}

void TSimpleGrid::DoDrawTitleCell(const TRect &rect, const QString &caption, TGridVector *vector)
{
    if (OnDrawTitleCell)
        OnDrawTitleCell(this, rect, caption, vector);
}

void TSimpleGrid::GetCellText(TGridVector *vector, QString &text)
{
    text = vector ? vector->GetEditText() : QString();
    if (vector) {
        const QChar password = vector->GetPasswordChar();
        // The mask keeps the length: a text of 5 characters is drawn as 5 password characters.
        if (!password.isNull())
            text = QString(text.size(), password);
    }
}

void TSimpleGrid::DoDrawColumnCell(
    const TRect &rect, int position, TGridVector *vector, TGridDrawState state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, position, vector, state);
}

bool TSimpleGrid::VectorHasComboButton(int)
{
    return false;
}

void TSimpleGrid::DoEditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TSimpleGrid::DoEllipsisClick()
{
    if (OnEllipsisClick)
        OnEllipsisClick(this);
}

// -1 means no current record. Title cells have negative records too, so callers must check for
// that before they compare.
int TSimpleGrid::GetCurrentRecord()
{
    return -1;
}

int TSimpleGrid::GetCurrentMaxLength()
{
    TGridVector *vector = CurrentVector();
    return vector ? vector->GetMaxLength() : 0;
}

int TSimpleGrid::GetIndicatorKind()
{
    return -1;
}

int TSimpleGrid::GetCurrentVectorPos()
{
    return CurrentVecPos();
}

bool TSimpleGrid::UsesExtendedTitles()
{
    return false;
}

bool TSimpleGrid::IsRecordMoveKey(Word key)
{
    return key == VK_TAB || key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
}

bool TSimpleGrid::CanEditVector(int)
{
    return false;
}

bool TSimpleGrid::VectorHasButton(int)
{
    return false;
}

bool TSimpleGrid::IsRecordSelected()
{
    return false;
}

void TSimpleGrid::RowVectorMoved(int from, int to)
{
    if (Flipped())
        MoveVector(from, to);
}

// Painting calls this around each data cell, because the vectors are asked for text and colour
// without being told a record. A grid whose vectors read from an active record has to override it
// together with GetCurrentRecord.
void TSimpleGrid::SetActiveRecord(int) { }

void TSimpleGrid::GotoVector(int position)
{
    SetCurrentVecPos(position);
}

void TSimpleGrid::DoTitleClick(TGridVector *vector)
{
    if (OnTitleClick)
        OnTitleClick(vector);
}

bool TSimpleGrid::CellCursorVisible()
{
    return true;
}

// Moves the largest titles that separate the two places. Say the vectors lie under titles 0 and 1
// of level 0 and share one title on level 1: the loop stops at level 1, below is 0, and
// MoveTitles(0, 0, 1) swaps nothing but moves title 0 to place 1 with all it holds. If they
// already share a title on level 0, below is -1 and the single vector moves; if they share none,
// titles of the highest level move.
void TSimpleGrid::MoveVector(int from, int to)
{
    TExtendedTitles *titles = ExtendedTitles();
    if (titles && titles->MaxLevel() >= 0) {
        // The lowest level whose one title holds both places moves the titles under it.
        int level = 0;
        while (level <= titles->MaxLevel()
            && titles->TitleIndex(level, from) != titles->TitleIndex(level, to))
            ++level;
        if (level > titles->MaxLevel())
            level = titles->MaxLevel() + 1;
        const int below = level - 1;
        if (below < 0)
            titles->MoveTitles(-1, from, to);
        else
            titles->MoveTitles(
                below, titles->TitleIndex(below, from), titles->TitleIndex(below, to));
    } else if (titles) {
        // Without levels the vector itself moves.
        titles->MoveTitles(-1, from, to);
    }
    // Raised after the move, with the vector positions as given, even when whole titles were
    // moved.
    if (OnVectorMoved)
        OnVectorMoved(this, from, to);
}

bool TSimpleGrid::SuppressHighlight()
{
    return false;
}

// What the grids above use

TGridVector *TSimpleGrid::CurrentVector()
{
    return VectorAt(GetCurrentVectorPos());
}

void TSimpleGrid::ShowEditor()
{
    TCustomGrid::ShowEditor();
}

void TSimpleGrid::HideEditor()
{
    TCustomGrid::HideEditor();
}

// The editor belongs to the cell being left, so it is hidden before the line changes;
// goAlwaysShowEditor keeps it open.
void TSimpleGrid::MoveToCurrentRecord()
{
    const int current = GetCurrentRecord();
    if (current == CurrentRecIndex())
        return;
    if (!Options().contains(goAlwaysShowEditor))
        HideEditor();
    SetCurRecLine(RecToLine(current));
}

void TSimpleGrid::SyncCurrentRecord()
{
    if (IsDataActive() && HandleAllocated() && !ComponentState().contains(csLoading))
        MoveToCurrentRecord();
}

// Compares with the vector's text as it is now, not as it was when editing began, so a change in
// the vector itself also makes this true.
bool TSimpleGrid::EditTextChanged()
{
    TGridVector *vector = CurrentVector();
    return vector && vector->GetDisplayText() != m_editText;
}

void TSimpleGrid::ApplyEditText()
{
    if (TGridVector *vector = CurrentVector())
        vector->SetEditText(m_editText);
}

void TSimpleGrid::InvalidateVectorLine(TGridVector *vector)
{
    if (vector)
        InvalidateVecLine(VecToLine(vector->Index()));
}

void TSimpleGrid::InvalidateCurrentVecLine()
{
    InvalidateVecLine(CurVecLine());
}

// Both ends count. Rows 0 to 2 of height 20 give 60, or 62 with the two lines between them. An
// empty range such as 0 to -1 gives 0, which callers use when there are no rows to add.
int TSimpleGrid::RowsHeight(int first, int last, bool withLines) const
{
    first = std::max(first, 0);
    last = std::min(last, RowCount());
    if (last < first)
        return 0;
    int sum = 0;
    for (int row = first; row <= last && row < RowCount(); ++row)
        sum += RowHeights(row);
    return withLines ? sum + (last - first) : sum;
}

int TSimpleGrid::ColsWidth(int first, int last, bool withLines) const
{
    first = std::max(first, 0);
    last = std::min(last, ColCount());
    if (last < first)
        return 0;
    int sum = 0;
    for (int col = first; col <= last && col < ColCount(); ++col)
        sum += ColWidths(col);
    return withLines ? sum + (last - first) : sum;
}

// The base grid's operations

void TSimpleGrid::KeyPress(QChar &key)
{
    // A read-only vector swallows each key, Enter included, and closes the editor; no base
    // KeyPress runs for it.
    if (TGridVector *vector = CurrentVector(); vector && vector->ReadOnly()) {
        key = QChar();
        SetEditorMode(false);
        return;
    }
    if (key == u'\r' && !Options().contains(goAlwaysShowEditor)) {
        // The toggle happens here once; the base's own Enter toggle never sees the key.
        TCustomControl::KeyPress(key);
        // A null key means it was used up on the way, so Enter must not toggle the editor as well.
        if (key.isNull())
            return;
        key = QChar();
        if (EditorMode())
            HideEditor();
        else
            ShowEditor();
        return;
    }
    TTextGrid::KeyPress(key);
}

bool TSimpleGrid::onButtonPart(int col, int row, int x, int y) const
{
    const TRect button = EditButtonRect(col, row);
    // The right and bottom edges lie outside: a button from 84 to 100 is hit at x 99 but not at
    // 100.
    return !button.isEmpty() && x >= button.Left && x < button.Right && y >= button.Top
        && y < button.Bottom;
}

bool TSimpleGrid::ButtonPartAt(int x, int y, int &col, int &row, int &position, int &record)
{
    // Set before the lookup, so that a point off the cells leaves -1 in position and record too,
    // which MouseDown tests.
    col = -1;
    row = -1;
    position = -1;
    record = -1;
    MouseToCell(x, y, col, row);
    if (col < 0 || row < 0)
        return false;
    CellToVecRec(col, row, position, record);
    return onButtonPart(col, row, x, y);
}

void TSimpleGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && IsDataActive()) {
        int col = -1;
        int row = -1;
        int position = -1;
        int record = -1;
        const bool onButton = ButtonPartAt(x, y, col, row, position, record);
        const int current = GetCurrentRecord();
        // The test for record >= 0 is needed because a title cell and a grid without a current
        // record can both give -1, and the two would match. Unflipped, col - 1 leaves out the
        // indicator column: column 3 asks for position 2.
        if (record >= 0 && record == current && VectorAt(position)
            && VectorHasButton(Flipped() ? row : col - 1) && onButton) {
            // The press stays with the button: no cell move, no drag.
            m_pressedButtonCell = {col, row};
            m_buttonPressed = true;
            // The pressed cell must be stored by now, since DrawEditButton reads it to draw the
            // button down. The event follows the redraw, so the press shows before a handler runs.
            DrawCellNow(col, row);
            DoEditButtonClick();
            return;
        }
    }
    TTextGrid::MouseDown(button, shift, x, y);
}

void TSimpleGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TTextGrid::MouseUp(button, shift, x, y);
    if (m_buttonPressed) {
        // Cleared first, so that a handler of the ellipsis event finds the press already ended.
        m_buttonPressed = false;
        ReleaseEditButton(x, y);
    }
    if (WasSizing() || button != mbLeft)
        return;
    if (InplaceEditorVisible() && InplaceEditor()->geometry().contains(x, y))
        return;
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    // The point only has to lie on a vector's cell; the record is not looked at, so title cells
    // count as well. The event carries the current vector.
    if (col >= 0 && row >= 0 && vectorOfCell(col, row))
        DoCellClick(CurrentVector());
}

void TSimpleGrid::ReleaseEditButton(int x, int y)
{
    const TGridCoord pressed = m_pressedButtonCell;
    if (pressed.X < 0 || pressed.Y < 0)
        return;
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    const bool combo = col >= 0 && VectorHasComboButton(Flipped() ? row : col - 1);
    const bool onButton = onButtonPart(pressed.X, pressed.Y, x, y);
    // Reset before the redraw, because DrawEditButton compares the cell with this field and would
    // still draw the button down. The local copy keeps the cell for the redraw.
    m_pressedButtonCell = {-1, -1};
    DrawCellNow(pressed.X, pressed.Y);
    // The event needs press and release on the same button: letting go elsewhere cancels it. A
    // combo button does not raise it.
    if (!combo && onButton)
        DoEllipsisClick();
}

void TSimpleGrid::HeaderClick(bool isColumn, int index)
{
    TTextGrid::HeaderClick(isColumn, index);
    if (!isColumn)
        return;
    // The index counts grid columns, so the fixed ones are taken off: with 1 fixed column, header
    // 3 is the vector at position 2. A header over the fixed columns gives a negative position and
    // no click.
    if (TGridVector *vector = VectorAt(index - FixedCols()))
        DoTitleClick(vector);
}

void TSimpleGrid::ColRowMoved(bool isColumn, int fromIndex, int toIndex)
{
    TTextGrid::ColRowMoved(isColumn, fromIndex, toIndex);
    if (isColumn)
        ColVectorMoved(fromIndex, toIndex);
    else
        RowVectorMoved(fromIndex, toIndex);
}

TGridVector *TSimpleGrid::vectorOfCell(int col, int row) const
{
    int position = -1;
    int record = -1;
    CellToVecRec(col, row, position, record);
    return VectorAt(position);
}

QString TSimpleGrid::GetEditMask(int col, int row)
{
    if (!IsDataActive())
        return {};
    TGridVector *vector = vectorOfCell(col, row);
    return vector ? vector->GetEditMask() : QString();
}

QString TSimpleGrid::GetEditText(int col, int row)
{
    if (!IsDataActive())
        return {};
    TGridVector *vector = vectorOfCell(col, row);
    const QString text = vector ? vector->GetDisplayText() : QString();
    // Once the editor has fetched the current cell's text, EditTextChanged answers false until one
    // side changes. With inactive data the method has returned earlier and the stored text stays
    // as it was.
    StoreEditText(text);
    return text;
}

void TSimpleGrid::SetEditText(int, int, const QString &value)
{
    StoreEditText(value);
}

bool TSimpleGrid::EditorIsReadOnly()
{
    return !CanEditCurrent();
}

bool TSimpleGrid::EditorCanAcceptKey(QChar key)
{
    return VectorAcceptsKey(key);
}

bool TSimpleGrid::CanEditShow()
{
    return CellCursorVisible() && TTextGrid::CanEditShow();
}

int TSimpleGrid::GetEditLimit()
{
    return GetCurrentMaxLength();
}

void TSimpleGrid::TopLeftChanged()
{
    TTextGrid::TopLeftChanged();
    if (LeftCol() > 1)
        SetFrozenVectors(m_fixedDataVectors);
    // The fixed lines are the frozen vectors and the indicator, so 2 frozen vectors need 3. The
    // current record line is read before the count changes and set again after it, to keep the
    // cursor on its record. A count of 0 is left alone.
    if (FixedVecCount() > 0 && FixedVecCount() != FrozenVectors() + 1) {
        const int line = CurRecLine();
        SetFixedVecCount(FrozenVectors() + 1);
        SetCurRecLine(line);
    }
}

} // namespace kiv
