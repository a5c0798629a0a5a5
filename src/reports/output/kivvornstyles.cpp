/*
 * Resolves the look of report cells and turns it into output text. Setters parse text into single
 * fields of a TCellProp, and MergeCellProps lays an override over a base, field by field, where a
 * marker value such as -1 means "inherit". TRepStyles stores each distinct result as a named
 * style, found again through a hash index. TTextSizes keeps the fonts met during merging and
 * numbers them for the RTF font table, so the functions that number fonts must skip the same
 * entries. The last group writes a TCellProp as CSS or as ODS style elements.
 */
#include "reports/output/kivvornstyles.h"

#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornoutput.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kiv {

const TCellProp EmptyCellProp {};

namespace {

// Alignments cross over to the other axis by number: only left/right and top/bottom translate.
int crossed(int value, int from1, int to1, int from2, int to2)
{
    // A value that matches neither pair falls through with its number unchanged, so the middle of
    // one axis becomes the centre of the other only while both enums give them the same number.
    if (value == from1)
        return to1;
    if (value == from2)
        return to2;
    return value;
}

// With topIsLeft, top becomes left and bottom becomes right; without it the two are mirrored.
// vFromH is the counterpart for the other axis, and a quarter turn needs opposite flags in the two
// calls.
THAlign hFromV(int v, bool topIsLeft)
{
    return THAlign(topIsLeft ? crossed(v, vaTop, haLeft, vaBottom, haRight)
                             : crossed(v, vaTop, haRight, vaBottom, haLeft));
}

TVAlign vFromH(int h, bool leftIsTop)
{
    return TVAlign(leftIsTop ? crossed(h, haLeft, vaTop, haRight, vaBottom)
                             : crossed(h, haLeft, vaBottom, haRight, vaTop));
}

// Takes each field from the override o if it is set there, else from the base b. A margin of 0
// counts as set and replaces the base's; only a negative one inherits.
void mergePlainLayout(TCellProp &r, const TCellProp &b, const TCellProp &o)
{
    for (int i = 0; i < 4; ++i)
        r.Margins.Side(i) = o.Margins.Side(i) >= 0 ? o.Margins.Side(i) : b.Margins.Side(i);
    r.HAlign = o.HAlign != haNoSet ? o.HAlign : b.HAlign;
    r.VAlign = o.VAlign != vaNoSet ? o.VAlign : b.VAlign;
    r.Rotation = o.Rotation != kRotationNotSet ? o.Rotation : b.Rotation;
}

// Sides: 0 left, 1 top, 2 right, 3 bottom.
void mergeRtfLayout(TCellProp &r, const TCellProp &b, const TCellProp &o)
{
    const int rb = b.Rotation == kRotationNotSet ? 0 : b.Rotation;
    const int ro = o.Rotation == kRotationNotSet ? 0 : o.Rotation;
    // An unset rotation counts as 0 here, so an unset and an explicit 0 share a frame and need no
    // turning.
    if (rb == ro) {
        mergePlainLayout(r, b, o);
        return;
    }
    // The override names no rotation, so the base's stays, with the base's layout as the starting
    // point. Only the sides and alignments the override sets are turned into that frame.
    if (o.Rotation == kRotationNotSet) {
        r.Rotation = b.Rotation;
        r.Margins = b.Margins;
        r.HAlign = b.HAlign;
        r.VAlign = b.VAlign;
        // Where each side of the override lands in the base's turned frame.
        static constexpr std::array<int, 4> kTo90 {1, 2, 3, 0};
        static constexpr std::array<int, 4> kToOther {3, 0, 1, 2};
        // Indexed by the override's side, giving the side to write. With a base at 90, an
        // override's left margin (0) lands on top (1) and its bottom margin (3) on the left (0).
        const auto &to = rb == 90 ? kTo90 : kToOther;
        for (int i = 0; i < 4; ++i)
            if (o.Margins.Side(i) >= 0)
                r.Margins.Side(to[std::size_t(i)]) = o.Margins.Side(i);
        const bool minus90 = rb == -90;
        // The axes swap: a horizontal alignment of the override sets the vertical one of the
        // result, and the other way round. With a base at 90, left becomes top and top becomes
        // right, the same way the margins move.
        if (o.HAlign != haNoSet)
            r.VAlign = vFromH(o.HAlign, !minus90);
        if (o.VAlign != vaNoSet)
            r.HAlign = hFromV(o.VAlign, minus90);
        return;
    }
    // The override brings its own rotation, so its values are already in the final frame and are
    // taken as they stand. Only values inherited from the base are turned, by the difference d.
    r.Rotation = o.Rotation;
    const int d = ro - rb;
    // The base side each result side comes from.
    static constexpr std::array<int, 4> kFromMinus90 {1, 2, 3, 0};
    static constexpr std::array<int, 4> kFrom90 {3, 0, 1, 2};
    static constexpr std::array<int, 4> kFromOther {2, 3, 0, 1};
    // Indexed by the result's side, giving the base side to read, the reverse direction of the
    // tables above. For a base at 0 and an override at 90, d is 90 and the result's left margin
    // comes from the base's bottom (3).
    const auto &from = d == -90 ? kFromMinus90 : d == 90 ? kFrom90 : kFromOther;
    const TMargs baseMargins = b.Margins;
    for (int i = 0; i < 4; ++i)
        r.Margins.Side(i)
            = o.Margins.Side(i) >= 0 ? o.Margins.Side(i) : baseMargins.Side(from[std::size_t(i)]);
    const THAlign bh = b.HAlign;
    const TVAlign bv = b.VAlign;
    // Inherited alignments must follow the same turn as the margins. With d = -90 the result's
    // left margin comes from the base's top, so a base aligned to the top gives left; with 180 the
    // axis stays and its ends change places.
    if (o.HAlign != haNoSet)
        r.HAlign = o.HAlign;
    else if (d == -90)
        r.HAlign = hFromV(bv, true);
    else if (d == 180 || d == -180)
        r.HAlign = THAlign(crossed(bh, haLeft, haRight, haRight, haLeft));
    else
        r.HAlign = hFromV(bv, false);
    if (o.VAlign != vaNoSet)
        r.VAlign = o.VAlign;
    else if (d == -90)
        r.VAlign = vFromH(bh, false);
    else if (d == 180 || d == -180)
        r.VAlign = TVAlign(crossed(bv, vaTop, vaBottom, vaBottom, vaTop));
    else
        r.VAlign = vFromH(bh, true);
}

// The length in whole twips, the fraction cut off towards zero. The range test is written negated
// so that a NaN, which fails every comparison, also ends at the limit and never reaches the
// integer conversion.
std::int16_t lengthInTwips(std::string_view text, double charWidth)
{
    const double twips = std::trunc(LengthToUnits(text, muPoint, muTwip, charWidth));
    // A length beyond the 16-bit field is held at its limit rather than wrapped round.
    if (!(twips >= -32768.0))
        return twips > 0 ? 32767 : -32768;
    return std::int16_t(std::min(twips, 32767.0));
}

} // namespace

