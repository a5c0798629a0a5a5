/*
 * Works on single-byte texts with 1-based int positions: searching, comparing, padding, replacing,
 * splitting into items and wrapping into lines. Substring searches return 0 for no hit, and
 * positions out of range are mostly clamped or answered with an empty result. Two foldings are in
 * use: comparisons go byte by byte through the LatinOnly table, while PosBetween and CountNoCase
 * upper-case whole copies with the Cyrillic one. The item readers carry a position from call to
 * call, and the line functions share the break tests WordWrapKind and isLineBreak.
 */
#include "reports/language/kivvornlib.h"

#include "platform/core/numbertext.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace kiv {

namespace {

using Size = std::string_view::size_type;

const ByteTable &upperTable()
{
    return cp1251UpperTable(Cp1251Case::LatinOnly);
}

unsigned char fold(char c)
{
    // Without the cast a byte from 128 up could give a negative index into the table.
    return upperTable()[static_cast<unsigned char>(c)];
}

int lengthOf(std::string_view text)
{
    // Signed on purpose: callers subtract lengths and rely on results below zero.
    return static_cast<int>(text.size());
}

// The part of text from 1-based pos, or empty when pos lies outside it.
std::string_view tailFrom(std::string_view text, int pos)
{
    if (pos < 1 || pos > lengthOf(text))
        return {};
    return text.substr(static_cast<Size>(pos - 1));
}

bool equalFolded(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return fold(x) == fold(y);
    });
}

// First occurrence at a 0-based index from `from` on, through the given byte map.
template<typename Equal>
int searchFrom(std::string_view sub, std::string_view text, int start, Equal equal)
{
    if (sub.empty())
        return 0;
    // start and the result are 1-based. A start below 1 searches from the beginning, and one past
    // the end finds nothing.
    start = std::max(start, 1);
    if (start > lengthOf(text))
        return 0;
    const auto hit
        = std::search(text.begin() + (start - 1), text.end(), sub.begin(), sub.end(), equal);
    return hit == text.end() ? 0 : static_cast<int>(hit - text.begin()) + 1;
}

bool isLowByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Needs n to be at least before plus the text's length, or the copy would write past the result.
// The callers make sure by cutting texts of n or more characters first.
AnsiString padded(std::string_view text, int n, int before)
{
    AnsiString result(static_cast<Size>(n), ' ');
    std::copy(text.begin(), text.end(), result.begin() + before);
    return result;
}

AnsiString firstChars(std::string_view text, int n)
{
    // The clamp makes a negative n give an empty text and a large n the whole text.
    return AnsiString(text.substr(0, static_cast<Size>(std::clamp(n, 0, lengthOf(text)))));
}

AnsiString trimmedRight(std::string_view text)
{
    Size end = text.size();
    while (end > 0 && isLowByte(text[end - 1]))
        --end;
    return AnsiString(text.substr(0, end));
}

std::string_view trimmedLeft(std::string_view text)
{
    Size begin = 0;
    while (begin < text.size() && isLowByte(text[begin]))
        ++begin;
    return text.substr(begin);
}

