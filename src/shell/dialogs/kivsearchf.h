#pragma once

#include "platform/forms/kernel/tcontrol.h"
#include "shell/dialogs/kivresf.h"

#include <QStringList>

namespace kiv {

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSet;
class TField;
class TKIVSearchGrid;
class TKIVSearchObjects;
class TLabel;
struct TWMKey;

// The search dialog "Поиск": the query-by-example grid over the data set of the grid it was
// opened for, the list's remembered searches in a drop-down list, "Очистить" and the check box
// that fixes the filter. The grid to search comes as the top value of the hand-over array.
class TSearchForm : public TResultForm
{
    KIV_CLASS(TSearchForm, TResultForm)

public:
    static void describe(ClassBuilder<TSearchForm> &c);

    void FormShow(TObject *sender) override;
    void FormActivate(TObject *sender);
    void FormShortCut(TWMKey &msg, bool &handled);
    void ClearBtnClick(TObject *sender);
    void ConditionComboBoxChange(TObject *sender);
    void ConditionComboBoxKeyDown(TObject *sender, Word &key, TShiftState shift);
    void SaveFilterCheckBoxClick(TObject *sender);
    void OkBtnClick(TObject *sender) override;
    void SearchGridEnterKeyDown(TKIVSearchGrid *grid, TShiftState shift);
    void SearchGridSelectCellValue(TKIVSearchGrid *grid, int col, int row, TField *field);
    void WizSelectedFieldMIClick(TObject *sender);

    TKIVSearchGrid *SearchGrid = nullptr;
    TBitBtn *ClearBtn = nullptr;
    TCheckBox *SaveFilterCheckBox = nullptr;
    TLabel *ComboBoxLabel = nullptr;
    TComboBox *ConditionComboBox = nullptr;

protected:
    using TResultForm::TResultForm;

private:
    // The stored searches of the grid's data set; nil when it answers none.
    TKIVSearchObjects *searchObjects() const;
    void pickNumber(int col, int row, const QString &text);
    void pickDate(int col, int row, const QString &text);
};

// Every field text of the data set from the first record to the end, de-duplicated without
// regard to case (the first seen is kept) and ordered by CompareText. The controls are disabled
// during the walk; a data set with primary-key fields comes back to the record it stood on.
QStringList CollectFieldValues(TDataSet *dataSet, TField *field);

// Fills the search form's picker slot; part of the shell's ordered start-up.
void RegisterSearchForm();
void UnregisterSearchForm();

} // namespace kiv