// Builds result from base with the override's set fields on top. FormulaCommands and TextSize are
// settled here too, although CellPropsEqual does not compare them. For rtRTF the split fields are
// not merged and result keeps its own.
void MergeCellProps(TTextSizes *fonts, int reportType, TCellProp &result, const TCellProp &base,
    const TCellProp &override)
{
    // result may be either input: build into a copy that keeps the result's own fields.
    TCellProp r = result;
    const TCellProp &b = base;
    const TCellProp &o = override;
    // The unset marker differs by field: -1 for the text and background colours, an empty name, a
    // size of 0 or less, and kCellNoColor for border colours.
    r.FontColor = o.FontColor != -1 ? o.FontColor : b.FontColor;
    r.BgColor = o.BgColor != -1 ? o.BgColor : b.BgColor;
    r.FontName = !o.FontName.empty() ? o.FontName : b.FontName;
    r.FontSize = o.FontSize > 0 ? o.FontSize : b.FontSize;
    // The style bits are replaced as a whole, not combined: bold (1) in the base and italic (2) in
    // the override give italic alone. An override with StyleSet and no bits therefore turns the
    // base's bold off.
    if (o.StyleSet) {
        r.FontStyle = o.FontStyle;
        r.StyleSet = true;
    } else {
        r.FontStyle = b.FontStyle;
        r.StyleSet = b.StyleSet;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // A width of 0 is a set value and removes the base's border. A line style of lsNone means
        // unset, so it cannot cancel the base's line style.
        r.Borders.Widths.Side(int(i)) = o.Borders.Widths.Side(int(i)) >= 0
            ? o.Borders.Widths.Side(int(i))
            : b.Borders.Widths.Side(int(i));
        r.Borders.Colors[i]
            = o.Borders.Colors[i] != kCellNoColor ? o.Borders.Colors[i] : b.Borders.Colors[i];
        r.Borders.LineStyles[i]
            = o.Borders.LineStyles[i] != lsNone ? o.Borders.LineStyles[i] : b.Borders.LineStyles[i];
    }
    if (reportType == rtRTF) {
        mergeRtfLayout(r, b, o);
    } else {
        mergePlainLayout(r, b, o);
        r.SplitType = o.SplitType != cstNoSet ? o.SplitType : b.SplitType;
        r.SplitLength = o.SplitLength != kSplitLengthNotSet ? o.SplitLength : b.SplitLength;
    }
    // Must come after the name, size and style are settled, since they are the look-up key. The
    // pointer refers to an entry owned by fonts, so it is valid only while that list keeps the
    // entry.
    r.TextSize = fonts ? &fonts->FindOrAdd(r.FontName, r.FontSize, r.FontStyle) : nullptr;
    r.FormulaCommands = o.FormulaCommands ? o.FormulaCommands : b.FormulaCommands;
    r.NumberFormat = !o.NumberFormat.empty() ? o.NumberFormat : b.NumberFormat;
    r.Wrap = o.Wrap != wNoSet ? o.Wrap : b.Wrap;
    result = std::move(r);
}