int integerOrMark(std::string_view text)
{
    // The smallest int stands for failure, so that number itself is also reported as one.
    constexpr int kFailure = std::numeric_limits<int>::min();
    const AnsiString trimmed = TrimText(text);
    std::int32_t value = 0;
    if (!TryStrToInt(fromAnsi(trimmed), value))
        return kFailure;
    return value;
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

int PosFrom(std::string_view sub, std::string_view text, int start)
{
    return searchFrom(sub, text, start, std::equal_to<char>());
}

int CharPosFrom(char c, std::string_view text, int start)
{
    return PosFrom(std::string_view(&c, 1), text, start);
}

int PosFromNoCase(std::string_view sub, std::string_view text, int start)
{
    // Folds with the LatinOnly table, so it can differ from PosBetween with TextCase::Folded,
    // which upper-cases with the Cyrillic one.
    return searchFrom(sub, text, start, [](char x, char y) { return fold(x) == fold(y); });
}

int LastPos(std::string_view sub, std::string_view text)
{
    // rfind would report an empty sub at the end of the text; here it counts as not found.
    if (sub.empty())
        return 0;
    const Size hit = text.rfind(sub);
    return hit == std::string_view::npos ? 0 : static_cast<int>(hit) + 1;
}

int LastPosBefore(int endPos, std::string_view sub, std::string_view text)
{
    const int k = lengthOf(sub);
    if (k == 0 || endPos < k)
        return 0;
    // p is where a match would end, so the whole match must lie at or before endPos. For "ab" in
    // "abab" with endPos 3, p = 3 compares "ba" and p = 2 matches, giving 1.
    for (int p = std::min(endPos, lengthOf(text)); p >= k; --p) {
        if (text.substr(static_cast<Size>(p - k), sub.size()) == sub)
            return p - k + 1;
    }
    return 0;
}

int PosBetween(
    std::string_view sub, std::string_view text, int firstStart, int lastStart, TextCase textCase)
{
    if (sub.empty() || lastStart < firstStart)
        return 0;
    firstStart = std::max(firstStart, 1);
    // The last start at which sub still fits: with 5 characters of text and 2 of sub it is 4. The
    // limits concern where a match starts; it may end after lastStart.
    lastStart = std::min(lastStart, lengthOf(text) - lengthOf(sub) + 1);
    if (lastStart < firstStart)
        return 0;
    // Declared outside the if because sub and text become views of them and are read after it.
    AnsiString upperSub;
    AnsiString upperText;
    if (textCase == TextCase::Folded) {
        upperSub = cp1251UpperCase(sub, Cp1251Case::Cyrillic);
        upperText = cp1251UpperCase(text, Cp1251Case::Cyrillic);
        sub = upperSub;
        text = upperText;
    }
    const Size hit = text.find(sub, static_cast<Size>(firstStart - 1));
    // find gives the leftmost hit, so if that one starts after lastStart, no later one can
    // qualify.
    if (hit == std::string_view::npos || static_cast<int>(hit) + 1 > lastStart)
        return 0;
    return static_cast<int>(hit) + 1;
}

int CountNoCase(std::string_view sub, std::string_view text)
{
    if (sub.empty())
        return 0;
    // Upper-cased once: PosBetween would fold the whole text on every step.
    const AnsiString upperSub = cp1251UpperCase(sub, Cp1251Case::Cyrillic);
    const AnsiString upperText = cp1251UpperCase(text, Cp1251Case::Cyrillic);
    int count = 0;
    for (Size p = upperText.find(upperSub); p != AnsiString::npos;
         p = upperText.find(upperSub, p + upperSub.size()))
        ++count;
    return count;
}

bool SameTextNoCase(std::string_view a, std::string_view b)
{
    return equalFolded(a, b);
}

// Folds only text. The name must already be in upper case, since a Latin small letter in it can
// match nothing.
bool SameAsUpper(std::string_view name, std::string_view text)
{
    return name.size() == text.size()
        && std::equal(name.begin(), name.end(), text.begin(),
            [](char n, char t) { return static_cast<unsigned char>(n) == fold(t); });
}

bool StartsWithUpper(std::string_view prefix, std::string_view text)
{
    return text.size() >= prefix.size() && SameAsUpper(prefix, text.substr(0, prefix.size()));
}

bool StartsWithNoCase(std::string_view prefix, std::string_view text)
{
    return text.size() >= prefix.size() && equalFolded(prefix, text.substr(0, prefix.size()));
}

bool SubstringAt(std::string_view sub, std::string_view text, int pos)
{
    if (pos < 1)
        return false;
    const std::string_view rest = tailFrom(text, pos);
    // An empty sub matches at each pos from 1 on, even past the end, where the rest is empty.
    return rest.size() >= sub.size() && rest.substr(0, sub.size()) == sub;
}

// False when either text has fewer than count characters left at its position. A count of 0 is
// true for any positions from 1 on.
bool SameSubstringAt(std::string_view a, int posA, int count, std::string_view b, int posB)
{
    if (count < 0 || posA < 1 || posB < 1)
        return false;
    const std::string_view restA = count == 0 ? a.substr(0, 0) : tailFrom(a, posA);
    const std::string_view restB = count == 0 ? b.substr(0, 0) : tailFrom(b, posB);
    const auto n = static_cast<Size>(count);
    return restA.size() >= n && restB.size() >= n && restA.substr(0, n) == restB.substr(0, n);
}

bool MatchAtNoCase(std::string_view sub, std::string_view text, int pos)
{
    if (pos < 1)
        return false;
    const std::string_view rest = tailFrom(text, pos);
    return rest.size() >= sub.size() && equalFolded(sub, rest.substr(0, sub.size()));
}

// Compares sub with the text at pos, and 0 means the text continues with sub there, whatever
// follows. A rest that ends too early gives 1: "ABC" against "xab" at 2 gives 1, while "AB" gives
// 0.
int CompareAtNoCase(std::string_view sub, std::string_view text, int pos)
{
    const std::string_view rest = tailFrom(text, pos);
    const Size n = std::min(sub.size(), rest.size());
    for (Size i = 0; i < n; ++i) {
        const int diff = int(fold(sub[i])) - int(fold(rest[i]));
        if (diff != 0)
            return diff;
    }
    return rest.size() < sub.size() ? 1 : 0;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    const Size n = std::min(a.size(), b.size());
    for (Size i = 0; i < n; ++i) {
        const int diff = int(fold(a[i])) - int(fold(b[i]));
        if (diff != 0)
            return diff;
    }
    // With an equal common part the shorter text comes first, and the result is the difference in
    // length: "ab" against "abcd" gives -2. Callers may rely on the sign only.
    return lengthOf(a) - lengthOf(b);
}

AnsiString StrUpper(std::string_view text)
{
    return cp1251UpperCase(text, Cp1251Case::LatinOnly);
}

AnsiString StrLower(std::string_view text)
{
    return cp1251LowerCase(text, Cp1251Case::LatinOnly);
}

AnsiString &MakeUpper(AnsiString &s)
{
    const ByteTable &table = upperTable();
    for (char &c : s)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return s;
}

// Gives exactly n characters, cut or filled up with blanks at the end; n of 0 or less gives an
// empty text.
AnsiString LeftText(std::string_view text, int n)
{
    if (lengthOf(text) >= n)
        return firstChars(text, n);
    return padded(text, n, 0);
}

// The blanks go in front, but a text that is too long still keeps its first n characters, not its
// last.
AnsiString RightText(std::string_view text, int n)
{
    if (lengthOf(text) >= n)
        return firstChars(text, n);
    return padded(text, n, n - lengthOf(text));
}

AnsiString CenterText(std::string_view text, int n)
{
    if (lengthOf(text) >= n)
        return firstChars(text, n);
    // An odd blank goes to the right: "abc" in 6 gets one blank before it and two after.
    return padded(text, n, (n - lengthOf(text)) / 2);
}

void SetLeftText(AnsiString &result, std::string_view text, int n)
{
    // The new text is complete before result changes, so text may be a view of result. The same
    // holds for the two functions below.
    result = LeftText(text, n);
}

void SetRightText(AnsiString &result, std::string_view text, int n)
{
    result = RightText(text, n);
}

void SetCenterText(AnsiString &result, std::string_view text, int n)
{
    result = CenterText(text, n);
}

namespace {

// Every text at its own place; the centre is centred in the room that remains.
AnsiString placePlainly(
    std::string_view left, std::string_view centre, std::string_view right, int n)
{
    const int l = lengthOf(left);
    const int c = lengthOf(centre);
    const int r = lengthOf(right);
    if (c == 0) {
        if (l >= n)
            return firstChars(left, n);
        // The left text has priority and the right one gets what remains. With n = 10, 3 and 4
        // characters leave a gap of 3; 6 and 8 leave no gap, and the right text is cut to 4.
        return AnsiString(left) + AnsiString(static_cast<Size>(std::max(n - l - r, 0)), ' ')
            + firstChars(right, n - l);
    }
    if (c >= n)
        return firstChars(centre, n);
    // Both sides are cut or filled to their room, so the line has n characters: n = 10 and a
    // centre of 3 give rooms of 3 and 4.
    const int a = (n - c) / 2;
    const int b = n - c - a;
    return LeftText(left, a) + AnsiString(centre) + RightText(right, b);
}

} // namespace

AnsiString JoinLeftCenterRight(
    std::string_view left, std::string_view centre, std::string_view right, int n)
{
    const int l = lengthOf(left);
    const int c = lengthOf(centre);
    const int r = lengthOf(right);
    const int leftRoom = (n + 1) / 2 - c / 2;
    const int rightRoom = n - leftRoom - c;
    // Past this test exactly one side is too long for its room, and the other has blanks enough to
    // give up, so shifting the centre loses no text.
    if (l + r + 2 >= leftRoom + rightRoom || (l <= leftRoom && r <= rightRoom))
        return placePlainly(left, centre, right, n);
    // The right text is the long one and the centre moves left. With n = 20, a centre of 4, left 2
    // and right 10, the rooms are 8 and 8; the left is filled to 5, and 5 + 4 + 1 + 10 makes 20.
    if (l < leftRoom)
        return LeftText(left, n - r - c - 1) + AnsiString(centre) + ' ' + AnsiString(right);
    return AnsiString(left) + ' ' + AnsiString(centre) + RightText(right, n - l - c - 1);
}

void SetJoinLeftCenterRight(AnsiString &result, std::string_view left, std::string_view centre,
    std::string_view right, int n)
{
    result = JoinLeftCenterRight(left, centre, right, n);
}

AnsiString RepeatToLength(std::string_view fill, int n)
{
    if (n <= 0 || fill.empty())
        return {};
    if (fill.size() == 1)
        return AnsiString(static_cast<Size>(n), fill[0]);
    AnsiString result;
    result.reserve(static_cast<Size>(n));
    // Whole copies first, then a cut one: "ab-" to length 7 is two copies and "a".
    for (int whole = n / lengthOf(fill); whole > 0; --whole)
        result += fill;
    result += fill.substr(0, static_cast<Size>(n % lengthOf(fill)));
    return result;
}

void ReplaceRange(AnsiString &s, std::string_view text, int from, int to)
{
    const int length = lengthOf(s);
    // The range from..to is inclusive, and to = from - 1 is an empty range that inserts before
    // from. A from of length + 1 appends. Clamping from first keeps the bounds for to in order.
    from = std::clamp(from, 1, length + 1);
    to = std::clamp(to, from - 1, length);
    s.replace(static_cast<Size>(from - 1), static_cast<Size>(to - from + 1), text);
}

void ReplaceAll(
    AnsiString &result, std::string_view text, std::string_view oldText, std::string_view newText)
{
    // Built in one pass: resuming after each inserted text is a left-to-right scan of the
    // original text, and this keeps a long text from being moved once per replacement.
    AnsiString out;
    // Start of the stretch not yet copied. Text before it is finished, and inserted text is never
    // searched, so newText may contain oldText.
    Size done = 0;
    if (!oldText.empty()) {
        for (Size hit = text.find(oldText); hit != std::string_view::npos;
             hit = text.find(oldText, done)) {
            out.append(text.substr(done, hit - done));
            out.append(newText);
            done = hit + oldText.size();
        }
    }
    out.append(text.substr(done));
    // Assigned last, so text may be a view of result. An empty oldText gives a plain copy.
    result = std::move(out);
}

bool IsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isLowByte);
}

