/*
 * Holds the columns of a report run and works out what their cells show: text, level totals,
 * widths and places in the cell mask. TCols owns the TCol objects; each column gathers its sums
 * per level in TTtlSum, and LevelTotal reads them for total texts, for measured widths and for
 * hiding columns by condition. Those reads must come before SampleTotalWidth or the Clear methods
 * empty the level. TCellDescs places cells on a grid, and CalcMaskCols has to run before
 * CalcWidths and CalcColCounts, which use its columns and row count. ValueToCellText makes the
 * final text and, while a format string runs, changes the column and the shared VornBuildState,
 * restoring both afterwards.
 */
#include "reports/build/kivvorn_cols.h"

#include "platform/core/datetimetext.h"
#include "platform/core/floattext.h"
#include "reports/build/kivvorn_data.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornformatstring.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace kiv {

namespace {

constexpr int kUnlimited = INT_MAX;

// A range test on the enumerators, so it depends on their order: a report type added between
// rtHTML and rtFlatODS counts as markup and is measured with font metrics instead of characters.
bool isMarkup(int type)
{
    return type >= rtHTML && type <= rtFlatODS;
}

// Text output: the longest line in characters, leading blanks and line ends skipped, trailing
// blanks dropped.
int longestLine(const AnsiString &text)
{
    int widest = 0;
    std::size_t pos = 0;
    // The bound includes text.size(), so empty text and the part after the last line end get their
    // pass too. A CR LF pair just yields an empty line between its two characters: "ab\r\n  cde "
    // gives 2, 0 and 3, so the result is 3.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == AnsiString::npos)
            end = text.size();
        std::size_t from = pos;
        while (from < end && text[from] == ' ')
            ++from;
        std::size_t to = end;
        while (to > from && text[to - 1] == ' ')
            --to;
        widest = std::max(widest, int(to - from));
        pos = end + 1;
    }
    return widest;
}

} // namespace

// Null equals only null and is settled before the comparison. Values that VarCompareValue can't
// compare and throws on count as different, so the caller gets a plain answer for mixed types.
bool ReportValuesEqual(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    try {
        return VarCompareValue(a, b) == vrEqual;
    } catch (const std::exception &) {
        return false;
    }
}

// One state for the whole process, created at the first call. ValueToCellText swaps CurrentColumn
// in it and puts it back, so nested calls see the innermost column.
TVornBuildState &VornBuildState()
{
    static TVornBuildState state;
    return state;
}

// Appends at the end with zero hits and does not sort. AddWidthSample searches Items by bisection,
// so a list it also fills must stay ascending by SampleWidth.
TAutoWidth &TAutoWidths::Add(int width)
{
    Items.push_back({width, 0});
    return Items.back();
}

// The per-level arrays get their size here, from the owner's LevelCount at this moment, and at
// least one entry even without an owner. A later change of LevelCount does not reach columns that
// already exist.
TCol::TCol(TCols *owner)
    : Owner(owner)
{
    const auto levels = std::size_t(std::max(1, owner ? owner->LevelCount : 1));
    LevelTotals.resize(levels);
    HeadCellProps.resize(levels);
    TotalCellProps.resize(levels);
    LevelCellProps.resize(levels);
}

TCol::~TCol() = default;

