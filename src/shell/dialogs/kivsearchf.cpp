/*
 * Edits search conditions in a grid, applies them as a filter and helps fill a cell from a picker.
 * FormShow takes the calling grid from the arguments and has to come first, since the handlers
 * reach the data set through SearchGrid. Numeric and date cells go to the calculator or calendar
 * by way of the pending dialog arguments, set before the picker runs and taken after it. The
 * wizard's menu item offers the field's distinct values, gathered by CollectFieldValues, in a
 * selection dialog. OK applies the filter and closes the dialog once no condition is invalid.
 */
#include "shell/dialogs/kivsearchf.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivsearchgrid.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivpanel.h"
#include "controls/pickerforms.h"
#include "data/datasets/kivdbparams.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tkivsearchobjects.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/core/datetime.h"
#include "platform/core/datetimetext.h"
#include "platform/core/floattext.h"
#include "platform/core/strutils.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfield.h"
#include "platform/db/tnumericfield.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "shell/dialogs/kivsearchself.h"

#include <algorithm>
#include <unordered_set>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivsearchf {

constexpr char16_t kRangeMark[] = u"..";

// The number of a text that passed IsNumberText, with its one retry.
double numberOf(const QString &text)
{
    double value = 0;
    if (TryStrToFloat(text, value))
        return value;
    QString retry = text;
    // Only the first separator is swapped, and a comma is looked for before a point: "1,5" becomes
    // "1.5", and "1.5" becomes "1,5".
    if (const qsizetype comma = retry.indexOf(u','); comma >= 0)
        retry[comma] = u'.';
    else if (const qsizetype point = retry.indexOf(u'.'); point >= 0)
        retry[point] = u',';
    TryStrToFloat(retry, value);
    return value;
}

// A date answer: a float or a date-time holder.
bool dateOf(TYR *holder, double &value)
{
    if (auto *number = dynamic_cast<tyrFloat *>(holder)) {
        value = number->Value();
        return true;
    }
    if (auto *date = dynamic_cast<tyrDateTime *>(holder)) {
        value = date->Value();
        return true;
    }
    return false;
}

} // namespace kivsearchf

void TSearchForm::describe(ClassBuilder<TSearchForm> &c)
{
    c.method<&TSearchForm::FormActivate>(u"FormActivate"_s);
    c.method<&TSearchForm::FormShortCut>(u"FormShortCut"_s);
    c.method<&TSearchForm::ClearBtnClick>(u"ClearBtnClick"_s);
    c.method<&TSearchForm::ConditionComboBoxChange>(u"ConditionComboBoxChange"_s);
    c.method<&TSearchForm::ConditionComboBoxKeyDown>(u"ConditionComboBoxKeyDown"_s);
    c.method<&TSearchForm::SaveFilterCheckBoxClick>(u"SaveFilterCheckBoxClick"_s);
    c.method<&TSearchForm::SearchGridEnterKeyDown>(u"SearchGridEnterKeyDown"_s);
    c.method<&TSearchForm::SearchGridSelectCellValue>(u"SearchGridSelectCellValue"_s);
    c.method<&TSearchForm::WizSelectedFieldMIClick>(u"WizSelectedFieldMIClick"_s);
    c.field(u"SearchGrid"_s, &TSearchForm::SearchGrid);
    c.field(u"ClearBtn"_s, &TSearchForm::ClearBtn);
    c.field(u"SaveFilterCheckBox"_s, &TSearchForm::SaveFilterCheckBox);
    c.field(u"ComboBoxLabel"_s, &TSearchForm::ComboBoxLabel);
    c.field(u"ConditionComboBox"_s, &TSearchForm::ConditionComboBox);
}

TKIVSearchObjects *TSearchForm::searchObjects() const
{
    TDataSet *dataSet = SearchGrid ? SearchGrid->DataSet() : nullptr;
    ISearchObjects *objects = nullptr;
    if (!dataSet || !QueryObjectInterface(dataSet, objects) || !objects)
        return nullptr;
    return objects->GetSearchObjects();
}

void TSearchForm::FormShow(TObject *sender)
{
    inherited::FormShow(sender);
    // The arguments may be absent or their top value may be something else; the casts then give
    // null and the search grid keeps the data set it had.
    auto *holder = dynamic_cast<tyrObject *>(Args() ? Args()->Top() : nullptr);
    if (auto *grid = dynamic_cast<TKIVCustomDBGrid *>(holder ? holder->Value() : nullptr)) {
        TDataSource *source = grid->GetDataSource();
        SearchGrid->SetDataSet(source ? source->DataSet() : nullptr);
        SearchGrid->SetupFromGrid(grid);
    }
    // Comes after the data set is assigned, because searchObjects looks it up through SearchGrid.
    if (TKIVSearchObjects *objects = searchObjects())
        SaveFilterCheckBox->SetChecked(objects->SaveFilter());
}

void TSearchForm::FormActivate(TObject *)
{
    // Moving off the line and back scrolls a line far down into view.
    const int line = SearchGrid->CurVecLine();
    if (line < 9)
        return;
    SearchGrid->SetCurVecLine(line - 1);
    SearchGrid->SetCurVecLine(line);
}

