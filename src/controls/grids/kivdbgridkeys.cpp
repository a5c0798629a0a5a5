// The data-aware grid's keys, its selection commands, the lookup search and pick list, and F9's
// refresh.
#include "controls/controlsmessages.h"
#include "controls/grids/kivdbgrid.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/core/tickcount.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace kiv {

namespace {

// The pause after which a typed character starts a new lookup search.
constexpr quint64 kLocatePause = 2000;
// Once the search text is this long, LookupLocate searches no further and reports the character as
// not found.
constexpr int kLocateMaxLength = 32;

// When the last character reached a lookup search, for every grid of the process.
quint64 g_lastLocateKey = 0;

// Holds the grid's updates and the key's shift state for the length of a handler.
class KeyScope
{
public:
    // Puts the new state in the slot and keeps the old one, so a handler called from within
    // another gives the outer one its own state back, even after an exception.
    KeyScope(TShiftState &slot, TShiftState shift)
        : m_slot(slot)
        , m_saved(std::exchange(slot, shift))
    { }
    ~KeyScope() { m_slot = m_saved; }
    KeyScope(const KeyScope &) = delete;
    KeyScope &operator=(const KeyScope &) = delete;

private:
    TShiftState &m_slot;
    TShiftState m_saved;
};

// The pick list: a pop-up list that Escape closes without a choice.
class PickListWidget : public QListWidget
{
public:
    explicit PickListWidget(QWidget *parent)
        : QListWidget(parent)
    {
        setWindowFlags(Qt::Popup);
        setObjectName(QStringLiteral("PickList"));
        // Closing destroys the widget, so the grid may reach it only through a pointer that turns
        // null by itself, and calls to it after close() must not be added.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

// A lookup list with parameters is read for the row it serves: each parameter that names a field
// of the row takes the field's value. The list's own values come back afterwards, so the names
// it looks up for other rows stay as they were.
class RowParams
{
public:
    // Sets the parameters and leaves the list open. One that already equals the row's value is
    // neither changed nor saved, so a list that fits the row is not read again.
    RowParams(TDataSet *lookup, TDataSet *row)
        : m_lookup(lookup)
    {
        IrParamDataSet *params = nullptr;
        IrDataParams *items
            = QueryObjectInterface(lookup, params) && params ? params->GetParams() : nullptr;
        for (int i = 0; items && i < items->GetCount(); ++i) {
            IrDataItem *item = items->GetItem(i);
            TField *field = item ? row->FindField(item->GetName()) : nullptr;
            if (!field || DataValueEquals(item, field->Value(), field->DataType()))
                continue;
            // Saved before the change, so that putBack can undo the parameters done so far.
            m_saved.push_back({item, item->GetValue(), item->GetDataType()});
            item->SetDataType(ValueFieldType(field->Value(), field->DataType()));
            item->SetValue(field->Value());
        }
        if (!m_saved.empty() && lookup->Active())
            lookup->Close();
        if (!lookup->Active())
            lookup->Open();
    }
    // The normal way back: the own values, read again.
    void restore()
    {
        if (putBack())
            m_lookup->Open();
    }
    // After a failure the values go back and the list is read again when next asked.
    ~RowParams() { putBack(); }
    RowParams(const RowParams &) = delete;
    RowParams &operator=(const RowParams &) = delete;

private:
    struct Saved
    {
        IrDataItem *item;
        Variant value;
        TFieldType type;
    };
    // Returns whether there was anything to put back. The saved values are cleared here, which
    // makes the destructor do nothing after restore(). The list is left closed, as its records
    // belong to the row's values.
    bool putBack()
    {
        if (m_saved.empty())
            return false;
        for (const Saved &saved : m_saved) {
            saved.item->SetDataType(saved.type);
            saved.item->SetValue(saved.value);
        }
        m_saved.clear();
        m_lookup->Close();
        return true;
    }

    TDataSet *m_lookup;
    std::vector<Saved> m_saved;
};

// Pairs LockUpdate with UnlockUpdate over a scope, so that a move of several steps gives the lock
// back on every return and exception.
class UpdateHold
{
public:
    explicit UpdateHold(TKIVCustomGrid *grid)
        : m_grid(grid)
    {
        m_grid->LockUpdate();
    }
    ~UpdateHold() { m_grid->UnlockUpdate(); }
    UpdateHold(const UpdateHold &) = delete;
    UpdateHold &operator=(const UpdateHold &) = delete;

private:
    TKIVCustomGrid *m_grid;
};

// Keeps a dataset's controls disabled for a scope; a null dataset is allowed and does nothing.
class ControlsHold
{
public:
    explicit ControlsHold(TDataSet *dataSet)
        : m_dataSet(dataSet)
    {
        if (m_dataSet)
            m_dataSet->DisableControls();
    }
    ~ControlsHold()
    {
        if (m_dataSet)
            m_dataSet->EnableControls();
    }
    ControlsHold(const ControlsHold &) = delete;
    ControlsHold &operator=(const ControlsHold &) = delete;

private:
    TDataSet *m_dataSet;
};

// The keys that can change the record, without Left and Right. KeyDown ends a running search on
// them, and keyDownCtrl drops the selection.
bool isNavigationKey(Word key)
{
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

// Having no current vector counts as read-only, so callers need no test of their own before they
// refuse.
bool TKIVCustomDBGrid::currentVectorReadOnly()
{
    TKIVDBVector *vector = CurrentDBVector();
    return !vector || vector->GetReadOnly();
}

bool TKIVCustomDBGrid::CanChange()
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    return dataSet && !m_dataLink.ReadOnly() && dataSet->CanModify() && CanEdit();
}

// Throws the reason why CanChange is false: a missing right is named first, and whatever else
// stands in the way is reported as a read-only dataset.
void TKIVCustomDBGrid::CheckCanChange()
{
    if (CanChange())
        return;
    if (!allowedByRights(kEditCode))
        throw EDatabaseError(QString::fromUtf16(controlsmsg::kNoRightToChange));
    throw EDatabaseError(dbMessage(DbMessage::DataSetReadOnly));
}

// F2 where no cell is edited: the grid's reason, else the column's.
[[noreturn]] void TKIVCustomDBGrid::refuseEditor()
{
    // Throws when the grid as a whole takes no change. If it returns, the reason lies with the
    // column, and one of the two throws below ends the method, so no path returns to the caller.
    CheckCanChange();
    TKIVDBVector *vector = CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    if (!field)
        throw EDatabaseError(dbMessage(DbMessage::DataSetReadOnly));
    throw EDatabaseError(dbMessage(DbMessage::FieldReadOnly, {FieldTitle(field)}));
}

// A row being typed keeps Tab, with dgTabs or without: the dialog's focus move would leave the
// row half typed for the next control (the navigation tree), where KeyDown walks its cells.
bool TKIVCustomDBGrid::WantsKey(Word key, TShiftState shift) const
{
    // Tab with Alt or Ctrl is left to the base grid even while a row is being typed.
    if (key == VK_TAB && !shift.contains(ssAlt) && !shift.contains(ssCtrl)) {
        const TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
        if (dataSet && (dataSet->State() == dsInsert || dataSet->State() == dsEdit))
            return true;
    }
    return TKIVCustomGrid::WantsKey(key, shift);
}

void TKIVCustomDBGrid::KeyDown(Word &key, TShiftState shift)
{
    // OnKeyDown first; the base grid's own movements are by cells, not records.
    TCustomControl::KeyDown(key, shift);
    // A zero key means that the grid's own OnKeyDown handler has already taken it.
    if (key == 0 || !IsDataActive() || !Enabled() || !Showing())
        return;
    // The commands below read the shift state from this member, as MoveWithSelection does for the
    // selection, so it has to be set before any of them runs.
    KeyScope scope(m_keyShift, shift);
    if (isNavigationKey(key))
        m_locateText.clear();
    const bool ctrl = shift.contains(ssCtrl);
    if ((key == VK_INSERT && shift.contains(ssShift)) || (key == 'V' && ctrl)) {
        // Taken before the check, because CheckCanChange throws and the key must not travel on
        // after that.
        key = 0;
        CheckCanChange();
        PasteFromClipboard(shift);
        return;
    }
    // The two handlers say whether they took the key; one they refuse keeps its code, so whoever
    // called KeyDown can still use it.
    const bool handled = ctrl ? keyDownCtrl(key) : keyDownPlain(key, shift);
    if (handled)
        key = 0;
}

bool TKIVCustomDBGrid::keyDownPlain(Word key, TShiftState shift)
{
    TDataSet *dataSet = m_dataLink.DataSet();
    const bool rowSelect = Options().contains(dgRowSelect);
    switch (key) {
    case VK_TAB:
        if (shift.contains(ssAlt))
            return false;
        NextVector(!shift.contains(ssShift));
        return true;
    case VK_RETURN:
        if (!TabOnReturn())
            return false;
        NextVector(!shift.contains(ssShift));
        return true;
    case VK_ESCAPE:
        m_dataLink.ResetEdit();
        ClearGridSelection();
        if (!Options().contains(dgAlwaysShowEditor))
            HideEditor();
        return true;
    case VK_PRIOR:
        ClearGridSelection();
        ScrollRecords(-VisibleRecCount());
        return true;
    case VK_NEXT:
        ClearGridSelection();
        ScrollRecords(VisibleRecCount());
        return true;
    case VK_END:
    case VK_HOME:
        // With a single column or whole-row selection there is no other cell to go to, so Home and
        // End move to the first and last record instead.
        if (VectorCount() == 1 || rowSelect) {
            ClearGridSelection();
            key == VK_END ? dataSet->Last() : dataSet->First();
        } else {
            GotoVector(key == VK_END ? VectorCount() - 1 : 0);
        }
        return true;
    case VK_LEFT:
        if (rowSelect)
            PriorRecord(false);
        else if (CurrentVecPos() > 0)
            GotoVector(CurrentVecPos() - 1);
        return true;
    case VK_RIGHT:
        if (rowSelect)
            NextRecord(false);
        else if (CurrentVecPos() < VectorCount() - 1)
            GotoVector(CurrentVecPos() + 1);
        return true;
    case VK_UP:
        // Up and Down pass true, which lets Shift extend the selection; Left and Right in row mode
        // pass false and so clear it.
        PriorRecord(true);
        return true;
    case VK_DOWN:
        if (!shift.contains(ssAlt)) {
            NextRecord(true);
            return true;
        }
        if (currentVectorReadOnly() || !CanEdit())
            return false;
        // The editor is opened first and the pick list then drops over it; on a column without a
        // lookup the editor alone stays open.
        ShowEditor();
        EditorDropDown();
        return true;
    case VK_INSERT:
        if (!CanInsert())
            return false;
        ClearGridSelection();
        dataSet->Insert();
        return true;
    case VK_F2:
        // refuseEditor throws in every case, so ShowEditor is reached only for a cell that can be
        // typed in.
        if (currentVectorReadOnly() || !CanChange() || !editorTakesTyping())
            refuseEditor();
        ShowEditor();
        return true;
    default:
        return false;
    }
}

bool TKIVCustomDBGrid::keyDownCtrl(Word key)
{
    TDataSet *dataSet = m_dataLink.DataSet();
    const bool multi = Options().contains(dgMultiSelect);
    if (isNavigationKey(key))
        ClearGridSelection();
    switch (key) {
    case VK_PRIOR:
    case VK_UP:
        // The active record is its index among the buffered rows, so going back by that number
        // lands on the top row.
        ScrollRecords(-m_dataLink.ActiveRecord());
        return true;
    case VK_NEXT:
    case VK_DOWN:
        // With 10 buffered rows and index 3 this moves 10 - 3 - 1 = 6 rows down, to index 9, the
        // bottom row.
        ScrollRecords(m_dataLink.BufferCount() - m_dataLink.ActiveRecord() - 1);
        return true;
    case VK_END:
        dataSet->Last();
        return true;
    case VK_HOME:
        dataSet->First();
        return true;
    case VK_LEFT:
        GotoVector(0);
        return true;
    case VK_RIGHT:
        GotoVector(VectorCount() - 1);
        return true;
    case VK_INSERT:
    case 'C':
        CopyToClipboard(false, false, u'.', false);
        return true;
    case VK_DELETE:
        // The question is asked only when deletion is allowed. Refusing it gives the key back
        // untouched and deletes nothing.
        if (!CanDelete() || !ConfirmDeletion())
            return false;
        deleteRecords();
        return true;
    case 'A':
        if (!multi)
            return false;
        SelectAllRows();
        return true;
    case 'D':
        if (m_dataLink.ReadOnly())
            return false;
        // The shift state is made up here: Alt with Ctrl is what PasteKindOf reads as a fill,
        // though the user pressed D with Ctrl.
        PasteFromClipboard(TShiftState {ssAlt, ssCtrl});
        return true;
    case 'I':
        if (!multi)
            return false;
        InvertSelection();
        return true;
    case 'O':
        if (!multi)
            return false;
        DeselectAllRows();
        return true;
    case 'S':
        PostEdits();
        return true;
    default:
        return false;
    }
}

void TKIVCustomDBGrid::deleteRecords()
{
    // Without bookmarks the current record is deleted, and its grid row is noted beforehand for
    // KeepRecordRow. With bookmarks only the selected records go, whether or not the current one
    // is among them.
    if (m_selectedRows->BookmarkCount() == 0) {
        m_editRow = GetCurrentRecord() + FixedRecCount();
        m_dataLink.DataSet()->Delete();
        KeepRecordRow();
    } else {
        m_selectedRows->DeleteSelected();
    }
}

void TKIVCustomDBGrid::PriorRecord(bool select)
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet)
        return;
    // A new record at the end in which nothing was typed is thrown away instead of posted, and the
    // cancel takes the place of the move.
    if (dataSet->State() == dsInsert && !dataSet->Modified() && dataSet->Eof()
        && !m_dataLink.Modified()) {
        dataSet->Cancel();
        return;
    }
    MoveWithSelection(select, -1);
}

void TKIVCustomDBGrid::NextRecord(bool select)
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet)
        return;
    // Asks both the dataset and the data link whether anything was typed, since a text may still
    // be in the editor and not in the record yet.
    if (dataSet->State() == dsInsert && !dataSet->Modified() && !m_dataLink.Modified()) {
        if (!dataSet->Eof()) {
            dataSet->Cancel();
        } else {
            // The untouched new record stays: another append would only replace it.
            GotoVector(0);
            return;
        }
    } else {
        MoveWithSelection(select, 1);
    }
    // The move's post may have ended the list (a card that moved its document on closes it).
    if (m_dataLink.Active() && dataSet->Eof() && CanInsert())
        dataSet->Append();
}