// Copies settings and current cell state but leaves Owner and LevelTotals alone, so the copy
// starts with its own sums. Pointers that lead into the source's own members are redirected to the
// same members of the copy; left as they were, they would dangle once the source is destroyed.
void TCol::Assign(const TCol &s)
{
    Alias = s.Alias;
    FieldName = s.FieldName;
    PrevValue = s.PrevValue;
    Value = s.Value;
    PackValue = s.PackValue;
    Loaded = s.Loaded;
    DataIndex = s.DataIndex;
    Shown = s.Shown;
    Hidden = s.Hidden;
    ShownInit = s.ShownInit;
    HiddenInit = s.HiddenInit;
    ColsIfCondition = s.ColsIfCondition;
    ColsIfMode = s.ColsIfMode;
    ColsIfLevel = s.ColsIfLevel;
    OutlineLevel = s.OutlineLevel;
    OutlineLevelInit = s.OutlineLevelInit;
    PackKey = s.PackKey;
    TotalType = s.TotalType;
    TotalLevel = s.TotalLevel;
    MaxLeftBorder = s.MaxLeftBorder;
    MaxRightBorder = s.MaxRightBorder;
    SepLeft = s.SepLeft;
    SepRight = s.SepRight;
    SepBottom = s.SepBottom;
    FieldIndex = s.FieldIndex;
    ValueField = s.ValueField;
    DataType = s.DataType;
    Numeric = s.Numeric;
    // Format commands are owned by their column, so each is rebuilt as a separate object with the
    // same Report and then filled. A format the source lacks is removed from the copy as well.
    auto copyFormat
        = [](std::unique_ptr<TFormatCommands> &to, const std::unique_ptr<TFormatCommands> &from) {
              to.reset();
              if (from) {
                  to = std::make_unique<TFormatCommands>(from->Report);
                  to->Assign(*from);
              }
          };
    copyFormat(BodyFormat, s.BodyFormat);
    copyFormat(TotalFormat, s.TotalFormat);
    copyFormat(CaptionFormat, s.CaptionFormat);
    FloatFormat = s.FloatFormat;
    TrueText = s.TrueText;
    FalseText = s.FalseText;
    MinWidth = s.MinWidth;
    MaxWidth = s.MaxWidth;
    DefaultWidth = s.DefaultWidth;
    Caption = s.Caption;
    NullText = s.NullText;
    NullTextGiven = s.NullTextGiven;
    FixedText = s.FixedText;
    HasFixedText = s.HasFixedText;
    MaxLines = s.MaxLines;
    VisibleNo = s.VisibleNo;
    RedNegatives = s.RedNegatives;
    // Element by element into the column's own arrays, which keep their level count.
    const auto copyProps = [](std::vector<TCellProp> &to, const std::vector<TCellProp> &from) {
        for (std::size_t i = 0; i < std::min(to.size(), from.size()); ++i)
            to[i] = from[i];
    };
    copyProps(HeadCellProps, s.HeadCellProps);
    copyProps(TotalCellProps, s.TotalCellProps);
    // A level's properties in force stay the copy's own when they were the source's own.
    for (std::size_t i = 0; i < std::min(LevelCellProps.size(), s.LevelCellProps.size()); ++i) {
        const TCellPropAndPointer &from = s.LevelCellProps[i];
        LevelCellProps[i].Prop = from.Prop;
        LevelCellProps[i].Ref = from.Ref == &from.Prop ? &LevelCellProps[i].Prop : from.Ref;
    }
    BodyCellProp = s.BodyCellProp;
    MarkCellProp = s.MarkCellProp;
    LevelMarkCellProp = s.LevelMarkCellProp;
    // The next cell's properties stay the same kind of the column's own.
    CurCellProp = s.CurCellProp == &s.MarkCellProp ? &MarkCellProp
        : s.CurCellProp == &s.LevelMarkCellProp    ? &LevelMarkCellProp
                                                   : &BodyCellProp;
    SideSepLines = s.SideSepLines;
    SideSepLeft = s.SideSepLeft;
    SideSepRight = s.SideSepRight;
    VertSepLines = s.VertSepLines;
    VertSepTop = s.VertSepTop;
    VertSepBottom = s.VertSepBottom;
    OnEveryPage = s.OnEveryPage;
    PageIndex = s.PageIndex;
    TogetherPos = s.TogetherPos;
    CellIsEmpty = s.CellIsEmpty;
    EmptyValues = s.EmptyValues;
    Width = s.Width;
    AutoFit = s.AutoFit;
    ChangeMaskSpan = s.ChangeMaskSpan;
    AutoFitPercent = s.AutoFitPercent;
    MeasureHead = s.MeasureHead;
    MeasureTotal = s.MeasureTotal;
    SampleCount = s.SampleCount;
    // The list of samples is not carried over; AddWidthSample makes a new one when it needs it.
    WidthSamples.reset();
    AddWidth = s.AddWidth;
    ValueTexts = s.ValueTexts;
    ValueRef = s.ValueRef;
    CrossRole = s.CrossRole;
    InFixedCase = s.InFixedCase;
    CrossCase = s.CrossCase;
    BodyIndex = s.BodyIndex;
    OutText = s.OutText;
    CalcProps = s.CalcProps; // the formula is shared
    RowForMarks = s.RowForMarks;
    RowMarkTargets = s.RowMarkTargets;
    LevelForMarks = s.LevelForMarks;
    LevelMarkTargets = s.LevelMarkTargets;
    Packed = s.Packed;
    // A pack that belongs to someone else stays shared through this pointer. Only when the source
    // used its own pack is the pointer replaced below.
    Pack = s.Pack;
    OwnPack.reset();
    if (s.OwnPack && s.Pack == s.OwnPack.get()) {
        // A pack of its own for the copy, gluing into the copy's own text.
        OwnPack = std::make_unique<TPackField>(*s.OwnPack);
        Pack = OwnPack.get();
        if (s.OwnPack->Target == &s.CellText)
            Pack->Target = &CellText;
    }
    PackTextMade = s.PackTextMade;
    RowSpan = s.RowSpan;
    CellText = s.CellText;
    ShowText = s.ShowText;
    ShownOnPage = s.ShownOnPage;
    SkipNull = s.SkipNull;
    MaskSpan = s.MaskSpan;
    // The copy's base span starts from the source's current span, not from the source's
    // BaseMaskSpan.
    BaseMaskSpan = s.MaskSpan;
}

// A name without a point matches the field under whatever alias the column has; with a point both
// parts must match, ignoring case. The split is at the first point, so "a.b.c" asks for alias "a"
// and field "b.c".
bool TCol::MatchesName(std::string_view name) const
{
    const std::size_t point = name.find('.');
    if (point == std::string_view::npos)
        return SameTextNoCase(name, FieldName);
    return SameTextNoCase(name.substr(0, point), Alias)
        && SameTextNoCase(name.substr(point + 1), FieldName);
}

