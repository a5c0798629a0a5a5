/*
 * Turns report date patterns and number formats into the XML of OpenDocument data styles and
 * registers each under a name. A date pattern goes through DatePatternToOdsXml and yields one
 * style body; a number format is split by BuildNumberStyleSet into up to four sections, which
 * BuildNumberPart renders and conditional maps tie together. Both ways end in RegisterNumberStyle,
 * which returns the name of an equal style already held or adds a new one. New names come from the
 * current count of the style table, so nothing may be registered between forming a name and adding
 * its style.
 */
#include "reports/build/kivvorn_odsstyles.h"

#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornlib.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornstyles.h"

#include <array>

namespace kiv {

namespace {

constexpr std::string_view kTextOpen = "<number:text>";
constexpr std::string_view kTextClose = "</number:text>";
constexpr std::string_view kElementOpen = "<number:";
constexpr std::string_view kLong = "number:style=\"long\" ";
constexpr std::string_view kTextual = "number:textual=\"true\" ";
constexpr std::string_view kEmptyClose = "/>";
constexpr std::string_view kStyleName = "-style style:name=\"";
constexpr std::string_view kNameClose = "\">";
constexpr std::string_view kElementEnd = "</number:";
constexpr std::string_view kStyleEnd = "-style>";
// The blank before the bracket is what stays of a named opening tag once its name attribute is
// taken out.
constexpr std::string_view kStyleNoName = "-style >";
constexpr std::string_view kColourOpen = "<style:text-properties fo:color=\"#";
constexpr std::string_view kColourClose = "\"/>";
constexpr std::string_view kNumberOpen = "<number:number number:min-integer-digits=\"";
constexpr std::string_view kQuote = "\"";
constexpr std::string_view kDecimals = " number:decimal-places=\"";
constexpr std::string_view kMinDecimals = "\" loext:min-decimal-places=\"";
constexpr std::string_view kGrouping = " number:grouping=\"true\"";
constexpr std::string_view kMapPositive = "<style:map style:condition=\"value()&gt;";
constexpr std::string_view kMapPositiveName = "0\" style:apply-style-name=\"";
// The letters P, N and Z in the map endings must match the suffixes BuildNumberStyleSet gives the
// sub-styles, or a map would point at no style.
constexpr std::string_view kMapPositiveEnd = "P\"/>";
constexpr std::string_view kMapNegative
    = "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"";
constexpr std::string_view kMapNegativeEnd = "N\"/>";
constexpr std::string_view kMapZero
    = "<style:map style:condition=\"value()=0\" style:apply-style-name=\"";
constexpr std::string_view kMapZeroEnd = "Z\"/>";

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kTextContent = "<number:text-content/>";

// A report text inside the XML: UTF-8, escaped (a bare "<" or "&" would make the whole
// document unreadable).
AnsiString xmlText(std::string_view text)
{
    return EscapeXmlText(fromAnsi(text).toUtf8().toStdString());
}

void appendText(AnsiString &body, std::string_view text)
{
    if (text.empty())
        return;
    body += kTextOpen;
    body += xmlText(text);
    body += kTextClose;
}

// The values index the element names in appendField, so both must keep the same order.
enum TDateField { dfNone, dfDay, dfMonth, dfYear, dfHours, dfMinutes, dfSeconds };

// Case decides: M is the month and n the minutes, while m, d or H are ordinary text.
TDateField fieldOf(char c)
{
    switch (c) {
    case 'D':
        return dfDay;
    case 'M':
        return dfMonth;
    case 'Y':
        return dfYear;
    case 'h':
        return dfHours;
    case 'n':
        return dfMinutes;
    case 's':
        return dfSeconds;
    default:
        return dfNone;
    }
}

void appendField(AnsiString &body, TDateField field, int length)
{
    static constexpr std::array<std::string_view, 7> kNames {
        "", "day", "month", "year", "hours", "minutes", "seconds"};
    bool isLong = length > 1;
    bool textual = false;
    if (field == dfYear)
        isLong = length > 3;
    if (field == dfMonth) {
        // The length less one is read as two bits, the low one for long and the next for textual:
        // M gives 0, a plain number; MM gives 1, a long number; MMM gives 2, a short name; MMMM
        // gives 3, a long name.
        const int n = length - 1;
        isLong = (n & 1) != 0;
        textual = (n & 2) != 0;
    }
    body += kElementOpen;
    body += kNames[std::size_t(field)];
    body += ' ';
    if (isLong)
        body += kLong;
    if (textual)
        body += kTextual;
    body += kEmptyClose;
}

void joinLine(AnsiString &text, std::string_view line)
{
    if (line.empty())
        return;
    if (!text.empty())
        text += kLineBreak;
    text += line;
}

AnsiString trimmedParam(std::string_view section, std::string_view name, bool &found)
{
    return TrimText(GetSpecParam(section, name, found));
}

// Without a name: the form compared with registered styles once their names are stripped.
AnsiString wrapStyle(std::string_view kind, std::string_view name, std::string_view content)
{
    // Name and content go in as they are, so the caller must have escaped them.
    AnsiString text;
    text += kElementOpen;
    text += kind;
    if (name.empty()) {
        text += kStyleNoName;
    } else {
        text += kStyleName;
        text += name;
        text += kNameClose;
    }
    text += content;
    text += kElementEnd;
    text += kind;
    text += kStyleEnd;
    return text;
}

} // namespace

AnsiString DatePatternToOdsXml(std::string_view pattern)
{
    // Only one of text and field is pending at a time: a literal character closes the field first,
    // and a field letter writes out the text first. DD.MM.YYYY gives a long day, the text ".", a
    // long month, another "." and a long year.
    AnsiString body;
    AnsiString text;
    TDateField field = dfNone;
    int length = 0;
    const auto flushField = [&] {
        if (field != dfNone)
            appendField(body, field, length);
        field = dfNone;
        length = 0;
    };
    const auto flushText = [&] {
        appendText(body, text);
        text.clear();
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'') {
            // A quote ends the running field even when nothing stands between the quotes, so
            // DD''DD gives two day elements and no text.
            flushField();
            // Quoted text up to the closing quote; two quotes inside stand for one.
            for (++i; i < pattern.size(); ++i) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        text += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                text += pattern[i];
            }
            // Here i stands on the closing quote, which the outer loop steps over. Without a
            // closing quote the rest of the pattern has become text and the loop ends.
            continue;
        }
        const TDateField f = fieldOf(c);
        if (f == dfNone) {
            flushField();
            text += c;
            continue;
        }
        flushText();
        // A change of letter closes the field without any separator, so DDMM gives a day and then
        // a month.
        if (f != field)
            flushField();
        field = f;
        ++length;
    }
    flushText();
    flushField();
    return body;
}