// Moves and keeps a range selected between the anchor and the current row. The distance must be 1
// or -1, because it is compared with the result of a bookmark comparison and only the rows at the
// two ends of the step are changed.
void TKIVCustomDBGrid::MoveWithSelection(bool select, int distance)
{
    UpdateHold hold(this);
    bool selectAfter = false;
    if (Options().contains(dgMultiSelect) && IsDataActive()) {
        // A move without Shift, or one that must not select, ends the range and forgets the
        // anchor.
        if (!select || !m_keyShift.contains(ssShift)) {
            ClearGridSelection();
        } else if (m_selectAnchorSet) {
            const int side = m_selectedRows->CompareBookmarks(
                m_selectedRows->CurrentBookmark(), m_selectAnchor);
            // The current row lies on the side being left, so the move shrinks the range. With the
            // anchor on row 5 and the current row 7, Up has distance -1 and side 1: row 7 is
            // deselected. Down from row 7 has distance 1 and side 1, so row 8 is selected after
            // the move.
            if (side == -distance)
                m_selectedRows->SetCurrentRowSelected(false);
            else
                selectAfter = true;
        } else {
            // The first move with Shift makes the row it starts from the anchor and selects it, so
            // the range includes both ends.
            m_selectAnchor = m_selectedRows->CurrentBookmark();
            m_selectedRows->SetCurrentRowSelected(true);
            m_selectAnchorSet = true;
            selectAfter = true;
        }
    }
    ScrollRecords(distance);
    if (selectAfter)
        m_selectedRows->SetCurrentRowSelected(true);
}