// Takes the font list from the run's output; without an output the merge still works but leaves
// TextSize null.
void MergeCellProps(TRF &run, TCellProp &result, const TCellProp &base, const TCellProp &override)
{
    TOutputRun *output = OutputOf(run);
    MergeCellProps(output ? &output->RtfFonts : nullptr, run.ReportType, result, base, override);
}

// Decides whether two cells can share a style. FontStyle counts only when StyleSet is true. A
// field added here may stay out of cellPropHash, but one added to the hash must be compared here,
// or equal cells would hash apart.
bool CellPropsEqual(const TCellProp &a, const TCellProp &b)
{
    return a.FontColor == b.FontColor && a.BgColor == b.BgColor && a.FontSize == b.FontSize
        && a.Borders.Widths == b.Borders.Widths && a.HAlign == b.HAlign && a.VAlign == b.VAlign
        && a.Borders.Colors == b.Borders.Colors && a.Borders.LineStyles == b.Borders.LineStyles
        && a.Margins == b.Margins && a.StyleSet == b.StyleSet
        && (!a.StyleSet || a.FontStyle == b.FontStyle) && a.NumberFormat == b.NumberFormat
        && a.Wrap == b.Wrap && a.FontName == b.FontName && a.Rotation == b.Rotation
        && a.SplitType == b.SplitType && a.SplitLength == b.SplitLength;
}

// Turns margins and alignments from the unturned frame into that of p's own rotation; angles other
// than 90 and -90 change nothing. Rotation itself is left as it is, so a second call would turn
// the layout again.
void RotateCellPropMargins(TCellProp &p)
{
    if (p.Rotation != 90 && p.Rotation != -90)
        return;
    const bool plus = p.Rotation == 90;
    // Both alignments and the margins are copied first because each is written from the other axis
    // or side. An alignment that is not one of the three real positions is not carried over, and
    // the field it would have set keeps its value.
    const THAlign h = p.HAlign;
    const TVAlign v = p.VAlign;
    if (h == haLeft || h == haCenter || h == haRight)
        p.VAlign = vFromH(h, plus);
    if (v == vaTop || v == vaMiddle || v == vaBottom)
        p.HAlign = hFromV(v, !plus);
    const TMargs m = p.Margins;
    // At 90 the old left margin becomes the top one and the old top becomes the right one; at -90
    // the old top becomes the left one. These are the same moves that mergeRtfLayout makes.
    if (plus) {
        p.Margins = {m.Bottom, m.Left, m.Top, m.Right};
    } else {
        p.Margins = {m.Top, m.Right, m.Bottom, m.Left};
    }
}

void CellPropSetColor(TCellProp &p, std::string_view text)
{
    p.FontColor = ParseColor(text);
}

void CellPropSetBgColor(TCellProp &p, std::string_view text)
{
    p.BgColor = ParseColor(text);
}

void CellPropSetFontName(TCellProp &p, std::string_view text)
{
    p.FontName = AnsiString(text);
}

QString FontSizeError(const QString &text)
{
    return QStringLiteral("\"%1\" не является размером шрифта").arg(text);
}

// FontSize counts half points: "10.5" gives 21, and "10.25" gives 20.5, which rounds to 21. A NaN
// fails the range test as well and raises EConvertError.
void CellPropSetFontSize(TCellProp &p, std::string_view text)
{
    // Halves away from zero; half points no int holds would wrap into another size.
    const double halves = std::round(StrToFloatPoint(AnsiString(text)) * 2);
    if (!(halves >= INT32_MIN && halves <= INT32_MAX))
        throw EConvertError(FontSizeError(fromAnsi(AnsiString(text))));
    p.FontSize = std::int32_t(halves);
}

int ParseStyleLetters(std::string_view text)
{
    int bits = 0;
    for (const char c : text)
        bits |= c == 'B' ? 1 : c == 'I' ? 2 : c == 'U' ? 8 : 0;
    return bits;
}

void CellPropSetStyle(TCellProp &p, std::string_view text)
{
    CellPropSetStyleBits(p, ParseStyleLetters(text));
}

// Setting StyleSet even for 0 bits makes "plain" an explicit choice that MergeCellProps lets win
// over the base's style.
void CellPropSetStyleBits(TCellProp &p, int bits)
{
    p.FontStyle = bits;
    p.StyleSet = true;
}

// Bit i of mask selects side i in the order left, top, right, bottom: a mask of 5 (1 + 4) sets
// left and right. Sides outside the mask keep their value. The setters for border colours, border
// styles and margins read the mask the same way.
void CellPropSetBorderWidths(TCellProp &p, std::string_view text, int mask, double charWidth)
{
    const std::int16_t width = lengthInTwips(text, charWidth);
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            p.Borders.Widths.Side(i) = width;
}

void CellPropSetBorderColors(TCellProp &p, std::string_view text, int mask)
{
    const std::int32_t color = ParseColor(text);
    for (std::size_t i = 0; i < 4; ++i)
        if (mask & (1 << i))
            p.Borders.Colors[i] = color;
}

