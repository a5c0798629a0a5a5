#pragma once

#include "controls/grids/kivgrid.h"
#include "controls/searchcondition.h"
#include "controls/text/ttexttitle.h"
#include "platform/db/tfield.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kiv {

class TComboBox;
class TCustomCheckBox;
class TDataSet;
class TKIVCustomDBGrid;
class TKIVSearchGrid;
class TKIVSearchObject;
class TKIVSearchObjects;
class TPropDesc;
class TWinControl;

KIV_EVENT(TSearchEnterKeyEvent, void(TKIVSearchGrid *, TShiftState), "Grid", "Shift")
KIV_EVENT(TSearchFilterUpdateEvent, void(TKIVSearchGrid *, QString &), "Grid", "Filter")
KIV_EVENT(TSearchSelectCellValueEvent, void(TKIVSearchGrid *, int, int, TField *), "Grid", "Col",
    "Row", "Field")

// One searchable property: its descriptor and the condition text of each condition column.
class TKIVSearchVector : public TKIVVector
{
    KIV_CLASS(TKIVSearchVector, TKIVVector)

public:
    // Not owned: the list's property descriptor.
    TPropDesc *Desc() const { return m_desc; }
    void SetDesc(TPropDesc *desc) { m_desc = desc; }
    // Index 0 is the first condition column.
    QStringList &Values() { return m_values; }
    const QStringList &Values() const { return m_values; }
    // "" out of range.
    QString ValueAt(int column) const { return m_values.value(column); }
    // Grows the list with empty texts up to the column.
    void SetValueAt(int column, const QString &text);
    QString DescName() const;

    // The text of the grid's current condition column.
    QString GetEditText() override;
    bool IsFieldEditable() override;
    Variant GetValue() override;

protected:
    using TKIVVector::TKIVVector;
    TTextTitle *CreateTitle() override;

private:
    TPropDesc *m_desc = nullptr;
    QStringList m_values;
};

class TKIVSearchVectorTitle : public TTextTitle
{
    KIV_CLASS(TKIVSearchVectorTitle, TTextTitle)

protected:
    using TTextTitle::TTextTitle;
};

class TKIVSearchGridVectors : public TKIVGridVectors
{
    KIV_CLASS(TKIVSearchGridVectors, TKIVGridVectors)

public:
    TKIVSearchGrid *SearchGrid() const;
    TKIVSearchVector *Vector(int index) const
    {
        return dynamic_cast<TKIVSearchVector *>(TKIVGridVectors::Items(index));
    }
    // A vector per searchable property of the data set's list that is a field of the data set.
    void CreateDefaultVectors() override;

protected:
    using TKIVGridVectors::TKIVGridVectors;
};

// The query-by-example grid: a row per searchable property, a column per set of alternative
// conditions. It builds the SQL condition and its readable text (searchcondition.h), applies it
// to the data set (its "FILTER" parameter, else its client filter) and keeps it among the list's
// stored searches.
class TKIVSearchGrid : public TKIVCustomGrid
{
    KIV_CLASS(TKIVSearchGrid, TKIVCustomGrid)

public:
    static void describe(ClassBuilder<TKIVSearchGrid> &c);

    TKIVSearchGridVectors *Columns() const;
    TKIVSearchVector *SearchVector(int index) const;

    TCustomCheckBox *AllCheckBox() const { return m_allCheckBox; }
    void SetAllCheckBox(TCustomCheckBox *box);
    TComboBox *ComboBox() const { return m_comboBox; }
    void SetComboBox(TComboBox *box);
    int DataColumnWidth() const { return m_dataColumnWidth; }
    void SetDataColumnWidth(int width);
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    const QString &DisplayText() const { return m_displayText; }
    // Loads the stored search with that readable text, when there is one.
    void SetDisplayText(const QString &text);
    bool EditorRequested() const { return m_editorRequested; }
    const QString &FilterText() const { return m_filterText; }
    const QString &InSeparator() const { return m_inSeparator; }
    void SetInSeparator(const QString &separator) { m_inSeparator = separator; }
    bool InvalidCondition() const { return m_invalidCondition; }
    TWinControl *States() const { return m_states; }
    void SetStates(TWinControl *states);
    const QString &StateMask() const { return m_stateMask; }
    int TitleColumnWidth() const { return m_titleColumnWidth; }
    void SetTitleColumnWidth(int width);
    TKIVSearchObject *LoadedSearch() const { return m_loadedSearch; }
    TKIVCustomDBGrid *SourceGrid() const { return m_sourceGrid; }
    int ActiveRecord() const { return m_activeRecord; }