// Walks the cells in reading order: past the last column it goes on to the next record, and before
// the first one to the record above. The update lock covers both the record move and the cell
// move.
void TKIVCustomDBGrid::NextVector(bool forward)
{
    UpdateHold hold(this);
    const int old = CurrentVecPos();
    int position = old + (forward ? 1 : -1);
    if (position >= VectorCount()) {
        NextRecord(false);
        position = 0;
    } else if (position < 0) {
        PriorRecord(false);
        position = VectorCount();
    }
    // In a grid with one column a forward step returns to column 0, so only the record changes.
    if (position != old)
        GotoVector(position);
}

void TKIVCustomDBGrid::ClearGridSelection()
{
    if (!Options().contains(dgMultiSelect))
        return;
    m_selectedRows->ClearBookmarks();
    // The anchor goes together with the bookmarks, or the next move with Shift would continue a
    // range that is no longer selected.
    m_selectAnchorSet = false;
}

// Visits every record of the dataset, not just the rows in view, and ends on the first one rather
// than where the user stood.
void TKIVCustomDBGrid::walkSelection(RowWalk walk)
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet)
        return;
    // Inverting needs the old selection as its input, so it is the one walk that must not clear
    // it.
    if (walk != RowWalk::Invert)
        ClearGridSelection();
    dataSet->First();
    ControlsHold hold(dataSet);
    while (!dataSet->Eof()) {
        switch (walk) {
        case RowWalk::Select:
            m_selectedRows->SetCurrentRowSelected(true);
            break;
        case RowWalk::Invert:
            m_selectedRows->SetCurrentRowSelected(!m_selectedRows->CurrentRowSelected());
            break;
        case RowWalk::Deselect:
            m_selectedRows->SetCurrentRowSelected(false);
            break;
        }
        dataSet->Next();
    }
    dataSet->First();
}