// Looks among the body columns of this column's cross case. The part before the point is read as a
// data set letter, of which just the first character counts: "b.amount" searches DataIndex 1 for
// field "amount". Without a point, or with nothing before it, DataIndex 0 is searched.
TCol *TCol::FindInCross(std::string_view name) const
{
    if (!CrossCase || !CrossCase->Owner)
        return nullptr;
    int dataIndex = 0;
    std::string_view field = name;
    if (const std::size_t point = name.find('.'); point != std::string_view::npos) {
        const std::string_view letter = name.substr(0, point);
        dataIndex = letter.empty() ? 0 : StrUpper(letter)[0] - 'A';
        field = name.substr(point + 1);
    }
    // BodyCols may be longer or shorter than the owner's BodyCount, so the smaller of the two
    // bounds the loop.
    const int count = std::min(CrossCase->Owner->BodyCount, int(CrossCase->BodyCols.size()));
    for (int i = 0; i < count; ++i) {
        TCol *body = CrossCase->BodyCols[std::size_t(i)];
        if (body && body->DataIndex == dataIndex && SameTextNoCase(field, body->FieldName))
            return body;
    }
    return nullptr;
}

// PageStart counts from 0 and the result from 1, which leaves 0 free to mean "not on this page".
// With PageStart 4 and MaskSpan 3 the start is 5 and the end 7.
int TCol::PagePosition(int page, bool start) const
{
    if (!IsShownOnPage(page) || page < 0 || std::size_t(page) >= PageStart.size())
        return 0;
    return start ? PageStart[std::size_t(page)] + 1 : PageStart[std::size_t(page)] + MaskSpan;
}

// Negative limits mean no limit. The branches exclude each other, so a width not yet set (-1)
// becomes MinWidth when there is one, and DefaultWidth otherwise; DefaultWidth is then taken as it
// is, without a check against MaxWidth.
void TCol::ClampWidth()
{
    if (MinWidth >= 0 && Width < MinWidth)
        Width = MinWidth;
    else if (MaxWidth >= 0 && Width > MaxWidth)
        Width = MaxWidth;
    else if (Width < 0)
        Width = DefaultWidth;
}

// SampleCount has two meanings. At 100 percent the widest sample decides, so it holds that maximum
// and no list is kept; at other percentages it counts samples, and Items holds the hits per width
// in ascending order. AutoFitPercent therefore must not change between sampling and AutoWidth.
void TCol::AddWidthSample(int width)
{
    if (AutoFitPercent == 100.0) {
        SampleCount = std::max(SampleCount, width);
        return;
    }
    ++SampleCount;
    if (!WidthSamples)
        WidthSamples = std::make_unique<TAutoWidths>();
    auto &items = WidthSamples->Items;
    auto it = std::lower_bound(items.begin(), items.end(), width,
        [](const TAutoWidth &item, int w) { return item.SampleWidth < w; });
    if (it != items.end() && it->SampleWidth == width)
        ++it->SampleHits;
    else
        items.insert(it, {width, 1});
}

// The smallest width that holds at least AutoFitPercent of the samples. With 90 percent and ten
// samples, eight of width 5, one of 7 and one of 20, the shares run 80, 90, 100 and the result is
// 7, so one long value does not stretch the column. Without samples it is 0.
int TCol::AutoWidth() const
{
    if (AutoFitPercent == 100.0)
        return SampleCount;
    if (SampleCount == 0 || !WidthSamples)
        return 0;
    long long hits = 0;
    for (const TAutoWidth &item : WidthSamples->Items) {
        hits += item.SampleHits;
        if (double(hits * 100) / SampleCount >= AutoFitPercent)
            return item.SampleWidth;
    }
    return WidthSamples->Items.empty() ? 0 : WidthSamples->Items.back().SampleWidth;
}

// The width of a text in the unit of the report type: characters for text output or when no
// metrics are known, otherwise the rendered width plus the side margins. Margins and rotation come
// from the level-0 head or total cell, whatever level the text belongs to.
int TCol::measured(const AnsiString &text, bool total) const
{
    const TRF *run = Owner ? Owner->Owner : nullptr;
    const int type = run ? run->ReportType : rtNone;
    const std::vector<TCellProp> &levels = total ? TotalCellProps : HeadCellProps;
    const TCellProp &props = levels.empty() ? EmptyCellProp : levels.front();
    // The font of the level-0 cell when it was measured, else the report's default font.
    const TCharMetrics *metrics = props.TextSize;
    if (!metrics && Owner)
        metrics = Owner->Metrics;
    if (!isMarkup(type) || !metrics)
        return longestLine(text);
    const int rotation = props.Rotation == kRotationNotSet ? 0 : props.Rotation;
    const double width = type == rtRTF ? RtfTextWidth(*metrics, rotation, text)
                                       : HtmlTextWidth(*metrics, rotation, text);
    // A side that is not set (< 0) adds nothing.
    return std::max<int>(0, props.Margins.Left) + int(width)
        + std::max<int>(0, props.Margins.Right);
}