void TSearchForm::FormShortCut(TWMKey &, bool &) { }

void TSearchForm::ClearBtnClick(TObject *)
{
    SearchGrid->ClearConditions();
}

void TSearchForm::ConditionComboBoxChange(TObject *)
{
    const QString text = ConditionComboBox->Text();
    SearchGrid->SetDisplayText(text);
    // The blank line is the search without conditions, whether one was stored or not.
    if (text.isEmpty())
        SearchGrid->ClearConditions();
}

void TSearchForm::ConditionComboBoxKeyDown(TObject *, Word &key, TShiftState)
{
    if (key == VK_F2)
        ConditionComboBox->SetDroppedDown(!ConditionComboBox->DroppedDown());
}

void TSearchForm::SaveFilterCheckBoxClick(TObject *)
{
    if (TKIVSearchObjects *objects = searchObjects())
        objects->SetSaveFilter(SaveFilterCheckBox->Checked());
}

void TSearchForm::OkBtnClick(TObject *sender)
{
    inherited::OkBtnClick(sender);
    // InvalidCondition is asked after the filter is applied; if a condition is invalid, the grid
    // gets the focus back with its editor open for correction.
    SearchGrid->ApplyFilter();
    if (!SearchGrid->InvalidCondition()) {
        // Closed by OK, as its caller must tell from Cancel (Close alone answers Cancel).
        if (Modal())
            SetModalResult(mrOk);
        else
            Close();
        return;
    }
    if (SearchGrid->CanFocus())
        SearchGrid->SetFocus();
    SearchGrid->OpenEditor();
}

void TSearchForm::SearchGridEnterKeyDown(TKIVSearchGrid *, TShiftState)
{
    OkBtnClick(OkBtn);
}

void TSearchForm::SearchGridSelectCellValue(TKIVSearchGrid *grid, int col, int row, TField *field)
{
    const QString text = grid->ConditionText(col, row);
    // The field's class decides the picker; a field of another class, or none, leaves the cell
    // unchanged.
    if (dynamic_cast<TNumericField *>(field))
        pickNumber(col, row, text);
    else if (dynamic_cast<TDateTimeField *>(field))
        pickDate(col, row, text);
}

void TSearchForm::pickNumber(int col, int row, const QString &text)
{
    double value = 0;
    if (!text.isEmpty()) {
        // Text that IsNumberText refuses ends the method before the calculator opens, so that
        // condition is not overwritten. An empty cell starts the calculator at 0.
        if (!IsNumberText(text))
            return;
        value = kivsearchf::numberOf(text);
    }
    // The slot is emptied first, so that arguments left there by an earlier dialog cannot be mixed
    // up with the ones passed here.
    DiscardPendingDialogArgs();
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {this, SearchGrid, value}));
    ExecutePickerForm(PickerForm::Calculator);
    OwnedPtr<TYA> answer(TakePendingDialogArgs());
    if (!answer || answer->Count() == 0)
        return;
    TYR *top = answer->Top();
    if (auto *number = dynamic_cast<tyrFloat *>(top))
        value = number->Value();
    else if (auto *integer = dynamic_cast<tyrInteger *>(top))
        value = integer->Value();
    else if (auto *variant = dynamic_cast<tyrVariant *>(top))
        value = variant->Value().toDouble();
    else
        return;
    SearchGrid->SetCell(col, row, FloatToStr(value));
}

void TSearchForm::pickDate(int col, int row, const QString &text)
{
    double start = Now();
    double end = start;
    if (!text.isEmpty()) {
        // Without a mark both parts are the whole text, so a single date is a range from itself to
        // itself. With one, a first date of ten characters puts mark at 10, and the second date
        // starts at 12, past the two points.
        const qsizetype mark = text.indexOf(QStringView(kivsearchf::kRangeMark));
        const QString first = mark < 0 ? text : text.left(mark);
        const QString last = mark < 0 ? text : text.mid(mark + 2);
        if (!IsDateText(first) || !IsDateText(last))
            return;
        start = StrToDate(first);
        end = StrToDate(last);
    }
    DiscardPendingDialogArgs();
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {this, SearchGrid, start, end}));
    ExecutePickerForm(PickerForm::Calendar);
    OwnedPtr<TYA> answer(TakePendingDialogArgs());
    if (!answer || answer->Count() == 0)
        return;
    // The calendar answers (form, sender, date): a range only when the answer carries two dates.
    if (!kivsearchf::dateOf(answer->ValueAt(-1), start))
        return;
    // In the three-value answer -2 is the sender, which dateOf refuses, so the end takes the start
    // and the cell gets one date.
    if (!kivsearchf::dateOf(answer->ValueAt(-2), end))
        end = start;
    // The dates are compared as text: two moments of the same day print alike and give one date
    // instead of a range.
    const QString from = DateToStr(start);
    const QString to = DateToStr(end);
    SearchGrid->SetCell(
        col, row, from == to ? from : from + QString::fromUtf16(kivsearchf::kRangeMark) + to);
}

