#pragma once

#include "controls/grids/kivdbgrid.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kiv {

class TFont;

// One term of a sort text: a field name (upper case) and its direction.
struct TSortTerm
{
    QString name;
    bool descending = false;

    bool operator==(const TSortTerm &) const = default;
};

// The terms of a sort text: split at ",", each trimmed and upper-cased; a term with a blank is
// descending when it holds " DESC", and its first word is the name. Empty terms are dropped.
std::vector<TSortTerm> SortTermsOf(const QString &text);

// The glyph each vector's title shows for a sort text, by the vectors' sort names: the first
// vector whose name equals a term's (any case) gets 9 (descending) or 8, every other -1.
std::vector<int> SortGlyphsOf(const QStringList &sortNames, const QString &text);

// A title click on a sortable column, once the grid found every interface it needs.
struct TSortClick
{
    // The vector's sort field name; empty: the column cannot be sorted.
    QString name;
    // The title shows the ascending glyph.
    bool ascending = false;
    bool ctrl = false;
    // The data set's own sort text.
    QString currentSort;
    // The data set has an "ORDER" parameter, and its value.
    bool hasParam = false;
    QString paramValue;
    // The click goes to the parameter already (a lookup column sorted by itself).
    bool toParam = false;
};

// What the click does: nothing (apply false), or the new text for the data set's sort or its
// ORDER parameter.
struct TSortChange
{
    bool apply = false;
    QString text;
    bool toParam = false;

    bool operator==(const TSortChange &) const = default;
};

// Ascending, descending, none on a plain click (the ORDER parameter alternates ascending and
// descending, as the data set's own sort stays empty); with Ctrl the column's term moves to the
// end of the current text with the new direction.
TSortChange SortTextAfterClick(const TSortClick &click);

// The list grid: the unflipped data-aware grid with leading columns frozen by the list, heights
// from the fonts, sorting by a click on a column title (several columns with Ctrl) through the
// data set's sort or its "ORDER" parameter, an incremental search in read-only string columns
// and the pixel scroll of the data area when the data set moves by a few records.
class TKIVFlatDBGrid : public TKIVCustomDBGrid
{
    KIV_CLASS(TKIVFlatDBGrid, TKIVCustomDBGrid)

public:
    static void describe(ClassBuilder<TKIVFlatDBGrid> &c);

    // A click this soon after a build is the tail of the gesture that rebuilt the grid.
    static constexpr quint64 kTitleClickPause = 100;
    static constexpr quint64 kSearchPause = 2000;
    static constexpr int kSearchMaxLength = 32;
    static constexpr int kIndicatorWidth = 11;

    int FixedDataVecs() const { return m_fixedDataVecs; }
    void SetFixedDataVecs(int count);
    bool FixedApplied() const { return m_fixedApplied; }
    quint64 BuildTime() const { return m_buildTime; }
    const QString &SearchText() const { return m_searchText; }
    // The name the vector at the position sorts by; empty when it cannot be sorted.
    QString SortFieldName(int position) const;

    void BuildVectors() override;
    void KeyLocate(Word key) override;
    void DoTitleClick(TGridVector *vector) override;
    bool UsesExtendedTitles() override;
    // The character handler is the core's.
    void KeyPress(QChar &key) override { TKIVCustomDBGrid::KeyPress(key); }

protected:
    explicit TKIVFlatDBGrid(TComponent *owner);

    TTextVectors *CreateVectors() override;
    void DataSetScrolled(int distance) override;
    void ApplyVectorWidths() override;
    void VectorWidthChanged(TTextVector *vector) override;
    // After the user sized or moved columns: the widths go into the vectors and a set-up.
    void ColWidthsChanged() override;
    void ScrollBarAction(TScrollBarKind kind, int code, int position) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void HeaderClick(bool isColumn, int index) override;
    // The height of "Fj" in the font.
    virtual int TextHeightOf(TFont *font);
    // Whether the data set numbers its records (the bar shows the record number), else the bar
    // has five positions.
    virtual bool HasRecordNumbers();

private:
    void applyFixedData();
    void freeze(int count);
    void measureHeights();
    void collectSortNames();
    // The title glyphs from the sort text read back (the ORDER parameter's when it is empty).
    void showSortGlyphs(ISortedDataSet *sorted, IrDataItem *order);
    // The titles' glyphs from a sort text, the names already collected.
    void setSortGlyphs(const QString &text);
    // The data set's own sort text, else the ORDER parameter's.
    static QString sortTextOf(ISortedDataSet *sorted, IrDataItem *order);
    QString sortNameOf(TField *field, TDataSet *dataSet) const;
    void repaintCurrentCells();
    // The cells of the record line that show it as current: the current cell, the indicator and
    // the button cells, or the whole line with dgRowSelect.
    void repaintCellsOfRow(int row);
    // Moves the pixels of the record lines by the distance in records.
    void scrollRecordLines(int distance);
    void syncRecordBar();

    quint64 m_buildTime = 0;
    QString m_searchText;
    int m_fixedDataVecs = 0;
    bool m_fixedApplied = false;
    QStringList m_sortNames;
    // The shift state of the press that may end as a title click.
    TShiftState m_pressShift;
    TGridCoord m_pressCell {-1, -1};
};

} // namespace kiv