void TKIVCustomDBGrid::SelectAllRows()
{
    walkSelection(RowWalk::Select);
}

void TKIVCustomDBGrid::InvertSelection()
{
    walkSelection(RowWalk::Invert);
}

void TKIVCustomDBGrid::DeselectAllRows()
{
    walkSelection(RowWalk::Deselect);
}

bool TKIVCustomDBGrid::ConfirmDeletion()
{
    // No bookmark and one bookmark both mean a single record, as deleteRecords takes the current
    // one when none is selected.
    const QString question = m_selectedRows->BookmarkCount() < 2
        ? QStringLiteral("Удалить элемент?")
        : QStringLiteral("Удалить элементы?");
    if (!Options().contains(dgConfirmDelete))
        return true;
    return AskYesNo(question) == IDYES;
}

// Passes a typed character through a fixed order of uses: search in a column that takes no change,
// search in the lookup list, refusal, and at last the editor. A step that takes the character sets
// it to null so that nothing after it uses it again.
void TKIVCustomDBGrid::KeyPress(QChar &key)
{
    TKIVDBVector *vector = CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    const bool lookupColumn = field && field->Lookup() && field->DataType() == ftString;
    // A lookup column where no change is taken (a read-only grid or list) searches the rows as a
    // read-only column does: its own search writes the reference it finds.
    if (currentVectorReadOnly() || (lookupColumn && !CanChange())) {
        KeyLocate(key.unicode());
        key = QChar();
        SetEditorMode(false);
        return;
    }
    // Once letters the search did not find went into the editor, the user types a text: a later
    // letter of it searching alone chose a record nobody asked for.
    const bool typingText = InplaceEditorVisible() && InplaceEditor()->isModified();
    // Only a character the list search really found is taken here; one not found goes on to the
    // editor as typed text.
    if (lookupColumn && !m_notKeyLocate && !typingText && LookupLocate(key)) {
        key = QChar();
        return;
    }
    if (!CanEdit()) {
        key = QChar();
        SetEditorMode(false);
        return;
    }
    // A field the cell cannot edit (a memo) says so: its editor took no key and said nothing.
    if (key.unicode() >= 32 && key.unicode() != 0x7F && EditorAllowed() && !editorTakesTyping()) {
        key = QChar();
        refuseEditor();
    }
    // The point and the comma both mean the decimal separator in a number: the one the field
    // refused was dropped, and "1234.56" went in as 123456.
    if ((key == u'.' || key == u',') && field && !field->IsValidChar(key)) {
        const QChar other = key == u'.' ? u',' : u'.';
        if (field->IsValidChar(other))
            key = other;
    }
    if (key == u'\r') {
        if (!Options().contains(dgAlwaysShowEditor))
            m_dataLink.UpdateRecord();
        if (TabOnReturn()) {
            key = QChar();
            if (EditorMode()) {
                // The editor is closed before Enter is replayed as a key press, and KeyDown then
                // goes to the next cell by way of NextVector.
                HideEditor();
                Word enter = VK_RETURN;
                KeyDown(enter, {});
            }
            return;
        }
    }
    TKIVCustomGrid::KeyPress(key);
}

