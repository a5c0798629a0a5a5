/*
 * Builds the text fragments that reports put into their HTML, RTF and flat ODS output: escaped
 * text, alignment words, styled spans, table cells, borders and margins. A span description is
 * first parsed into a TCellProp, which a writer for each format then turns into an opening and a
 * closing text. RTF and ODS spans refer to fonts, colours or styles by number or name, so these
 * are either registered in the run's output tables during parsing or handed back to the caller as
 * new entries. The cell writers look up their style in a TRepStyles and append to a row that the
 * caller owns.
 */
#include "reports/output/kivvorncells.h"

#include "platform/core/datetimetext.h"
#include "platform/core/floattext.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"

#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>

namespace kiv {

// Decides from run.RepFormat whether text is to be treated as markup and which text stands for a
// line end. For any other format, or when wanted is false, lineBreak stays empty, which EscapeHtml
// takes as the order to keep the line ends.
void GetMarkupLineBreak(
    const TRF &run, bool wanted, bool &isMarkup, AnsiString &lineBreak, bool &isHtml)
{
    lineBreak.clear();
    isHtml = false;
    const int type = run.RepFormat;
    // The range test relies on the markup formats being neighbours in the enumeration, with rtHTML
    // first and rtFlatODS last. A format placed between them becomes markup and gets the HTML line
    // break unless it is handled below.
    isMarkup = wanted && type >= rtHTML && type <= rtFlatODS;
    if (!isMarkup)
        return;
    if (type == rtFlatODS) {
        // This closes one paragraph and opens the next, so it only fits inside an open paragraph
        // such as the one OdsCell puts around its text. isHtml stays false here although isMarkup
        // is true.
        lineBreak = "</text:p><text:p>";
    } else {
        lineBreak = "<br/>";
        isHtml = true;
    }
}

// Escapes text in place for HTML or ODS content. Ampersands, less-than signs and, on request, line
// ends and blanks are replaced; quotes and greater-than signs stay. It must run once per text,
// before any markup is added: a second pass would turn the ampersand of each entity into another
// entity.
void EscapeHtml(AnsiString &text, std::string_view lineBreak, bool blanksAsNbsp)
{
    // Without a line-break text (escaping for no markup, as F's literal text of a key
    // argument) the line ends stay: replaced by nothing they would glue the lines together.
    const bool keepLineEnds = lineBreak.empty();
    // Most cell texts hold nothing to escape: they stay as they are, uncopied.
    static constexpr auto kClass = [] {
        // Each class is one bit, so a single mask test tells whether a character needs work in
        // this call. With a line-break text and plain blanks the mask is 1 + 2 = 3, and a blank
        // (4) does not stop the scan.
        std::array<unsigned char, 256> classes {};
        classes['&'] = classes['<'] = 1;
        classes['\r'] = classes['\n'] = 2;
        classes[' '] = 4;
        return classes;
    }();
    const unsigned char wanted = 1 | (keepLineEnds ? 0 : 2) | (blanksAsNbsp ? 4 : 0);
    std::size_t first = 0;
    // The cast matters: a plain char may be negative for bytes above 127 and would index outside
    // the table.
    while (first < text.size() && !(kClass[static_cast<unsigned char>(text[first])] & wanted))
        ++first;
    if (first == text.size())
        return;
    AnsiString out;
    out.reserve(text.size() + 16);
    out.append(text, 0, first);
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\r':
            if (keepLineEnds) {
                out += c;
                break;
            }
            // A CR LF pair counts as one line end, so the LF is skipped here; otherwise it would
            // give a second break.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += lineBreak;
            break;
        case '\n':
            if (keepLineEnds)
                out += c;
            else
                out += lineBreak;
            break;
        case ' ':
            out += blanksAsNbsp ? std::string_view("&nbsp;") : std::string_view(" ");
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        default:
            out += c;
        }
    }
    text = std::move(out);
}

