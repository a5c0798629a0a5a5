/*
 * Finds the numeric parameters of chosen RTF control words and replaces them through an index
 * table. Each byte is reduced to a character class, and class and current state together select
 * the next state, so escapes, hex characters and group braces are told apart without a full
 * parser. RenumberRtfWords drives the search again and again over the unchanged source, and copies
 * the stretches between replaced numbers into a new text.
 */
#include "reports/output/kivvornrtf.h"

#include <charconv>

namespace kiv {

namespace {

constexpr std::array<TRtfCharClass, 256> makeClasses()
{
    std::array<TRtfCharClass, 256> classes {};
    for (auto &c : classes)
        c = rcOther;
    // Letters a to f and A to F get classes of their own, apart from the rest of the alphabet.
    for (int c = 'g'; c <= 'z'; ++c)
        classes[std::size_t(c)] = rcLower;
    for (int c = 'G'; c <= 'Z'; ++c)
        classes[std::size_t(c)] = rcUpper;
    for (int c = 'a'; c <= 'f'; ++c)
        classes[std::size_t(c)] = rcHexLower;
    for (int c = 'A'; c <= 'F'; ++c)
        classes[std::size_t(c)] = rcHexUpper;
    for (int c = '0'; c <= '9'; ++c)
        classes[std::size_t(c)] = rcDigit;
    // The minus counts as a digit, so "-1" after a word is read as one parameter.
    classes['-'] = rcDigit;
    classes[' '] = rcSpace;
    classes['\n'] = rcNewLine;
    classes['\r'] = rcNewLine;
    classes['{'] = rcOpen;
    classes['}'] = rcClose;
    classes['\\'] = rcBackslash;
    classes['\''] = rcQuote;
    return classes;
}

// Rows shared by every state that reads text: only the class decides.
#define KIV_RTF_TEXT_ROW                                                                           \
    {                                                                                              \
        rsText, rsText, rsText, rsText, rsSkip, rsGroupOpen, rsGroupClose, rsBackslash, rsText,    \
            rsText, rsText, rsText, rsEnd                                                          \
    }

} // namespace

const std::array<TRtfCharClass, 256> RtfCharClasses = makeClasses();

// Rows follow the order of TRtfState and columns that of TRtfCharClass, so a change in either enum
// needs the same change here. Upper-case letters lead to rsOddWord, from which no parameter is
// reached. After "\'" the next two bytes are consumed whatever they are, and a doubled backslash
// ends in rsEscaped, so the "cf1" in "\\cf1" is plain text.
const TRtfState RtfTransitions[kRtfStateCount][kRtfClassCount] = {
    KIV_RTF_TEXT_ROW, // rsText
    KIV_RTF_TEXT_ROW, // rsSkip
    KIV_RTF_TEXT_ROW, // rsGroupOpen
    KIV_RTF_TEXT_ROW, // rsGroupClose
    {rsWord, rsOddWord, rsSkip, rsSkip, rsSkip, rsEscaped, rsEscaped, rsEscaped, rsSkip, rsOddWord,
        rsWord, rsHexMark, rsEnd}, // rsBackslash
    {rsWord, rsOddWord, rsOddWord, rsSkip, rsSkip, rsGroupOpen, rsGroupClose, rsBackslash, rsParam,
        rsOddWord, rsWord, rsText, rsEnd}, // rsWord
    {rsOddWord, rsOddWord, rsText, rsSkip, rsSkip, rsGroupOpen, rsGroupClose, rsBackslash,
        rsOddWord, rsOddWord, rsOddWord, rsText, rsEnd}, // rsOddWord
    {rsText, rsText, rsText, rsSkip, rsSkip, rsGroupOpen, rsGroupClose, rsBackslash, rsParam,
        rsText, rsText, rsText, rsEnd}, // rsParam
    KIV_RTF_TEXT_ROW, // rsEscaped
    {rsHex1, rsHex1, rsHex1, rsHex1, rsHex1, rsHex1, rsHex1, rsHex1, rsHex1, rsHex1, rsHex1, rsHex1,
        rsEnd}, // rsHexMark
    {rsHex2, rsHex2, rsHex2, rsHex2, rsHex2, rsHex2, rsHex2, rsHex2, rsHex2, rsHex2, rsHex2, rsHex2,
        rsEnd}, // rsHex1
    KIV_RTF_TEXT_ROW, // rsHex2
    KIV_RTF_TEXT_ROW, // rsEnd
};

#undef KIV_RTF_TEXT_ROW

// Must stay sorted by length, shortest first, because FindRtfWord relies on it; a new word goes in
// among those of its own length.
const std::array<std::string_view, 14> RtfColourWords {"cb", "cf", "acf", "pncf", "cfpat", "cbpat",
    "brdrcf", "clcbpat", "clcfpat", "chcfpat", "chcbpat", "highlight", "clcbpatraw", "clcfpatraw"};

int FindRtfWord(std::string_view text, std::size_t from, std::size_t to,
    std::span<const std::string_view> words)
{
    if (words.empty() || to < from || to >= text.size())
        return -1;
    // Both ends are inclusive. The first and last word give the shortest and longest possible
    // length, so other candidates are refused without a comparison.
    const std::size_t n = to - from + 1;
    if (n < words.front().size() || n > words.back().size())
        return -1;
    const std::string_view candidate = text.substr(from, n);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].size() > n)
            return -1;
        if (words[i] == candidate)
            return int(i);
    }
    return -1;
}

