#pragma once

// The RTF control-word scanner: a table-driven lexer that finds the colour and font references
// of an inserted RTF fragment so that they can be renumbered into the report's tables.

#include "platform/core/codepage.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kiv {

enum TRtfCharClass : unsigned char {
    rcLower,
    rcUpper,
    rcOther,
    rcSpace,
    rcNewLine,
    rcOpen,
    rcClose,
    rcBackslash,
    rcDigit,
    rcHexUpper,
    rcHexLower,
    rcQuote,
    rcEnd
};

enum TRtfState : unsigned char {
    rsText,
    rsSkip,
    rsGroupOpen,
    rsGroupClose,
    rsBackslash,
    rsWord,
    rsOddWord,
    rsParam,
    rsEscaped,
    rsHexMark,
    rsHex1,
    rsHex2,
    rsEnd
};

inline constexpr int kRtfClassCount = 13;
inline constexpr int kRtfStateCount = 13;

extern const std::array<TRtfCharClass, 256> RtfCharClasses;
extern const TRtfState RtfTransitions[kRtfStateCount][kRtfClassCount];
// The words that refer to colour-table entries, shortest first (the look-up relies on it).
extern const std::array<std::string_view, 14> RtfColourWords;

// The index in words (shortest first) of the word equal to text[from..to] (0-based, inclusive;
// case counts), or -1.
int FindRtfWord(std::string_view text, std::size_t from, std::size_t to,
    std::span<const std::string_view> words);

// Scans text from pos in state start for the next control word of words that carries a numeric
// parameter: gives its index with param = the parameter (a minus sign kept) and pos = the index
// of the parameter's last byte; -1 when none (a parameter running to the very end of the text
// is not reported). Call again from the returned pos in state rsText.
int FindRtfColourRef(AnsiString &param, std::string_view text, std::size_t &pos, TRtfState start,
    std::span<const std::string_view> words);

// Renumbers in one pass: the parameter v of every word of words becomes newIndexes[v] when v
// is a whole non-negative number below the list's size and that entry is >= 0 and differs
// from v; every other parameter stays.
AnsiString RenumberRtfWords(std::string_view text, std::span<const std::string_view> words,
    std::span<const int> newIndexes);

} // namespace kiv
