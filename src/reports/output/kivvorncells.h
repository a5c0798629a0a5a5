#pragma once

// Escaping of texts for the markup report formats, and the markup pieces the format strings
// write: line breaks, alignment marks.

#include "platform/core/codepage.h"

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

} // namespace kiv
