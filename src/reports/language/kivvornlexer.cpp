/*
 * Cuts a key text into tokens at bytes up to 32 and at comments, and converts token texts to and
 * from their written form. Next only marks out a slice and notes what it saw in it, copying
 * nothing. RawTokenText then turns the slice into a view of the same text, and
 * StripKeyTextComments does the costlier rewriting on a copy, which is needed only where
 * HasSpecial is set. EscapeKeyText goes the other way and writes marks as "#" codes that the
 * character pass turns back.
 */
#include "reports/language/kivvornlexer.h"

#include "reports/language/kivvornlib.h"

#include <algorithm>

namespace kiv {

namespace {

using Size = std::size_t;

bool isSeparator(char c)
{
    // The cast keeps bytes from 128 up out of the range: as a signed char they would be negative
    // and count as separators.
    return static_cast<unsigned char>(c) <= 32;
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool pairAt(std::string_view text, Size i, char first, char second)
{
    return i + 1 < text.size() && text[i] == first && text[i + 1] == second;
}

// The position of the next CR or LF from i on, or the end of the text.
Size lineBreakFrom(std::string_view text, Size i)
{
    const Size found = text.find_first_of("\r\n", i);
    return found == std::string_view::npos ? text.size() : found;
}

// The position just past the "*/" that closes a comment opened at i, or the end of the text.
Size pastComment(std::string_view text, Size i)
{
    const Size found = text.find("*/", i + 2);
    return found == std::string_view::npos ? text.size() : found + 2;
}

} // namespace

bool TVornLexer::Next(TVornToken &token)
{
    const std::string_view text = m_text;
    const Size n = text.size();
    Size i = m_pos;
    while (i < n) {
        if (isSeparator(text[i]))
            ++i;
        else if (pairAt(text, i, '/', '/'))
            i = lineBreakFrom(text, i + 2);
        else if (pairAt(text, i, '/', '*'))
            i = pastComment(text, i);
        else
            break;
    }
    if (i >= n) {
        m_pos = n;
        return false;
    }

    // The skipping loop has passed separators and comment openings, so the byte at first belongs
    // to the token. Each break below therefore happens with i > first, and i - 1 is a valid last
    // byte.
    const Size first = i;
    Size last = n - 1; // the token's last byte
    Size next = n; // where the next search begins
    bool inQuotes = false;
    Size quotes = 0;
    Size previousQuote = 0;
    Size lastQuote = 0;
    token = TVornToken {};
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            previousQuote = lastQuote;
            lastQuote = i;
            ++quotes;
            ++i;
        } else if (c == '#') {
            token.HasSpecial = true;
            ++i;
        } else if (c == '%') {
            token.HasPercent = true;
            ++i;
        } else if (pairAt(text, i, '~', '`')) {
            token.HasSpecial = true;
            i += 2;
        } else if (pairAt(text, i, '/', '/')) {
            if (!inQuotes) {
                last = i - 1;
                next = lineBreakFrom(text, i + 2);
                break;
            }
            // The rest of the line is a comment the character pass deletes; the line break
            // itself is quoted text.
            token.HasSpecial = true;
            // Quotes inside the skipped stretch are not counted, so the token stays quoted on the
            // next line.
            i = lineBreakFrom(text, i + 2);
        } else if (pairAt(text, i, '/', '*')) {
            const Size after = pastComment(text, i);
            if (!inQuotes && (after >= n || isSeparator(text[after]))) {
                last = i - 1;
                next = after;
                break;
            }
            token.HasSpecial = true;
            i = after;
        } else if (isSeparator(c) && !inQuotes) {
            last = i - 1;
            next = i;
            break;
        } else {
            ++i;
        }
    }
    m_pos = next;
    // Only a quote no quote follows at all: one a comment inside quotes swallowed ("/*" or "//"
    // run on) was written closed, and the text keeps its meaning as before.
    if (inQuotes && std::count(text.begin() + first, text.end(), '"') % 2 == 1)
        token.OpenQuote = static_cast<std::int32_t>(lastQuote + 1);

    Size start = first;
    Size end = last;
    // Holds only for exactly two quotes, on the first and last byte. A text starting with "ab" in
    // quotes has first 0 and last 3, which gives StartPos 2 and EndPos 3. With any other quotes
    // the slice keeps them and HasSpecial is set.
    if (quotes >= 2 && previousQuote == first && lastQuote == last) {
        token.Quoted = true;
        ++start;
        --end; // "" gives end = start - 1
    } else if (quotes > 0) {
        token.HasSpecial = true;
    }
    token.StartPos = static_cast<std::int32_t>(start + 1);
    token.EndPos = static_cast<std::int32_t>(end + 1);
    return true;
}

std::string_view RawTokenText(std::string_view text, const TVornToken &token)
{
    const std::int64_t start = token.StartPos;
    const std::int64_t end = token.EndPos;
    // An empty token has EndPos below StartPos and leaves here, before the subtraction below.
    if (start < 1 || end < start || end > std::int64_t(text.size()))
        return {};
    return text.substr(Size(start - 1), Size(end - start + 1));
}

void StripKeyTextComments(AnsiString &text)
{
    const std::string_view source = text;
    const Size n = source.size();
    AnsiString result;
    result.reserve(n);
    Size i = 0;
    while (i < n) {
        const char c = source[i];
        if (c == '"') {
            ++i;
        } else if (c == '#') {
            if (i + 1 < n && source[i + 1] == '#') {
                result += '#';
                i += 2;
            } else if (i + 3 < n && isDecimalDigit(source[i + 1]) && isDecimalDigit(source[i + 2])
                && isDecimalDigit(source[i + 3])) {
                const int code = (source[i + 1] - '0') * 100 + (source[i + 2] - '0') * 10
                    + (source[i + 3] - '0');
                // The byte goes straight to the result and is not looked at again, so "#047#047"
                // yields "//" and starts no comment. A code above 255 wraps: "#300" gives byte 44.
                result += static_cast<char>(code % 256);
                i += 4;
            } else {
                result += '#';
                ++i;
            }
        } else if ((c == '/' || c == '~') && i + 1 == n) {
            // A lone "/" or "~" at the end ends the pass and stays.
            result += c;
            ++i;
        } else if (pairAt(source, i, '/', '*')) {
            i = pastComment(source, i);
        } else if (pairAt(source, i, '/', '/')) {
            i = lineBreakFrom(source, i + 2);
        } else if (pairAt(source, i, '~', '`')) {
            result += "\r\n";
            i += 2;
        } else {
            result += c;
            ++i;
        }
    }
    // source is a view of text, so text may change only after the last read.
    text = std::move(result);
}

AnsiString EscapeKeyText(std::string_view text)
{
    // The order matters, since each replacement runs over the result of the ones before. The
    // backslash comes first, or the one added before "[" would be doubled; "#" comes before the
    // entries that insert "#" codes, or "#034" would become "##034".
    static constexpr std::string_view kReplacements[][2] = {
        {"\\", "\\\\"},
        {"[", "\\["},
        {"]", "\\]"},
        {"#", "##"},
        {"\"", "#034"},
        {"//", "#047#047"},
        {"/*", "#047*"},
        {"*/", "*#047"},
    };
    AnsiString result(text);
    for (const auto &replacement : kReplacements) {
        AnsiString next;
        ReplaceAll(next, result, replacement[0], replacement[1]);
        result = std::move(next);
    }
    return result;
}

} // namespace kiv