// Cross body columns are measured even when not Shown.
void TCol::SampleCellWidth()
{
    if ((Shown || CrossRole == htHorBody) && MeasureHead)
        AddWidthSample(HeadTextWidth());
}

// The format works on a copy, so Caption itself stays unformatted and can be measured again.
int TCol::HeadTextWidth() const
{
    AnsiString text = Caption;
    if (CaptionFormat)
        CaptionFormat->Apply(text, kUnlimited, kUnlimited, kUnlimited, false, 1);
    return measured(text, false);
}

// Measures first and clears second, because the text is made from the sums being cleared. The
// clearing happens even when nothing is measured, and it takes in the deeper levels too, since
// they start anew with this one.
void TCol::SampleTotalWidth(int level)
{
    if (Shown && TotalType != ttNone && TotalType != ttCalcNotShow && MeasureTotal && AutoFit)
        AddWidthSample(TotalTextWidth(level));
    ClearLevelTotals(level);
}

// Makes the total's text from LevelTotal and the number format alone, without running TotalFormat.
// Data types other than integer and float give 0, so they never widen the column.
int TCol::TotalTextWidth(int level) const
{
    const int rows = Owner && Owner->RowsOfLevel ? Owner->RowsOfLevel(level) : 0;
    const double value = LevelTotal(level, rows);
    AnsiString text;
    if (DataType == ftInteger)
        text = toAnsi(FormatFloat(QStringLiteral("0"), value));
    else if (DataType == ftFloat)
        text = FloatFormat.empty() ? VariantToText(Variant(value))
                                   : toAnsi(FormatFloat(fromAnsi(FloatFormat), value));
    else
        return 0;
    return measured(text, true);
}

namespace {

// Joins the decimal places of two amounts. kNoPlaces is neutral, kManyPlaces wins over every
// count, and otherwise the larger count holds: 2 and 3 give 3, as a sum needs the places of its
// finest addend.
std::int32_t combinedPlaces(std::int32_t a, std::int32_t b)
{
    if (a == TTtlSum::kNoPlaces)
        return b;
    if (b == TTtlSum::kNoPlaces)
        return a;
    if (a == TTtlSum::kManyPlaces || b == TTtlSum::kManyPlaces)
        return TTtlSum::kManyPlaces;
    return std::max(a, b);
}

constexpr std::int32_t kMostPlaces = 6;
// Below 2^52 a scaled amount and its rounding are exact integers.
constexpr double kExactScaled = 4503599627370496.0;

} // namespace

// Finds the fewest decimals that reproduce the value exactly, by scaling, rounding and scaling
// back. For 0.25 the tries give 0, then 0.3, then 25 / 100 = 0.25, so the result is 2. A value
// such as 1/3, one that is not finite, or one too large to scale exactly gives kManyPlaces.
std::int32_t TTtlSum::PlacesOf(double value)
{
    if (!std::isfinite(value))
        return kManyPlaces;
    double scale = 1.0;
    for (std::int32_t places = 0; places <= kMostPlaces; ++places, scale *= 10.0) {
        const double scaled = value * scale;
        if (!(std::fabs(scaled) < kExactScaled))
            return kManyPlaces;
        if (std::round(scaled) / scale == value)
            return places;
    }
    return kManyPlaces;
}

// Takes the amount and its places only. The Exist, NotNull and NotZero counts are not touched
// here, although averages and ColsIfApply depend on them.
void TTtlSum::Add(double value, std::int32_t places)
{
    addToSum(value);
    Places = combinedPlaces(Places, places);
}

// The other sum's compensation is added as an amount of its own; adding its two parts together
// beforehand could lose the small digits it was kept for.
void TTtlSum::Merge(const TTtlSum &other)
{
    addToSum(other.Sum);
    addToSum(other.Compensation);
    ExistCount += other.ExistCount;
    NotNullCount += other.NotNullCount;
    NotZeroCount += other.NotZeroCount;
    Places = combinedPlaces(Places, other.Places);
}

// Rounds the compensated sum to the places its addends had, which removes binary residue:
// 12.3400000001 with Places 2 gives 1234 / 100 = 12.34. With negative Places, or a sum that is not
// finite, there is nothing to round to and the sum is returned as it is.
double TTtlSum::Value() const
{
    const double sum = Sum + Compensation;
    if (Places < 0 || !std::isfinite(sum))
        return sum;
    double scale = 1.0;
    for (std::int32_t i = 0; i < Places; ++i)
        scale *= 10.0;
    // Beyond 15 digits the decimal is not the double's to keep: rounded, 1000000000014.195
    // would show as ...14.19.
    if (!(std::fabs(sum * scale) < 1e15))
        return sum;
    const double rounded = std::round(sum * scale) / scale;
    // Turns a negative zero, left when a tiny negative residue rounds away, into plain zero, so
    // that no minus sign can appear before it.
    return rounded == 0.0 ? 0.0 : rounded;
}