AnsiString TrimText(std::string_view text)
{
    return trimmedRight(trimmedLeft(text));
}

void TrimInPlace(AnsiString &s)
{
    s = TrimText(s);
}

// Returns the position before the blank, ";" or ">" that ends the word, so start - 1 when the word
// is empty. That can be 0, which is why a word running to the end of the text is reported as -1.
int WordEndPos(std::string_view text, int start)
{
    for (int p = std::max(start, 1); p <= lengthOf(text); ++p) {
        const char c = text[static_cast<Size>(p - 1)];
        if (static_cast<unsigned char>(c) < '!' || c == ';' || c == '>')
            return p - 1;
    }
    return -1;
}

int PosBlankOutsideQuotes(std::string_view text)
{
    bool quoted = false;
    for (int p = 1; p <= lengthOf(text); ++p) {
        const char c = text[static_cast<Size>(p - 1)];
        if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            return p;
    }
    // One past the end, so the part before the result is the first word in either case. An
    // unclosed quote hides the blanks after it.
    return lengthOf(text) + 1;
}

void AddWithBlank(AnsiString &s, std::string_view text)
{
    if (!s.empty())
        s += ' ';
    s += text;
}

void AddLine(AnsiString &s, std::string_view text)
{
    if (!s.empty())
        s += "\r\n";
    s += text;
}

