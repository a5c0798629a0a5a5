#pragma once

#include "platform/core/codepage.h"

#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>

namespace kiv {

// The value lists of key arguments that take code words, attached to the keys table's argument
// descriptors (keys.txt names them), and the lookups key procedures read their arguments with.

// Index list: an entry's value is its position. Value list: each entry has its value. Prefix
// list: a value per entry, and entries marked Prefix match a word that begins with their name.
enum class TKeyArgListKind { Index, Value, Prefix };

struct TKeyArgEntry
{
    std::int32_t Value;
    bool Prefix;
    std::string_view Name; // the word in key text; empty: the empty argument
    std::u16string_view Caption; // Russian, for editing tools; also accepted as the word
    std::u16string_view Help;
};

struct TKeyArgList
{
    TKeyArgListKind Kind;
    std::int32_t Default;
    std::span<const TKeyArgEntry> Entries;
};

extern const TKeyArgList kBooleanWords;
extern const TKeyArgList kBooleanWordsDefault5;
extern const TKeyArgList kRecMoves;
extern const TKeyArgList kRepDelKinds;
extern const TKeyArgList kCrossOrders;
extern const TKeyArgList kCrossElse;
extern const TKeyArgList kEqualHideKinds;
extern const TKeyArgList kAutoWidthParts;
extern const TKeyArgList kAutoWidthStyles;
extern const TKeyArgList kRowSpanInclude;
extern const TKeyArgList kTotalKinds;
extern const TKeyArgList kColsIfConditions;
extern const TKeyArgList kColsIfActions;
extern const TKeyArgList kProtectOptions;
extern const TKeyArgList kBreakWhen;
extern const TKeyArgList kBreakKinds;
extern const TKeyArgList kBreakPageNext;
extern const TKeyArgList kMinUnits;
extern const TKeyArgList kMaxActions;
extern const TKeyArgList kContinueParts;
extern const TKeyArgList kShowKinds;
extern const TKeyArgList kTestModes;

// The value list of a key row's argument (position from 0), references followed; none when the
// row or position is outside the table or the argument has no list.
const TKeyArgList *KeyArgList(int row, int position);

// The lookups compare ignoring case (Latin letters, the engine's table) and take the first
// match in list order: every entry's name first, then every entry's Russian caption. A row and
// position without a list answer as an empty list of default 0 would, except KeyArgValueIndex,
// which answers -1.

// The matching entry's position; otherwise the list's default.
int KeyArgValueIndex(int row, int position, std::string_view word);
// The matching entry's value (8 bits); otherwise the value of the entry at the position the
// list's default gives (0 when there is none).
std::uint8_t KeyArgValueFlag(int row, int position, std::string_view word);
// The matching entry's value; otherwise the word as a 32-bit decimal integer; otherwise the
// list's default.
int KeyArgValueOrInt(int row, int position, std::string_view word);
// The matching entry's value; rest is empty for a whole-word entry and what follows the name for
// a Prefix entry. No match: the list's default, and rest is the whole word.
int KeyArgValuePrefix(int row, int position, std::string_view word, AnsiString &rest);

// Positions of an index list.
using TKeyArgSet = std::bitset<256>;
// The text cut at every "," (items untrimmed; the empty text is one empty item): set holds the
// positions of the items found. True when every item was found.
bool KeyArgValueSet(int row, int position, std::string_view text, TKeyArgSet &set);

// 1 for "On", "True", "Yes", 0 for "Off", "False", "No" (the Boolean words); otherwise
// defaultValue.
int ParseOnOffWord(std::string_view word, int defaultValue);

// The same routines under the other names the handler code uses.
inline constexpr auto &KeyArgValueIndex2 = KeyArgValueFlag;
inline constexpr auto &KeyArgPrefixValue = KeyArgValuePrefix;

} // namespace kiv