// Compensated summation: the digits lost in Sum + value are recovered from the larger operand and
// collected apart. Adding 1 to 1e16 leaves Sum at 1e16 and puts 1 in Compensation; adding -1e16
// then still yields 1. The bracketed order is essential, because algebraically these expressions
// are zero.
void TTtlSum::addToSum(double value)
{
    const double sum = Sum + value;
    // An infinite or NaN sum stays as it is; its compensation would only be NaN.
    if (std::isfinite(sum)) {
        if (std::fabs(Sum) >= std::fabs(value))
            Compensation += (Sum - sum) + value;
        else
            Compensation += (value - sum) + Sum;
    }
    Sum = sum;
}

// A negative kind uses the column's own TotalType; ColsIfApply passes a count kind instead.
// rowCount matters only to ttCount and ttAverage, the others use the counts stored with the sum.
// An average over no rows returns the sum rather than dividing by zero, and an unknown level gives
// 0.
double TCol::LevelTotal(int level, int rowCount, int kind) const
{
    if (level < 0 || std::size_t(level) >= LevelTotals.size())
        return 0.0;
    const TTtlSum &s = LevelTotals[std::size_t(level)];
    const double sum = s.Value();
    auto average = [sum](int count) { return count == 0 ? sum : sum / count; };
    switch (kind < 0 ? TotalType : TTtlType(kind)) {
    case ttSum:
    case ttSumExist:
    case ttSumVisible:
        return sum;
    case ttAverage:
        return average(rowCount);
    case ttAverageExist:
        return average(s.ExistCount);
    case ttAverageNotNull:
        return average(s.NotNullCount);
    case ttAverageNotZero:
        return average(s.NotZeroCount);
    case ttCount:
        return rowCount;
    case ttCountExist:
        return s.ExistCount;
    case ttCountNotNull:
        return s.NotNullCount;
    case ttCountNotZero:
        return s.NotZeroCount;
    default:
        return 0.0;
    }
}

void TCol::ClearLevelTotal(int level)
{
    if (level >= 0 && std::size_t(level) < LevelTotals.size())
        LevelTotals[std::size_t(level)] = TTtlSum {};
}

// Clears the given level and all deeper ones; a negative level clears everything.
void TCol::ClearLevelTotals(int fromLevel)
{
    for (int level = std::max(0, fromLevel); level < int(LevelTotals.size()); ++level)
        ClearLevelTotal(level);
}

// Decides by the count that fits the condition: non-null values, non-zero values, or existing ones
// by default. At zero the mode and ColsIfLevel take effect; otherwise the initial settings return,
// so a column hidden for one group can reappear in the next. It must run while the level's counts
// are still there, because cleared counts look like an empty column.
void TCol::ColsIfApply(int level)
{
    TTtlType kind = ttCountExist;
    if (ColsIfCondition == hicAllNullVal)
        kind = ttCountNotNull;
    else if (ColsIfCondition == hicAllZeroVal)
        kind = ttCountNotZero;
    // The row count can be 0 here, as none of the three count kinds reads it.
    if (LevelTotal(level, 0, kind) <= 0) {
        switch (ColsIfMode) {
        case rhtHide:
            Shown = true;
            Hidden = true;
            break;
        case rhtDel:
            Shown = false;
            break;
        case rhtShow:
            Shown = true;
            Hidden = false;
            break;
        default:
            break;
        }
        if (ColsIfLevel >= 0)
            OutlineLevel = ColsIfLevel;
    } else {
        Shown = ShownInit;
        Hidden = HiddenInit;
        OutlineLevel = OutlineLevelInit;
    }
}

int TCol::CrossBodyIndex() const
{
    if (CrossRole != htHorBody || !CrossCase)
        return -1;
    const auto &body = CrossCase->BodyCols;
    const auto it = std::find(body.begin(), body.end(), this);
    return it == body.end() ? -1 : int(it - body.begin());
}

// LevelCount has to be right before the first Add or Insert, since the TCol constructor sizes its
// arrays from it.
TCols::TCols(TRF *owner, int levelCount)
    : Owner(owner)
    , LevelCount(levelCount)
{ }

TCols::~TCols() = default;

TCol *TCols::Add()
{
    m_items.push_back(std::make_unique<TCol>(this));
    return m_items.back().get();
}

// An index outside the list is clamped, so the column goes to the front or the end. Columns are
// held by pointer, so the addresses of the others stay valid.
TCol *TCols::Insert(int index)
{
    index = std::clamp(index, 0, Count());
    return m_items.insert(m_items.begin() + index, std::make_unique<TCol>(this))->get();
}

// The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D. A bad source
// index does nothing, while a bad target is clamped.
void TCols::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        return;
    to = std::clamp(to, 0, Count() - 1);
    std::unique_ptr<TCol> column = std::move(m_items[std::size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(column));
}

int TCols::IndexOf(const TCol *column) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)].get() == column)
            return i;
    return -1;
}

TCol *TCols::FindByRef(std::string_view ref) const
{
    const int index = IndexOfRef(ref, 0);
    return index < 0 ? nullptr : GetItem(index);
}