void CellPropSetBorderStyles(TCellProp &p, std::string_view text, int mask)
{
    const auto style = TLineStyle(ParseLineStyle(text));
    for (std::size_t i = 0; i < 4; ++i)
        if (mask & (1 << i))
            p.Borders.LineStyles[i] = style;
}

void CellPropSetMargins(TCellProp &p, std::string_view text, int mask, double charWidth)
{
    const std::int16_t width = lengthInTwips(text, charWidth);
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            p.Margins.Side(i) = width;
}

// Style lists

namespace {

// The properties of a ready-made style: every field zero, so no written cell matches it by
// accident.
TCellProp zeroCellProp()
{
    TCellProp p;
    p.FontColor = 0;
    p.BgColor = 0;
    p.FontSize = 0;
    p.Borders.Colors = {0, 0, 0, 0};
    p.Borders.Widths = {0, 0, 0, 0};
    p.Margins = {0, 0, 0, 0};
    p.Rotation = 0;
    p.SplitLength = 0;
    return p;
}

// Equal properties (as CellPropsEqual sees them) hash equal; a few integer operations, since
// every written cell asks.
std::size_t cellPropHash(const TCellProp &p)
{
    // Packs the four 16-bit sides into one 64-bit number. The cast to uint16_t comes first because
    // a negative side would otherwise be sign-extended over the bits of the others.
    const auto sides = [](const TMargs &m) {
        return std::uint64_t(std::uint16_t(m.Left)) | std::uint64_t(std::uint16_t(m.Top)) << 16
            | std::uint64_t(std::uint16_t(m.Right)) << 32
            | std::uint64_t(std::uint16_t(m.Bottom)) << 48;
    };
    std::uint64_t h = std::uint64_t(std::uint32_t(p.FontColor)) * 0x9E3779B97F4A7C15ULL;
    h ^= std::uint64_t(std::uint32_t(p.BgColor)) * 0xC2B2AE3D27D4EB4FULL;
    // Strings enter by length only, and border colours, line styles and the split fields not at
    // all. This is cheap and can only cause collisions, which FindCellStyle settles with a full
    // comparison. FontStyle enters only with StyleSet, as in CellPropsEqual.
    h ^= std::uint64_t(std::uint32_t(p.FontSize)) << 7 ^ std::uint64_t(p.HAlign) << 17
        ^ std::uint64_t(p.VAlign) << 21 ^ std::uint64_t(p.Wrap) << 25
        ^ std::uint64_t(std::uint16_t(p.Rotation)) << 29 ^ std::uint64_t(p.FontName.size()) << 45
        ^ std::uint64_t(p.NumberFormat.size()) << 53
        ^ (p.StyleSet ? std::uint64_t(std::uint32_t(p.FontStyle)) << 3 | 1 : 0);
    h ^= sides(p.Borders.Widths) * 0x165667B19E3779F9ULL;
    h ^= sides(p.Margins) * 0x27D4EB2F165667C5ULL;
    // Folds the high bits into the low ones, so that they still count where a table uses only the
    // low part of the hash.
    return std::size_t(h ^ h >> 29);
}

} // namespace

// Adds a style at the end of the list. Each style is a separate heap object, so the returned
// reference stays valid while the list grows, until that style is removed. Only rstCalc styles
// keep the default cell properties, which addCell then overwrites.
TRepStyle &TRepStyles::append(TRepStyleType kind)
{
    auto style = std::make_unique<TRepStyle>();
    style->Kind = kind;
    if (kind != rstCalc)
        style->CellProp = zeroCellProp();
    m_styles.push_back(std::move(style));
    return *m_styles.back();
}

void TRepStyles::Clear()
{
    m_styles.clear();
    m_calcIndex.clear();
}

// Compares p with every style in the list, ready-made ones included, and so walks it from the
// start. FindCellStyle uses the index instead and sees only the styles that addCell made.
TRepStyle &TRepStyles::FindOrAddCell(const TCellProp &p, char prefix)
{
    for (const auto &style : m_styles)
        if (CellPropsEqual(style->CellProp, p))
            return *style;
    return addCell(p, prefix);
}

TRepStyle &TRepStyles::addCell(const TCellProp &p, char prefix)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    AnsiString number;
    // The name is the prefix and the list's size before the addition, in upper-case hexadecimal.
    // Digits come out lowest first and are put in front: 26 gives "A", then n is 1 and gives "1A".
    // An empty list still yields one digit, "0".
    for (std::size_t n = m_styles.size();; n /= 16) {
        number.insert(number.begin(), kHex[n % 16]);
        if (n < 16)
            break;
    }
    TRepStyle &style = append(rstCalc);
    style.IsClass = true;
    style.CellProp = p;
    style.Name = prefix + number;
    // The index holds positions in m_styles, so removing or reordering styles makes it stale. The
    // key is the hash of the properties as they are now; a style whose CellProp changed later
    // would no longer be found under it.
    m_calcIndex[cellPropHash(p)].push_back(m_styles.size() - 1);
    return style;
}

