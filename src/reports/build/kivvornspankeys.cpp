/*
 * Handles the COLSPAN, ROWSPAN, ROWHEIGHT and IFMORELINES keys of the report text and their
 * sub-keys. RegisterSpanKeys puts the handlers into the key table; a key's Start handler reads its
 * arguments and creates or stores an entry, and the sub-keys that follow refine the latest one.
 * Column unions and line rules go into lists of the current part, while row spans and height rules
 * collect in the run-wide TSpanKeyState. ROWSPAN and ROWHEIGHT also have End handlers, because
 * their result depends on what the sub-keys set in between.
 */
#include "reports/build/kivvornspankeys.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorncolkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <algorithm>
#include <array>
#include <climits>

namespace kiv {

// Made on first use and owned by the build state, so later calls return the same object. BuildRun
// throws std::logic_error when the run has no build state.
TSpanKeyState &SpanKeys(TRF &run)
{
    TBuildRun &build = BuildRun(run);
    if (!build.SpanKeys)
        build.SpanKeys = std::make_shared<TSpanKeyState>();
    return *build.SpanKeys;
}

// Reads a bound such as "NUM:3", in any letter case and with blanks around the number, as 3.
// Anything without the prefix, or with no number after it, gives -1, which startColSpan takes as a
// bound given by reference.
int UnionBoundNumber(std::string_view bound)
{
    const AnsiString trimmed = TrimText(bound);
    if (trimmed.size() < 4 || StrUpper(trimmed.substr(0, 4)) != "NUM:")
        return -1;
    return StrToIntDef(fromAnsi(TrimText(trimmed.substr(4))), -1);
}

// Splits a comma list into conditions, each an optional "-", a section name and an optional "+n".
// The result holds the negated conditions first, each group in its written order: "a,-b,c" comes
// back as -b, a, c. Empty text still yields one condition. rowsNamed is only ever raised here, so
// the caller must initialise it.
std::vector<TRowHeightCond> ParseRowHeightSections(std::string_view text, bool &rowsNamed)
{
    std::vector<TRowHeightCond> excluded, included;
    std::size_t from = 0;
    // The bound is inclusive so that empty text, or the empty item after a trailing comma, still
    // gets one pass; substr accepts a start equal to the size.
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        AnsiString item = TrimText(text.substr(from, comma - from));
        TRowHeightCond cond;
        if (!item.empty() && item.front() == '-') {
            cond.Negated = true;
            item = TrimText(item.substr(1));
        }
        const std::size_t plus = item.find('+');
        const AnsiString name = TrimText(item.substr(0, plus));
        const AnsiString number
            = plus == AnsiString::npos ? AnsiString() : TrimText(item.substr(plus + 1));
        int offset = 0;
        // "*" is given -1 without asking ParseReportSection. The offset that call reports is not
        // used, since the row comes from the text after "+".
        cond.Section = name == "*" ? -1 : ParseReportSection(name, offset);
        // When the name is no section, the whole item is read as a row number, so "5" gives Row 5
        // and unreadable text gives 0. After a section the number is stored one higher to keep 0
        // free for "no row named": a bare section gives Row 0, "+0" gives 1 and "+2" gives 3.
        if (cond.Section == glNone)
            cond.Row = StrToIntDef(fromAnsi(item), 0);
        else
            cond.Row = number.empty() ? 0 : StrToIntDef(fromAnsi(number), 0) + 1;
        rowsNamed = rowsNamed || cond.Row > 0;
        (cond.Negated ? excluded : included).push_back(cond);
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    // Negated conditions go in front, so code that walks the list meets the exclusions before the
    // inclusions.
    excluded.insert(excluded.end(), included.begin(), included.end());
    return excluded;
}

// LAST in any letter case becomes INT_MAX, a level no smaller than any other. Other text goes
// through StrToInt, with no default to fall back on.
int SpanLevel(std::string_view text)
{
    const AnsiString trimmed = TrimText(text);
    if (StrUpper(trimmed) == "LAST")
        return INT_MAX;
    return StrToInt(fromAnsi(trimmed));
}

namespace {

// None while no part is current; callers check for that after reading their arguments.
TReportPart *spanPart(TRF *run)
{
    return BuildRun(*run).CurPart;
}

// The union COLSPAN added last; none before one.
TUnionColData *curUnion(TRF *run)
{
    TUnionCols *unions = TBuildRun::ListOf<TUnionCols>(BuildRun(*run).UnionCols);
    return unions && unions->Count() > 0 ? &unions->Items.back() : nullptr;
}

// The ROWSPAN started last, none before the first. It is looked up anew by each sub-key, so a
// sub-key affects the latest span of the run, whichever part is current.
TRowSpanKey *curRowSpan(TRF *run)
{
    auto &spans = SpanKeys(*run).RowSpans;
    return spans.empty() ? nullptr : &spans.back();
}

// The style a COLSPAN or ROWSPAN HIDDENTEXT sub-key writes into.
TCellProp *spanStyle(TRF *run)
{
    // The same style handlers serve both keys, so the key being run decides the target. Under any
    // other key, or without Pars, the style is that of the latest column union.
    if (run->Pars && run->Pars->CurKey == keyRowSpan) {
        TRowSpanKey *span = curRowSpan(run);
        return span ? &EnsureCellProp(span->Prop.SpanCellProp) : nullptr;
    }
    TUnionColData *u = curUnion(run);
    return u ? &EnsureCellProp(u->Style) : nullptr;
}

// Adds a column union to the current part and makes it the target of the sub-keys that follow.
// Bounds are a pair or a single column: "A,C" runs from A to C, and "A" alone serves as both ends.
void startColSpan(TRF *run)
{
    const AnsiString bounds = run->NextArgExpanded();
    // Taken without expansion, because the caption is compiled as a format string at the end. Both
    // arguments are read before the part is checked, so they are consumed even when there is no
    // part.
    const AnsiString caption = run->NextArg();
    TReportPart *part = spanPart(run);
    if (!part)
        return;
    TBuildRun &build = BuildRun(*run);
    auto &list = part->Lists[std::size_t(TPartList::UnionCols)];
    if (!part->List<TUnionCols>(TPartList::UnionCols)) {
        list = std::make_unique<TPartHeld<TUnionCols>>();
        // The build state holds a copied pointer to this list. Making the same part current again
        // refreshes the copy; without it curUnion would not see the new list and the sub-keys
        // would miss this union.
        build.SetCurPart(part);
    }
    part->ColSpan = true;
    TUnionColData &u = part->List<TUnionCols>(TPartList::UnionCols)->Add();
    u.Style = std::make_shared<TCellProp>();
    // A union's own defaults: centred and wrapped at words (CUT turns the wrap off).
    u.Style->HAlign = haCenter;
    u.Style->VAlign = vaNoSet;
    u.Style->Wrap = wWrap;
    RunningKeyFlags(run) = 0;
    AnsiString first = bounds, last;
    AnsiString rest = bounds;
    if (CutItemEsc(first, rest, ','))
        last = rest;
    else
        last = first;
    u.FromRef = TrimText(first);
    u.ToRef = TrimText(last);
    u.FromNum = UnionBoundNumber(u.FromRef);
    u.ToNum = UnionBoundNumber(u.ToRef);
    u.FromCol = u.ToCol = nullptr;
    // References are parsed only when neither bound has a number. One number is enough for the
    // other branch: "NUM:2,B" gives FromNum 2 and ToNum -1 and marks the part as having numbered
    // unions.
    if (u.FromNum < 0 && u.ToNum < 0) {
        // A bound without "~" gets no reference object, so a null pointer means a plain column
        // reference.
        const auto hotRef = [run](const AnsiString &bound) {
            std::shared_ptr<TSpecFieldData> ref;
            if (bound.find('~') != AnsiString::npos) {
                ref = std::make_shared<TSpecFieldData>();
                ref->KeyNo = keyCOLSPAN;
                ParseHotRef(*run, bound, *ref);
            }
            return ref;
        };
        u.FromHotRef = hotRef(u.FromRef);
        u.ToHotRef = hotRef(u.ToRef);
    } else {
        part->HasNumberedUnions = true;
    }
    u.CaptionFormat = CompileFormatString(caption, run, true);
}

// The count is read before the union is looked up, as the other sub-keys here do, so the argument
// is consumed even when there is nothing to apply it to.
void startSubRows(TRF *run)
{
    const int count = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    if (TUnionColData *u = curUnion(run))
        u->SubRows = count;
}

void startSep(TRF *run)
{
    const AnsiString sep = run->NextArgExpanded();
    if (TUnionColData *u = curUnion(run))
        u->Sep = sep;
}

// Despite the name it also serves ROWSPAN's hidden text, since spanStyle picks the target by the
// running key.
void setUnionWrap(TRF *run, TWrap wrap)
{
    if (TCellProp *style = spanStyle(run))
        style->Wrap = wrap;
}

void startWrap(TRF *run)
{
    setUnionWrap(run, wWrap);
}

void startCut(TRF *run)
{
    setUnionWrap(run, wNoWrap);
}

// The alignment is a template argument so that each instance has the plain signature the key table
// stores.
template<THAlign A> void startHAlign(TRF *run)
{
    if (TCellProp *style = spanStyle(run))
        style->HAlign = A;
}

template<TVAlign A> void startVAlign(TRF *run)
{
    if (TCellProp *style = spanStyle(run))
        style->VAlign = A;
}

void startColor(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    if (TCellProp *style = spanStyle(run))
        CellPropSetColor(*style, TrimText(text));
}

void startBgColor(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    if (TCellProp *style = spanStyle(run))
        CellPropSetBgColor(*style, TrimText(text));
}

void startFont(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    if (TCellProp *style = spanStyle(run))
        CellPropSetFontName(*style, TrimText(text));
}

void startSize(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    if (TCellProp *style = spanStyle(run))
        CellPropSetFontSize(*style, TrimText(text));
}

void startStyle(TRF *run)
{
    const AnsiString text = run->NextArgExpanded();
    if (TCellProp *style = spanStyle(run))
        CellPropSetStyle(*style, text);
}

// Text that is not a number gives 0 degrees.
void startRotate(TRF *run)
{
    const int degrees = StrToIntDef(fromAnsi(TrimText(run->NextArgExpanded())), 0);
    if (TCellProp *style = spanStyle(run))
        style->Rotation = std::int16_t(degrees);
}

// Appends a span and fills in its defaults, which the sub-keys may then override. It needs no
// current part, as the spans belong to the run.
void startRowSpan(TRF *run)
{
    const AnsiString fields = run->NextArgExpanded();
    const AnsiString mode = StrUpper(TrimText(run->NextArgExpanded()));
    TRowSpanKey &span = SpanKeys(*run).RowSpans.emplace_back();
    span.Prop.Fields = fields;
    span.Prop.HiddenText.clear();
    span.Prop.ChangeText = true;
    span.Prop.SpanCellProp = std::make_shared<TCellProp>();
    // HIDETEXTANDBORDERS shares the hide-text mode and differs by the HideBorders flag set below.
    // An unknown or empty mode word gives rstNone.
    span.Prop.Mode = mode == "SPAN"                          ? rstSpan
        : mode == "HIDETEXT" || mode == "HIDETEXTANDBORDERS" ? rstHideText
                                                             : rstNone;
    span.Prop.HideBorders = mode == "HIDETEXTANDBORDERS";
}

// Runs after the sub-keys, when the style is final, and compares it with a default TCellProp. A
// sub-key that sets a property to its default value therefore does not count as a style.
void endRowSpan(TRF *run)
{
    TRowSpanKey *span = curRowSpan(run);
    if (!span)
        return;
    span->Prop.HasSpanStyle
        = span->Prop.SpanCellProp && !CellPropsEqual(*span->Prop.SpanCellProp, TCellProp());
}

void startHiddenText(TRF *run)
{
    const AnsiString text = run->NextArg();
    if (TRowSpanKey *span = curRowSpan(run))
        span->Prop.HiddenText = text;
}

void startChangeText(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    if (TRowSpanKey *span = curRowSpan(run))
        span->Prop.ChangeText = ParseBool(TrimText(word));
}

// One word sets one axis and leaves the other alone, so "RIGHT" keeps the vertical alignment.
// Unknown words change nothing.
void startHiddenAlign(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    TCellProp *style = spanStyle(run);
    if (!style)
        return;
    if (word == "LEFT")
        style->HAlign = haLeft;
    else if (word == "CENTER")
        style->HAlign = haCenter;
    else if (word == "RIGHT")
        style->HAlign = haRight;
    else if (word == "TOP")
        style->VAlign = vaTop;
    else if (word == "MIDDLE")
        style->VAlign = vaMiddle;
    else if (word == "BOTTOM")
        style->VAlign = vaBottom;
}

// Any word other than WRAP, an empty one included, turns the wrap off.
void startHiddenWrap(TRF *run)
{
    const AnsiString word = StrUpper(TrimText(run->NextArgExpanded()));
    setUnionWrap(run, word == "WRAP" ? wWrap : wNoWrap);
}

void startTerminate(TRF *run)
{
    const int level = SpanLevel(run->NextArgExpanded());
    if (TRowSpanKey *span = curRowSpan(run))
        span->TerminateLevel = level;
}

void startEqual(TRF *run)
{
    const int level = SpanLevel(run->NextArgExpanded());
    if (TRowSpanKey *span = curRowSpan(run))
        span->EqualLevel = level;
}

void startInclude(TRF *run)
{
    const AnsiString word = run->NextArgExpanded();
    if (TRowSpanKey *span = curRowSpan(run))
        span->IncludeNull = KeyArgValueFlag(parRowSpanInclude, 0, TrimText(word)) == 1;
}

// Only stores the three texts; the rule is built in endRowHeight, once the format sub-key has had
// its chance to run. The filter is set back to 0, meaning every format, so that one from an
// earlier ROWHEIGHT does not carry over.
void startRowHeight(TRF *run)
{
    TSpanKeyState &state = SpanKeys(*run);
    state.HeightSections = run->NextArgExpanded();
    state.HeightCondition = run->NextArgExpanded();
    state.HeightText = run->NextArgExpanded();
    state.HeightFilter = 0;
}

void startRowHeightFor(TRF *run)
{
    SpanKeys(*run).HeightFilter = FormatByName(TrimText(run->NextArgExpanded()));
}

// Turns the stored texts into a rule, unless the filter names a format other than the run's.
void endRowHeight(TRF *run)
{
    TSpanKeyState &state = SpanKeys(*run);
    // The texts are moved out before the filter is tested, so a rule skipped for its format leaves
    // nothing behind in the state.
    const AnsiString sections = std::exchange(state.HeightSections, {});
    const AnsiString condition = TrimText(std::exchange(state.HeightCondition, {}));
    const AnsiString height = TrimText(std::exchange(state.HeightText, {}));
    if (state.HeightFilter != 0 && state.HeightFilter != run->RepFormat)
        return;
    bool rowsNamed = false;
    TRowHeightRule rule;
    rule.Conds = ParseRowHeightSections(sections, rowsNamed);
    if (!condition.empty())
        rule.Formula = CompileFormula(run, condition);
    // An empty height is kept as -1 instead of being converted.
    rule.Number = height.empty() ? -1 : LengthToWholeUnits(height, muMM, muMM, run->CharWidth);
    state.RowHeightRules.push_back(std::move(rule));
    state.HasRowHeightRules = true;
    // The rule itself is stored for the run even without a part; only this flag needs one. It is
    // raised when at least one condition has a Row above 0.
    if (rowsNamed)
        if (TReportPart *part = spanPart(run))
            part->HasRowHeightRows = true;
}

// Keeps the field list for the sub-keys, which create the rules. The list stays until the next
// IFMORELINES replaces it, so a key with both a horizontal and a vertical separator adds two rules
// for the same fields.
void startIfMoreLines(TRF *run)
{
    SpanKeys(*run).IfMoreLinesFields = run->NextArgExpanded();
}

void addLineRule(TRF *run, TIfmKind kind)
{
    const int count = StrToInt(fromAnsi(TrimText(run->NextArgExpanded())));
    const AnsiString first = run->NextArgExpanded();
    const AnsiString second = run->NextArgExpanded();
    TReportPart *part = spanPart(run);
    if (!part)
        return;
    // The list is made with the first rule. Unlike the union list it needs no SetCurPart
    // afterwards, because the build state keeps no copied pointer to it.
    if (!part->List<TIfMoreLines>(TPartList::IfMoreLines))
        part->Lists[std::size_t(TPartList::IfMoreLines)]
            = std::make_unique<TPartHeld<TIfMoreLines>>();
    part->List<TIfMoreLines>(TPartList::IfMoreLines)
        ->Add(SpanKeys(*run).IfMoreLinesFields, kind, count, first, second);
}

void startHorSep(TRF *run)
{
    addLineRule(run, ifmHorSep);
}

void startVerSep(TRF *run)
{
    addLineRule(run, ifmVerSep);
}

// The same rows that RegisterSpanKeys fills, so a key added there belongs here too. The casts give
// the elements one type, from which the array's type is deduced.
constexpr std::array kSpanRows {int(keyCOLSPAN), int(parColSpanSubRows), int(parSEP), int(parWRAP),
    int(parNOWRAP), int(parLEFT), int(parRIGHT), int(parCENTER), int(parColSpanTop),
    int(parColSpanBottom), int(parColSpanMiddle), int(parColSpanCOLOR), int(parColSpanBGCOLOR),
    int(parColSpanFont), int(parColSpanSize), int(parColSpanStyle), int(parColSpanRotate),
    int(keyRowSpan), int(parRowSpanHiddenText), int(parRowSpanHiddenTextChangeText),
    int(parRowSpanHiddenTextAlign), int(parRowSpanHiddenTextWRAP), int(parRowSpanHiddenTextColor),
    int(parRowSpanHiddenTextBgColor), int(parRowSpanHiddenTextFont), int(parRowSpanHiddenTextSize),
    int(parRowSpanHiddenTextStyle), int(parRowSpanHiddenTextRotate), int(parRowSpanTerminate),
    int(parRowSpanEqual), int(parRowSpanInclude), int(keyRowHeight), int(parRowHeightFor),
    int(keyIFMORELINES), int(parIfMoreLinesHorSep), int(parIfMoreLinesVerSep)};

} // namespace

// Sub-keys of COLSPAN and of ROWSPAN's hidden text have separate rows but share the colour, font,
// size, style and rotation handlers, which works because spanStyle chooses the target when they
// run.
void RegisterSpanKeys(TKeyProcArray &procs)
{
    procs[keyCOLSPAN].Start = startColSpan;
    procs[parColSpanSubRows].Start = startSubRows;
    procs[parSEP].Start = startSep;
    procs[parWRAP].Start = startWrap;
    procs[parNOWRAP].Start = startCut;
    procs[parLEFT].Start = startHAlign<haLeft>;
    procs[parCENTER].Start = startHAlign<haCenter>;
    procs[parRIGHT].Start = startHAlign<haRight>;
    procs[parColSpanTop].Start = startVAlign<vaTop>;
    procs[parColSpanMiddle].Start = startVAlign<vaMiddle>;
    procs[parColSpanBottom].Start = startVAlign<vaBottom>;
    for (const int row : {int(parColSpanCOLOR), int(parRowSpanHiddenTextColor)})
        procs[std::size_t(row)].Start = startColor;
    for (const int row : {int(parColSpanBGCOLOR), int(parRowSpanHiddenTextBgColor)})
        procs[std::size_t(row)].Start = startBgColor;
    for (const int row : {int(parColSpanFont), int(parRowSpanHiddenTextFont)})
        procs[std::size_t(row)].Start = startFont;
    for (const int row : {int(parColSpanSize), int(parRowSpanHiddenTextSize)})
        procs[std::size_t(row)].Start = startSize;
    for (const int row : {int(parColSpanStyle), int(parRowSpanHiddenTextStyle)})
        procs[std::size_t(row)].Start = startStyle;
    for (const int row : {int(parColSpanRotate), int(parRowSpanHiddenTextRotate)})
        procs[std::size_t(row)].Start = startRotate;
    procs[keyRowSpan].Start = startRowSpan;
    procs[keyRowSpan].End = endRowSpan;
    procs[parRowSpanHiddenText].Start = startHiddenText;
    procs[parRowSpanHiddenTextChangeText].Start = startChangeText;
    procs[parRowSpanHiddenTextAlign].Start = startHiddenAlign;
    procs[parRowSpanHiddenTextWRAP].Start = startHiddenWrap;
    procs[parRowSpanTerminate].Start = startTerminate;
    procs[parRowSpanEqual].Start = startEqual;
    procs[parRowSpanInclude].Start = startInclude;
    procs[keyRowHeight].Start = startRowHeight;
    procs[keyRowHeight].End = endRowHeight;
    procs[parRowHeightFor].Start = startRowHeightFor;
    procs[keyIFMORELINES].Start = startIfMoreLines;
    procs[parIfMoreLinesHorSep].Start = startHorSep;
    procs[parIfMoreLinesVerSep].Start = startVerSep;
    // Lets code elsewhere reach the style of the latest row span. The span is looked up at each
    // call, without regard to the running key, and the result is null before the first ROWSPAN.
    SetRowSpanStyleTarget([](TRF &run) -> TCellProp * {
        TRowSpanKey *span = curRowSpan(&run);
        return span ? &EnsureCellProp(span->Prop.SpanCellProp) : nullptr;
    });
}

// A view of the constant table, valid for the whole run of the program.
std::span<const int> SpanKeyRows()
{
    return kSpanRows;
}

} // namespace kiv