// Only the column's side is put in upper case, so the match relies on ParseFieldRef returning its
// parts that way. Unlike MatchesName, the alias must always agree. To find the next match, call
// again with the last index plus one.
int TCols::IndexOfRef(std::string_view ref, int start) const
{
    const TFieldRef parsed = ParseFieldRef(ref);
    for (int i = std::max(0, start); i < Count(); ++i) {
        const TCol &col = *m_items[std::size_t(i)];
        if (StrUpper(col.Alias) == parsed.Table && StrUpper(col.FieldName) == parsed.Field)
            return i;
    }
    return -1;
}

// The body columns of the current cross case come first, so that inside a case its own column wins
// over one of the same name in the list.
TCol *TCols::FindByAliasField(
    const TCol *current, std::string_view alias, std::string_view field) const
{
    // Data sets of the server give their field names in their own case.
    auto matches = [&](const TCol *col) {
        return col && SameTextNoCase(col->FieldName, field) && SameTextNoCase(col->Alias, alias);
    };
    if (current && current->CrossCase)
        for (TCol *body : current->CrossCase->BodyCols)
            if (matches(body))
                return body;
    for (const auto &col : m_items)
        if (matches(col.get()))
            return col.get();
    return nullptr;
}

// Counts from 1, and a smaller n is taken as 1. Returns null when the page shows fewer columns.
TCol *TCols::NthShownOnPage(int n, int page) const
{
    int seen = 0;
    for (const auto &col : m_items)
        if (col->IsShownOnPage(page) && ++seen >= std::max(1, n))
            return col.get();
    return nullptr;
}

// Adds up the spans of the shown columns before the n-th. With spans 2, 3 and 1, column 2 starts
// at 3 and ends at 5. When no column is the n-th, the result is the full span of the page,
// whatever start says.
int TCols::PagePosition(int n, int page, bool start) const
{
    int sum = 0;
    int seen = 0;
    for (const auto &col : m_items) {
        if (!col->IsShownOnPage(page))
            continue;
        if (++seen == n)
            return start ? sum + 1 : sum + col->MaskSpan;
        sum += col->MaskSpan;
    }
    return sum;
}

// Columns with AutoFit are passed over unless all is set.
void TCols::ClampWidths(bool all)
{
    for (const auto &col : m_items)
        if (all || !col->AutoFit)
            col->ClampWidth();
}

// Columns with the role htSimpleField are checked even when not Shown, so one removed by rhtDel
// can come back at a later call. A condition with neither a mode nor an outline level has nothing
// to do and is skipped.
void TCols::ApplyColsIf(int level)
{
    for (const auto &col : m_items)
        if ((col->Shown || col->CrossRole == htSimpleField) && col->ColsIfCondition != hicNone
            && (col->ColsIfMode != rhtNone || col->ColsIfLevel >= 0))
            col->ColsIfApply(level);
}

// Goes before the first entry with a larger CalcIndex, so equal indexes keep the order in which
// they were added. The list only points to the columns; Remove takes out the entry and does not
// delete the column.
void TCalcCols::InsertSorted(TCol *column)
{
    const auto it = std::find_if(Items.begin(), Items.end(), [column](const TCol *entry) {
        return entry->CalcProps.CalcIndex > column->CalcProps.CalcIndex;
    });
    Items.insert(it, column);
}

void TCalcCols::Remove(TCol *column)
{
    const auto it = std::find(Items.begin(), Items.end(), column);
    if (it != Items.end())
        Items.erase(it);
}

// Spans are at least 1, which the layout loops need to move forward. Cells of a row must be added
// from left to right, since CalcMaskCols keeps that order; it also sorts Items, so the returned
// reference should not be used after it.
TCellDesc &TCellDescs::Add(
    TCol *column, int maskRow, int maskCols, int maskRows, int crossIndex, int crossColIndex)
{
    TCellDesc &desc = Items.emplace_back();
    desc.Column = column;
    desc.MaskRow = maskRow;
    desc.MaskCols = std::max(1, maskCols);
    desc.MaskRows = std::max(1, maskRows);
    desc.CrossIndex = crossIndex;
    desc.CrossColIndex = crossColIndex;
    return desc;
}

// How far a cell must move right because cells from upper rows reach down into its place. A cell
// in row 0 at column 0 with 2 columns and 2 rows pushes the first cell of row 1 to column 2.
int TCellDescs::CoveredWidth(int row, int position) const
{
    int covered = 0;
    // Repeated until a pass finds nothing more, because the next blocking cell may stand earlier
    // in the list than the one just passed.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TCellDesc &upper : Items) {
            if (upper.MaskRow < row && upper.MaskRow + upper.MaskRows - 1 >= row
                && upper.FirstCol == position + covered) {
                covered += upper.MaskCols;
                moved = true;
            }
        }
    }
    return covered;
}