// Adds the character to the search text, finds the first list entry that begins with it and writes
// that entry's keys into the row. False means the character was not used and the caller goes on
// with it.
bool TKIVCustomDBGrid::LookupLocate(QChar key)
{
    TKIVDBVector *vector = CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    TDataSet *lookup = field ? field->LookupDataSet() : nullptr;
    if (!lookup)
        return false;
    // Both keys end the search but are not taken, so the editor still deletes or cancels.
    if (key == u'\b' || key == QChar(0x1B)) {
        m_locateText.clear();
        return false;
    }
    // Any printable character: the letters of the user's language lie above 255.
    if (key.unicode() < 32 || key.unicode() == 0x7F)
        return false;
    const quint64 now = GetTickCount64();
    if (now - g_lastLocateKey > kLocatePause)
        m_locateText.clear();
    g_lastLocateKey = now;
    bool found = false;
    if (m_locateText.size() < kLocateMaxLength) {
        const QString candidate = m_locateText + key;
        // A list with parameters is read again only for the first character of a search; the
        // following ones search the same records.
        if (ILookupQuery *query = nullptr;
            lookup->Active() && candidate.size() == 1 && QueryObjectInterface(lookup, query))
            query->RequeryIfParams();
        if (ISmartLookupDataSet *smart = nullptr; QueryObjectInterface(lookup, smart)) {
            QString keyFields = field->LookupKeyFields();
            Variant keyValues = field->DataSet()->FieldValues(field->KeyFields());
            smart->LookupLocate(keyFields, keyValues, {});
        }
        if (!lookup->Active())
            lookup->Open();
        // Matches the beginning of the shown text without regard to case, so "iv" finds "Ivory".
        if (lookup->Locate(field->LookupResultField(), Variant(candidate),
                TLocateOptions {loCaseInsensitive, loPartialKey})) {
            TDataSet *dataSet = field->DataSet();
            dataSet->Edit();
            std::vector<TField *> keys;
            std::vector<TField *> lookupKeys;
            dataSet->GetFieldList(keys, field->KeyFields());
            lookup->GetFieldList(lookupKeys, field->LookupKeyFields());
            // Keys are paired by their position in the two field lists, so both lists must name
            // them in the same order; surplus fields on either side are left alone.
            for (std::size_t i = 0; i < keys.size() && i < lookupKeys.size(); ++i)
                keys[i]->SetValue(lookupKeys[i]->Value());
            // The search text grows only on a hit: after "Iv" is found and "Ivx" is not, the next
            // character is tried behind "Iv" again.
            m_locateText = candidate;
            found = true;
        }
    }
    // Stamped again after the search, so that the time a slow list needs does not count as the
    // user's pause.
    g_lastLocateKey = GetTickCount64();
    return found;
}