    TSearchEnterKeyEvent OnEnterKeyDown;
    TSearchFilterUpdateEvent OnFilterUpdate;
    TSearchSelectCellValueEvent OnSelectCellValue;

    // The condition text of a cell: a condition column and a vector; "" out of range.
    QString ConditionText(int column, int vector) const;
    void SetCell(int index, int vector, const QString &text);
    void SetCurrentCell(const QString &text);
    void ClearConditions();
    void ClearCurrentColumn();
    void ClearCurrentVector();
    bool CurrentColumnEmpty() const;
    void OpenEditor();
    // Builds the condition; moves to a rejected cell and sets InvalidCondition.
    QString CollectConditions();
    void ApplyFilter();
    // A new search outside any collection; the caller owns it. Nil after a rejected value.
    TKIVSearchObject *MakeSearchObject();
    void LoadSearch(TKIVSearchObject *search);
    void SelectSearchBySQL(const QString &text);
    void FillComboBox();
    // The current value of the grid's current field as the first condition of its property.
    void SetupFromGrid(TKIVCustomDBGrid *grid);

    bool IsDataActive() override;
    int GetCurrentRecord() override;
    void SetActiveRecord(int) override { }
    bool VectorHasButton(int) override { return true; }
    int GetEditState() override { return 0; }
    void ClearSelection() override { }
    void BuildVectors() override;
    void GetCellText(TGridVector *vector, QString &text) override;
    void DoEditButtonClick() override;
    void KeyDown(Word &key, TShiftState shift) override;

protected:
    explicit TKIVSearchGrid(TComponent *owner);
    void Init() override;
    TTextVectors *CreateVectors() override;
    void Notification(TComponent *component, TOperation operation) override;
    void DrawDataCell(TGridVector *vector, int col, int row, int recIndex, int position,
        const TRect &rect, TTextFormat *stateFormat, TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    bool SelectCell(int col, int row) override;
    // A press on the button of another row of the current condition column goes to that row
    // first, so that its own value is picked.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TKIVSearchObjects *searchObjects() const;
    TField *fieldOf(const TKIVSearchVector *vector) const;
    TSearchConditionInput conditionInput() const;
    void rebuildVectors();
    // Drops every condition column right of the line that is empty in all vectors.
    void dropEmptyColumnsAfter(int line);
    void afterClear(int line);
    void selectInComboBox(const QString &text);
    void selectCellValue();
    // A condition the server refuses puts the list's FILTER back, runs `refused` and then opens
    // the list again, before the error goes on.
    void applyToDataSet(const QString &text, const std::function<void()> &refused);
    int conditionColumnCount() const;

    TCustomCheckBox *m_allCheckBox = nullptr;
    TComboBox *m_comboBox = nullptr;
    int m_dataColumnWidth = 100;
    TDataSet *m_dataSet = nullptr;
    QString m_displayText;
    bool m_editorRequested = false;
    QString m_filterText;
    QString m_inSeparator = QStringLiteral(";");
    bool m_invalidCondition = false;
    TWinControl *m_states = nullptr;
    QString m_stateMask;
    int m_titleColumnWidth = 100;
    TKIVSearchObject *m_loadedSearch = nullptr;
    TKIVCustomDBGrid *m_sourceGrid = nullptr;
    int m_activeRecord = -2;
    // The record the running paint pass draws; -1 outside it.
    int m_drawRecord = -1;
};

} // namespace kiv