TRepStyle &TRepStyles::FindCellStyle(const TCellProp &p)
{
    // One hash may stand for several different property sets, so each candidate is compared in
    // full before it is reused.
    const auto found = m_calcIndex.find(cellPropHash(p));
    if (found != m_calcIndex.end())
        for (const std::size_t i : found->second)
            if (CellPropsEqual(m_styles[i]->CellProp, p))
                return *m_styles[i];
    // Never a ready-made style, even one whose properties are equal.
    return addCell(p, 'r');
}

TRepStyle &TRepStyles::AddText(const AnsiString &name, const AnsiString &text, bool isClass)
{
    TRepStyle &style = append(rstFix);
    style.Name = name;
    style.Text = text;
    style.IsClass = isClass;
    return style;
}

// Goes through AddText, then changes the kind to rstFrame, which is what lets the style survive
// DropNonFrame.
TRepStyle &TRepStyles::AddImported(const AnsiString &name, const AnsiString &text, bool isClass)
{
    TRepStyle &style = AddText(name, text, isClass);
    style.Kind = rstFrame;
    return style;
}

// Finds a style with the same content whatever it is called: the name attributes are stripped from
// copies of both texts before they are compared. The first match in list order wins, and the
// result is empty when there is none.
AnsiString TRepStyles::FindNameByText(const AnsiString &text) const
{
    AnsiString wanted = text;
    StripStyleNames(wanted);
    for (const auto &style : m_styles) {
        AnsiString own = style->Text;
        StripStyleNames(own);
        if (own == wanted)
            return style->Name;
    }
    return {};
}

int TRepStyles::IndexOfName(std::string_view name) const
{
    for (std::size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i]->Name == name)
            return int(i);
    return -1;
}

void TRepStyles::DropNonFrame()
{
    // Runs from the end so that an erase shifts only positions already visited.
    for (std::size_t i = m_styles.size(); i-- > 0;)
        if (m_styles[i]->Kind != rstFrame)
            m_styles.erase(m_styles.begin() + std::ptrdiff_t(i));
    m_calcIndex.clear(); // every rstCalc style is gone
}

// Removes each occurrence of name="value" from text, ignoring the case of the name. Blanks around
// the attribute stay. Positions found in the upper-cased copy are applied to text itself, so this
// relies on StrUpper keeping the byte length.
void RemoveAttribute(AnsiString &text, std::string_view name)
{
    const AnsiString wanted = StrUpper(AnsiString(name) + "=\"");
    std::size_t from = 0;
    for (;;) {
        const AnsiString upper = StrUpper(text);
        const std::size_t at = upper.find(wanted, from);
        if (at == AnsiString::npos)
            return;
        // The value's closing quote ends the attribute.
        const std::size_t close = text.find('"', at + wanted.size());
        // Without a closing quote everything from the attribute to the end of the text goes.
        text.erase(at, close == AnsiString::npos ? AnsiString::npos : close + 1 - at);
        // The text behind the erased part has moved up to this position, so the search continues
        // here, not further on.
        from = at;
    }
}

void StripStyleNames(AnsiString &text)
{
    RemoveAttribute(text, "style:name");
    RemoveAttribute(text, "style:apply-style-name");
}

// Measuring

int TQtTextMeasurer::TextHeight(
    const AnsiString &fontName, int points, int style, std::string_view text)
{
    QFont font(fromAnsi(fontName));
    // Qt accepts only point sizes above 0, so a missing or negative size is measured as 1 point.
    font.setPointSize(points > 0 ? points : 1);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 8);
    // A device of 96 logical dots per inch whatever the screen.
    QImage device(1, 1, QImage::Format_RGB32);
    // 3780 dots per metre times 0.0254 metres per inch is about 96 dots per inch.
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetrics metrics(font, &device);
    (void)text; // the line height is the same for every text of the font
    return metrics.height();
}

// Computes a height without any font: points times 4/3 (96 dots over 72 points per inch), rounded
// up, plus 1 for bold. 10 points give 42 / 3 = 14, or 15 in bold. Measured counts the calls.
int TFixedTextMeasurer::TextHeight(
    const AnsiString &fontName, int points, int style, std::string_view text)
{
    (void)fontName;
    (void)text;
    ++Measured;
    return (points * 4 + 2) / 3 + (style & 1);
}

std::unique_ptr<TTextMeasurer> NewRunTextMeasurer()
{
    // Qt's font classes need a QGuiApplication. With a plain QCoreApplication, or no application
    // at all, the cast gives null and the fixed measurer is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::make_unique<TQtTextMeasurer>();
    return std::make_unique<TFixedTextMeasurer>();
}