// Reads the whole lookup list for the current row into texts and keys, and then shows the texts
// under the cell. False means that no list was opened. The choice itself comes later, through
// choosePick.
bool TKIVCustomDBGrid::EditorDropDown()
{
    TKIVDBVector *vector = CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    TDataSet *lookup = field && field->Lookup() ? field->LookupDataSet() : nullptr;
    TDataSet *dataSet = field ? field->DataSet() : nullptr;
    if (!lookup || !dataSet || !IsDataActive() || currentVectorReadOnly() || m_dataLink.ReadOnly()
        || !Options().contains(dgEditing) || !CanEdit())
        return false;
    ClosePickList();
    // Taken before the list is read, so that the row's present entry can be marked in it.
    const Variant current = dataSet->FieldValues(field->KeyFields());
    std::vector<std::vector<Variant>> keys;
    QStringList texts;
    int currentEntry = -1;
    {
        // This block ends before the widget is made, so the list's own parameters are back and its
        // controls enabled while the user chooses.
        RowParams params(lookup, dataSet);
        const IInterfacePtr controlsOff = DisableControlsGuard(lookup, true);
        std::vector<TField *> lookupKeys;
        lookup->GetFieldList(lookupKeys, field->LookupKeyFields());
        TField *result = lookup->FindField(field->LookupResultField());
        for (lookup->First(); result && !lookup->Eof(); lookup->Next()) {
            std::vector<Variant> entry;
            for (TField *key : lookupKeys)
                entry.push_back(key->Value());
            // Only the first entry with the row's key is marked; with none, currentEntry stays -1
            // and nothing is highlighted.
            if (currentEntry < 0
                && VarValuesEqual(lookup->FieldValues(field->LookupKeyFields()), current))
                currentEntry = int(keys.size());
            // Keys and texts are added together, so the row number in the widget is also the index
            // into the keys.
            keys.push_back(std::move(entry));
            texts.append(result->DisplayText());
        }
        // Called here so that the list is open again; leaving it to the destructor would put the
        // values back but keep the list closed.
        params.restore();
    }
    auto *area = qobject_cast<QAbstractScrollArea *>(Handle());
    QWidget *view = area ? area->viewport() : nullptr;
    if (!view)
        return false;
    auto *list = new PickListWidget(view);
    list->addItems(texts);
    list->setCurrentRow(currentEntry);
    m_pickKeys = std::move(keys);
    m_pickList = list;
    QObject::connect(list, &QListWidget::itemClicked, list,
        guarded([this, list](QListWidgetItem *item) { choosePick(list->row(item)); }));
    QObject::connect(list, &QListWidget::itemActivated, list,
        guarded([this, list](QListWidgetItem *item) { choosePick(list->row(item)); }));
    // Under the cell, as wide as the cell at least, eight entries high at most.
    const TRect cell = CellRect(Col(), Row());
    // An empty list still gets the height of one line, and 20 entries get 8 lines and scroll.
    const int lines = std::clamp(int(texts.size()), 1, 8);
    // An empty list has no first row to measure, so the height of the cell stands in for it.
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : cell.Height();
    const int width = std::max(cell.Width(), list->sizeHintForColumn(0) + 24);
    // A pop-up is a window of its own and is placed in screen coordinates, not in those of the
    // grid's viewport.
    list->setGeometry(QRect(view->mapToGlobal(QPoint(cell.Left, cell.Bottom)),
        QSize(width, lines * rowHeight + 2 * list->frameWidth())));
    list->show();
    list->setFocus();
    return true;
}