AnsiString IfEmptyStr(std::string_view text, std::string_view defaultText)
{
    return AnsiString(text.empty() ? defaultText : text);
}

AnsiString AssignStr(std::string_view text)
{
    return AnsiString(text);
}

void AssignStr(AnsiString &target, std::string_view text)
{
    target = text;
}

AnsiString HeadBefore(std::string_view text, std::string_view separator)
{
    // An empty separator would be found at the very start and give an empty head. A separator that
    // does not occur gives npos, and substr then returns the whole text.
    if (separator.empty())
        return AnsiString(text);
    return AnsiString(text.substr(0, text.find(separator)));
}

int CountCharRunBefore(std::string_view text, int pos, char c)
{
    int count = 0;
    // The character at pos itself belongs to the run; if it is not c, the count is 0.
    for (int p = std::min(pos, lengthOf(text)); p >= 1 && text[static_cast<Size>(p - 1)] == c; --p)
        ++count;
    return count;
}

int CountBackslashesBefore(std::string_view text, int pos)
{
    return CountCharRunBefore(text, pos, '\\');
}

// Reads one item and moves pos past its separator. False means this was the last item, not that
// there was none: "a;" gives "a" with true, then an empty item with false.
bool NextItemEscChar(AnsiString &item, std::string_view text, int &pos, char separator, char escape)
{
    item.clear();
    const Size length = text.size();
    Size begin = static_cast<Size>(std::max(pos, 1) - 1);
    if (begin >= length) {
        pos = lengthOf(text) + 1;
        return false;
    }
    // Each step copies one stretch up to the next separator, so a long text is read once.
    for (Size sep = text.find(separator, begin); sep != std::string_view::npos;
         sep = text.find(separator, begin)) {
        Size run = 0;
        // Stopping at begin keeps escapes in front of an already consumed separator from being
        // counted again.
        while (sep - run > begin && text[sep - run - 1] == escape)
            ++run;
        item.append(text.substr(begin, sep - run - begin));
        // Each pair of escapes stands for one; an odd one left over makes the separator part of
        // the item. With ";" and a backslash, a\;b;c gives "a;b" and pos 6.
        item.append(run / 2, escape);
        begin = sep + 1;
        if (run % 2 == 0) {
            pos = static_cast<int>(begin) + 1;
            return true;
        }
        item += separator;
    }
    // Escapes not directly before a separator, including those at the end of the last item, are
    // kept as written.
    item.append(text.substr(begin));
    pos = lengthOf(text) + 1;
    return false;
}

