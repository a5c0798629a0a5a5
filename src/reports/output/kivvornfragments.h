#pragma once

// Inserted markup fragments: their styles are taken into the report's style list under new
// names ("f" + upper-case hexadecimal) and the fragment's references renamed; RTF colour and
// font numbers are renumbered into the report's tables.

#include "platform/core/codepage.h"

#include <cstddef>
#include <vector>

namespace kiv {

class TFormatCommands;
class TRF;
class TRepColors;
class TRepStyles;
class TTextSizes;

// Where the styles of a style part begin: the first byte above the blank, or after a leading
// column-width list ("W:" ...) the first byte of code 32 or below that follows it.
std::size_t SkipFragmentPrefix(const AnsiString &stylePart);

// The CSS rules of a style part as rstFrame styles of list (name, body with its backslashes
// removed, IsClass for "." rules), in order; an unclosed rule ends the reading.
void ParseCssRules(const AnsiString &stylePart, std::size_t from, TRepStyles &list);
// The elements carrying style:name as rstFrame styles (NamePos 1-based inside the element);
// reading ends at the first element that does not close.
void ParseOdsStyles(const AnsiString &stylePart, std::size_t from, TRepStyles &list);

// The report-side renumbering of one RTF fragment: new colour and font numbers by the
// fragment's own numbers (-1 where the report's tables give none).
struct TRtfFragmentTables
{
    std::vector<int> Colours;
    std::vector<int> Fonts;
    bool ColoursChanged = false;
    bool FontsChanged = false;
};
// Reads "$" + hexadecimal colour groups and the "'" font list of a style part, entering the
// colours into colors and the fonts (by name) into fonts.
TRtfFragmentTables ParseRtfFragmentTables(
    const AnsiString &stylePart, TRepColors &colors, TTextSizes &fonts);
// The colour words, then "\f", then "\af" renumbered by the tables.
AnsiString RenumberRtfFragment(const AnsiString &body, const TRtfFragmentTables &tables);

// With commands, result is left alone and the literal texts of the commands are rewritten.
void ImportHtmlFragment(AnsiString &result, const AnsiString &stylePart, const AnsiString &body,
    TFormatCommands *commands, TRepStyles &reportStyles);
void ImportOdsFragment(AnsiString &result, const AnsiString &stylePart, const AnsiString &body,
    TFormatCommands *commands, TRepStyles &reportStyles, std::vector<AnsiString> &fontNames);
void ImportRtfFragment(AnsiString &result, const AnsiString &stylePart, const AnsiString &body,
    TFormatCommands *commands, TRepColors &colors, TTextSizes &fonts);

// By report type: HTML and Excel-HTML, RTF, flat ODS over the run's lists; any other type
// gives the body unchanged.
void ImportFragmentStyles(TRF &run, AnsiString &result, int reportType, const AnsiString &stylePart,
    const AnsiString &body, TFormatCommands *commands);

} // namespace kiv
