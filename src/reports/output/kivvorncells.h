#pragma once

// Escaping of texts for the markup report formats, and the markup pieces the format strings
// write: line breaks, alignment marks.

#include "platform/core/codepage.h"

#include <cstdint>
#include <string_view>

namespace kiv {

class TRF;

// The run's markup line break: empty unless wanted and the report type is HTML, RTF, Excel-HTML
// or flat ODS; flat ODS breaks paragraphs, the others write "<br/>".
void GetMarkupLineBreak(
    const TRF &run, bool wanted, bool &isMarkup, AnsiString &lineBreak, bool &isHtml);
// One pass: CR LF, lone CR and lone LF give the line break; "&" and "<" become entities; blanks
// become "&nbsp;" on request; everything else (">" included) stays.
void EscapeHtml(AnsiString &text, std::string_view lineBreak, bool blanksAsNbsp);
// After an escaped text was cut to a length: an entity cut at its end is made whole or dropped.
void RepairCutEntity(AnsiString &text);
// "\", "{", "}" escaped; each line break becomes "\par ".
void EscapeRtf(AnsiString &text);
// By the first letter, upper-cased; an empty word gives nothing.
void HtmlAlignTag(AnsiString &text, std::string_view word);
void RtfAlignWord(AnsiString &text, std::string_view word);

// The font of a span as a font description gives it: "'Name'", a size in points, style letters
// (B, I, U set bits; lower case only marks the style set), "$" colour numbers or colour words.
struct TSpanFont
{
    AnsiString FontName;
    int FontSize = -1; // half points
    std::int32_t FontColor = 0x1FFFFFFF;
    int FontStyle = 0; // 1 bold, 2 italic, 8 underline
    bool StyleSet = false;
};
// True when the description held at least one word.
bool ParseSpanFont(std::string_view description, TSpanFont &font);
// B 1, I 2, U 8; lower-case letters set no bit. False when a character is no style letter.
bool ParseStyleLetters(std::string_view word, int &bits);
// "RRGGBB" of a colour with red in the low byte.
AnsiString ColorToHtmlRGB(std::int32_t color);
// The HTML and Excel-HTML span of a font.
void HtmlSpan(AnsiString &opening, AnsiString &closing, const TSpanFont &font);
// Appends "\b", "\i", "\ul" for the bits 1, 2, 8.
void RtfStyleWords(AnsiString &text, int bits);
// The word written after "\brdr" for a line style (0 to 19; others give "s").
AnsiString RtfBorderStyleWord(int lineStyle);

} // namespace kiv