AnsiString GetSpecParam(std::string_view section, std::string_view name, bool &found)
{
    // Positions found in the upper-case copy are used on section itself, so StrUpper must keep the
    // length.
    const AnsiString upper = StrUpper(AnsiString(section));
    const std::size_t at = upper.find(StrUpper(AnsiString(name)));
    found = at != AnsiString::npos && !name.empty();
    if (!found)
        return {};
    // The one character after the name is skipped unread. For dec in "dec=2,sep=1" the name is at
    // 0, first is 4, the comma is at 5 and the value is "2". A name at the very end counts as
    // found with an empty value.
    const std::size_t first = at + name.size() + 1;
    if (first >= section.size())
        return {};
    // The value stops at the next comma, so it cannot hold one itself, not even in textBefore or
    // textAfter.
    const std::size_t comma = section.find(',', first);
    return AnsiString(section.substr(
        first, comma == std::string_view::npos ? std::string_view::npos : comma - first));
}

AnsiString BuildNumberPart(std::string_view section, std::string_view name, std::string_view kind,
    bool wrapped, bool buildEmpty)
{
    if (section.empty() && !buildEmpty)
        return {};
    AnsiString content;
    bool given = false;
    const AnsiString colour = trimmedParam(section, "color", given);
    if (given) {
        const std::int32_t value = ParseColor(colour);
        // A word that names no colour writes none (it would come out white).
        if (value != kNoColor) {
            content += kColourOpen;
            content += ColorToHtmlRGB(value);
            content += kColourClose;
        }
    }
    // The two texts are read untrimmed, unlike the other parameters, so blanks next to a unit or
    // sign are kept.
    const AnsiString before = GetSpecParam(section, "textBefore", given);
    if (given)
        appendText(content, before);
    bool numGiven = false;
    const AnsiString num = trimmedParam(section, "num", numGiven);
    // With num=0 the number element is left out and the style shows just its texts.
    if (!(numGiven && num == "0")) {
        bool leadGiven = false;
        AnsiString leadZero = trimmedParam(section, "leadZero", leadGiven);
        if (!leadGiven)
            leadZero = "1";
        bool decGiven = false;
        AnsiString dec = trimmedParam(section, "dec", decGiven);
        bool sepGiven = false;
        const AnsiString sep = trimmedParam(section, "sep", sepGiven);
        // A missing dec normally writes no decimals attributes, but with sep present or leadZero
        // other than 1 it becomes 0. So "sep=1" gives no decimals with grouping, and "sep=0" no
        // decimals without it.
        if (!decGiven && (leadZero != "1" || sepGiven))
            dec = "0";
        content += kNumberOpen;
        content += xmlText(leadZero);
        content += kQuote;
        if (!dec.empty()) {
            content += kDecimals;
            content += xmlText(dec);
            content += kMinDecimals;
            content += xmlText(dec);
            content += kQuote;
        }
        if (sep == "1")
            content += kGrouping;
        content += kEmptyClose;
    }
    const AnsiString after = GetSpecParam(section, "textAfter", given);
    if (given)
        appendText(content, after);
    // A section such as "num=0" alone has no content; unless buildEmpty is set it then yields no
    // style, and the caller leaves out its map too.
    if (!wrapped || (content.empty() && !buildEmpty))
        return content;
    return wrapStyle(kind, name, content);
}