bool NextItemEsc(AnsiString &item, std::string_view text, int &pos, char separator)
{
    return NextItemEscChar(item, text, pos, separator, '\\');
}

// Removes the item and its separator from the front of text. item and text must be different
// strings, because item is cleared while text is still being read.
bool CutItemEsc(AnsiString &item, AnsiString &text, char separator)
{
    int pos = 1;
    const bool found = NextItemEsc(item, text, pos, separator);
    text.erase(0, std::min(static_cast<Size>(pos - 1), text.size()));
    return found;
}

bool NextItem(AnsiString &item, std::string_view text, int &pos, char separator)
{
    const Size begin = static_cast<Size>(std::clamp(pos, 1, lengthOf(text) + 1) - 1);
    const Size sep = text.find(separator, begin);
    if (sep == std::string_view::npos) {
        item = text.substr(begin);
        pos = lengthOf(text) + 1;
        return false;
    }
    item = text.substr(begin, sep - begin);
    // sep is 0-based, so + 2 is the 1-based position after the separator: in "a,b" it goes from 1
    // to 3. Escapes have no meaning here.
    pos = static_cast<int>(sep) + 2;
    return true;
}

int SplitEsc(std::vector<AnsiString> &items, std::string_view text, char separator, int maxCount)
{
    items.clear();
    int pos = 1;
    AnsiString item;
    bool more = true;
    // Runs at least once, so an empty text gives one empty item. When maxCount is reached the rest
    // of the text is dropped, not joined to the last item.
    do {
        more = NextItemEsc(item, text, pos, separator);
        items.push_back(item);
    } while (more && static_cast<int>(items.size()) < maxCount);
    return static_cast<int>(items.size());
}

