#pragma once

// The output columns of a report part: identity, current value, widths and automatic-width
// samples, totals per grouping level, the COLSIF rule and the page placement; with the lists of
// width samples, calculated columns and mask-grid rectangles.

#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/language/kivvorncore.h"
#include "reports/output/kivvornstyles.h"

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv {

class TRF;
class TCols;
class TCol;
class TVornField;
class TFormatCommands;
class TCompileCode;
class TCharMetrics;
class TVirCell;

// One level's totals of a column.
struct TTtlSum
{
    // Sum keeps the running sum; Compensation the low-order part each addition lost, so that a
    // hundred thousand money amounts add up to what they make, not a drifted double.
    double Sum = 0.0;
    std::int32_t ExistCount = 0;
    std::int32_t NotNullCount = 0;
    std::int32_t NotZeroCount = 0;
    double Compensation = 0.0;
    // The most decimal places an added amount had: the sum of decimal amounts is a decimal of
    // as many places, so 0.1 + 0.2 - 0.3 is 0, not the 2.8E-17 its doubles leave.
    // kNoPlaces: nothing added yet; kManyPlaces: an amount had more, and the sum is not rounded.
    static constexpr std::int32_t kNoPlaces = -1, kManyPlaces = -2;
    std::int32_t Places = kNoPlaces;

    // The decimal places of an amount, kManyPlaces beyond six or where a double cannot be
    // scaled exactly.
    static std::int32_t PlacesOf(double value);
    void Add(double value) { Add(value, PlacesOf(value)); }
    void Add(double value, std::int32_t places);
    // Another total of the same column added to this one.
    void Merge(const TTtlSum &other);
    double Value() const;

private:
    void addToSum(double value);
};

struct TAutoWidth
{
    int SampleWidth = 0;
    int SampleHits = 0;
};

// Width samples as distinct widths with counts, in ascending width.
class TAutoWidths
{
public:
    std::vector<TAutoWidth> Items;
    int Count() const { return int(Items.size()); }
    TAutoWidth &GetItem(int index) { return Items.at(std::size_t(index)); }
    // A new item with the width, at the end.
    TAutoWidth &Add(int width);
};

struct TCalcProps
{
    TTypeSource Source = tsData;
    int CalcIndex = 0;
    // Shared between a template column and its cross copies; freed with the last of them.
    std::shared_ptr<TCompileCode> Formula;
    Variant ConstValue;
};

class TCol
{
public:
    // The per-level arrays sized from the list's level count.
    explicit TCol(TCols *owner);
    ~TCol();
    TCol(const TCol &) = delete;
    TCol &operator=(const TCol &) = delete;

    TCols *Owner;

    AnsiString Alias; // one letter; "A" the main data set
    AnsiString FieldName;
    Variant PrevValue, Value, PackValue;
    bool Loaded = false;
    Variant SavedValue;
    int SavedPackCount = 0;
    bool SavedLoaded = false;
    AnsiString SavedPackText;
    int DataIndex = 0;
    bool Shown = true, Hidden = false;
    bool ShownInit = true, HiddenInit = false;
    THideIfColCond ColsIfCondition = hicNone;
    TRowHideType ColsIfMode = rhtNone;
    int ColsIfLevel = -1;
    int OutlineLevel = -1, OutlineLevelInit = -1;
    bool PackKey = false;
    TTtlType TotalType = ttNone;
    int TotalLevel = -1;
    int MaxLeftBorder = 0, MaxRightBorder = 0;
    AnsiString SepLeft, SepRight, SepBottom;
    int FieldIndex = -1;
    TVornField *ValueField = nullptr;
    TFieldType DataType = ftString;
    bool Numeric = false;
    std::unique_ptr<TFormatCommands> BodyFormat, TotalFormat;
    AnsiString FloatFormat;
    AnsiString TrueText, FalseText;
    int MinWidth = -1, MaxWidth = -1;
    int DefaultWidth = 10;
    AnsiString Caption;
    std::unique_ptr<TFormatCommands> CaptionFormat;
    AnsiString NullText;
    bool NullTextGiven = false; // a NULL key set NullText
    AnsiString FixedText; // a body cell shows it instead of the value when HasFixedText
    bool HasFixedText = false;
    int MaxLines = -1;
    int VisibleNo = 0;
    bool RedNegatives = false;
    // Cell properties of the head and total cells, one per level (level 0 sets the markup
    // formats' measures: margins, font and rotation); of body cells, and after row and level
    // marks. CurCellProp: the properties of the column's next cell (one of the column's own).
    std::vector<TCellProp> HeadCellProps, TotalCellProps;
    std::vector<TCellPropAndPointer> LevelCellProps; // the level cell settings
    TCellProp BodyCellProp, MarkCellProp, LevelMarkCellProp;
    TCellProp *CurCellProp = &BodyCellProp;
    int SideSepLines = 0;
    AnsiString SideSepLeft, SideSepRight;
    int VertSepLines = 0;
    AnsiString VertSepTop, VertSepBottom;
    bool OnEveryPage = false;
    int PageIndex = 0;
    int TogetherPos = 0;
    bool CellIsEmpty = false;
    std::vector<Variant> EmptyValues;
    int Width = -1;
    bool AutoFit = false;
    bool ChangeMaskSpan = false;
    double AutoFitPercent = 100.0;
    bool MeasureHead = true, MeasureTotal = true;
    int SampleCount = 0;
    std::unique_ptr<TAutoWidths> WidthSamples;
    int AddWidth = 0;
    std::vector<std::pair<Variant, AnsiString>> ValueTexts;
    Variant *ValueRef = &Value;
    Variant *SavedValueRef = nullptr;
    // While a group head or tail is written: the value of the row that group shows (the
    // data sets are read one record ahead by then).
    const Variant *GroupRowValue = nullptr;
    Variant TotalValue;
    THorType CrossRole = htSimpleField;
    bool InFixedCase = false;
    THor *CrossCase = nullptr;
    int BodyIndex = 0;
    AnsiString *OutText = nullptr;
    std::vector<TTtlSum> LevelTotals;
    TTtlSum SavedTotal;
    TCalcProps CalcProps;
    std::vector<TMark *> RowForMarks;
    std::vector<TMarkCaseRec *> RowMarkTargets;
    std::vector<TMark *> LevelForMarks;
    std::vector<std::pair<TMarkCaseRec *, TCellProp *>> LevelMarkTargets;
    bool Packed = false;
    TPackField *Pack = nullptr;
    std::unique_ptr<TPackField> OwnPack; // the column's copy of its PACK, which Pack points at
    bool PackTextMade = false; // the packed text of the current row is in CellText
    TRowSpanProp RowSpan;
    AnsiString CellText;
    bool ShowText = true;
    bool ShownOnPage = false;
    bool SkipNull = false;
    int MaskSpan = 1, BaseMaskSpan = 1;
    std::vector<int> PageStart;
    // Row-span columns: the column's cell in each page's body row (the rows own the cells).
    std::vector<TVirCell *> PageCells;
    int HeadRowFrom = 0, HeadRowTo = 0, HeadKind = 0;
    bool Placed = false;

    // Copies the settings and the current values; not the saved state, the totals, the samples
    // or the page cells. ValueRef keeps pointing into the source until the next row start.
    void Assign(const TCol &source);
    // Without a point the field name; with one alias and field; ignoring case.
    bool MatchesName(std::string_view name) const;
    TCol *FindInCross(std::string_view name) const;
    bool IsShownOnPage(int page) const { return Shown && (OnEveryPage || PageIndex == page); }
    int PagePosition(int page, bool start) const;
    // The minimum first, then the maximum, then the default for a negative width.
    void ClampWidth();
    void AddWidthSample(int width);
    // The smallest sampled width that the percentage of samples fits in; 0 when none.
    int AutoWidth() const;
    void SampleCellWidth();
    int HeadTextWidth() const;
    // Samples the total text of the level, then clears the totals from that level.
    void SampleTotalWidth(int level);
    int TotalTextWidth(int level) const;
    // kind -1: TotalType. A zero divisor gives the sum.
    double LevelTotal(int level, int rowCount, int kind = -1) const;
    void ClearLevelTotal(int level);
    void ClearLevelTotals(int fromLevel);
    void ColsIfApply(int level);
    int CrossBodyIndex() const;
    // Expires when the column is freed: holders of its address check it first.
    std::weak_ptr<const void> Life() const { return m_life; }

private:
    std::shared_ptr<const char> m_life = std::make_shared<char>();
    int measured(const AnsiString &text, bool total) const;
};

class TCols
{
public:
    TCols(TRF *owner, int levelCount);
    ~TCols();

    TRF *Owner;
    int LevelCount; // grouping levels of the part, level 0 included
    // The markup formats' text measures (the report's default font); none: characters.
    const TCharMetrics *Metrics = nullptr;
    // All rows of a level so far (the run's row counter of the level).
    std::function<int(int level)> RowsOfLevel;

    int Count() const { return int(m_items.size()); }
    TCol *GetItem(int index) const { return m_items.at(std::size_t(index)).get(); }
    TCol *Add();
    TCol *Insert(int index);
    // The column at from moved to the index to (both clamped to the list).
    void Move(int from, int to);
    int IndexOf(const TCol *column) const;
    void Clear() { m_items.clear(); }
    // "[prefix~][format:][table.]field[?key=value]": table A without a point; key ignored.
    TCol *FindByRef(std::string_view ref) const;
    int IndexOfRef(std::string_view ref, int start) const;
    // Among the body columns of the current column's cross entry first, then all columns.
    TCol *FindByAliasField(
        const TCol *current, std::string_view alias, std::string_view field) const;
    // n from 1 (n <= 1 the first).
    TCol *NthShownOnPage(int n, int page) const;
    int PagePosition(int n, int page, bool start) const;
    void ClampWidths(bool all);
    // COLSIF at a level; the level totals are those the caller set for the starting group.
    void ApplyColsIf(int level);

private:
    std::vector<std::unique_ptr<TCol>> m_items;
};

// Calculated columns in ascending CalcIndex.
class TCalcCols
{
public:
    std::vector<TCol *> Items;
    int Count() const { return int(Items.size()); }
    TCol *GetItem(int index) const { return Items.at(std::size_t(index)); }
    void Add(TCol *column) { Items.push_back(column); }
    // Before the first column with a larger CalcIndex (equal ones keep their order).
    void InsertSorted(TCol *column);
    void Remove(TCol *column);
};

// One rectangle of the mask grid.
struct TCellDesc
{
    TCol *Column = nullptr; // none for the slot of a whole cross table
    int CrossColIndex = -1;
    int CrossIndex = -1;
    int MaskRow = 0;
    int FirstCol = 0, LastCol = 0;
    int MaskCols = 1, MaskRows = 1;
    int SheetRowOffset = 0;
    int ColCount = 1;
    int SheetRowHeight = 1;
};

class TCellDescs
{
public:
    std::vector<TCellDesc> Items;
    int MaskRowCount = 0;
    int SheetRowCount = 0;
    int MaskColCount = 0;
    // The rows and current column count of a cross table's slot (by cross index).
    std::function<int(int crossIndex)> CrossRows;
    std::function<int(int crossIndex)> CrossCols;

    int Count() const { return int(Items.size()); }
    TCellDesc &GetItem(int index) { return Items.at(std::size_t(index)); }
    TCellDesc &Add(
        TCol *column, int maskRow, int maskCols, int maskRows, int crossIndex, int crossColIndex);
    void CalcMaskCols();
    void CalcWidths();
    void CalcColCounts();
    // The width of the upper rectangles reaching into the row that start at the position.
    int CoveredWidth(int row, int position) const;
    int RowHeight(int row) const;
    int MaskColumnWidth(int column, const std::vector<int> &widths) const;
};

// What the build has current, for the readers that get no run state of their own (format-string
// field references, formula functions): the part's data sets and columns, the data sets the
// report opened, and the column being processed. One run at a time.
class TVornDatas;
struct TPartGroupState;
struct TGroupRunState;
struct TVornBuildState
{
    TVornDatas *PartDatas = nullptr;
    TVornDatas *ReportDatas = nullptr;
    TCols *Cols = nullptr;
    TCol *CurrentColumn = nullptr;
    // For the formula functions: the part's grouping levels, its and the run's grouping state
    // (CurrentLevel, InHead, the saved totals' row counts), its cross tables by number, the
    // records gathered into the current pack and the width of the part's first page.
    TGroupBys *Groups = nullptr;
    const TPartGroupState *GroupPart = nullptr;
    const TGroupRunState *GroupRun = nullptr;
    std::vector<THors *> Crosses = {};
    int PackRecordCount = 0;
    int FirstPageWidth = 0;
    // The columns whose GroupRowValue is held while a group head or tail is written; a field
    // reference to a data set field such a column reads takes that value.
    TCols *GroupRowCols = nullptr;
};
TVornBuildState &VornBuildState();

// Report values compared: Null equals only Null; values that cannot be compared differ.
bool ReportValuesEqual(const Variant &a, const Variant &b);

// The text a column prints for a value: level -1 a body cell, >= 0 that level's total; escape
// for the markup output; format overrides the column's number or date format.
void ValueToCellText(AnsiString &result, TRF &run, TCol &column, int columnIndex,
    const Variant &value, int level, int width, bool escape, const AnsiString &format = {});

} // namespace kiv