// Mends escaped text that was cut to a length in the middle of an entity. It looks back from the
// end for an ampersand with no semicolon after it and completes the entity by its first letter: "A
// &am" becomes "A &amp;". The result can therefore be a few characters longer than the cut text.
// Only the three entities written by EscapeHtml are known.
void RepairCutEntity(AnsiString &text)
{
    const std::size_t size = text.size();
    // Five characters are enough, as the longest unfinished entity is "&nbsp" without its
    // semicolon.
    const std::size_t stop = size > 5 ? size - 5 : 0;
    for (std::size_t i = size; i > stop; --i) {
        const char c = text[i - 1];
        // A semicolon met first means that the last entity near the end is complete, or that there
        // is none to mend.
        if (c == ';')
            return;
        if (c != '&')
            continue;
        const std::size_t at = i - 1;
        // With the ampersand alone, nothing tells which entity it began, so it is dropped.
        if (at + 1 == size) {
            text.resize(at);
            return;
        }
        switch (text[at + 1]) {
        case 'a':
            text.replace(at, AnsiString::npos, "&amp;");
            break;
        case 'l':
            text.replace(at, AnsiString::npos, "&lt;");
            break;
        case 'n':
            text.replace(at, AnsiString::npos, "&nbsp;");
            break;
        default:
            text.resize(at);
        }
        return;
    }
}

// Escapes the three characters with a meaning in RTF and turns CR, LF or a CR LF pair into one
// paragraph mark. It must not run over text that already holds RTF words, since their backslashes
// would be doubled and the words shown as text.
void EscapeRtf(AnsiString &text)
{
    AnsiString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
        case '{':
        case '}':
            out += '\\';
            out += c;
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            // The blank ends the control word; without it a following letter would be read as part
            // of the word.
            out += "\\par ";
            break;
        case '\n':
            out += "\\par ";
            break;
        default:
            out += c;
        }
    }
    text = std::move(out);
}