AnsiString GetNamedItem(std::string_view name, std::string_view text, char keySep, char itemSep,
    char escape, std::string_view defaultValue)
{
    int pos = 1;
    AnsiString item;
    bool more = !text.empty();
    while (more) {
        more = NextItemEscChar(item, text, pos, itemSep, escape);
        // The name must be followed by keySep or be the whole item, so "w" does not match
        // "width=3". An item without keySep gives an empty text rather than the default. The first
        // match wins.
        if (StartsWithNoCase(name, item)
            && (item.size() <= name.size() || item[name.size()] == keySep))
            return item.size() <= name.size() ? AnsiString() : item.substr(name.size() + 1);
    }
    return AnsiString(defaultValue);
}

bool ParseIntRange(std::string_view text, int &first, int &last)
{
    constexpr int kFailure = std::numeric_limits<int>::min();
    // The first "-" splits the range, so "3-7" gives 3 and 7, and a leading minus leaves an empty
    // first bound. Both outputs are written even when the result is false.
    const Size dash = text.find('-');
    if (dash == std::string_view::npos) {
        first = last = integerOrMark(text);
        return first != kFailure;
    }
    first = integerOrMark(text.substr(0, dash));
    last = integerOrMark(text.substr(dash + 1));
    return first != kFailure && last != kFailure;
}

int CountMarks(std::string_view text, int &first, int &last)
{
    first = 0;
    last = 0;
    int count = 0;
    for (int p = 1; p <= lengthOf(text); ++p) {
        if (text[static_cast<Size>(p - 1)] != '?')
            continue;
        if (count++ == 0)
            first = p;
        last = p;
    }
    return count;
}

void FillMarksHex(AnsiString &result, std::string_view pattern, unsigned number, int digits)
{
    const AnsiString hex = toAnsi(IntToHex(std::uint64_t(number), std::clamp(digits, 0, 32)));
    result = pattern;
    Size next = 0;
    // Digits fill the marks from the left. Surplus digits at the end are dropped, and surplus
    // marks stay "?".
    for (char &c : result) {
        if (next >= hex.size())
            break;
        if (c == '?')
            c = hex[next++];
    }
}

TWordWrapKindChars WordWrapKind(unsigned char c)
{
    static constexpr std::string_view kWordEnds = "!'()*+,-./:;<=>?[\\]|\"\x82";
    // Must come before the test for 32, which would otherwise class CR and LF as spaces.
    if (c == 10 || c == 13)
        return wwkcSep;
    if (c <= 32)
        return wwkcSpace;
    if (kWordEnds.find(static_cast<char>(c)) != std::string_view::npos)
        return wwkcWordEnd;
    return wwkcText;
}

bool IsCutBreakChar(unsigned char c)
{
    return WordWrapKind(c) != wwkcText;
}

// A different set from the one behind IsCutBreakChar: "-" breaks only there, "}" only here.
bool IsWrapBreakChar(unsigned char c)
{
    static constexpr std::string_view kBreaks = " ,.;:!*/)]}";
    return kBreaks.find(static_cast<char>(c)) != std::string_view::npos;
}