AnsiString BuildNumberStyleSet(std::string_view spec, std::string_view name)
{
    std::array<AnsiString, 4> sections;
    std::size_t k = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        // A backslash takes the next character literally, so a bar can stand in a text; as the
        // last character it is kept. It is gone afterwards and does not shield a comma from
        // GetSpecParam.
        if (spec[i] == '\\' && i + 1 < spec.size()) {
            sections[k] += spec[++i];
            continue;
        }
        if (spec[i] == '|') {
            // Anything after a fourth bar is dropped, and leaving here keeps k from indexing past
            // the array.
            if (++k == sections.size())
                break;
            continue;
        }
        sections[k] += spec[i];
    }
    const AnsiString base(name);
    const AnsiString positive = BuildNumberPart(sections[0], base + "P", "number", true, false);
    const AnsiString negative = BuildNumberPart(sections[1], base + "N", "number", true, false);
    // The zero style is built even from an empty section and then shows a plain number with one
    // integer digit. An empty positive or negative section gets neither sub-style nor map.
    const AnsiString zero = BuildNumberPart(sections[2], base + "Z", "number", true, true);
    AnsiString text = BuildNumberPart(sections[3], base, "text", false, false);
    // Without a text section a text cell shows its text (a head caption over a number column):
    // a text style without content hides it.
    if (text.empty())
        text = kTextContent;
    // The maps go into the main style after its content, while the sub-styles they name are
    // gathered ahead of it. For the name cf3 and two filled sections the result is cf3P, cf3N,
    // cf3Z and then cf3.
    AnsiString result;
    if (!positive.empty()) {
        joinLine(text,
            AnsiString(kMapPositive) + AnsiString(kMapPositiveName) + base
                + AnsiString(kMapPositiveEnd));
        joinLine(result, positive);
    }
    if (!negative.empty()) {
        joinLine(text, AnsiString(kMapNegative) + base + AnsiString(kMapNegativeEnd));
        joinLine(result, negative);
    }
    if (!zero.empty()) {
        joinLine(text, AnsiString(kMapZero) + base + AnsiString(kMapZeroEnd));
        joinLine(result, zero);
    }
    if (!text.empty())
        joinLine(result, wrapStyle("text", base, text));
    return result;
}

AnsiString RegisterNumberStyle(TRepStyles &textStyles, const AnsiString &body,
    std::string_view kind, const AnsiString &fixedName)
{
    // An empty body is not searched for, so it is added as a new style.
    if (!body.empty()) {
        // A body with a fixed name is already a complete style set and is searched as it stands; a
        // bare one is wrapped without a name first. On a match the older name is returned and the
        // fixed name stays unused.
        const AnsiString found
            = textStyles.FindNameByText(fixedName.empty() ? wrapStyle(kind, {}, body) : body);
        if (!found.empty())
            return found;
    }
    if (!fixedName.empty()) {
        textStyles.AddText(fixedName, body, false);
        return fixedName;
    }
    const AnsiString name = "cf" + std::to_string(textStyles.Count());
    textStyles.AddText(name, wrapStyle(kind, name, body), false);
    return name;
}

AnsiString DateStyleName(TRepStyles &textStyles, std::string_view pattern)
{
    return RegisterNumberStyle(textStyles, DatePatternToOdsXml(pattern), "date", {});
}

AnsiString FloatStyleName(TRepStyles &textStyles, std::string_view spec)
{
    if (spec.empty())
        return {};
    // The name must be known before the XML is built, because the sub-styles and maps contain it.
    const AnsiString name = "cf" + std::to_string(textStyles.Count());
    return RegisterNumberStyle(textStyles, BuildNumberStyleSet(spec, name), "number", name);
}

AnsiString DateStyleName(TRF &run, std::string_view pattern)
{
    TOutputRun *output = OutputOf(run);
    // A run without an output has no style table, so the name comes back empty.
    return output ? DateStyleName(output->TextStyles, pattern) : AnsiString();
}

AnsiString FloatStyleName(TRF &run, std::string_view spec)
{
    TOutputRun *output = OutputOf(run);
    return output ? FloatStyleName(output->TextStyles, spec) : AnsiString();
}

} // namespace kiv