// On success pos is the last character of the number and the result is the word's index. The next
// call can start there in rsText, since a digit leaves that state unchanged.
int FindRtfColourRef(AnsiString &param, std::string_view text, std::size_t &pos, TRtfState start,
    std::span<const std::string_view> words)
{
    int result = -1;
    TRtfState state = start;
    for (std::size_t i = pos; i < text.size(); ++i) {
        const TRtfState next
            = RtfTransitions[state][RtfCharClasses[static_cast<unsigned char>(text[i])]];
        if (next == state)
            continue;
        if (state == rsParam && result >= 0) {
            param.assign(text.substr(pos, i - pos));
            pos = i - 1;
            return result;
        }
        // In turn pos marks the first letter of the word and, once the word is found in the list,
        // the first character of its number.
        if (next == rsWord) {
            pos = i;
        } else if (next == rsParam) {
            result = FindRtfWord(text, pos, i - 1, words);
            if (result >= 0)
                pos = i;
        }
        state = next;
    }
    return -1;
}

AnsiString RenumberRtfWords(
    std::string_view text, std::span<const std::string_view> words, std::span<const int> newIndexes)
{
    AnsiString result;
    result.reserve(text.size());
    std::size_t copied = 0;
    std::size_t pos = 0;
    AnsiString param;
    while (FindRtfColourRef(param, text, pos, rsText, words) >= 0) {
        // Steps back from the last digit to the first. For "\cf2 Hi", pos is 3 and param "2", so
        // first is 3; if entry 2 of newIndexes is 5, "\cf" and "5" are written, copied becomes 4
        // and the result is "\cf5 Hi".
        const std::size_t first = pos + 1 - param.size();
        int value = -1;
        const auto [end, error] = std::from_chars(param.data(), param.data() + param.size(), value);
        // Numbers that are negative, overflow, hold a stray minus or lie beyond the table stay as
        // they are, as do those whose entry is -1.
        if (error == std::errc {} && end == param.data() + param.size() && value >= 0
            && std::size_t(value) < newIndexes.size()) {
            const int renumbered = newIndexes[std::size_t(value)];
            if (renumbered >= 0 && renumbered != value) {
                result.append(text.substr(copied, first - copied));
                result += std::to_string(renumbered);
                // Only a replacement moves copied, so untouched numbers travel with the next
                // stretch. As the source is what gets scanned, a table of {1, 0} swaps cleanly:
                // "\cf0\cf1 " becomes "\cf1\cf0 ".
                copied = pos + 1;
            }
        }
    }
    result.append(text.substr(copied));
    return result;
}

} // namespace kiv