namespace {

// Needs a non-empty word, which both callers check first. Only ASCII letters are raised,
// independent of the locale.
char firstUpper(std::string_view word)
{
    const char c = word.front();
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

// Only the first letter counts, in either case, so "center" and "C" are the same. An empty word
// gives no tag, and any other letter, J included, gives left alignment.
void HtmlAlignTag(AnsiString &text, std::string_view word)
{
    text.clear();
    if (word.empty())
        return;
    switch (firstUpper(word)) {
    case 'C':
        text = "<Center>";
        break;
    case 'R':
        text = "<p Align=Right>";
        break;
    default:
        text = "<p Align=Left>";
    }
}

// Same choice by first letter as HtmlAlignTag, but J has its own word for justified text. Each
// word ends with a blank so that cell text can follow directly.
void RtfAlignWord(AnsiString &text, std::string_view word)
{
    text.clear();
    if (word.empty())
        return;
    switch (firstUpper(word)) {
    case 'C':
        text = "\\qc ";
        break;
    case 'R':
        text = "\\qr ";
        break;
    case 'J':
        text = "\\qj ";
        break;
    default:
        text = "\\ql ";
    }
}

namespace {

// Only the letters B, I, U in either case.
bool isStyleWord(std::string_view word)
{
    for (const char c : word)
        if (c != 'B' && c != 'I' && c != 'U' && c != 'b' && c != 'i' && c != 'u')
            return false;
    return !word.empty();
}

bool readPointNumber(std::string_view word, double &value)
{
    const char c = word.front();
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+')
        return false;
    bool ok = false;
    value = QString::fromLatin1(word.data(), qsizetype(word.size())).toDouble(&ok);
    // The size is kept in half points as an int.
    return ok && std::isfinite(value) && std::fabs(value) <= INT_MAX / 2;
}

} // namespace

// Reads a blank-separated description into p, in any order of its words; a later word overrides an
// earlier one of the same kind. "'Arial Narrow' 10.5 BI" gives that font name, size 21 in half
// points and the styles B and I. Returns false if there is nothing but blanks, and then registers
// nothing. With an output, RTF fonts and colours or the ODS span style are registered, which the
// span writers for those formats depend on.
bool ParseSpanStyle(TCellProp &p, std::string_view description, TOutputRun *output, int reportType,
    AnsiString *spanStyleName)
{
    p = EmptyCellProp;
    // Set explicitly because the span writers test for this value to leave the colour out.
    p.FontColor = kCellNoColor;
    bool any = false;
    std::size_t i = 0;
    while (i < description.size()) {
        if (description[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = 0;
        if (description[i] == '\'') {
            const std::size_t close = description.find('\'', i + 1);
            // A name with no closing quote runs to the end of the description, so the loop ends
            // after it.
            end = close == std::string_view::npos ? description.size() : close + 1;
            p.FontName = AnsiString(
                description.substr(i + 1, (close == std::string_view::npos ? end : close) - i - 1));
            any = true;
            i = end;
            continue;
        }
        end = description.find(' ', i);
        if (end == std::string_view::npos)
            end = description.size();
        const std::string_view word = description.substr(i, end - i);
        double size = 0;
        // The order of the tests decides what a word is: a dollar sign means a colour, then come
        // numbers, then words made of style letters only. Whatever remains is tried as a colour
        // name.
        if (word.front() == '$') {
            p.FontColor = ParseColor(word);
        } else if (readPointNumber(word, size)) {
            p.FontSize = int(std::nearbyint(size * 2));
        } else if (isStyleWord(word)) {
            CellPropSetStyle(p, word);
        } else {
            p.FontColor = ParseColor(word);
        }
        any = true;
        i = end;
    }
    if (any && output) {
        if (reportType == rtRTF) {
            output->RtfColors.FindOrAdd(p.FontColor);
            AnsiString number;
            // An empty number means that the font is not in the table yet, so it is added only
            // then.
            output->RtfFonts.RtfFontNo(number, p.FontName);
            if (!p.FontName.empty() && number.empty())
                output->RtfFonts.FindOrAddName(p.FontName);
        } else if (reportType == rtFlatODS) {
            // The name is copied out at once, so the caller does not depend on the reference
            // staying valid.
            const TRepStyle &style = output->SpanStyles.FindOrAddCell(p, 't');
            if (spanStyleName)
                *spanStyleName = style.Name;
        }
    }
    return any;
}

// The lowest byte is red, so the bytes are written from the low end up: 0x0000FF gives "FF0000".
// The highest byte is ignored.
AnsiString ColorToHtmlRGB(std::int32_t color)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto value = std::uint32_t(color);
    AnsiString text;
    for (const int shift : {0, 8, 16}) {
        const unsigned byte = (value >> shift) & 255;
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// Writes the set properties as inline CSS and the styles as nested tags. A negative size, an empty
// font name or an unset colour is left out.
void HtmlSpan(AnsiString &opening, AnsiString &closing, const TCellProp &p)
{
    opening = "<span style=\"";
    if (p.FontColor != kCellNoColor)
        opening += "color:#" + ColorToHtmlRGB(p.FontColor) + ";";
    if (!p.FontName.empty())
        opening += "font-family:" + p.FontName + ";";
    if (p.FontSize >= 0)
        opening += "font-size:" + std::to_string(p.FontSize / 2) + "pt;";
    opening += "\">";
    closing.clear();
    if (p.StyleSet) {
        const struct
        {
            // The bits 1, 2 and 8 are the same as in RtfStyleWords; a change to one needs a change
            // to the other.
            int bit;
            const char *open;
            const char *close;
        } tags[] = {{1, "<b>", "</b>"}, {2, "<i>", "</i>"}, {8, "<u>", "</u>"}};
        for (const auto &tag : tags) {
            if (p.FontStyle & tag.bit) {
                opening += tag.open;
                // Closing tags go in at the front, so they come in the reverse order of the
                // opening ones: bold and italic open as b, i and close as i, b.
                closing.insert(0, tag.close);
            }
        }
    }
    closing += "</span>";
}

void OdsSpan(AnsiString &opening, AnsiString &closing, std::string_view styleName)
{
    opening = "<text:span text:style-name=\"" + AnsiString(styleName) + "\">";
    closing = "</text:span>";
}

namespace {

// Common frame of both RTF spans, which differ only in how the font and colour numbers are found.
// The braces form a group, so the formatting ends with the closing brace and needs no resetting.
// Each callback runs only if its property is set.
void rtfSpanWith(AnsiString &opening, AnsiString &closing, const TCellProp &p,
    const std::function<void(AnsiString &)> &fontRef,
    const std::function<void(AnsiString &)> &colorRef)
{
    opening = "{";
    if (p.StyleSet)
        RtfStyleWords(opening, p.FontStyle);
    if (!p.FontName.empty())
        fontRef(opening);
    // RTF counts font sizes in half points, the unit FontSize is kept in, so no conversion is
    // needed.
    if (p.FontSize >= 0)
        opening += "\\fs" + std::to_string(p.FontSize);
    if (p.FontColor != kCellNoColor)
        colorRef(opening);
    // The blank ends the last control word and is swallowed by the reader; without it, text
    // starting with a digit would change that word's number.
    opening += " ";
    closing = "}";
}

} // namespace

// Takes the numbers from the report's own tables. The font must be registered before this call, as
// ParseSpanStyle does when given an output, or there is no number to write after the font word.
void RtfSpan(AnsiString &opening, AnsiString &closing, const TCellProp &p, TRepColors &colors,
    const TTextSizes &fonts)
{
    rtfSpanWith(
        opening, closing, p,
        [&](AnsiString &text) {
            AnsiString number;
            fonts.RtfFontNo(number, p.FontName);
            text += "\\f" + number;
        },
        [&](AnsiString &text) { colors.AddColorRef(text, p.FontColor); });
}

// Writes numbers that the caller has already worked out, without touching a table. A number is
// ignored if p has no font name or no colour.
void RtfSpanIdx(
    AnsiString &opening, AnsiString &closing, const TCellProp &p, int fontNo, int colorNo)
{
    rtfSpanWith(
        opening, closing, p, [&](AnsiString &text) { text += "\\f" + std::to_string(fontNo); },
        [&](AnsiString &text) { text += "\\cf" + std::to_string(colorNo); });
}

// Wraps text in an ODS span for rtFlatODS and in an HTML span for every other type, so RTF goes
// through RtfSpanText instead. The text goes in unchanged and must already be escaped. ODS needs
// registerIn, since the style name comes from registering the style there.
void SpanText(AnsiString &result, std::string_view description, const AnsiString &text,
    TOutputRun *registerIn, int reportType)
{
    TCellProp p;
    AnsiString styleName;
    if (!ParseSpanStyle(p, description, registerIn, reportType, &styleName)) {
        result = text;
        return;
    }
    AnsiString opening;
    AnsiString closing;
    if (reportType == rtFlatODS)
        OdsSpan(opening, closing, styleName);
    else
        HtmlSpan(opening, closing, p);
    result = opening + text + closing;
}

// Unlike SpanText it escapes the text itself, on a copy, before the span is put around it;
// escaping afterwards would break the span's own braces and words.
void RtfSpanText(TRF &run, AnsiString &result, std::string_view description, const AnsiString &text)
{
    TOutputRun *output = OutputOf(run);
    TCellProp p;
    if (!output || !ParseSpanStyle(p, description, output, rtRTF)) {
        result = text;
        return;
    }
    AnsiString opening;
    AnsiString closing;
    RtfSpan(opening, closing, p, output->RtfColors, output->RtfFonts);
    AnsiString escaped = text;
    EscapeRtf(escaped);
    result = opening + escaped + closing;
}

// Looks up the positions of p's colour and font. A value not found gets the position just past the
// end: with 3 colours in the table colorNo becomes 3, and fontNo becomes last + 1. With
// searchUnset, an unset colour or empty name is looked up like any other value; without it, it
// goes straight to the past-the-end number.
void FindSpanIndexes(const TCellProp &p, const TRepColors &colors,
    const std::vector<AnsiString> &fontNames, int last, int &colorNo, int &fontNo, bool searchUnset)
{
    colorNo = colors.Count();
    if (searchUnset || p.FontColor != kCellNoColor) {
        for (int i = 0; i < colors.Count(); ++i)
            if (colors.GetItem(i) == p.FontColor) {
                colorNo = i;
                break;
            }
    }
    fontNo = last + 1;
    if (searchUnset || !p.FontName.empty()) {
        // last is the index of the last font in use and may differ from the vector's size, so the
        // smaller bound is taken. A last of -1 means no fonts: the loop does not run and fontNo is
        // 0.
        const int end = std::min(last, int(fontNames.size()) - 1);
        for (int i = 0; i <= end; ++i)
            if (fontNames[std::size_t(i)] == p.FontName) {
                fontNo = i;
                break;
            }
    }
}

namespace {

// Builds a span against tables it may not change. A missing colour or font is written with the
// next free number and handed back in newColor or newFont. The caller has to append it at just
// that position, or the number in the span points to a different entry.
void fragmentSpan(const TCellProp &p, AnsiString &opening, AnsiString &closing,
    const TRepColors &colors, const std::vector<AnsiString> &fontNames, int last,
    std::int32_t &newColor, AnsiString &newFont, bool searchUnset)
{
    int colorNo = 0;
    int fontNo = 0;
    FindSpanIndexes(p, colors, fontNames, last, colorNo, fontNo, searchUnset);
    // An unset colour comes back as kCellNoColor whether found or not, so it is never reported as
    // new.
    newColor = colorNo >= colors.Count() ? p.FontColor : kCellNoColor;
    newFont = fontNo > last ? p.FontName : AnsiString();
    RtfSpanIdx(opening, closing, p, fontNo, colorNo);
}

} // namespace

// Like RtfSpanText, but for tables held by the caller. The null output keeps parsing from
// registering anything; what is missing comes back through newColor and newFont, which are reset
// first so that they hold no old value when the description is empty.
void RtfFragmentSpanText(AnsiString &result, std::string_view description, const AnsiString &text,
    const TRepColors &colors, const std::vector<AnsiString> &fontNames, int last,
    std::int32_t &newColor, AnsiString &newFont)
{
    newColor = kCellNoColor;
    newFont.clear();
    TCellProp p;
    if (!ParseSpanStyle(p, description, nullptr, rtRTF)) {
        result = text;
        return;
    }
    AnsiString opening;
    AnsiString closing;
    fragmentSpan(p, opening, closing, colors, fontNames, last, newColor, newFont, false);
    AnsiString escaped = text;
    EscapeRtf(escaped);
    result = opening + escaped + closing;
}

// Gives the opening and closing texts apart, so that the caller can put its own content between
// them. It returns false with both empty if the description sets nothing, the report type has no
// spans, or the tables it needs are not there. For RTF, registerFont chooses between registering
// in the run's output and only reading the tables passed in.
bool FormatSpan(TRF &run, std::string_view description, AnsiString &opening, AnsiString &closing,
    bool registerFont, const TRepColors *colors, const std::vector<AnsiString> *fontNames, int last,
    std::int32_t *newColor, AnsiString *newFont)
{
    opening.clear();
    closing.clear();
    const int type = run.ReportType;
    TOutputRun *output = OutputOf(run);
    TCellProp p;
    AnsiString styleName;
    switch (type) {
    case rtHTML:
    case rtHExcel:
        if (!ParseSpanStyle(p, description, nullptr, type))
            return false;
        HtmlSpan(opening, closing, p);
        return true;
    case rtFlatODS:
        // Parsing comes first because it fills styleName; without an output that name stays empty
        // and no span is given.
        if (!ParseSpanStyle(p, description, output, type, &styleName) || !output)
            return false;
        OdsSpan(opening, closing, styleName);
        return true;
    case rtRTF:
        if (registerFont) {
            if (!output || !ParseSpanStyle(p, description, output, type))
                return false;
            RtfSpan(opening, closing, p, output->RtfColors, output->RtfFonts);
            return true;
        }
        if (!colors || !fontNames || !ParseSpanStyle(p, description, nullptr, type))
            return false;
        {
            std::int32_t color = kCellNoColor;
            AnsiString font;
            fragmentSpan(p, opening, closing, *colors, *fontNames, last, color, font, true);
            // Both results are optional, and they are left untouched on every return of false.
            if (newColor)
                *newColor = color;
            if (newFont)
                *newFont = font;
        }
        return true;
    default:
        return false;
    }
}

// Cells

namespace {

// Appends the opening tag of a table cell. The style name "td" stands for the plain cell style and
// needs no class attribute.
void cellOpening(AnsiString &row, std::string_view extra, const TCellProp &p, TRepStyles &styles)
{
    row += std::string_view("<td");
    const TRepStyle &style = styles.FindCellStyle(p);
    if (style.Name != "td") {
        row += std::string_view(" class=");
        row += style.Name;
    }
    if (!extra.empty()) {
        row += ' ';
        row += extra;
    }
    row += '>';
}

} // namespace

// Appends a cell whose text must already be escaped. No end tag is written, which HTML allows for
// table cells.
void HtmlCell(AnsiString &row, const AnsiString &text, std::string_view extra, const TCellProp &p,
    TRepStyles &styles)
{
    cellOpening(row, extra, p, styles);
    // Text made up of blanks and control characters only is replaced by a line break, so that the
    // cell is not empty. The cast makes bytes above 127 count as visible, where a signed char
    // would be negative.
    const bool visible = std::any_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 32; });
    row += visible ? std::string_view(text) : std::string_view("<BR>");
}

// Differs from HtmlCell in that the text is kept as it is, even when blank or empty.
void ExcelHtmlCell(AnsiString &row, const AnsiString &text, std::string_view extra,
    const TCellProp &p, TRepStyles &styles)
{
    cellOpening(row, extra, p, styles);
    row += text;
}

// Gives the value type word and the name of the attribute that carries the value. Both are empty
// for types without one. ftInteger is among these, but SetOdsValue stores integers as ftFloat.
void OdsValueType(TFieldType type, AnsiString &word, AnsiString &attribute)
{
    switch (type) {
    case ftBoolean:
        word = "boolean";
        attribute = "office:boolean-value";
        break;
    case ftFloat:
        word = "float";
        attribute = "office:value";
        break;
    case ftDateTime:
        word = "date";
        attribute = "office:date-value";
        break;
    default:
        word.clear();
        attribute.clear();
    }
}

// Appends a cell together with the covered cells that a merge leaves before and after it. A run of
// covered cells is one element with a repeat count: 3 gives one element repeated 3 times, 1 gives
// one without a count, and 0 gives none. The text goes in as markup, so it must be escaped
// beforehand and may hold the ODS line break.
void OdsCell(AnsiString &row, const AnsiString &text, std::string_view extra, int coveredAfter,
    const TCellProp &p, TRepStyles &styles, int coveredBefore, bool withValue, bool writingHeadRow)
{
    const auto repeated = [](int count) {
        return "table:number-columns-repeated=\"" + std::to_string(count) + "\"";
    };
    if (coveredBefore > 0)
        row += "<table:covered-table-cell " + (coveredBefore > 1 ? repeated(coveredBefore) : "")
            + "/>";
    row += "<table:table-cell";
    const TRepStyle &style = styles.FindCellStyle(p);
    if (style.Name != "td")
        row += " table:style-name=\"" + style.Name + "\"";
    // The typed value is left out in a head row, so its cells hold their text only.
    if (withValue && p.ValueType != ftUnknown && !writingHeadRow) {
        AnsiString word;
        AnsiString attribute;
        OdsValueType(p.ValueType, word, attribute);
        if (!word.empty()) {
            row += " office:value-type=\"" + word + "\"";
            if (!p.ValueText.empty())
                row += " " + attribute + "=\"" + p.ValueText + "\"";
        }
    }
    if (!extra.empty()) {
        row += ' ';
        row += extra;
    }
    // The text is converted to UTF-8 here, while the other pieces are appended as they are.
    const QByteArray utf8 = fromAnsi(text).toUtf8();
    row += '>';
    if (!utf8.isEmpty())
        row += "<text:p>" + utf8.toStdString() + "</text:p>";
    row += "</table:table-cell>";
    if (coveredAfter > 0)
        row += "<table:covered-table-cell" + (coveredAfter > 1 ? " " + repeated(coveredAfter) : "")
            + "/>";
}

// Stores the value in the form the ODS attributes need, apart from the text shown in the cell. For
// an empty or null value, and for other data types, ValueType stays ftUnknown, and OdsCell then
// writes no value at all.
void SetOdsValue(TCellProp &p, const Variant &value, TFieldType dataType)
{
    p.ValueType = ftUnknown;
    p.ValueText.clear();
    if (VarIsEmpty(value) || VarIsNull(value))
        return;
    switch (dataType) {
    case ftInteger:
    case ftFloat: {
        p.ValueType = ftFloat;
        // A whole number keeps all its digits: fifteen cut a bigint key (9.00719925474099E15).
        const TVarType type = value.type();
        // The variant's own type decides here, not dataType: a field declared ftFloat that holds
        // an integer is also written digit by digit.
        if (type == varInt64 || type == varInteger || type == varSmallint || type == varShortInt
            || type == varByte || type == varWord || type == varLongWord)
            p.ValueText = std::to_string(value.toInt64());
        else
            p.ValueText = toAnsi(FloatToStrPoint(value.toDouble()));
        break;
    }
    case ftBoolean:
        // The attribute is an XML Boolean: a number such as -1 would not read.
        p.ValueType = ftBoolean;
        p.ValueText = value.toBool() ? "true" : "false";
        break;
    case ftDateTime: {
        const TDateTime moment = value.toDateTime();
        // The fraction of a TDateTime is the time of day: 45000.5 is written with its time, 45000
        // as a date alone. A moment at exactly midnight therefore shows no time.
        const bool timed = moment - std::floor(moment) != 0;
        p.ValueType = ftDateTime;
        p.ValueText = toAnsi(FormatDateTime(
            timed ? QStringLiteral("yyyy-mm-dd'T'hh:nn:ss") : QStringLiteral("yyyy-mm-dd"),
            moment));
        break;
    }
    default:
        break;
    }
}

void EscapeHtmlFmt(AnsiString &text, const TFormatCommands &context)
{
    EscapeHtml(text, context.LineBreak, context.BlanksAsNbsp);
}

// Appends style, font number and size, the size in half points. No blank ends the last word, so
// the caller must add one before plain text: size 20 followed by the text "5" would read as 205.
void RtfFontRun(
    const TTextSizes &fonts, AnsiString &text, std::string_view fontName, int size, int style)
{
    RtfStyleWords(text, style);
    AnsiString number;
    fonts.RtfFontNo(number, fontName);
    text += "\\f" + number + "\\fs" + std::to_string(size);
}

// The words stand for left, top, right and bottom, and Side must count in that order. Sides of
// zero or less are left out, and the blank that ends the last word is added only if something was
// written.
void RtfCellMargins(AnsiString &text, const TMargs &margins)
{
    static constexpr std::array<const char *, 4> kWords {"\\li", "\\sb", "\\ri", "\\sa"};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        if (margins.Side(i) > 0) {
            text += kWords[std::size_t(i)] + std::to_string(margins.Side(i));
            any = true;
        }
    }
    if (any)
        text += ' ';
}

// A negative value means not set, while zero is written: side 'l' with 0 gives "\margl0".
void RtfSectionMargin(AnsiString &text, char side, int value)
{
    if (value >= 0)
        text += "\\marg" + AnsiString(1, side) + std::to_string(value);
}

// Writes the distance and the group for a header or footer, each only if given: "header" with 720
// gives "\headery720". The body is put in as RTF, so plain text must be escaped first.
void RtfHeaderFooter(AnsiString &text, std::string_view name, int distance, std::string_view body)
{
    if (distance >= 0)
        text += "\\" + AnsiString(name) + "y" + std::to_string(distance);
    // The font is named: a reader that reads a header with no font of its own takes its text
    // in its own code page instead of the document's (Cyrillic turned into Latin letters).
    if (!body.empty())
        text += "{\\" + AnsiString(name) + " \\f0 " + AnsiString(body) + "\\par}";
}

// Appends the words without a blank at the end, so that more control words can follow; the caller
// ends them before any text.
void RtfStyleWords(AnsiString &text, int bits)
{
    if (bits & 1)
        text += "\\b";
    if (bits & 2)
        text += "\\i";
    if (bits & 8)
        text += "\\ul";
}

// Gives only the tail of the border word, to be put after its prefix. The line style is the index
// into the table, so the order of the entries must stay. Styles outside 0 to 19 fall back to the
// single line "s", as 0 and 1 do.
AnsiString RtfBorderStyleWord(int lineStyle)
{
    static constexpr std::array<const char *, 20> kWords {"s", "s", "dot", "dash", "dashdd",
        "dashd", "dashsm", "dashdotstr", "db", "wavy", "wavydb", "triple", "tnthsg", "thtnsg",
        "tnthtnsg", "tnthlg", "thtnlg", "tnthtnlg", "emboss", "engrave"};
    return lineStyle >= 0 && lineStyle < 20 ? kWords[std::size_t(lineStyle)] : "s";
}

} // namespace kiv