namespace {

// Texts equal without regard to case, by simple case folding of each code point; the set keeps
// the text first seen and folds in place, with no folded copy made for each record.
qsizetype foldedAt(QStringView text, qsizetype i, char32_t &folded)
{
    // The result is the index after the code point read, so callers advance by assigning it back:
    // from 3 to 4 for one unit, from 3 to 5 for a surrogate pair.
    const char16_t unit = text[i].unicode();
    if (unit < 0x80) {
        folded = unit >= u'A' && unit <= u'Z' ? char32_t(unit | 0x20) : char32_t(unit);
        return i + 1;
    }
    // The bound is tested before the next unit is read; a high surrogate without its partner drops
    // to the last branch and folds as a single unit.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        folded = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
        return i + 2;
    }
    folded = QChar::toCaseFolded(char32_t(unit));
    return i + 1;
}

// Hashes the folded code points that FoldedEqual compares. The two have to fold alike, or texts
// that count as equal could get different hashes and both be kept.
struct FoldedHash
{
    std::size_t operator()(const QString &text) const noexcept
    {
        std::size_t hash = 14695981039346656037ull;
        char32_t folded;
        for (qsizetype i = 0; i < text.size();) {
            i = foldedAt(text, i, folded);
            hash = (hash ^ folded) * 1099511628211ull;
        }
        return hash;
    }
};

struct FoldedEqual
{
    bool operator()(const QString &a, const QString &b) const noexcept
    {
        char32_t foldedA;
        char32_t foldedB;
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < a.size() && j < b.size()) {
            i = foldedAt(a, i, foldedA);
            j = foldedAt(b, j, foldedB);
            if (foldedA != foldedB)
                return false;
        }
        // Both texts must be used up, or a text would equal its own beginning: "ab" and "abc"
        // agree for two characters, then i is 2 of 2 but j is 2 of 3.
        return i == a.size() && j == b.size();
    }
};

} // namespace

QStringList CollectFieldValues(TDataSet *dataSet, TField *field)
{
    QStringList values;
    if (!dataSet || !field)
        return values;
    // The key is read before the walk, while the data set still stands on the caller's record.
    // Without key fields nothing is remembered, and the position is not restored.
    const QString keyFields = GetPrimaryKeyFields(dataSet);
    const Variant keyValues = keyFields.isEmpty() ? Variant() : GetPrimaryKeyValues(dataSet);
    std::unordered_set<QString, FoldedHash, FoldedEqual> seen;
    dataSet->DisableControls();
    try {
        // A negative count is raised to 0, since -1 converted to size_t would ask for an enormous
        // reservation.
        if (dataSet->Active())
            seen.reserve(std::size_t(std::max(dataSet->RecordCount(), 0)));
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            if (auto [at, added] = seen.insert(field->AsString()); added)
                values << *at;
        }
        if (!keyFields.isEmpty()) {
            dataSet->First();
            dataSet->Locate(keyFields, keyValues, {});
        }
    } catch (...) {
        // An error during the walk must not leave the controls disabled, so they are enabled here
        // before it travels on.
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    // Stable, so texts that CompareText rates equal stay in the order the records gave them.
    std::stable_sort(values.begin(), values.end(),
        [](const QString &a, const QString &b) { return CompareText(a, b) < 0; });
    return values;
}

void TSearchForm::WizSelectedFieldMIClick(TObject *sender)
{
    TBaseForm::WizSelectedFieldMIClick(sender);
    TSearchSelectForm *created = nullptr;
    Application()->CreateForm(created);
    OwnedPtr<TSearchSelectForm> select(created);
    TDataSet *dataSet = SearchGrid->DataSet();
    auto *vector = dynamic_cast<TKIVSearchVector *>(SearchGrid->CurrentVector());
    TPropDesc *desc = vector ? vector->Desc() : nullptr;
    // Without a current vector the field is null, CollectFieldValues returns an empty list and the
    // dialog is given a single empty line.
    TField *field = dataSet && vector ? dataSet->FindField(vector->DescName()) : nullptr;
    QStringList values = CollectFieldValues(dataSet, field);
    QString caption = desc ? desc->GetCaption() : QString();
    if (caption.isEmpty())
        caption = vector ? vector->DescName() : QString();
    // SetItems puts the first line in the title row, so the caption has to lead: two values then
    // land in rows 1 and 2.
    values.prepend(caption);
    select->SetItems(values);
    // Nothing moves when the condition is empty or is not exactly one of the values.
    select->FindRow(
        SearchGrid->ConditionText(SearchGrid->CurRecLine() - 1, SearchGrid->CurVecLine()));
    // A value from the data is compared, never read as a range, a list or the user's SQL.
    if (select->ShowModal() == mrOk)
        SearchGrid->SetCurrentCell(
            ValueConditionText(select->SelectedText(), SearchGrid->InSeparator()));
}

void RegisterSearchForm()
{
    SetPickerFormClass(PickerForm::Search, TSearchForm::classInfo());
}

void UnregisterSearchForm()
{
    SetPickerFormClass(PickerForm::Search, nullptr);
}

} // namespace kiv