void WrapToWidth(AnsiString &result, std::string_view text, std::string_view suffix, int width)
{
    AnsiString source = AnsiString(text) + AnsiString(suffix);
    // An empty or blank suffix has the line filled up with "_" to the full width.
    if (IsBlank(suffix) && lengthOf(source) < width)
        source.append(static_cast<Size>(width - lengthOf(source)), '_');
    // A width of 0 would make cur + w - 1 below wrap around.
    if (width < 1) {
        result = std::move(source);
        return;
    }
    // The lines are written into a new text as they are found, in one pass.
    AnsiString out;
    Size cur = 0;
    const auto w = static_cast<Size>(width);
    while (source.size() - cur > w) {
        Size p = cur + w - 1;
        while (p > cur && !IsWrapBreakChar(static_cast<unsigned char>(source[p])))
            --p;
        // No break character in the window, so the word is cut at the full width.
        if (!IsWrapBreakChar(static_cast<unsigned char>(source[p])))
            p = cur + w - 1;
        // A blank at the break is left out, while other break characters stay on the line. "ab cd
        // ef" at width 4 becomes "ab", "cd" and "ef".
        const Size dropped = source[p] == ' ' ? 1 : 0;
        out.append(source, cur, p + 1 - dropped - cur);
        out += "\r\n";
        cur = p + 1;
        while (cur < source.size() && isLowByte(source[cur]))
            ++cur;
    }
    out.append(source, cur);
    result = std::move(out);
}

namespace {

void appendRange(std::vector<AnsiString> &lines, std::string_view text, int from, int to)
{
    if (to < from)
        lines.emplace_back();
    else
        lines.emplace_back(
            text.substr(static_cast<Size>(from - 1), static_cast<Size>(to - from + 1)));
}

// Gives 0 outside the text, so callers can look one place past the end without a check; 0 is
// neither a blank nor a line break.
char byteAt(std::string_view text, int pos)
{
    return pos >= 1 && pos <= lengthOf(text) ? text[static_cast<Size>(pos - 1)] : '\0';
}

bool full(const std::vector<AnsiString> &lines, int maxLines)
{
    // A maxLines below 1 means no limit.
    return maxLines >= 1 && static_cast<int>(lines.size()) >= maxLines;
}

// Needs a non-empty text and a width of at least 1, as WrapTextToLines ensures; then p moves on in
// each round.
void hardCutLines(std::vector<AnsiString> &lines, std::string_view text, int width, int maxLines)
{
    const int length = lengthOf(text);
    int p = 1;
    do {
        const int e = std::min(length, p + width - 1);
        int q = p;
        while (q <= e && !isLineBreak(byteAt(text, q)))
            ++q;
        if (q > e) {
            appendRange(lines, text, p, e);
            p += width;
        } else {
            appendRange(lines, text, p, q - 1);
            p = q;
        }
        // Also skips a break right after a full line, so "abcd", CR LF, "ef" at width 4 gives two
        // lines with no empty one between. A break at the very end adds no line.
        if (p < length && byteAt(text, p) == '\r' && byteAt(text, p + 1) == '\n')
            p += 2;
        else if (p <= length && isLineBreak(byteAt(text, p)))
            p += 1;
    } while (!full(lines, maxLines) && p <= length);
}

// After a break at b: past it, and past the LF of a CR LF pair.
int afterBreak(std::string_view text, int b)
{
    return byteAt(text, b) == '\r' && byteAt(text, b + 1) == '\n' ? b + 2 : b + 1;
}

void wordWrapLines(std::vector<AnsiString> &lines, std::string_view text, int width, int maxLines)
{
    const int length = lengthOf(text);
    int p = 1;
    while (!full(lines, maxLines)) {
        if (p > length)
            return;
        // Drops blanks at the start of each line. If nothing else remains, p passes the end and
        // one empty line is added below.
        while (byteAt(text, p) == ' ')
            ++p;
        const bool windowFull = p + width - 1 < length;
        const int e = std::min(length, p + width - 1);
        int lastBlank = 0;
        int lastWordEnd = 0;
        int lineBreak = 0;
        for (int i = p; i <= e && lineBreak == 0; ++i) {
            const char c = byteAt(text, i);
            if (isLineBreak(c))
                lineBreak = i;
            else if (c == ' ')
                lastBlank = i;
            else if (WordWrapKind(static_cast<unsigned char>(c)) == wwkcWordEnd)
                lastWordEnd = i;
        }
        // A line break in the window ends the line there, before any blank or word end is
        // considered.
        if (lineBreak != 0) {
            appendRange(lines, text, p, lineBreak - 1);
            p = afterBreak(text, lineBreak);
            continue;
        }
        if (!windowFull) {
            appendRange(lines, text, p, e);
            return;
        }
        // Looks one past the window so that a word filling it exactly stays whole: "abcd ef" at
        // width 4 gives "abcd" and goes on at "ef".
        const char next = byteAt(text, e + 1);
        if (isLineBreak(next) || next == ' ')
            lastBlank = e + 1;
        // A blank is preferred even to a later word end: "a b,cde" at width 5 breaks after "a".
        // The blank itself is dropped, whereas a word-end character stays on its line.
        if (lastBlank != 0) {
            appendRange(lines, text, p, lastBlank - 1);
            // lastBlank may be the CR just past the window, and its LF must then be skipped too.
            p = afterBreak(text, lastBlank);
        } else if (lastWordEnd != 0) {
            appendRange(lines, text, p, lastWordEnd);
            p = lastWordEnd + 1;
        } else {
            appendRange(lines, text, p, p + width - 1);
            p += width;
        }
    }
}

} // namespace