// Returns the entry for a font, adding it if needed. A name-only request matches only name-only
// entries and ignores size and style; any other request must match all three. With toFront the
// entry also moves to, or is added at, the head of the list. Font numbers follow list order, so
// this can change numbers given out earlier.
TTextSize &TTextSizes::FindOrAdd(
    const AnsiString &name, int size, int style, bool nameOnly, bool toFront)
{
    bool nameSeen = false;
    for (std::size_t i = 0; i < m_sizes.size(); ++i) {
        TTextSize &entry = *m_sizes[i];
        if (entry.Font.Name != name)
            continue;
        nameSeen = true;
        if (entry.NameOnly != nameOnly)
            continue;
        if (!nameOnly && (entry.Font.Size != size || entry.Font.Style != style))
            continue;
        if (toFront && i > 0) {
            // Moves entry i to the front and shifts the ones before it back by one, keeping their
            // order. The reference in entry stays good because only the owning pointers move.
            std::rotate(m_sizes.begin(), m_sizes.begin() + std::ptrdiff_t(i),
                m_sizes.begin() + std::ptrdiff_t(i) + 1);
            renumberSameNames();
        }
        return entry;
    }
    auto entry = std::make_unique<TTextSize>();
    entry->m_owner = this;
    entry->Font = {name, size, style};
    entry->NameOnly = nameOnly;
    // An entry whose name was already seen is marked, so that the font table lists that name once;
    // name-only entries are never marked.
    entry->SameName = nameSeen && !nameOnly;
    // The height is measured once, when the entry is added. size is in half points, so 21 is
    // measured as 10 points.
    if (!nameOnly && m_measurer)
        entry->Height = m_measurer->TextHeight(name, size / 2, style, "A");
    TTextSize &added = *entry;
    if (toFront) {
        m_sizes.insert(m_sizes.begin(), std::move(entry));
        renumberSameNames();
    } else {
        m_sizes.push_back(std::move(entry));
    }
    return added;
}

void TTextSizes::renumberSameNames()
{
    // A measured entry is left out of the font table only while an earlier entry has its name:
    // an entry moved before the one that was listed takes its place in the table.
    std::vector<const AnsiString *> seen;
    for (const auto &entry : m_sizes) {
        const bool named = std::any_of(seen.begin(), seen.end(),
            [&entry](const AnsiString *name) { return *name == entry->Font.Name; });
        entry->SameName = named && !entry->NameOnly;
        if (!named)
            seen.push_back(&entry->Font.Name);
    }
}

// Gives the font's number as text, or an empty text if no entry has the name. Entries marked
// SameName take no number: for entries named X, X and Y, the second X is skipped and Y gets 1,
// just as RtfFontTable writes it.
void TTextSizes::RtfFontNo(AnsiString &text, std::string_view name) const
{
    text.clear();
    int number = 0;
    for (const auto &entry : m_sizes) {
        if (entry->Font.Name == name) {
            text = std::to_string(number);
            return;
        }
        if (!entry->SameName)
            ++number;
    }
}

void TTextSizes::RtfFontTable(AnsiString &text) const
{
    text = "{\\fonttbl";
    int number = 0;
    for (const auto &entry : m_sizes) {
        if (entry->SameName)
            continue;
        text += "\\f" + std::to_string(number++) + " " + entry->Font.Name + ";";
    }
    text += "}";
}

// The number of this entry's font in the table, found by name, so entries that differ only in size
// or style share one. Without an owner, or if the name is not listed, it is 0.
int TTextSize::RtfFontIndex() const
{
    if (!m_owner)
        return 0;
    int number = 0;
    for (int i = 0; i < m_owner->Count(); ++i) {
        const TTextSize &entry = m_owner->GetSize(i);
        if (entry.SameName)
            continue;
        if (entry.Font.Name == Font.Name)
            return number;
        ++number;
    }
    return 0;
}

TColorIndRTF &TColorIndRTFs::AddEntry(int number)
{
    m_items.push_back(std::make_unique<TColorIndRTF>(TColorIndRTF {number}));
    return *m_items.back();
}

// Never fails: an index out of range gives the first entry, and an empty list first receives one
// with number -1. A mere look-up can therefore change the list.
TColorIndRTF &TColorIndRTFs::GetEntry(int index)
{
    if (m_items.empty())
        AddEntry(-1);
    return index >= 0 && index < Count() ? *m_items[std::size_t(index)] : *m_items.front();
}

TFontIndRTF &TFontIndRTFs::AddEntry()
{
    m_items.push_back(std::make_unique<TFontIndRTF>());
    return *m_items.back();
}

TFontIndRTF &TFontIndRTFs::GetEntry(int index)
{
    if (m_items.empty())
        AddEntry();
    return index >= 0 && index < Count() ? *m_items[std::size_t(index)] : *m_items.front();
}

namespace {

AnsiString pointText(double value)
{
    return toAnsi(FloatToStrPoint(value));
}

AnsiString twipsTo(int twips, TMeasUnit unit)
{
    return pointText(ConvertLength(twips, muTwip, unit, 0));
}

// Appends one attribute, with a blank before it unless it is the first, so callers can test the
// list for being empty. The value is escaped here and must be passed unescaped.
void addAttr(AnsiString &list, std::string_view name, std::string_view value)
{
    if (!list.empty())
        list += ' ';
    list += name;
    list += "=\"";
    list += EscapeXmlText(value);
    list += '"';
}

constexpr std::array<std::string_view, 4> kSideWords {"left", "top", "right", "bottom"};

bool rotated(const TCellProp &p)
{
    return p.Rotation != kRotationNotSet && p.Rotation != 0;
}

} // namespace

