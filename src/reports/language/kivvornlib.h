#pragma once

#include "platform/core/codepage.h"

#include <string_view>
#include <vector>

namespace kiv {

// The report engine's own string routines on single-byte text: one byte is one character,
// positions are 1-based, lengths and widths count bytes. "NoCase" compares through the engine's
// case table, which folds the Latin letters alone (Cyrillic stays as it is). Every routine takes
// any text and any position (below 1, beyond the end) without reading outside the text.

// Search: a position, 0 when nothing is found or the substring is empty. A start below 1 counts
// as 1.
int PosFrom(std::string_view sub, std::string_view text, int start);
int CharPosFrom(char c, std::string_view text, int start);
int PosFromNoCase(std::string_view sub, std::string_view text, int start);
int LastPos(std::string_view sub, std::string_view text);
// The last occurrence that ends at or before endPos.
int LastPosBefore(int endPos, std::string_view sub, std::string_view text);

// Whether PosBetween, RememberValue and the like tell letter case apart.
enum class TextCase { Exact, Folded };
// The first occurrence beginning from firstStart to lastStart inclusive. Folded upper-cases both
// texts with the Cyrillic-aware table first.
int PosBetween(
    std::string_view sub, std::string_view text, int firstStart, int lastStart, TextCase textCase);
// Occurrences found as PosBetween (Folded) finds them, not overlapping.
int CountNoCase(std::string_view sub, std::string_view text);

// Comparison.
bool SameTextNoCase(std::string_view a, std::string_view b);
// The name is given in upper case already and is not folded.
bool SameAsUpper(std::string_view name, std::string_view text);
bool StartsWithUpper(std::string_view prefix, std::string_view text);
bool StartsWithNoCase(std::string_view prefix, std::string_view text);
bool SubstringAt(std::string_view sub, std::string_view text, int pos);
bool SameSubstringAt(std::string_view a, int posA, int count, std::string_view b, int posB);
bool MatchAtNoCase(std::string_view sub, std::string_view text, int pos);
// Folded byte difference at the first difference; else 1 when the text from pos is shorter
// than the substring, 0 otherwise (a text going on beyond the substring compares equal).
int CompareAtNoCase(std::string_view sub, std::string_view text, int pos);
int CompareNoCase(std::string_view a, std::string_view b);

// Case: Latin letters only.
AnsiString StrUpper(std::string_view text);
AnsiString StrLower(std::string_view text);
AnsiString &MakeUpper(AnsiString &s);

// Padding: a text longer than n keeps its first n characters, whatever the alignment.
AnsiString LeftText(std::string_view text, int n);
AnsiString RightText(std::string_view text, int n);
// The smaller half of the blanks goes to the left.
AnsiString CenterText(std::string_view text, int n);
void SetLeftText(AnsiString &result, std::string_view text, int n);
void SetRightText(AnsiString &result, std::string_view text, int n);
void SetCenterText(AnsiString &result, std::string_view text, int n);
// One line of n characters: the left text at the start, the centre centred, the right text at
// the end; the centre moves aside when a side text needs its room.
AnsiString JoinLeftCenterRight(
    std::string_view left, std::string_view centre, std::string_view right, int n);
void SetJoinLeftCenterRight(AnsiString &result, std::string_view left, std::string_view centre,
    std::string_view right, int n);
// n characters of the fill repeated; an empty fill gives an empty text.
AnsiString RepeatToLength(std::string_view fill, int n);

// Replacement. Characters from..to inclusive become the text; to = from - 1 inserts.
void ReplaceRange(AnsiString &s, std::string_view text, int from, int to);
// Case-sensitive; the search resumes after each inserted text, so a new text holding the old one
// is not replaced again. An empty old text changes nothing.
void ReplaceAll(
    AnsiString &result, std::string_view text, std::string_view oldText, std::string_view newText);

// Blanks and small routines.
bool IsBlank(std::string_view text); // no byte above 32
void TrimInPlace(AnsiString &s); // bytes 0-32 off both ends
AnsiString TrimText(std::string_view text);
// The position before the first byte from start on that is below "!" or is ";" or ">"; -1 when
// there is none.
int WordEndPos(std::string_view text, int start);
// The first blank outside double quotes, else length + 1.
int PosBlankOutsideQuotes(std::string_view text);
void AddWithBlank(AnsiString &s, std::string_view text);
void AddLine(AnsiString &s, std::string_view text); // CR LF between
AnsiString IfEmptyStr(std::string_view text, std::string_view defaultText);
AnsiString AssignStr(std::string_view text);
void AssignStr(AnsiString &target, std::string_view text);
// The part before the first separator; the whole text when it is empty or absent.
AnsiString HeadBefore(std::string_view text, std::string_view separator);

// Items. The escape rule: a run of n escape characters directly before a separator is halved;
// an even run leaves a real separator, an odd run keeps the separator in the item.
int CountBackslashesBefore(std::string_view text, int pos);
int CountCharRunBefore(std::string_view text, int pos, char c);
// Cuts the first item off the text; true when a real separator ended it (the text keeps what
// follows), false when the text ran out (the text becomes empty).
bool CutItemEsc(AnsiString &item, AnsiString &text, char separator);
// Reads the item at pos; pos moves past the separator, or to length + 1 at the end (false).
bool NextItemEsc(AnsiString &item, std::string_view text, int &pos, char separator);
bool NextItemEscChar(
    AnsiString &item, std::string_view text, int &pos, char separator, char escape);
bool NextItem(AnsiString &item, std::string_view text, int &pos, char separator);
// Items cut by CutItemEsc until the text runs out or maxCount are stored; at least one.
int SplitEsc(std::vector<AnsiString> &items, std::string_view text, char separator, int maxCount);
// The value of the first item "name<keySep>value" (the name compared without case), else the
// default.
AnsiString GetNamedItem(std::string_view name, std::string_view text, char keySep, char itemSep,
    char escape, std::string_view defaultValue);
// "A-B" or "A"; a part that is no integer reads as the smallest 32-bit integer and makes the
// answer false.
bool ParseIntRange(std::string_view text, int &first, int &last);
// The number of "?" marks with the positions of the first and the last (0 when none).
int CountMarks(std::string_view text, int &first, int &last);
// The marks filled from the left by the upper-case hexadecimal digits of the number written
// with at least `digits` digits; extra digits are dropped, extra marks stay.
void FillMarksHex(AnsiString &result, std::string_view pattern, unsigned number, int digits);

// Line wrapping.
enum TWordWrapKindChars : int { wwkcSep, wwkcSpace, wwkcWordEnd, wwkcText };
TWordWrapKindChars WordWrapKind(unsigned char c);
// Where CutFirstLine may break: bytes 0-32 and the word ends.
bool IsCutBreakChar(unsigned char c);
// Where WrapToWidth may break: " ,.;:!*/)]}".
bool IsWrapBreakChar(unsigned char c);

// text + suffix, underscores up to the width when the suffix is blank, broken into CR LF lines
// of at most `width` characters (a width below 1 breaks nothing).
void WrapToWidth(AnsiString &result, std::string_view text, std::string_view suffix, int width);
enum class WrapMode { HardCut, WordWrap };
// At most maxLines lines (below 1: no limit); one empty line for an empty text or width < 1.
void WrapTextToLines(
    std::vector<AnsiString> &lines, std::string_view text, int width, int maxLines, WrapMode mode);
enum class WordBreak { Off, On };
// Cuts the first line of at most `width` characters off the text; a line break within the width
// sets the width to its position.
void CutFirstLine(AnsiString &line, AnsiString &text, int &width, WordBreak wordBreak);

} // namespace kiv
