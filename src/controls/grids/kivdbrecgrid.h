#pragma once

#include "controls/grids/kivdbgrid.h"

#include <functional>

namespace kiv {

// The record grid's keys: fields are rows, so the vertical keys move between fields and the
// side keys between records; a dropped key comes back as 0.
struct TRemappedKey
{
    Word key = 0;
    TShiftState shift;
};
TRemappedKey RemapRecordGridKey(Word key, TShiftState shift, bool sideKeys);

// What a horizontal bar code does to the records.
struct TRecordMove
{
    enum Kind { None, By, First, Last, RecNo };
    Kind kind = None;
    int value = 0;
};
// `current` is the current record column, `linkRecords` the link's record count, `visible` the
// visible record columns; without record numbers the thumb has five positions.
TRecordMove RecordBarMove(int code, int position, int current, int linkRecords, int visible,
    bool hasRecNo, int recordCount);
// Moves the grid's data set as the bar code said (steps through ScrollRecords).
void ApplyRecordMove(TKIVCustomDBGrid *grid, const TRecordMove &move);

// A parameter reference ":n" or ":-n" of a statement text: its number (0 for none) and its
// position among the call's arguments.
struct TParamReference
{
    int number = 0;
    int position = 0;
};
// The reference that the character at `index` belongs to: back to the nearest ":".
TParamReference ParamReferenceAt(const QString &text, int index);
// The index of the character at `offset` pixels into the text, by halving; -1 past its end.
int CharIndexAtOffset(
    const QString &text, int offset, const std::function<int(QStringView)> &width);

// A data set's current record as a card: a line per field, its caption in the first column and
// its value in the second; with a positive SecondColWidth several records side by side.
class TKIVDBRecordGrid : public TKIVCustomDBGrid
{
    KIV_CLASS(TKIVDBRecordGrid, TKIVCustomDBGrid)

public:
    static void describe(ClassBuilder<TKIVDBRecordGrid> &c);

    static constexpr int kDefaultColWidth = 160;
    // The record columns counted while the visible ones are measured.
    static constexpr int kProvisionalColumns = 100;

    int FirstColWidth() const { return m_firstColWidth; }
    // Below 1 the caption column fits the widest caption, and titles go off.
    void SetFirstColWidth(int width);
    int SecondColWidth() const { return m_secondColWidth; }
    // 0: one record column filling the grid.
    void SetSecondColWidth(int width);

    bool SideKeysEnabled() override { return m_secondColWidth != 0; }
    QString GetFieldCaption(TField *field) override;
    bool GetFieldVisible(TField *field) override;
    void BuildVectors() override;
    void UpdateRowCount() override;
    void KeyDown(Word &key, TShiftState shift) override;
    // The card is repainted whole on every move, as on any change of its data set.
    void LinkDataSetScrolled(int distance) override;
    // Over the statements of the list metadata: the parameter under the mouse explained.
    QString GetHintAt(int x, int y) override;
    // Forgets the process-wide parameter hint.
    static void ClearParamHintCache();

protected:
    explicit TKIVDBRecordGrid(TComponent *owner);
    TTextVectors *CreateVectors() override;
    void ApplyVectorWidths() override;
    void DataSetScrolled(int distance) override;
    void ScrollBarAction(TScrollBarKind kind, int code, int position) override;

private:
    bool paramHint(int x, int y, QString &hint);

    int m_firstColWidth = 0;
    int m_secondColWidth = 0;
};

} // namespace kiv