// Works in two steps: cells are first placed in raw column units, then the raw borders are reduced
// to the distinct ones. One cell of 4 columns above two of 2 has the borders 0, 2 and 4, so it
// covers mask columns 0 to 1, the lower cells 0 and 1, and MaskColCount is 2. MaskCols keeps its
// raw value.
void TCellDescs::CalcMaskCols()
{
    std::stable_sort(Items.begin(), Items.end(),
        [](const TCellDesc &a, const TCellDesc &b) { return a.MaskRow < b.MaskRow; });
    // Rows not placed yet must not count as upper rows.
    for (TCellDesc &desc : Items)
        desc.FirstCol = desc.LastCol = -1;
    int position = 0;
    int row = -1;
    for (TCellDesc &desc : Items) {
        if (desc.MaskRow != row) {
            row = desc.MaskRow;
            position = 0;
        }
        // Checked before each cell, not just at the start of a row, as a cell from above can also
        // block the middle.
        position += CoveredWidth(row, position);
        desc.FirstCol = position;
        desc.LastCol = position + desc.MaskCols - 1;
        position += desc.MaskCols;
    }
    std::vector<int> bounds;
    for (const TCellDesc &desc : Items) {
        bounds.push_back(desc.FirstCol);
        bounds.push_back(desc.LastCol + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    MaskColCount = 0;
    MaskRowCount = 0;
    for (TCellDesc &desc : Items) {
        const int last = desc.LastCol;
        desc.FirstCol
            = int(std::lower_bound(bounds.begin(), bounds.end(), desc.FirstCol) - bounds.begin());
        // The last column is inclusive: the first border beyond it closes the cell, and one less
        // is its mask column.
        desc.LastCol
            = int(std::upper_bound(bounds.begin(), bounds.end(), last) - bounds.begin()) - 1;
        MaskColCount = std::max(MaskColCount, desc.LastCol + 1);
        MaskRowCount = std::max(MaskRowCount, desc.MaskRow + desc.MaskRows);
    }
}

// A row is one sheet row high unless a cross starting in it needs more. Crosses are the cells
// without a Column but with a CrossIndex, and their height comes from the CrossRows callback if it
// is set.
int TCellDescs::RowHeight(int row) const
{
    int height = 1;
    for (const TCellDesc &desc : Items)
        if (desc.MaskRow == row && !desc.Column && desc.CrossIndex >= 0 && CrossRows)
            height = std::max(height, CrossRows(desc.CrossIndex));
    return height;
}

// Turns mask rows into sheet rows, using the MaskRowCount of CalcMaskCols. With row heights 1, 3
// and 1, a cell in row 1 spanning two rows gets offset 1 and height 4, and SheetRowCount is 5.
void TCellDescs::CalcWidths()
{
    std::vector<int> heights(std::size_t(std::max(0, MaskRowCount)));
    SheetRowCount = 0;
    for (int row = 0; row < MaskRowCount; ++row) {
        heights[std::size_t(row)] = RowHeight(row);
        SheetRowCount += heights[std::size_t(row)];
    }
    for (TCellDesc &desc : Items) {
        int offset = 0;
        for (int row = 0; row < desc.MaskRow && row < MaskRowCount; ++row)
            offset += heights[std::size_t(row)];
        int height = 0;
        for (int row = desc.MaskRow; row < desc.MaskRow + desc.MaskRows && row < MaskRowCount;
             ++row)
            height += heights[std::size_t(row)];
        desc.SheetRowOffset = offset;
        desc.SheetRowHeight = height;
    }
}

// What the cells ending in this column still need after the columns to their left: a cell over
// columns 0 and 1 that wants 5, with column 0 already 2 wide, asks for 3. The widest demand wins,
// and 1 is the minimum.
int TCellDescs::MaskColumnWidth(int column, const std::vector<int> &widths) const
{
    int width = 1;
    for (const TCellDesc &desc : Items) {
        if (desc.LastCol != column)
            continue;
        int given = 0;
        for (int k = desc.FirstCol; k < column; ++k)
            given += widths[std::size_t(k)];
        width = std::max(width, desc.ColCount - given);
    }
    return width;
}

// Lets crosses widen the mask columns they stand in and gives the cells above and below the same
// width. A cross of 3 columns under a heading of one mask column makes that column 3 wide, so the
// heading's ColCount becomes 3 too. If no cross differs from its MaskCols, the plain spans remain.
void TCellDescs::CalcColCounts()
{
    bool differs = false;
    for (TCellDesc &desc : Items) {
        desc.ColCount = desc.MaskCols;
        if (!desc.Column && desc.CrossIndex >= 0 && CrossCols) {
            desc.ColCount = CrossCols(desc.CrossIndex);
            differs = differs || desc.ColCount != desc.MaskCols;
        }
    }
    if (!differs)
        return;
    std::vector<int> widths(std::size_t(std::max(0, MaskColCount)), 1);
    // Must go from left to right, since each width is computed from the final widths before it.
    for (int k = 0; k < MaskColCount; ++k)
        widths[std::size_t(k)] = MaskColumnWidth(k, widths);
    for (TCellDesc &desc : Items) {
        int sum = 0;
        for (int k = desc.FirstCol; k <= desc.LastCol; ++k)
            sum += widths[std::size_t(k)];
        desc.ColCount = sum;
    }
}

namespace {

// RTF has its own escaping; every other type goes through EscapeHtml with the line break that
// suits the report. The two flags are filled by the call but not needed here.
void escapeFor(const TRF &run, AnsiString &text)
{
    if (run.ReportType == rtRTF) {
        EscapeRtf(text);
        return;
    }
    bool markup = false;
    bool html = false;
    AnsiString lineBreak;
    GetMarkupLineBreak(run, true, markup, lineBreak, html);
    EscapeHtml(text, lineBreak, false);
}

// Set while a column's format string runs: a reference back to the column itself reads the
// plain value instead of running the format again.
struct FormatGuard
{
    explicit FormatGuard(std::vector<const TCol *> &active, const TCol *col)
        : m_active(active)
    {
        m_active.push_back(col);
    }
    ~FormatGuard() { m_active.pop_back(); }
    std::vector<const TCol *> &m_active;
};

// A stack rather than a single flag, because formats can nest: if A's format reads B and B's reads
// A again, A is found further down and gives its plain value, which ends the recursion.
std::vector<const TCol *> &activeFormats()
{
    static std::vector<const TCol *> active;
    return active;
}

} // namespace

// Sources are tried in a fixed order and the first that applies ends the method: finished pack
// text, fixed text, format commands, null text, ValueTexts, then the data type. A negative level
// means a body cell, others a total, which skips the first two. Escaping is done here only for
// fixed text and for the plain text at the end.
void ValueToCellText(AnsiString &result, TRF &run, TCol &column, int columnIndex,
    const Variant &value, int level, int width, bool escape, const AnsiString &format)
{
    (void)columnIndex;
    if (level < 0 && column.Packed && column.PackTextMade) {
        result = column.CellText;
        return;
    }
    if (level < 0 && column.HasFixedText) {
        result = column.FixedText;
        if (escape)
            escapeFor(run, result);
        return;
    }
    const std::unique_ptr<TFormatCommands> &commands
        = level < 0 ? column.BodyFormat : column.TotalFormat;
    auto &active = activeFormats();
    if (commands && std::find(active.begin(), active.end(), &column) == active.end()) {
        const FormatGuard guard(active, &column);
        TVornBuildState &state = VornBuildState();
        TCol *const savedColumn = state.CurrentColumn;
        // Saved before Value is overwritten, because the commands read the cell through the column
        // and VornBuildState. All three are restored on both ways out, so that an exception does
        // not leave the column with a foreign value.
        const Variant savedValue = column.Value;
        Variant *const savedRef = column.ValueRef;
        column.Value = value;
        column.ValueRef = &column.Value;
        state.CurrentColumn = &column;
        try {
            commands->Apply(result, kUnlimited, kUnlimited, width, true, level);
        } catch (...) {
            column.Value = savedValue;
            column.ValueRef = savedRef;
            state.CurrentColumn = savedColumn;
            throw;
        }
        column.Value = savedValue;
        column.ValueRef = savedRef;
        state.CurrentColumn = savedColumn;
        return;
    }
    Variant shown = value;
    // In a total cell the passed value counts only when the column has no total of its own;
    // otherwise the level's total replaces it.
    if (level >= 0 && column.TotalType != ttNone && column.TotalType != ttCalcNotShow) {
        const TCols *cols = column.Owner;
        const int rows = cols && cols->RowsOfLevel ? cols->RowsOfLevel(level) : 0;
        shown = Variant(column.LevelTotal(level, rows));
    }
    // Comes before ValueTexts, so a null is always shown as NullText and no entry there can
    // replace it.
    if (shown.isNull() || shown.isEmpty()) {
        result = column.NullText;
        return;
    }
    // The first equal entry wins. An entry that can't be compared with the value is passed over,
    // and the later ones are still tried.
    for (const auto &[match, text] : column.ValueTexts) {
        bool same = false;
        try {
            same = VarCompareValue(shown, match) == vrEqual;
        } catch (const std::exception &) {
            same = false;
        }
        if (same) {
            result = text;
            return;
        }
    }
    // A format given by the caller takes precedence over the column's FloatFormat. It serves both
    // floats and date-times; integers and booleans ignore it.
    const AnsiString &pattern = format.empty() ? column.FloatFormat : format;
    try {
        switch (column.DataType) {
        case ftInteger:
            result = std::to_string(shown.toInt64());
            return;
        case ftBoolean: {
            bool yes = false;
            try {
                yes = shown.toBool();
            } catch (const std::exception &) {
                yes = false;
            }
            result = yes ? column.TrueText : column.FalseText;
            return;
        }
        case ftFloat:
            result = pattern.empty() ? VariantToText(shown)
                                     : toAnsi(FormatFloat(fromAnsi(pattern), shown.toDouble()));
            return;
        case ftDateTime:
            result = pattern.empty()
                ? VariantToText(shown)
                : toAnsi(FormatDateTime(fromAnsi(pattern), shown.toDateTime()));
            return;
        default:
            break;
        }
    } catch (const std::exception &) {
        // A value that does not read as the column's kind prints as text.
    }
    result = VariantToText(shown);
    if (escape)
        escapeFor(run, result);
}

} // namespace kiv
