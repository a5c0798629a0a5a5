#pragma once

// Escaping of texts for the markup report formats, and the markup pieces the format strings
// write: line breaks, alignment marks.

#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"
#include "platform/core/variant.h"
#include "reports/output/kivvornstyles.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv {

class TRF;
class TFormatCommands;
class TOutputRun;
class TRepColors;

// The run's markup line break: empty unless wanted and the report type is HTML, RTF, Excel-HTML
// or flat ODS; flat ODS breaks paragraphs, the others write "<br/>".
void GetMarkupLineBreak(
    const TRF &run, bool wanted, bool &isMarkup, AnsiString &lineBreak, bool &isHtml);
// One pass: CR LF, lone CR and lone LF give the line break (they stay as they are when the
// line-break text is empty); "&" and "<" become entities; blanks become "&nbsp;" on request;
// everything else (">" included) stays.
void EscapeHtml(AnsiString &text, std::string_view lineBreak, bool blanksAsNbsp);
// After an escaped text was cut to a length: an entity cut at its end is made whole or dropped.
void RepairCutEntity(AnsiString &text);
// "\", "{", "}" escaped; each line break becomes "\par ".
void EscapeRtf(AnsiString &text);
// By the first letter, upper-cased; an empty word gives nothing.
void HtmlAlignTag(AnsiString &text, std::string_view word);
void RtfAlignWord(AnsiString &text, std::string_view word);

// Reads a font description into p (from EmptyCellProp with the no-colour font colour): a
// word in "'" is the font name, "$" starts a colour number, a number with "." is the size in
// points, a word of the letters B, I, U (any case; only capitals set bits) is the style, any
// other word a colour word. True when it held a word. With output given, RTF enters the colour
// and the named font into the run's tables and flat ODS finds or adds the span style ("t"),
// whose name goes to spanStyleName.
bool ParseSpanStyle(TCellProp &p, std::string_view description, TOutputRun *output, int reportType,
    AnsiString *spanStyleName = nullptr);
// "RRGGBB" of a colour with red in the low byte.
AnsiString ColorToHtmlRGB(std::int32_t color);
// The span markup of one format: HTML kinds; flat ODS by style name; RTF on the run's tables
// (a missing colour is entered); RTF with given font and colour numbers.
void HtmlSpan(AnsiString &opening, AnsiString &closing, const TCellProp &p);
void OdsSpan(AnsiString &opening, AnsiString &closing, std::string_view styleName);
void RtfSpan(AnsiString &opening, AnsiString &closing, const TCellProp &p, TRepColors &colors,
    const TTextSizes &fonts);
void RtfSpanIdx(
    AnsiString &opening, AnsiString &closing, const TCellProp &p, int fontNo, int colorNo);
// The text in the span of the description (flat ODS for report type 7, HTML otherwise), not
// escaped; the text alone when the description is unreadable.
void SpanText(AnsiString &result, std::string_view description, const AnsiString &text,
    TOutputRun *registerIn, int reportType);
// The text escaped for RTF in a group on the run's tables; the text unchanged when the
// description is unreadable.
void RtfSpanText(
    TRF &run, AnsiString &result, std::string_view description, const AnsiString &text);
// The numbers of a span's colour and font in an RTF text with tables of its own: the first
// equal entry, else the colour list's count and last + 1. A colour is searched only when set
// and a font only when named, unless searchUnset.
void FindSpanIndexes(const TCellProp &p, const TRepColors &colors,
    const std::vector<AnsiString> &fontNames, int last, int &colorNo, int &fontNo,
    bool searchUnset = false);
// As RtfSpanText with those numbers; a colour or font the text's tables lack comes back in
// newColor / newFont (kNoColor and empty otherwise) for the caller to append.
void RtfFragmentSpanText(AnsiString &result, std::string_view description, const AnsiString &text,
    const TRepColors &colors, const std::vector<AnsiString> &fontNames, int last,
    std::int32_t &newColor, AnsiString &newFont);
// The opening and closing markup of a description for the run's report type; empty for the
// types without markup. RTF registers on the run's tables, or without registerFont numbers in
// the given lists.
bool FormatSpan(TRF &run, std::string_view description, AnsiString &opening, AnsiString &closing,
    bool registerFont, const TRepColors *colors = nullptr,
    const std::vector<AnsiString> *fontNames = nullptr, int last = -1,
    std::int32_t *newColor = nullptr, AnsiString *newFont = nullptr);

// Cell writers. The cell's style is found or added in styles; extra attributes go in as given.
// HTML: "<BR>" for a text with no character above the blank; no closing tag.
void HtmlCell(AnsiString &row, const AnsiString &text, std::string_view extra, const TCellProp &p,
    TRepStyles &styles);
// Excel-HTML: the text as it is, also when empty; no closing tag.
void ExcelHtmlCell(AnsiString &row, const AnsiString &text, std::string_view extra,
    const TCellProp &p, TRepStyles &styles);
// A whole flat ODS cell with covered cells before and after; the text goes out in UTF-8. The
// typed value is written only withValue and outside a level's head row.
void OdsCell(AnsiString &row, const AnsiString &text, std::string_view extra, int coveredAfter,
    const TCellProp &p, TRepStyles &styles, int coveredBefore, bool withValue, bool writingHeadRow);
// "float"/"office:value", "boolean"/"office:boolean-value", "date"/"office:date-value"; empty
// for other types.
void OdsValueType(TFieldType type, AnsiString &word, AnsiString &attribute);
// The typed value of a flat ODS cell from a value of the column's data type: integers and
// floats as "float" (FloatToStrPoint), Booleans as "boolean" ("true"/"false"), date-times as
// "date" ("yyyy-mm-dd", with "Thh:nn:ss" when the time is not midnight); none for an empty or
// null value and for every other type.
void SetOdsValue(TCellProp &p, const Variant &value, TFieldType dataType);
// EscapeHtml with the string's line break and blank option.
void EscapeHtmlFmt(AnsiString &text, const TFormatCommands &context);

// RTF pieces.
// Style words, "\f" + the font's number in fonts, "\fs" + the size in half points.
void RtfFontRun(
    const TTextSizes &fonts, AnsiString &text, std::string_view fontName, int size, int style);
// "\li", "\sb", "\ri", "\sa" for the sides above 0, then a blank when any was written.
void RtfCellMargins(AnsiString &text, const TMargs &margins);
// "\marg" + side + value when value >= 0.
void RtfSectionMargin(AnsiString &text, char side, int value);
// "\" + name + "y" + distance when >= 0; "{\" + name + " " + text + "\par}" for a text.
void RtfHeaderFooter(AnsiString &text, std::string_view name, int distance, std::string_view body);
// Appends "\b", "\i", "\ul" for the bits 1, 2, 8.
void RtfStyleWords(AnsiString &text, int bits);
// The word written after "\brdr" for a line style (0 to 19; others give "s").
AnsiString RtfBorderStyleWord(int lineStyle);

} // namespace kiv