void WrapTextToLines(
    std::vector<AnsiString> &lines, std::string_view text, int width, int maxLines, WrapMode mode)
{
    // Cleared before text is read, so text must not be a view of one of the lines.
    lines.clear();
    if (text.empty() || width < 1) {
        lines.emplace_back();
        return;
    }
    if (mode == WrapMode::HardCut)
        hardCutLines(lines, text, width, maxLines);
    else
        wordWrapLines(lines, text, width, maxLines);
}

// Moves one line from the front of text into line. width changes only when a line break inside it
// ends the line, and then becomes the break's position. With a width of 0 or less, text loses only
// leading low bytes, so a loop until text is empty needs a positive one.
void CutFirstLine(AnsiString &line, AnsiString &text, int &width, WordBreak wordBreak)
{
    const int length = lengthOf(text);
    // A text that fits is taken whole, including any line breaks in it.
    if (width >= length) {
        line = std::move(text);
        text.clear();
        return;
    }
    const int w = std::max(width, 0);
    int lastBreak = 0;
    for (int p = 1; p <= w; ++p) {
        const char c = text[static_cast<Size>(p - 1)];
        if (isLineBreak(c)) {
            width = p;
            line = trimmedRight(std::string_view(text).substr(0, static_cast<Size>(p - 1)));
            // The rest is copied before the assignment, because it is a view of text. Trimming it
            // also removes further line breaks, so empty lines that follow disappear.
            text = AnsiString(trimmedLeft(
                std::string_view(text).substr(static_cast<Size>(afterBreak(text, p) - 1))));
            return;
        }
        if (wordBreak == WordBreak::On && IsCutBreakChar(static_cast<unsigned char>(c)))
            lastBreak = p;
    }
    // The character just past the window counts too, so a word that fills the width exactly is not
    // broken earlier.
    if (wordBreak == WordBreak::On
        && IsCutBreakChar(static_cast<unsigned char>(text[static_cast<Size>(w)])))
        lastBreak = w + 1;
    int cut = w;
    if (lastBreak == 0) {
        line = text.substr(0, static_cast<Size>(w));
    } else {
        line = trimmedRight(std::string_view(text).substr(0, static_cast<Size>(lastBreak)));
        // The break at w + 1 was a visible character and does not fit: "abcd,ef" at 4 gives "abcd"
        // and leaves ",ef". For "abcd ef" the blank is trimmed, and cutting at 5 leaves "ef".
        if (lengthOf(line) > w)
            line = trimmedRight(std::string_view(line).substr(0, static_cast<Size>(w)));
        else
            cut = lastBreak;
    }
    text = AnsiString(trimmedLeft(std::string_view(text).substr(static_cast<Size>(cut))));
}

} // namespace kiv
