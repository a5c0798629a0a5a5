#pragma once

#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv {

// The small parsers key procedures use on their argument texts (code words, colours, field
// references, column lists) and the helpers the output side uses on fragments of markup. All
// are pure; words compare ignoring (Latin) case unless said otherwise. Positions are 1-based.

class TCharMetrics;

// Code words; the enumerations are kivvorncore.h's.
int ParseHAlign(std::string_view word); // THAlign, 0 for any other word
int ParseVAlign(std::string_view word); // TVAlign, 0 for any other word
// A horizontal word sets hAlign, else a vertical one sets vAlign; false (both kept) otherwise.
bool ParseAlign(std::string_view word, int &hAlign, int &vAlign);
// LEFT 0, RIGHT 1, CENTER 2 (dialog captions).
int ParseTextAlignment(std::string_view word, int defaultValue);
inline constexpr std::int32_t kNoColor = 0x1FFFFFFF;
// A decimal or "$" hexadecimal 32-bit integer, or one of the 20 colour names (blue in the high
// byte); kNoColor otherwise.
std::int32_t ParseColor(std::string_view text);
int ParseHideMode(std::string_view word); // TRowHideType
int ParseLineStyle(std::string_view word); // TLineStyle
// TGroupLayer (glNone for other words); a "+n" suffix gives the offset (0 when absent or bad).
int ParseReportSection(std::string_view text, int &offset);
int ParseRowKind(std::string_view word); // TRowExistKind
int ParseRestoreKind(std::string_view word); // TRestoreValKind
// SPAN 1, HIDETEXT 2, HIDETEXTANDBORDERS 2 with borders set; 0 otherwise (borders cleared).
int ParseRowSpanMode(std::string_view word, bool &borders);
int ParseWrapMode(std::string_view word); // TWrap: wWrap or wNoWrap
int ParseSplitMode(std::string_view word); // TCellSplitType: cstBreak, cstWrap, else cstNone
TFieldType ParseFieldType(std::string_view word); // ftString for other words
// By the first character (B, D, F, I, S); false with ftString otherwise.
bool ParseFieldTypeLetter(std::string_view text, TFieldType &type);
bool ParseBool(std::string_view word); // TRUE, ON, YES
bool ParseBoolDefTrue(std::string_view word); // false only for 0, FALSE, NO, N, OFF
AnsiString BoolText(bool value);
int FormatByName(std::string_view word); // TRepType, 0 for no format of that name
int ReportTypeByExt(std::string_view ext); // the dot included; 0 for others
// An integer text of millimetres in twips; EConvertError on a non-integer text.
std::int32_t MillimetresToTwips(std::string_view text);

// Field references [prefix~][FORMAT:][TABLE.]FIELD[?KEY=VALUE].
struct TFieldRef
{
    AnsiString Table; // upper case; "A" when not written
    AnsiString Field; // upper case
    AnsiString Prefix; // as written
    AnsiString Format; // upper case
    AnsiString Key; // upper case
    AnsiString Value; // as written
};
TFieldRef ParseFieldRef(std::string_view text);
// Same table and field, prefixes equal ignoring case.
bool SameFieldRef(std::string_view a, std::string_view b);
// At the first "."; without one the table is "A", the field the whole text, and false.
bool SplitTableField(std::string_view text, AnsiString &table, AnsiString &field);
// One item of a field list: "L~" matches only kind -2, "n~" only level n, no prefix only kind 0.
bool FieldItemMatches(
    int kind, int level, std::string_view table, std::string_view field, std::string_view item);
// The position (from 1) of the item naming the field: included, or an exclusion "-X" (not
// included); else the last "*" (included), else -1.
int FindInFieldList(int kind, int level, std::string_view table, std::string_view field,
    std::string_view list, bool &included);

struct TColListItem
{
    AnsiString Name;
    std::int32_t From = 1;
    std::int32_t To = 1000000;
    std::int32_t Cross = -1;
};
inline constexpr std::int32_t kColListToEnd = 1000000;
// The next item of a column list ("," between items, ";" between levels, which adds 1 to level);
// false when pos is outside the text.
bool NextColListItem(std::string_view text, int &pos, int &level, TColListItem &item);
// NAME(ARGS): the name trimmed in upper case, the text up to the last ")"; false when a "(" has
// no ")" after it.
bool SplitNameArgs(std::string_view text, AnsiString &name, AnsiString &args);

// A backslash before # ( ) , . / ; [ \ ] and a double quote as \0022.
AnsiString EscapeCssString(std::string_view text);
// The escape character before every bracket that has none; an escape followed by a bracket or by
// another escape stays as a pair, one that ends the text is doubled.
AnsiString EscapeLikeBrackets(std::string_view text, char escape);

// Markup fragments.
void SetHtmlRowsStyle(AnsiString &fragment, int level, bool hidden);
int CountFragmentRows(bool flatOds, std::string_view fragment);
// The attribute of the tag starting at pos (ending at the next ">", or the text's end, whose
// position goes to end); false when the tag has no attribute of that name.
bool GetTagAttribute(
    std::string_view text, std::string_view name, AnsiString &value, int pos, int &end);
// The control word after the next marker from pos; pos moves past it and one delimiter other
// than "\". False when there is no marker.
bool NextRtfControlWord(
    std::string_view text, int &pos, std::string_view marker, AnsiString &word, int &markerPos);
AnsiString ColumnLetters(int n); // "A".."ZZ".., empty below 1
int LettersToColumn(std::string_view text, int defaultValue); // one or two letters
// Splits at every separator; with split mode 2 or 3, or when the text holds the separator,
// pieces longer than width (above 0) are cut, mode 3 after the last break character within the
// width unless the one after it is a break. The lines go to the list when one is given; a text
// without separator that needs no cutting adds none. The number of lines, at least 1.
int SplitText(std::vector<AnsiString> *lines, std::string_view text, std::string_view separator,
    int splitMode, int width);
// The widths of the characters from..to.
double TextRangeWidth(const TCharMetrics &sizes, std::string_view text, int from, int to);

} // namespace kiv