// Gives the list only while it is on the screen, so one closed with Escape counts as gone even if
// the widget is not destroyed yet.
QListWidget *TKIVCustomDBGrid::PickList() const
{
    return m_pickList && m_pickList->isVisible() ? m_pickList.data() : nullptr;
}

void TKIVCustomDBGrid::ClosePickList()
{
    if (QListWidget *list = m_pickList.data()) {
        // Let go before the close, so that code run by closing finds no list here and cannot close
        // it a second time.
        m_pickList = nullptr;
        list->close();
    }
    m_pickKeys.clear();
}

void TKIVCustomDBGrid::choosePick(int entry)
{
    // One press may raise both signals connected in EditorDropDown. The first call clears the
    // keys, so the second finds no entry and changes nothing.
    if (entry < 0 || std::size_t(entry) >= m_pickKeys.size()) {
        ClosePickList();
        return;
    }
    // A copy and not a reference, because ClosePickList on the next line empties m_pickKeys.
    const std::vector<Variant> chosen = m_pickKeys[std::size_t(entry)];
    ClosePickList();
    TKIVDBVector *vector = CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    TDataSet *dataSet = field && field->Lookup() ? field->DataSet() : nullptr;
    if (!dataSet || !IsDataActive())
        return;
    m_dataLink.Edit();
    // The request to edit can be refused without an exception, so the state is tested before any
    // key is written.
    if (!m_dataLink.Editing())
        return;
    std::vector<TField *> keys;
    dataSet->GetFieldList(keys, field->KeyFields());
    for (std::size_t i = 0; i < keys.size() && i < chosen.size(); ++i)
        keys[i]->SetValue(chosen[i]);
    // An open editor shows the new text, and no old one goes back into the field.
    if (EditorMode())
        ShowEditor();
    // The pop-up had the keyboard, and typing must go to the grid again.
    SetFocus();
}

void TKIVCustomDBGrid::DoEditButtonClick()
{
    TKIVCustomGrid::DoEditButtonClick();
    TKIVDBVector *vector = CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    // The button opens the pick list only on a lookup column with a combo button; for others the
    // base grid's handling above is all.
    if (field && field->Lookup() && VectorHasComboButton(CurrentVecPos()))
        EditorDropDown();
}