// Each input character is handled once, so the ampersand of an inserted entity is not escaped
// again. Apostrophes are left alone, so an attribute value must stand in double quotes.
AnsiString EscapeXmlText(std::string_view value)
{
    AnsiString out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The word ends in a blank because the caller appends the colour directly. The cases for 9 and 10
// are taken before the range in the default branch, so "double" covers 8 and 11 to 19; any other
// number is solid.
std::string_view HtmlBorderWord(int lineStyle)
{
    switch (lineStyle) {
    case 2:
        return "hairline ";
    case 3:
    case 9:
        return "dotted ";
    case 4:
        return "dot-dot-dash ";
    case 5:
        return "dot-dash ";
    case 6:
    case 10:
        return "dashed ";
    case 7:
        return "dot-dash-slanted ";
    default:
        return lineStyle >= 8 && lineStyle <= 19 ? "double " : "solid ";
    }
}

std::string_view OdsBorderWord(int lineStyle)
{
    switch (lineStyle) {
    case 2:
    case 9:
        return "dotted ";
    case 3:
        return "dashed ";
    case 4:
        return "dash-dot-dot ";
    case 5:
        return "dash-dot ";
    case 6:
        return "fine-dashed ";
    default:
        return lineStyle >= 7 && lineStyle <= 19 ? "double-thin " : "solid ";
    }
}

// Appends to text without clearing it, so declarations already there stay in front. With
// doubledQuotes, each quote mark around the number format is written twice.
void HtmlStyleCss(AnsiString &text, const TCellProp &p, bool doubledQuotes)
{
    text += "text-align:";
    text += p.HAlign == haCenter ? "center;" : p.HAlign == haRight ? "right;" : "left;";
    text += "vertical-align:";
    text += p.VAlign == vaMiddle ? "Middle;" : p.VAlign == vaBottom ? "Bottom;" : "Top;";
    for (int side = 0; side < 4; ++side) {
        text += "border-";
        text += kSideWords[std::size_t(side)];
        const int width = p.Borders.Widths.Side(side);
        if (width <= 0) {
            text += ":none;";
            continue;
        }
        text += ':';
        text += HtmlBorderWord(p.Borders.LineStyles[std::size_t(side)]);
        const std::int32_t color = p.Borders.Colors[std::size_t(side)];
        text += color == kCellNoColor ? AnsiString("Black ") : "#" + ColorToHtmlRGB(color) + " ";
        text += twipsTo(width, muPoint) + "PT;";
    }
    // CSS padding runs top, right, bottom, left, not in the left-first order of the sides
    // elsewhere.
    text += "padding:" + twipsTo(p.Margins.Top, muPoint) + "PT " + twipsTo(p.Margins.Right, muPoint)
        + "PT " + twipsTo(p.Margins.Bottom, muPoint) + "PT " + twipsTo(p.Margins.Left, muPoint)
        + "PT;";
    text += "font-family:" + p.FontName + ";";
    // The shift halves the half points and drops an odd one: 21 gives 10pt, while OdsTextProps
    // writes 10.5pt.
    if (p.FontSize > 0)
        text += "font-size:" + std::to_string(p.FontSize >> 1) + "pt;";
    text += p.FontColor == kCellNoColor ? AnsiString("color:windowtext;")
                                        : "color:#" + ColorToHtmlRGB(p.FontColor) + ";";
    text += p.BgColor == kCellNoColor ? AnsiString("background:window;")
                                      : "background:#" + ColorToHtmlRGB(p.BgColor) + ";";
    // Without StyleSet no weight, slant or decoration is written at all, which differs from
    // writing them as normal.
    if (p.StyleSet) {
        text += p.FontStyle & 1 ? "font-weight:700;" : "font-weight:400;";
        text += p.FontStyle & 2 ? "font-style:italic;" : "font-style:normal;";
        text += p.FontStyle & 8 ? "text-decoration:underline;text-underline-style:single;"
                                : "text-decoration:none;";
    }
    if (!p.NumberFormat.empty()) {
        const char *quote = doubledQuotes ? "\"\"" : "\"";
        text += "mso-number-format:" + AnsiString(quote) + p.NumberFormat + quote + ";";
    }
    if (p.Wrap == wWrap)
        text += "white-space:normal;";
    else if (p.Wrap == wNoWrap)
        text += "white-space:nowrap;";
    if (rotated(p))
        text += "mso-rotate:" + std::to_string(p.Rotation) + ";";
}

// Replaces text with one text-properties element, or with an empty text if no property is set, so
// OdsCellStyle and OdsTextStyle can insert the result as it is.
void OdsTextProps(AnsiString &text, const TCellProp &p)
{
    AnsiString list;
    if (!p.FontName.empty())
        addAttr(list, "style:font-name", p.FontName);
    if (p.FontSize > 0)
        addAttr(list, "fo:font-size", pointText(p.FontSize * 0.5) + "pt");
    if (p.FontColor != kCellNoColor)
        addAttr(list, "fo:color", "#" + ColorToHtmlRGB(p.FontColor));
    if (p.StyleSet) {
        addAttr(list, "fo:font-weight", p.FontStyle & 1 ? "bold" : "normal");
        addAttr(list, "fo:font-style", p.FontStyle & 2 ? "italic" : "normal");
        if (p.FontStyle & 8) {
            addAttr(list, "style:text-underline-style", "solid");
            addAttr(list, "style:text-underline-width", "auto");
            addAttr(list, "style:text-underline-color", "font-color");
        } else {
            addAttr(list, "style:text-underline-style", "none");
        }
    }
    text = list.empty() ? AnsiString() : "<style:text-properties " + list + "/>";
}

void OdsCellStyle(AnsiString &text, std::string_view name, const TCellProp &p)
{
    AnsiString attrs;
    // The style named "Default" is the parent of the others and must not name itself as its own
    // parent.
    if (name != "Default")
        addAttr(attrs, "style:parent-style-name", "Default");
    if (!p.NumberFormat.empty())
        addAttr(attrs, "style:data-style-name", p.NumberFormat);
    text = "<style:style style:name=\"" + EscapeXmlText(name) + "\" style:family=\"table-cell\"";
    if (!attrs.empty())
        text += " " + attrs;
    text += ">";

    // Attributes are gathered in two lists because ODF puts them in different elements: borders,
    // background, vertical alignment, wrapping and rotation belong to the cell, horizontal
    // alignment to the paragraph.
    AnsiString cell;
    AnsiString para;
    for (int side = 0; side < 4; ++side) {
        const AnsiString attr = "fo:border-" + AnsiString(kSideWords[std::size_t(side)]);
        const int width = p.Borders.Widths.Side(side);
        if (width <= 0) {
            addAttr(cell, attr, "none");
            continue;
        }
        // One blank before the colour and a lower-case unit: office suites drop the colour of
        // "0.5PT solid  #FF0000".
        AnsiString value = twipsTo(width, muPoint) + "pt ";
        value += OdsBorderWord(p.Borders.LineStyles[std::size_t(side)]);
        const std::int32_t color = p.Borders.Colors[std::size_t(side)];
        value += color == kCellNoColor ? AnsiString("#000000") : "#" + ColorToHtmlRGB(color);
        addAttr(cell, attr, value);
    }
    AnsiString textProps;
    OdsTextProps(textProps, p);
    text += textProps;
    if (p.BgColor != kCellNoColor)
        addAttr(cell, "fo:background-color", "#" + ColorToHtmlRGB(p.BgColor));
    if (p.VAlign > vaNone)
        addAttr(cell, "style:vertical-align",
            p.VAlign == vaMiddle       ? "middle"
                : p.VAlign == vaBottom ? "bottom"
                                       : "top");
    if (p.HAlign > haNone)
        addAttr(para, "fo:text-align",
            p.HAlign == haCenter      ? "center"
                : p.HAlign == haRight ? "end"
                                      : "left");
    if (p.Wrap != wNoSet)
        addAttr(cell, "fo:wrap-option", p.Wrap == wWrap ? "wrap" : "no-wrap");
    if (rotated(p))
        addAttr(cell, "style:rotation-angle", std::to_string(p.Rotation));
    // Column widths count characters of the default width, narrower than the sheet font's
    // digits: a date or a formatted number would read "###" where its text is wider.
    if (!p.NumberFormat.empty())
        addAttr(cell, "style:shrink-to-fit", "true");
    if (!cell.empty())
        text += "<style:table-cell-properties " + cell + "/>";
    if (!para.empty())
        text += "<style:paragraph-properties " + para + "/>";
    text += "</style:style>";
}

void OdsTextStyle(AnsiString &text, std::string_view name, const TCellProp &p)
{
    AnsiString props;
    OdsTextProps(props, p);
    text = "<style:style style:name=\"" + EscapeXmlText(name) + "\" style:family=\"text\">" + props
        + "</style:style>";
}

// A negative heightMm means that no height is given and the row fits its contents; 0 counts as a
// given height.
void OdsRowStyle(AnsiString &text, std::string_view name, bool pageBreak, double heightMm)
{
    text = "<style:style style:name=\"" + EscapeXmlText(name)
        + "\" style:family=\"table-row\"><style:table-row-properties ";
    if (heightMm >= 0)
        text += "style:row-height=\"" + pointText(heightMm) + "mm\" ";
    if (pageBreak)
        text += "fo:break-before=\"page\" ";
    // A row fitted to its contents would not keep the height given.
    text += heightMm >= 0 ? "style:use-optimal-row-height=\"false\"/></style:style>"
                          : "style:use-optimal-row-height=\"true\"/></style:style>";
}

} // namespace kiv
