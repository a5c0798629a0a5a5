// The column set-up of the prepare stage: one column per field of each data set and per
// calculated field, each taking its settings from the latest column key that names it.

#include "platform/core/exceptions.h"
#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <cmath>

namespace kiv {

namespace {

// The flag bits the column keys' sub-keys set.
constexpr std::int32_t kHeadBit = 1, kTotalBit = 2, kBodyBit = 4;
constexpr std::int32_t kLeftBit = 8, kTopBit = 16, kRightBit = 32, kBottomBit = 64;
constexpr std::int32_t kCenterBit = 128, kMiddleBit = 256;
// The order here is the side numbering used throughout: index 0 is left, 1 top, 2 right and 3
// bottom. cellProps uses the same index for the widths, colours and line styles and for the mask 1
// << side, so reordering this table would attach keys to the wrong side.
constexpr std::int32_t kSideBits[4] = {kLeftBit, kTopBit, kRightBit, kBottomBit};
// Border and margin widths without a key or with an empty argument, in twips.
constexpr std::int16_t kDefaultLine = 10;

// A whole number, or the fallback.
int wholeOr(const AnsiString &text, int fallback)
{
    // The whole trimmed text has to parse as an integer; an empty argument or a word gives the
    // fallback.
    bool ok = false;
    const int value = fromAnsi(TrimText(text)).toInt(&ok);
    return ok ? value : fallback;
}

// The sub-key's argument among the sub-keys that follow the key at the position.
bool subKeyArg(const TVornPars &pars, int position, int subKey, AnsiString &arg)
{
    const TVornPar *key = pars.GetItem(position);
    if (!key)
        return false;
    // Skips the key and its own arguments: a key at token 10 with two arguments has its first
    // sub-key at token 13.
    int i = position + ArgCount(key->KeyIndex) + 1;
    bool found = false;
    while (const TVornPar *token = pars.GetItem(i)) {
        // A token with a Kind below 1 ends this key's sub-keys, so a later key's sub-keys are not
        // picked up.
        if (token->Kind < 1)
            break;
        if (token->KeyIndex == subKey) {
            // The search goes on after a hit, so of repeated sub-keys the last one decides.
            // Without a hit arg keeps what the caller put in it.
            arg = pars.GetText(i + 1);
            found = true;
        }
        i += ArgCount(token->KeyIndex) + 1;
    }
    return found;
}

// The number column of the calculated column, none for others.
const TNumberColumn *numberColumn(TBuildRun &state, const TCol &column)
{
    // "@" is the alias CreateColumnsOfData gives to calculated fields, so a data column of the
    // same name is not taken for a number column.
    if (column.Alias != "@")
        return nullptr;
    const AnsiString ref = "@." + column.FieldName;
    // The result points into state.NumberColumns, so it holds only as long as that list is left
    // unchanged.
    for (const TNumberColumn &entry : state.NumberColumns)
        if (SameTextNoCase(entry.Ref, ref))
            return &entry;
    return nullptr;
}

// A constant's text: trimmed, and its quotes taken off.
AnsiString unquoted(const AnsiString &text)
{
    AnsiString value = TrimText(text);
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // One matching pair is removed and blanks inside it stay, so "' a '" becomes " a ".
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"')
        && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Fills one column from the keys that name it. Apply runs the private steps in a fixed order,
// since later ones read what earlier ones stored in the column. The alias and field name are
// copied at construction and are the search terms of each lookup, so both must be set on the
// column before the object is made.
class TColumnSetup
{
public:
    TColumnSetup(TRF &run, TReportPart &part, TCol &column)
        : m_run(run)
        , m_part(part)
        , m_state(BuildRun(run))
        , m_col(column)
        , m_keys(run, &m_state.PrepArgs)
        , m_letter(column.Alias)
        , m_field(column.FieldName)
    { }

    // The keys in their order; totalsGiven set when the column gets a total kind.
    void Apply(bool &totalsGiven);

private:
    bool has(int key, std::int32_t allOf = kNoFlagTest, std::int32_t anyOf = kNoFlagTest)
    {
        // A hit also leaves the found key's flags in m_keys.LastKeyFlags, which alignments reads
        // straight afterwards.
        return m_keys.HasKeyForField(m_letter, m_field, key, 0, allOf, anyOf);
    }
    bool arg(int key, AnsiString &value, std::int32_t allOf = kNoFlagTest)
    {
        return m_keys.KeyArgForField(m_letter, m_field, key, value, 0, allOf);
    }
    int length(const AnsiString &text)
    {
        // Converts from the unit of the arguments to the working unit and rounds to the nearest
        // whole one, with halves going away from zero.
        return int(std::lround(
            LengthToUnits(text, m_run.ArgUnit, m_run.WorkUnit, double(m_run.CharWidth))));
    }

    void totals();
    void texts();
    void widths();
    // The layer is one of kHeadBit, kBodyBit and kTotalBit. It selects which keys count and must
    // match the properties passed in.
    void cellProps(TCellProp &p, std::int32_t layer);
    void visibility();
    void sideSeparators();
    void alignments();
    void formats();

    // The run, part and column are held by reference, so the object must not outlive them;
    // CreateColumnsOfData uses it as a temporary.
    TRF &m_run;
    TReportPart &m_part;
    TBuildRun &m_state;
    TCol &m_col;
    TColumnKeyLookup m_keys;
    AnsiString m_letter, m_field;
};

// Runs before visibility, which may replace ttNone by ttCalcNotShow. An explicit total key comes
// before the default rule, so NOTOTAL is looked at only when no total key names the column.
void TColumnSetup::totals()
{
    TCol &c = m_col;
    AnsiString word, unused;
    if (!m_part.TotalsOn) {
        c.TotalType = ttNone;
    } else if (m_keys.PrepKeyArgsForField(m_letter, m_field, keyTotal, word, unused)) {
        c.TotalType = TTtlType(KeyArgValueIndex(keyTotal, 1, TrimText(word)));
        // The kinds from ttSum to ttAverageNotZero are tested as one range, so this relies on the
        // order of the enumeration. A column that is not numeric loses such a kind, while kinds
        // outside the range stay.
        if (c.TotalType >= ttSum && c.TotalType <= ttAverageNotZero && !c.Numeric)
            c.TotalType = ttNone;
    } else {
        // Numeric columns are summed by default. Number columns are left out of that default,
        // though an explicit total key can still give them a kind.
        const bool sums = c.Numeric && !has(keyNOTOTAL) && numberColumn(m_state, c) == nullptr;
        c.TotalType = sums ? ttSum : ttNone;
    }
    // -1 means that no level was given; an argument that is not a whole number ends up the same.
    c.TotalLevel = -1;
    if (m_part.TotalsOn
        && m_keys.PrepKeyArgsForField(m_letter, m_field, keyTotalLevel, word, unused))
        c.TotalLevel = wholeOr(word, -1);
}

void TColumnSetup::texts()
{
    TCol &c = m_col;
    // NULL's type sub-keys: STRING (also every type without its own), FLOAT, INTEGER, BOOLEAN,
    // DATETIME.
    std::int32_t typeBit = 1;
    switch (c.DataType) {
    case ftFloat:
        typeBit = 2;
        break;
    case ftInteger:
        typeBit = 4;
        break;
    case ftBoolean:
        typeBit = 8;
        break;
    case ftDateTime:
        typeBit = 16;
        break;
    default:
        break;
    }
    // The type bit is part of the lookup, so for an integer column the key must carry bit 4, and
    // one with just the FLOAT bit 2 is passed over. NullTextGiven keeps a given text apart from
    // the default below, even when both read "Null".
    c.NullTextGiven = arg(keyNULL, c.NullText, typeBit);
    if (!c.NullTextGiven)
        c.NullText = "Null";

    // Every REPLACE naming the column, the latest first, up to an exclusion.
    c.ValueTexts.clear();
    AnsiString value, text;
    for (int skip = 0; m_keys.KeyArgsForField(m_letter, m_field, keyReplace, value, text, skip);
         ++skip) {
        // The text to be replaced is converted to the column's own data type, so the stored pair
        // holds a typed value and not the raw argument.
        Variant typed;
        TypedTextToVariant(typed, value, c.DataType, TrimMode::Trim);
        c.ValueTexts.emplace_back(std::move(typed), text);
    }

    AnsiString format;
    // FloatFormat serves dates as well as floating-point numbers, and the data type decides which
    // key fills it. Integer and boolean columns have it cleared, and for other types this step
    // leaves it alone.
    if (c.DataType == ftDateTime) {
        arg(keyDATE, format);
        c.FloatFormat = format;
    } else if (c.DataType == ftFloat) {
        arg(keyFLOAT, format);
        c.FloatFormat = format;
    } else if (c.DataType == ftInteger || c.DataType == ftBoolean) {
        c.FloatFormat.clear();
    }
    if (!arg(keyTRUE, c.TrueText))
        c.TrueText = "True";
    if (!arg(keyFALSE, c.FalseText))
        c.FalseText = "False";
    c.ClearLevelTotals(0);
}

void TColumnSetup::widths()
{
    TCol &c = m_col;
    AnsiString text;
    // -1 stands for no fixed width, and the test before AutoFit is set depends on it.
    c.Width = -1;
    if (arg(keyWIDTH, text)) {
        text = TrimText(text);
        if (!text.empty() && text.back() == '%')
            text.pop_back();
        c.Width = length(text);
    }
    c.AutoFit = false;
    c.ChangeMaskSpan = false;
    c.AutoFitPercent = 100.0;
    c.MeasureHead = c.MeasureTotal = true;
    // The lookup returns an index into the executed keys, or a negative number when no key names
    // the column. The position stored there leads to the key's tokens.
    const int autoWidth = m_keys.FindKeyForField(m_letter, m_field, keyAUTOWIDTH);
    if (autoWidth >= 0) {
        const int position = m_run.Pars->Executed[std::size_t(autoWidth)].Position;
        // The accuracy is the key's second argument, two tokens after the key itself.
        const AnsiString accuracy = TrimText(m_run.Pars->GetText(position + 2));
        // An empty or non-finite accuracy leaves the 100 percent set above.
        if (const double percent = accuracy.empty() ? NAN : StrToFloatPoint(accuracy);
            std::isfinite(percent))
            c.AutoFitPercent = percent;
        AnsiString sub;
        if (subKeyArg(*m_run.Pars, position, parAutoWidthExclude, sub)) {
            // Plain substring tests, so one argument such as "HEAD,TOTAL" turns off the measuring
            // of both.
            const AnsiString upper = StrUpper(sub);
            c.MeasureHead = upper.find("HEAD") == AnsiString::npos;
            c.MeasureTotal = upper.find("TOTAL") == AnsiString::npos;
        }
        if (subKeyArg(*m_run.Pars, position, parAutoWidthStyle, sub))
            c.ChangeMaskSpan = StrUpper(TrimText(sub)) == "CHANGEMASKSPAN";
        // A fixed width leaves nothing to measure.
        if (c.Width < 0) {
            c.AutoFit = true;
            // The part's flags gather over its columns: one column that fits itself is enough to
            // set them, and a later column does not clear them.
            m_part.AutoWidth = true;
            m_part.AutoMaskSpan = m_part.AutoMaskSpan || c.ChangeMaskSpan;
        }
    }
    // -1 means no limit on that side.
    c.MinWidth = arg(keyMINWIDTH, text) ? length(text) : -1;
    c.MaxWidth = arg(keyMAXWIDTH, text) ? length(text) : -1;
}

// Fills one layer of the column's cells, taking run-wide or fixed defaults where no key applies.
// For the head and the total just the first level is filled; CopyLevelStyles later spreads it to
// the other levels.
void TColumnSetup::cellProps(TCellProp &p, std::int32_t layer)
{
    AnsiString text;
    p.FontColor = arg(keyColor, text, layer) ? ParseColor(text) : kCellNoColor;
    p.BgColor = arg(keyBgColor, text, layer) ? ParseColor(text) : kCellNoColor;
    p.FontName = arg(keyFont, text, layer) ? text : m_run.FontName;
    if (arg(keySize, text, layer))
        CellPropSetFontSize(p, text);
    else
        p.FontSize = m_run.FontSize;
    if (arg(keyStyle, text, layer))
        CellPropSetStyle(p, StrUpper(text));
    else
        CellPropSetStyleBits(p, m_run.FontStyle);
    // Unlike the other settings this one has no default branch: without a key the rotation already
    // in p stays. An argument that is not a whole number gives 0.
    if (arg(keyRotate, text, layer))
        p.Rotation = std::int16_t(wholeOr(text, 0));
    const double charWidth = double(m_run.CharWidth);
    for (int side = 0; side < 4; ++side) {
        // Both the layer and the side are asked for: the left side of the body is 4 | 8 = 12, the
        // bottom side of the head 1 | 64 = 65.
        const std::int32_t bits = layer | kSideBits[side];
        // The setters take the side as a bit: 1 left, 2 top, 4 right, 8 bottom.
        const int mask = 1 << side;
        // A key with a blank argument counts as no key for the width, so that side gets the
        // default line.
        if (arg(keyBorder, text, bits) && !TrimText(text).empty())
            CellPropSetBorderWidths(p, text, mask, charWidth);
        else
            p.Borders.Widths.Side(side) = kDefaultLine;
        p.Borders.Colors[std::size_t(side)]
            = arg(keyBorderColor, text, bits) ? ParseColor(text) : kCellNoColor;
        p.Borders.LineStyles[std::size_t(side)]
            = arg(keyBorderStyle, text, bits) ? TLineStyle(ParseLineStyle(text)) : lsNone;
        if (arg(keyMarg, text, bits) && !TrimText(text).empty())
            CellPropSetMargins(p, text, mask, charWidth);
        else
            p.Margins.Side(side) = kDefaultLine;
    }
}

// Needs the total kind from totals, because a conditional column without one is given one here.
void TColumnSetup::visibility()
{
    TCol &c = m_col;
    AnsiString condition, mode;
    c.ColsIfCondition = hicNone;
    c.ColsIfMode = rhtNone;
    c.ColsIfLevel = -1;
    if (m_keys.PrepKeyArgsForField(m_letter, m_field, keyColsIf, condition, mode)) {
        c.ColsIfCondition = THideIfColCond(KeyArgValueIndex(keyColsIf, 1, TrimText(condition)));
        c.ColsIfMode = ResolveHideMode(
            m_run.ReportType, TRowHideType(KeyArgValueIndex(keyColsIf, 2, TrimText(mode))));
        // LastPrepKey belongs to the lookup just made, so it has to be read before any other
        // prepare key is looked up.
        c.ColsIfLevel = m_keys.LastPrepKey->PrepFlag;
        // A condition takes effect only with something to do, either a hide mode or a level of 0
        // or more.
        if (c.ColsIfCondition != hicNone && (c.ColsIfMode != rhtNone || c.ColsIfLevel >= 0)) {
            m_part.ColsIf = true;
            // The condition needs a total kind even where none is to be shown. This also makes
            // Apply report totals for the column.
            if (c.TotalType == ttNone)
                c.TotalType = ttCalcNotShow;
        }
    }
    c.Shown = true;
    c.Hidden = false;
    if (has(keyHide))
        c.Shown = false;
    else if (has(keyNOVISIBLE))
        c.Shown = false;
    AnsiString word;
    // A column mode that resolves to something other than rhtNone overrides the two hide keys
    // above.
    if (arg(keyCols, word)) {
        const TRowHideType cols = ResolveHideMode(
            m_run.ReportType, TRowHideType(ParseHideMode(StrUpper(TrimText(word)))));
        if (cols != rhtNone) {
            // Shown and Hidden are separate: rhtHide gives a column with both set, rhtShow one
            // with just Shown, and other modes take the column out by clearing Shown.
            c.Shown = cols == rhtHide || cols == rhtShow;
            c.Hidden = cols == rhtHide;
        }
    }
    // A missing or non-numeric level becomes -1, and the Init copy starts out equal to the level.
    c.OutlineLevel = c.OutlineLevelInit = arg(keyColsLevel, word) ? wholeOr(word, -1) : -1;
}

void TColumnSetup::sideSeparators()
{
    TCol &c = m_col;
    // The defaults go in first, so a part without a rule list, or a column no rule names, ends
    // with 32000 lines and empty texts.
    c.SideSepLines = c.VertSepLines = 32000;
    c.SideSepLeft.clear();
    c.SideSepRight.clear();
    c.VertSepTop.clear();
    c.VertSepBottom.clear();
    TIfMoreLines *rules = m_part.List<TIfMoreLines>(TPartList::IfMoreLines);
    if (!rules)
        return;
    // The two directions are looked up independently, so a column can have one, both or neither.
    // The first text goes to the left or top, the second to the right or bottom.
    if (TIfMoreLine *rule = rules->FindForField(ifmHorSep, 0, 0, m_letter, m_field)) {
        c.SideSepLines = rule->IfmLines;
        c.SideSepLeft = rule->IfmText1;
        c.SideSepRight = rule->IfmText2;
    }
    if (TIfMoreLine *rule = rules->FindForField(ifmVerSep, 0, 0, m_letter, m_field)) {
        c.VertSepLines = rule->IfmLines;
        c.VertSepTop = rule->IfmText1;
        c.VertSepBottom = rule->IfmText2;
    }
}

void TColumnSetup::alignments()
{
    TCol &c = m_col;
    const TNumberColumn *number = numberColumn(m_state, c);
    struct TLayer
    {
        TCellProp &Props;
        std::int32_t Bit;
    };
    // The table refers to the first head and total entries, so both vectors must hold at least one
    // element by now.
    const TLayer layers[] = {{c.HeadCellProps[0], kHeadBit}, {c.BodyCellProp, kBodyBit},
        {c.TotalCellProps[0], kTotalBit}};
    for (const TLayer &layer : layers) {
        const bool body = layer.Bit == kBodyBit;
        // Horizontal and vertical alignment are looked up separately, so they can come from two
        // different keys: the latest with a horizontal flag and the latest with a vertical one.
        if (has(keyAlign, layer.Bit, kLeftBit | kRightBit | kCenterBit)) {
            // The flags have to be read before the next lookup replaces them. If a key carries
            // several, left wins over centre and centre over right.
            const std::int32_t flags = m_keys.LastKeyFlags;
            layer.Props.HAlign = flags & kLeftBit ? haLeft
                : flags & kCenterBit              ? haCenter
                                                  : haRight;
        } else if (layer.Bit == kHeadBit) {
            layer.Props.HAlign = haCenter;
        } else if (body && number) {
            // A number column's own alignment applies to its body cells; its total cells follow
            // the numeric rule below.
            layer.Props.HAlign = number->HAlign;
        } else {
            layer.Props.HAlign = c.Numeric ? haRight : haLeft;
        }
        if (has(keyAlign, layer.Bit, kTopBit | kBottomBit | kMiddleBit)) {
            const std::int32_t flags = m_keys.LastKeyFlags;
            // With several flags, top wins over middle and middle over bottom.
            layer.Props.VAlign = flags & kTopBit ? vaTop : flags & kMiddleBit ? vaMiddle : vaBottom;
        } else {
            layer.Props.VAlign = body && number ? number->VAlign : vaTop;
        }
    }
}

void TColumnSetup::formats()
{
    TCol &c = m_col;
    AnsiString text;
    // Both formats are dropped first, so a layer without a format key ends with none.
    c.BodyFormat.reset();
    c.TotalFormat.reset();
    if (arg(keyFormat, text, kBodyBit))
        c.BodyFormat = CompileFormatString(text, &m_run, true);
    if (arg(keyFormat, text, kTotalBit)) {
        c.TotalFormat = CompileFormatString(text, &m_run, true);
        m_part.HasTotalFormat = true;
    }
}

// The order matters: totals comes before visibility, which may change the total kind, and
// totalsGiven and the Init copies are taken only after visibility has settled the values.
void TColumnSetup::Apply(bool &totalsGiven)
{
    TCol &c = m_col;
    totals();
    texts();
    widths();
    cellProps(c.BodyCellProp, kBodyBit);
    cellProps(c.HeadCellProps[0], kHeadBit);
    cellProps(c.TotalCellProps[0], kTotalBit);
    AnsiString text;
    c.AddWidth = arg(keyADDWIDTH, text) ? length(text) : 0;
    c.MaxLines = arg(keyMAXLINES, text) ? StrToInt(fromAnsi(TrimText(text))) : -1;
    visibility();
    // The flag is raised here but not lowered, so one variable can collect the answer over many
    // columns.
    if (c.TotalType != ttNone)
        totalsGiven = true;
    // These copies keep the starting visibility beside the current one; ApplyColumnOrder changes
    // both when it takes a column out.
    c.ShownInit = c.Shown;
    c.HiddenInit = c.Hidden;
    c.RedNegatives = c.Numeric && !has(keyNORED);
    c.MaskSpan = c.BaseMaskSpan = arg(keyMaskSpan, text) ? StrToInt(fromAnsi(TrimText(text))) : 1;
    c.CrossRole = htSimpleField;
    sideSeparators();
    alignments();
    formats();
    // The hook is optional. It runs after the cell properties, alignments and formats are in
    // place, so it can build on them or replace them.
    if (const auto &read = PrepareHooks().ReadCellOptions) {
        read(m_run, c, 0);
        read(m_run, c, 1);
        read(m_run, c, 2);
    }
    c.SkipNull = has(keySkipNull);
    m_part.HasSkipNull = m_part.HasSkipNull || c.SkipNull;
}

// The item CURCOL: from the start, "," or ";" up to ",", ";" or the end.
bool namesCurCol(std::string_view upper)
{
    constexpr std::string_view word = "CURCOL";
    for (std::size_t at = upper.find(word); at != std::string_view::npos;
         at = upper.find(word, at + 1)) {
        // The separators keep longer words out: "A.X,CURCOL" matches, while "CURCOLS" and
        // "A.CURCOL" do not. A blank next to the word also prevents a match.
        const bool startOk = at == 0 || upper[at - 1] == ',' || upper[at - 1] == ';';
        const std::size_t end = at + word.size();
        const bool endOk = end == upper.size() || upper[end] == ',' || upper[end] == ';';
        if (startOk && endOk)
            return true;
    }
    return false;
}

bool listNames(const AnsiString &list, const TCol &column)
{
    bool included = false;
    // A match alone is not enough, since the entry found may exclude the column; included tells
    // the two apart.
    return FindInFieldList(0, 0, column.Alias, column.FieldName, list, included) >= 0 && included;
}

} // namespace

// The comparison is case-sensitive, so the caller passes text already in upper case, as
// BindColumnMarks does.
bool NamesCurCol(std::string_view fields)
{
    return namesCurCol(fields);
}

// Rebuilds the column's mark lists from nothing, so a repeated call adds no duplicates. The lists
// hold plain pointers into marks, which must outlive them and keep its cases where they are.
void BindColumnMarks(TMarks &marks, TCol &column)
{
    column.RowForMarks.clear();
    column.LevelForMarks.clear();
    column.RowMarkTargets.clear();
    column.LevelMarkTargets.clear();
    for (const auto &owned : marks.Items) {
        TMark &mark = *owned;
        const bool forColumn = listNames(mark.ForFields, column);
        // A negative level means a mark on rows; 0 and above ties it to that group level.
        if (forColumn)
            (mark.Level < 0 ? column.RowForMarks : column.LevelForMarks).push_back(&mark);
        const auto bind = [&](TMarkCaseRec &rec) {
            // CURCOL stands for the column being marked, so it counts only if the mark's own field
            // list includes this column.
            const bool byCurCol = forColumn && namesCurCol(StrUpper(rec.Fields));
            if (!listNames(rec.Fields, column) && !byCurCol)
                return;
            rec.CurColOnly = byCurCol;
            if (mark.Level < 0) {
                column.RowMarkTargets.push_back(&rec);
            } else {
                rec.MarkLevel = mark.Level;
                column.LevelMarkTargets.emplace_back(&rec, nullptr);
            }
        };
        for (TMarkCase &markCase : mark.Cases)
            bind(markCase.Rec);
        // The else case is bound after the ordinary cases, so it follows them in the target lists.
        if (mark.HasElse)
            bind(mark.ElseCase);
    }
}

// Adds one column per field and completes each before going on to the next. A negative dataIndex
// selects the calculated fields and leaves data unused. The caller's totalsGiven is passed
// through, so it gathers over several calls.
void CreateColumnsOfData(
    TRF &run, TReportPart &part, int dataIndex, TVornData *data, bool &totalsGiven)
{
    TBuildRun &state = BuildRun(run);
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!cols)
        return;
    // Index 0 gives "A", 1 gives "B", and -1 gives character 64, the "@" that numberColumn tests
    // for.
    const AnsiString letter(1, char(65 + dataIndex));
    // A null data set counts as having no fields, so the loop below does not dereference it.
    const int count
        = dataIndex < 0 ? int(state.CalcFields.size()) : (data ? data->FieldCount() : 0);
    // Created on first need and then kept, because the loop adds to it without a check.
    if (count > 0 && dataIndex < 0 && !part.CalcCols)
        part.CalcCols = std::make_unique<TCalcCols>();
    TMarks *marks = part.List<TMarks>(TPartList::Marks);
    TOutputRun *output = OutputOf(run);
    for (int i = 0; i < count; ++i) {
        TCol &c = *cols->Add();
        c.FieldIndex = i;
        c.Alias = letter;
        c.DataIndex = dataIndex;
        if (dataIndex < 0) {
            const TCalcFieldDef &def = state.CalcFields[std::size_t(i)];
            c.CalcProps.Source = def.Source;
            c.FieldName = def.Name;
            c.DataType = def.Type;
            // The length of the name serves as the default width: a name of 8 characters gives the
            // width of 8 characters in working units.
            c.DefaultWidth = int(std::lround(ConvertLength(
                double(def.Name.size()), muChar, run.WorkUnit, double(run.CharWidth))));
            c.CalcProps.CalcIndex = i;
            part.CalcCols->Add(&c);
            // The prefix is matched without regard to case. "const:'abc'" leaves "'abc'" after six
            // characters, and abc is stored; nothing is compiled for such a field.
            if (def.Formula.size() >= 6 && StrUpper(def.Formula.substr(0, 6)) == "CONST:") {
                TypedTextToVariant(c.CalcProps.ConstValue, unquoted(def.Formula.substr(6)),
                    c.DataType, TrimMode::Trim);
                // Replaces the source taken from the definition, so the column counts as a
                // constant from here on.
                c.CalcProps.Source = tsCalcConst;
                part.HasCalcConst = true;
            } else {
                c.CalcProps.Formula = CompileFormula(&run, def.Formula);
            }
        } else {
            c.CalcProps.Source = tsData;
            // FieldCount may exceed the number of field objects; such a column stays in the list
            // without a value field, name or type from the data.
            TVornField *field = i < data->Fields.Count() ? data->Fields.GetItem(i) : nullptr;
            c.ValueField = field;
            if (field) {
                c.FieldName = field->FieldName;
                c.DataType = NormaliseFieldType(field->FieldType);
                c.DefaultWidth = int(std::lround(ConvertLength(
                    double(field->DisplayWidth), muChar, run.WorkUnit, double(run.CharWidth))));
            }
        }
        // Has to be known before the set-up below, which derives totals, alignment and red
        // negatives from it.
        c.Numeric = c.DataType == ftInteger || c.DataType == ftFloat;
        TColumnSetup(run, part, c).Apply(totalsGiven);
        c.RowSpan.Mode = rstNoSet;
        if (const auto &initPack = PrepareHooks().InitColumnPack)
            initPack(run, c);
        // 0 means outside any together range; MarkTogetherRanges later sets 1 or 2.
        c.TogetherPos = 0;
        if (part.Marking && marks)
            BindColumnMarks(*marks, c);
        if (output) {
            // Only the first head and total entries are registered here, and only when the run
            // already has an output.
            output->Styles.FindOrAddCell(c.HeadCellProps[0], 'r');
            output->Styles.FindOrAddCell(c.TotalCellProps[0], 'r');
        }
    }
}

// The first source that applies wins: the two caption keys, then the number column's caption, then
// the cross heads, then the field name. A key with an empty argument still decides and gives an
// empty caption.
AnsiString ColumnCaptionText(TRF &run, const TCol &column)
{
    TBuildRun &state = BuildRun(run);
    TColumnKeyLookup keys(run, &state.PrepArgs);
    AnsiString caption;
    if (keys.KeyArgForField(column.Alias, column.FieldName, keyCap, caption))
        return caption;
    if (keys.KeyArgForField(column.Alias, column.FieldName, keyCOLTITLE, caption))
        return caption;
    if (const TNumberColumn *number = numberColumn(state, column))
        return number->Caption;
    if (column.CrossRole == htHorBody && column.CrossCase && column.CrossCase->Owner) {
        // A cross body column is captioned by placeholders for its head columns: heads A.Year and
        // A.Month give "[*A.Year] [*A.Month]".
        const THors &cross = *column.CrossCase->Owner;
        for (std::size_t i = 0; i < cross.HeadCols.size(); ++i) {
            const TCol *head = cross.HeadCols[i];
            caption += (i == 0 ? "[*" : " [*") + head->Alias + "." + head->FieldName + "]";
        }
        if (!cross.HeadCols.empty())
            return caption;
    }
    return column.FieldName;
}

void CompileColumnCaptions(TRF &run, TReportPart &part)
{
    TCols *cols = part.List<TCols>(TPartList::Cols);
    if (!cols)
        return;
    for (int i = 0; i < cols->Count(); ++i) {
        TCol &column = *cols->GetItem(i);
        column.Caption = ColumnCaptionText(run, column);
        column.CaptionFormat = CompileFormatString(column.Caption, &run, true);
    }
    // Called once after the loop, so the hook finds every caption of the part compiled.
    if (const auto &finish = PrepareHooks().FinishCrossHeads)
        finish(run, part);
}

} // namespace kiv