void TKIVCustomDBGrid::KeyUp(Word &key, TShiftState shift)
{
    TKIVCustomGrid::KeyUp(key, shift);
    if (key != VK_F9)
        return;
    TDataSet *dataSet = m_dataLink.DataSet();
    // A row being typed is neither refreshed away nor posted behind the user's back; the key
    // did nothing and said nothing, and the user could not tell why.
    if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) {
        ShowWarning(QString::fromUtf16(controlsmsg::kRefreshWhileEditing));
        return;
    }
    // With a data source set, a refresh needs a dataset in browse state. Without one the call goes
    // on, and RefreshKeepingRecord returns at once when there is no dataset.
    if (GetDataSource() && (!dataSet || dataSet->State() != dsBrowse))
        return;
    // RefreshKeepingRecord finds out about Ctrl from m_keyShift, which has no value for this key
    // until it is set here.
    KeyScope scope(m_keyShift, shift);
    RefreshKeepingRecord();
}

namespace {

// A key value as one text, a compound key's parts apart.
QString keyText(const Variant &key)
{
    if (!VarIsArray(key))
        return VarToStr(key);
    QStringList parts;
    for (int i = VarArrayLowBound(key, 1); i <= VarArrayHighBound(key, 1); ++i)
        parts << VarToStr(VarArrayGet(key, i));
    // The separator keeps different keys different: without it the parts 1 and 23 would give the
    // same text as 12 and 3.
    return parts.join(QChar(0x1f));
}

} // namespace

// Turns the selected bookmarks into key texts, which still name the same records after the data is
// read again. It moves the dataset to each of them, so the caller must have noted the current
// record first. A bookmark that is no longer valid is left out.
QStringList TKIVCustomDBGrid::SelectedKeyTexts(IPrimaryKeyControl *keys)
{
    TDataSet *dataSet = m_dataLink.DataSet();
    QStringList texts;
    if (!dataSet || !dataSet->Active() || !Options().contains(dgMultiSelect)
        || keys->GetKeyFieldNames().isEmpty())
        return texts;
    for (int i = 0; i < m_selectedRows->BookmarkCount(); ++i) {
        const TBookmark bookmark = m_selectedRows->BookmarkItem(i).toLatin1();
        if (!dataSet->BookmarkValid(bookmark))
            continue;
        dataSet->GotoBookmark(bookmark);
        texts << keyText(keys->GetKeyValue());
    }
    return texts;
}

void TKIVCustomDBGrid::SelectByKeyTexts(IPrimaryKeyControl *keys, const QStringList &texts)
{
    TDataSet *dataSet = m_dataLink.DataSet();
    // With no texts the present selection is left as it is, not cleared.
    if (texts.isEmpty() || !dataSet || !dataSet->Active() || !m_selectedRows->LinkActive())
        return;
    m_selectedRows->ClearBookmarks();
    m_selectAnchorSet = false;
    // A set, because every record of the dataset is looked up in it.
    const QSet<QString> chosen(texts.begin(), texts.end());
    // The walk ends behind the last record, and the caller has to find the current one again.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        if (chosen.contains(keyText(keys->GetKeyValue())))
            m_selectedRows->SetCurrentRowSelected(true);
}

// Reads the data again and brings back the current record and the selection by key. The order
// matters: the key is noted first, then the selection is collected, both before the refresh, and
// the current record is located last because the two selection walks move the dataset.
void TKIVCustomDBGrid::RefreshKeepingRecord()
{
    TDataSet *dataSet = m_dataLink.DataSet();
    IPrimaryKeyControl *keys = nullptr;
    if (!dataSet || !QueryObjectInterface(dataSet, keys))
        return;
    if (m_keyShift.contains(ssCtrl) && dataSet->Active())
        keys->KeyControlHook();
    m_editRow = 0;
    // Held to the end of the method, so the grid does not follow the many moves in between.
    IInterfacePtr guard = DisableControlsGuard(dataSet, true);
    const QString keyFields = keys->GetKeyFieldNames();
    Variant keyValue;
    if (!keyFields.isEmpty())
        keyValue = keys->GetKeyValue();
    // An edit still open is settled before the bookmarks are visited, as those moves would
    // otherwise do it halfway.
    if (dataSet->Active())
        dataSet->CheckBrowseMode();
    // The rows selected stay selected where they are still read, not the rows that come to
    // stand at their places.
    const QStringList selected = SelectedKeyTexts(keys);
    keys->RefreshPosition();
    SelectByKeyTexts(keys, selected);
    // A dataset without key fields cannot be located in and stays where the steps above left it.
    if (!keyFields.isEmpty())
        dataSet->Locate(keyFields, keyValue, {});
}

} // namespace kiv
