// The data-aware grid's clipboard: copying cells and records out, pasting values and lines in.
#include "controls/controlsmessages.h"
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgridclip.h"
#include "controls/grids/kivextendedtitles.h"
#include "env/databasekind.h"
#include "env/setupmode.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tnumericfield.h"
#include "platform/forms/kernel/tclipboard.h"

#include <QLineEdit>

#include <utility>

namespace kiv {

namespace {

// A null field gives false, since the cast of a null pointer is null; callers pass a vector's
// field without testing it first.
bool isNumeric(TField *field)
{
    return dynamic_cast<TNumericField *>(field) != nullptr;
}

// Starts from the text the grid shows, not from the field's value, so the display format goes into
// the copy. A vector without a field, or with a field neither numeric nor ftString, gives that
// text unchanged.
QString copiedCell(TKIVDBVector *vector, QChar decimalSeparator)
{
    TField *field = vector->GetField();
    const QString painted = vector->GetEditText();
    if (isNumeric(field))
        return ClipNumericText(painted, decimalSeparator);
    if (field && field->DataType() == ftString)
        return ClipStringText(painted);
    return painted;
}

// Keeps the clipboard open for as long as the object lives, so an exception while the text is
// built still closes it. Copying is deleted because a second object would close it twice.
class ClipboardOpen
{
public:
    ClipboardOpen()
        : m_clipboard(Clipboard())
    {
        m_clipboard->Open();
    }
    ~ClipboardOpen() { m_clipboard->Close(); }
    ClipboardOpen(const ClipboardOpen &) = delete;
    ClipboardOpen &operator=(const ClipboardOpen &) = delete;
    TClipboard *operator->() const { return m_clipboard; }

private:
    TClipboard *m_clipboard;
};

// The closing steps of a paste, run on every path.
class PasteFrame
{
public:
    PasteFrame(TDataSet *dataSet, bool disable)
        : m_dataSet(dataSet)
        , m_disabled(disable)
    {
        QueryObjectInterface(dataSet, m_batch);
        if (m_disabled)
            m_dataSet->DisableControls();
        if (m_batch)
            m_batch->SetBatchUpdate(true);
    }
    ~PasteFrame()
    {
        // Undone in the reverse order of the constructor: batch mode ends while the controls are
        // still disabled, and the controls follow the dataset again only after that.
        if (m_batch)
            m_batch->SetBatchUpdate(false);
        if (m_disabled)
            m_dataSet->EnableControls();
    }
    PasteFrame(const PasteFrame &) = delete;
    PasteFrame &operator=(const PasteFrame &) = delete;
    IBatchUpdateControl *batch() const { return m_batch; }

private:
    TDataSet *m_dataSet;
    bool m_disabled;
    IBatchUpdateControl *m_batch = nullptr;
};

} // namespace

// Without all, only the current cell is copied, and the titles, separator and selection arguments
// play no part. A numeric cell then loses its group separators but keeps its decimal point as
// painted. With no current vector the clipboard gets an empty text.
void TKIVCustomDBGrid::CopyToClipboard(
    bool all, bool withTitles, QChar decimalSeparator, bool onlySelected)
{
    ClipboardOpen clipboard;
    if (!all) {
        TKIVDBVector *vector = CurrentDBVector();
        QString text;
        if (vector) {
            text = vector->GetEditText();
            if (isNumeric(vector->GetField()))
                text.remove(QChar(kGroupSpace));
        }
        clipboard->SetAsText(text);
        return;
    }
    clipboard->SetAsText(copyText(withTitles, decimalSeparator, onlySelected));
}

// Builds one text of CR LF lines in which each cell, the last one too, is followed by a tab. The
// title line has the same shape, so titles and values stand in the same columns. Without an active
// dataset the result is the title line alone, or empty when no titles are asked for.
QString TKIVCustomDBGrid::copyText(bool withTitles, QChar decimalSeparator, bool onlySelected)
{
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    const int count = VectorCount();
    QString text;
    if (withTitles) {
        QString line;
        TExtendedTitles *titles = UsesExtendedTitles() ? ExtendedTitles() : nullptr;
        for (int position = 0; position < count; ++position) {
            if (titles) {
                TExtendedTitle *title = nullptr;
                line += titles->CaptionAt(-2, position, title);
            } else {
                line += Vectors()->Items(position)->Title()->Caption();
            }
            line += u'\t';
        }
        text = ClipTitleLine(line) + QStringLiteral("\r\n");
    }
    if (!dataSet)
        return text;
    std::vector<TKIVDBVector *> vectors;
    // A vector of another type is kept as null rather than left out: it writes an empty cell
    // below, and the columns after it stay under their titles.
    for (int position = 0; position < count; ++position)
        vectors.push_back(dynamic_cast<TKIVDBVector *>(Vectors()->Items(position)));
    const bool selectedOnly = onlySelected;
    const bool canSelect = Options().contains(dgMultiSelect) && IsDataActive();
    dataSet->DisableControls();
    // A local guard, so that the controls are enabled again even when reading a record throws.
    struct Enable
    {
        TDataSet *dataSet;
        ~Enable() { dataSet->EnableControls(); }
    } enable {dataSet};
    dataSet->First();
    while (!dataSet->Eof()) {
        // When only selected rows are wanted but the grid has no multiple selection or no active
        // data, no record passes, and the selection list is not asked.
        if (!selectedOnly || (canSelect && m_selectedRows->CurrentRowSelected())) {
            for (TKIVDBVector *vector : vectors) {
                if (vector)
                    text += copiedCell(vector, decimalSeparator);
                text += u'\t';
            }
            text += QStringLiteral("\r\n");
        }
        dataSet->Next();
    }
    return text;
}

void TKIVCustomDBGrid::PasteFromClipboard(TShiftState mode)
{
    const QString text = Clipboard()->AsText();
    TDataSet *dataSet = m_dataLink.Active() ? m_dataLink.DataSet() : nullptr;
    if (!dataSet)
        return;
    // The text decides the kind only when the keys do not: a plain paste of "5" is a single value,
    // while "5\r\n6" appends two records.
    const TPasteKind kind = PasteKindOf(mode, text);
    const bool mayEdit = CanEdit() || SetupModeActive();
    if (kind == TPasteKind::SingleValue) {
        if (currentVectorReadOnly() || !mayEdit)
            return;
        // Showing the editor may not succeed, so the mode is asked again below, and without an
        // editor nothing is pasted.
        if (!EditorMode())
            ShowEditor();
        // The key is taken here, so the editor never sees it: the value goes in from here, over
        // the editor's selection.
        if (QLineEdit *editor = EditorMode() ? InplaceEditor() : nullptr) {
            // Throws before the editor is touched, so a text that is too long changes nothing.
            checkPastedLength(editor, text);
            editor->paste();
        }
        return;
    }
    // Appending lines is not stopped by a read-only current column, because pasteLines skips
    // read-only columns one by one.
    if (kind == TPasteKind::Fill && (currentVectorReadOnly() || !mayEdit))
        return;
    if (kind == TPasteKind::Fill) {
        fillColumn(dataSet, text);
        return;
    }
    pasteLines(dataSet, text);
}

// The editor would keep only the characters that fit its field and drop the rest unseen.
void TKIVCustomDBGrid::checkPastedLength(const QLineEdit *editor, const QString &text)
{
    // The pasted text replaces the selection, so that part does not count: 10 characters with 4
    // selected and 30 pasted make 36.
    const qsizetype length = editor->text().size() - editor->selectedText().size() + text.size();
    if (length <= editor->maxLength())
        return;
    TKIVDBVector *vector = CurrentDBVector();
    throw EDatabaseError(QString::fromUtf16(controlsmsg::kPasteTooLong)
                             .arg(FieldTitle(vector ? vector->GetField() : nullptr),
                                 QString::number(length), QString::number(editor->maxLength())));
}

// Writes the same text into the current column from the current record down to the last; records
// above stay as they are. Each record is posted on its own, so those done before a failure keep
// the new text.
void TKIVCustomDBGrid::fillColumn(TDataSet *dataSet, const QString &text)
{
    TKIVDBVector *vector = CurrentDBVector();
    // Read before the loop moves the dataset, as it is the way back to the starting record.
    const Variant key = DataSetKeyValue(dataSet);
    // A column shown through a property whose caption has a blank keeps its controls: the
    // property's own controls follow every record.
    bool disable = true;
    if (TField *field = vector->GetField())
        if (IrPropControl *control = PropControlIntfOf(field))
            disable = !(control->GetPropDesc() && control->GetCaption().contains(u' '));
    const auto relocate = [dataSet, &key] {
        const QString keyFields = DataSetKeyFields(dataSet);
        // Goes back only from browse state: a record still in edit, as after a failed Post, stays
        // current with its text.
        if (!keyFields.isEmpty() && dataSet->State() == dsBrowse)
            dataSet->Locate(keyFields, key, {});
    };
    try {
        // The frame lives inside the try block, so on success and on failure alike batch mode is
        // off and the controls are on before relocate moves the dataset.
        PasteFrame frame(dataSet, disable);
        TField *field = DataSetFieldByName(dataSet, vector->FieldName());
        while (!dataSet->Eof()) {
            dataSet->Edit();
            field->SetText(text);
            dataSet->Post();
            dataSet->Next();
        }
    } catch (...) {
        relocate();
        throw;
    }
    relocate();
}

// Inserts one record for each pasted line, filling columns from the current one to the right. The
// title line is built from all columns, so a pasted header is recognised wherever the paste
// starts.
void TKIVCustomDBGrid::pasteLines(TDataSet *dataSet, const QString &text)
{
    const int count = VectorCount();
    const int first = std::max(0, CurrentVecPos());
    QString titleLine;
    for (int position = 0; position < count; ++position)
        titleLine += Vectors()->Items(position)->Title()->Caption() + u'\t';
    QStringList lines = SplitPastedLines(text);
    if (!lines.isEmpty() && IsPastedTitleLine(lines.first(), titleLine))
        lines.removeFirst();
    PasteFrame frame(dataSet, true);
    IrDataSet *apply = nullptr;
    if (frame.batch() && DatabaseKind().Kind == TDatabaseKind::Oracle
        && RootEnv()->service<IrAliases>())
        QueryObjectInterface(dataSet, apply);
    // The fields the cells go to, found once; nil for a read-only vector, which is skipped.
    std::vector<TField *> targets;
    std::vector<bool> numeric;
    // Entry i stands for column first + i, the same index as the line's cell i: with 5 columns and
    // the paste starting at 2, there are three targets and three cells.
    for (int position = first; position < count; ++position) {
        auto *vector = dynamic_cast<TKIVDBVector *>(Vectors()->Items(position));
        TField *field = vector && !vector->GetReadOnly()
            ? DataSetFieldByName(dataSet, vector->FieldName())
            : nullptr;
        targets.push_back(field);
        numeric.push_back(isNumeric(field));
    }
    for (const QString &line : lines) {
        // A line that is too short is padded, so the remaining writable fields are given an empty
        // text.
        const QStringList cells = PastedCells(line, count - first);
        dataSet->Insert();
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (TField *field = targets[i])
                field->SetText(numeric[i] ? PastedNumber(cells[int(i)]) : cells[int(i)]);
        dataSet->Post();
        // Applied after each record rather than once at the end, and only where the conditions
        // above found the interface.
        if (apply)
            apply->Apply();
    }
}

} // namespace kiv
