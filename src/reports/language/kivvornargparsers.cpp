/*
 * Reads the small texts of report commands: words become codes through constant tables, and
 * references, lists and call-like texts are cut into their parts. The rest works on output text,
 * finding row tags, attributes and control words in HTML, flat ODS and RTF, escaping, and cutting
 * long lines. No state is kept between calls; functions that walk a text hand the position back
 * through a reference for the next call. Those positions count from 1, while the string searches
 * inside count from 0, hence the conversions by one.
 */
#include "reports/language/kivvornargparsers.h"

#include "platform/core/exceptions.h"
#include "platform/core/numbertext.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornlib.h"

#include <cmath>
#include <utility>

namespace kiv {

namespace {

struct WordCode
{
    std::string_view word;
    int code;
};

// The code of the word (upper-cased first) in the table, or the fallback.
template<std::size_t N> int codeOf(const WordCode (&table)[N], std::string_view word, int fallback)
{
    // The table's words must be in capitals, since just the searched word is raised. The first
    // equal row wins, and a fallback equal to a real code can't be told from a match.
    const AnsiString upper = StrUpper(word);
    for (const WordCode &row : table)
        if (row.word == upper)
            return row.code;
    return fallback;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return CompareNoCase(a, b) == 0;
}

bool tryInt(std::string_view text, std::int32_t &value)
{
    return TryStrToInt(fromAnsi(AnsiString(text)), value);
}

constexpr WordCode kHAligns[] = {{"LEFT", haLeft}, {"CENTER", haCenter}, {"RIGHT", haRight}};
constexpr WordCode kVAligns[] = {{"TOP", vaTop}, {"MIDDLE", vaMiddle}, {"BOTTOM", vaBottom}};

constexpr WordCode kColors[] = {{"BLACK", 0x000000}, {"MAROON", 0x000080}, {"GREEN", 0x008000},
    {"OLIVE", 0x008080}, {"NAVY", 0x800000}, {"PURPLE", 0x800080}, {"TEAL", 0x808000},
    {"GRAY", 0x808080}, {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF}, {"LIME", 0x00FF00},
    {"YELLOW", 0x00FFFF}, {"BLUE", 0xFF0000}, {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00},
    {"WHITE", 0xFFFFFF}, {"MONEYGREEN", 0xC0DCC0}, {"SKYBLUE", 0xF0CAA6}, {"CREAM", 0xF0FBFF},
    {"MEDGRAY", 0xA4A0A0}};

constexpr WordCode kLineStyles[]
    = {{"SOLID", lsSolid}, {"HAIR", lsHair}, {"DOTTED", lsDotted}, {"DOTDOTDASH", lsDotDotDash},
        {"DOTDASH", lsDotDash}, {"DASHED", lsDashed}, {"DOTDASHSLANTED", lsDotDashSlanted},
        {"DOUBLE", lsDouble}, {"WAVE", lsWave}, {"DOUBLEWAVE", lsDoubleWave}, {"TRIPLE", lsTriple},
        {"THICKTHIN", lsThickThin}, {"THINTHICK", lsThinThick}, {"THINTHICKTHIN", lsThinThickThin},
        {"THICKSPACETHIN", lsThickSpaceThin}, {"THINSPACETHICK", lsThinSpaceThick},
        {"THINSPACETHICKSPACETHIN", lsThinSpaceThickSpaceThin}, {"EMBOSS", lsEmboss},
        {"ENGRAVE", lsEngrave}};

constexpr WordCode kSections[]
    = {{"HTEXT1", glHText1}, {"HHEAD", glHHead}, {"HNUMCOLS", glHNumCols}, {"HTOTAL", glHTotal},
        {"HTEXT2", glHText2}, {"BODY", glBody}, {"TTEXT1", glTText1}, {"THEAD", glTHead},
        {"TNUMCOLS", glTNumCols}, {"TTOTAL", glTTotal}, {"TTEXT2", glTText2}};

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where "<tr" opens a row tag (not "<track"), from the 0-based start; npos when none.
std::size_t findRowTag(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i + 3 <= text.size(); ++i) {
        if (text[i] != '<' || !MatchAtNoCase("tr", text, int(i) + 2))
            continue;
        if (i + 3 == text.size() || !isLetter(text[i + 3]))
            return i;
    }
    return std::string_view::npos;
}

std::size_t findWordNoCase(std::string_view text, std::string_view what, std::size_t from)
{
    for (std::size_t i = from; i + what.size() <= text.size(); ++i)
        if (MatchAtNoCase(what, text, int(i) + 1))
            return i;
    return std::string_view::npos;
}

// The digits at the 0-based position as a number (0 when none); stops before overflowing.
std::int64_t digitsAt(std::string_view text, std::size_t at)
{
    std::int64_t n = 0;
    // The test comes before each step, so n can reach 9999999999, ten digits, which needs the
    // 64-bit type.
    while (at < text.size() && isDigit(text[at]) && n < 1000000000)
        n = n * 10 + (text[at++] - '0');
    return n;
}

} // namespace

int ParseHAlign(std::string_view word)
{
    return codeOf(kHAligns, word, 0);
}

int ParseVAlign(std::string_view word)
{
    return codeOf(kVAligns, word, 0);
}

// One word sets one of the two values and leaves the other as it was, so calls for successive
// words can fill both. It relies on 0 meaning no match, which no alignment code may therefore use.
bool ParseAlign(std::string_view word, int &hAlign, int &vAlign)
{
    if (const int h = ParseHAlign(word)) {
        hAlign = h;
        return true;
    }
    if (const int v = ParseVAlign(word)) {
        vAlign = v;
        return true;
    }
    return false;
}

int ParseTextAlignment(std::string_view word, int defaultValue)
{
    constexpr WordCode kAlignments[] = {{"LEFT", 0}, {"RIGHT", 1}, {"CENTER", 2}};
    return codeOf(kAlignments, word, defaultValue);
}

std::int32_t ParseColor(std::string_view text)
{
    std::int32_t value = 0;
    if (tryInt(text, value))
        return value;
    return codeOf(kColors, text, kNoColor);
}

int ParseHideMode(std::string_view word)
{
    constexpr WordCode kModes[] = {
        {"HIDE", rhtHide}, {"DELIFCANTHIDE", rhtDelIfCantHide}, {"DEL", rhtDel}, {"SHOW", rhtShow}};
    return codeOf(kModes, word, rhtNone);
}

int ParseLineStyle(std::string_view word)
{
    return codeOf(kLineStyles, word, lsNone);
}

// Cuts at the first "+": "BODY+2" gives glBody with offset 2. An unreadable offset leaves 0, and
// the section is still looked up.
int ParseReportSection(std::string_view text, int &offset)
{
    offset = 0;
    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        std::int32_t n = 0;
        if (tryInt(text.substr(plus + 1), n))
            offset = n;
        text = text.substr(0, plus);
    }
    return codeOf(kSections, text, glNone);
}

int ParseRowKind(std::string_view word)
{
    constexpr WordCode kKinds[] = {{"ALL", rekAll}, {"EXIST", rekExist}, {"VISIBLE", rekVisible}};
    return codeOf(kKinds, word, rekNone);
}

int ParseRestoreKind(std::string_view word)
{
    constexpr WordCode kKinds[]
        = {{"ONLYBACK", rvkOnlyBack}, {"ONLYFORWARD", rvkOnlyForward}, {"NO", rvkNo}};
    return codeOf(kKinds, word, rvkAllways);
}

int ParseRowSpanMode(std::string_view word, bool &borders)
{
    constexpr WordCode kModes[] = {{"SPAN", 1}, {"HIDETEXT", 2}, {"HIDETEXTANDBORDERS", 3}};
    const int code = codeOf(kModes, word, 0);
    // The third word returns mode 2 like the second and differs in the flag alone.
    borders = code == 3;
    return code == 3 ? 2 : code;
}

int ParseWrapMode(std::string_view word)
{
    return equalNoCase(word, "WRAP") ? wWrap : wNoWrap;
}

int ParseSplitMode(std::string_view word)
{
    constexpr WordCode kModes[] = {{"BREAK", cstBreak}, {"WRAP", cstWrap}};
    return codeOf(kModes, word, cstNone);
}

TFieldType ParseFieldType(std::string_view word)
{
    constexpr WordCode kTypes[] = {
        {"DATE", ftDateTime}, {"FLOAT", ftFloat}, {"INTEGER", ftInteger}, {"BOOLEAN", ftBoolean}};
    return TFieldType(codeOf(kTypes, word, ftString));
}

bool ParseFieldTypeLetter(std::string_view text, TFieldType &type)
{
    constexpr WordCode kTypes[]
        = {{"B", ftBoolean}, {"D", ftDateTime}, {"F", ftFloat}, {"I", ftInteger}, {"S", ftString}};
    // Just the first letter counts, so "Float" gives ftFloat. The fallback -1 keeps an unknown
    // letter apart from "S", though both set ftString.
    const int code = text.empty() ? -1 : codeOf(kTypes, text.substr(0, 1), -1);
    type = code < 0 ? ftString : TFieldType(code);
    return code >= 0;
}

bool ParseBool(std::string_view word)
{
    // Unlisted words are false here, an empty one too, but true in ParseBoolDefTrue; choose
    // between the two by the default wanted.
    constexpr WordCode kTrue[] = {{"TRUE", 1}, {"ON", 1}, {"YES", 1}};
    return codeOf(kTrue, word, 0) == 1;
}

bool ParseBoolDefTrue(std::string_view word)
{
    constexpr WordCode kFalse[] = {{"0", 0}, {"FALSE", 0}, {"NO", 0}, {"N", 0}, {"OFF", 0}};
    return codeOf(kFalse, word, 1) == 1;
}

AnsiString BoolText(bool value)
{
    return value ? "true" : "false";
}

int FormatByName(std::string_view word)
{
    const int row = RepTypeByName(StrUpper(word));
    return row < 0 ? 0 : row;
}

int ReportTypeByExt(std::string_view ext)
{
    constexpr WordCode kExts[]
        = {{".XLS", rtExcel}, {".VORN", rtVorn}, {".REP", rtVorn}, {".TXT", rtText},
            {".HTML", rtHTML}, {".HTM", rtHTML}, {".RTF", rtRTF}, {".FODS", rtFlatODS}};
    return codeOf(kExts, ext, rtNone);
}

std::int32_t MillimetresToTwips(std::string_view text)
{
    const std::int32_t mm = StrToInt(fromAnsi(AnsiString(text)));
    // The factor is 1440 / 25.4, the twips in a millimetre: 25 mm give 1417.32, rounded to 1417.
    return std::int32_t(std::lround(mm * 56.69291338582677));
}

// Takes the text apart step by step, each working on what the one before left.
// "L~dd:mm:b.sum?id=5" gives Key ID, Value 5, Prefix L, Format DD:MM, Table B and Field SUM. Key,
// format, table and field are put in capitals; prefix and value keep their case.
TFieldRef ParseFieldRef(std::string_view text)
{
    TFieldRef ref;
    std::string_view rest = text;
    // Must go first: a value such as "1.5" or "a:b" would otherwise be cut at its own dot or
    // colon. A part after "?" without "=" is dropped.
    if (const std::size_t question = rest.rfind('?'); question != std::string_view::npos) {
        const std::string_view keyPart = rest.substr(question + 1);
        rest = rest.substr(0, question);
        if (const std::size_t eq = keyPart.find('='); eq != std::string_view::npos) {
            ref.Key = StrUpper(keyPart.substr(0, eq));
            ref.Value = AnsiString(keyPart.substr(eq + 1));
        }
    }
    if (const std::size_t tilde = rest.find('~'); tilde != std::string_view::npos) {
        ref.Prefix = AnsiString(rest.substr(0, tilde));
        rest = rest.substr(tilde + 1);
    }
    // The last colon ends the format, so the format itself may hold colons.
    if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        ref.Format = StrUpper(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        ref.Table = StrUpper(rest.substr(0, dot));
        rest = rest.substr(dot + 1);
    } else {
        ref.Table = "A";
    }
    ref.Field = StrUpper(rest);
    return ref;
}

// Format, key and value don't count, so "0.00:x" and "A.X" are the same field. Prefixes are
// compared without case because ParseFieldRef keeps theirs.
bool SameFieldRef(std::string_view a, std::string_view b)
{
    const TFieldRef x = ParseFieldRef(a);
    const TFieldRef y = ParseFieldRef(b);
    return x.Table == y.Table && x.Field == y.Field && equalNoCase(x.Prefix, y.Prefix);
}

bool SplitTableField(std::string_view text, AnsiString &table, AnsiString &field)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        table = "A";
        field = AnsiString(text);
        return false;
    }
    table = AnsiString(text.substr(0, dot));
    field = AnsiString(text.substr(dot + 1));
    return true;
}

// An item may carry a prefix before "~": none fits kind 0, "L" fits kind -2, and a number fits the
// equal level whatever the kind. So "2~b.sum" fits level 2, table b, field sum. A name without a
// dot is taken from table "A".
bool FieldItemMatches(
    int kind, int level, std::string_view table, std::string_view field, std::string_view item)
{
    const std::size_t tilde = item.find('~');
    if (tilde == std::string_view::npos) {
        if (kind != 0)
            return false;
    } else {
        const std::string_view prefix = item.substr(0, tilde);
        std::int32_t n = 0;
        if (equalNoCase(prefix, "L")) {
            if (kind != -2)
                return false;
        } else if (!tryInt(prefix, n) || n != level) {
            return false;
        }
        item = item.substr(tilde + 1);
    }
    AnsiString name(item);
    if (name.find('.') == AnsiString::npos)
        name = "A." + name;
    AnsiString wanted(table);
    wanted += '.';
    wanted += field;
    return equalNoCase(name, wanted);
}

// Returns the item's place from 1, with included telling a plain match from a "-" one, or -1 and
// false when nothing fits. The first item that names the field wins, and "*" counts when none
// does: with kind 0 and "*,-b.sum", the field b.sum gives 2 and false, another field 1 and true.
int FindInFieldList(int kind, int level, std::string_view table, std::string_view field,
    std::string_view list, bool &included)
{
    int star = -1;
    int pos = 1;
    int index = 0;
    AnsiString item;
    for (bool more = true; more;) {
        more = NextItemEsc(item, list, pos, ',');
        ++index;
        TrimInPlace(item);
        if (item == "*") {
            star = index;
        } else if (!item.empty() && item[0] == '-'
            && FieldItemMatches(kind, level, table, field, std::string_view(item).substr(1))) {
            included = false;
            return index;
        } else if (FieldItemMatches(kind, level, table, field, item)) {
            included = true;
            return index;
        }
    }
    included = star > 0;
    return star;
}

// The caller keeps pos and level between calls, starting pos at 1. In "a,b;c(1|3)" the calls give
// a, then b, and then c with the level raised by one, From 1 and To 3. A "," at the end adds
// nothing, but a ";" at the end gives a last item with an empty name.
bool NextColListItem(std::string_view text, int &pos, int &level, TColListItem &item)
{
    const int length = int(text.size());
    if (pos < 1 || pos > length)
        return false;
    if (text[std::size_t(pos - 1)] == ';') {
        ++level;
        ++pos;
    }
    const std::size_t from = std::size_t(pos - 1);
    std::size_t stop = text.find_first_of(",;", from);
    if (stop == std::string_view::npos)
        stop = text.size();
    AnsiString body = TrimText(text.substr(from, stop - from));
    // A "," is passed; a ";" stays for the next call to count.
    pos = stop < text.size() && text[stop] == ',' ? int(stop) + 2 : int(stop) + 1;
    item = TColListItem();
    // The range is cut off before the CROSS prefix is read, so it may follow either form. A
    // missing or unreadable bound leaves the default of TColListItem, as TOEND does for To.
    const std::size_t open = body.rfind('(');
    if (!body.empty() && body.back() == ')' && open != AnsiString::npos) {
        const AnsiString range = body.substr(open + 1, body.size() - open - 2);
        const std::size_t bar = range.find('|');
        const AnsiString first = TrimText(range.substr(0, bar));
        const AnsiString second
            = bar == AnsiString::npos ? AnsiString() : TrimText(range.substr(bar + 1));
        std::int32_t n = 0;
        if (!first.empty() && tryInt(first, n))
            item.From = n;
        if (!second.empty() && !equalNoCase(second, "TOEND") && tryInt(second, n))
            item.To = n;
        body = TrimText(body.substr(0, open));
    }
    // "CROSS:2:sum" gives Cross 2 and Name sum. With no second colon the name is empty, and an
    // unreadable number gives -1.
    if (MatchAtNoCase("CROSS:", body, 1)) {
        const AnsiString rest = body.substr(6);
        const std::size_t colon = rest.find(':');
        std::int32_t n = -1;
        item.Cross = tryInt(TrimText(rest.substr(0, colon)), n) ? n : -1;
        body = colon == AnsiString::npos ? AnsiString() : TrimText(rest.substr(colon + 1));
    }
    item.Name = body;
    return true;
}

// Args run from the first "(" to the last ")", so inner brackets stay: "f(a,(b))" gives F and
// "a,(b)". Text with no "(" is a name without args; on false both outputs are untouched.
bool SplitNameArgs(std::string_view text, AnsiString &name, AnsiString &args)
{
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) {
        name = StrUpper(TrimText(text));
        args.clear();
        return true;
    }
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos || close < open)
        return false;
    name = StrUpper(TrimText(text.substr(0, open)));
    args = AnsiString(text.substr(open + 1, close - open - 1));
    return true;
}

AnsiString EscapeCssString(std::string_view text)
{
    AnsiString result;
    for (const char c : text) {
        if (c == '"') {
            result += "\\0022";
            continue;
        }
        if (std::string_view("#(),./;[\\]").find(c) != std::string_view::npos)
            result += '\\';
        result += c;
    }
    return result;
}

// Brackets get the escape before them, but pairs that are already escaped are copied whole, so
// they aren't escaped twice. With "!" as the escape, "a[1]" becomes "a![1!]" and "![" stays.
AnsiString EscapeLikeBrackets(std::string_view text, char escape)
{
    AnsiString result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == escape) {
            if (i + 1 == text.size()) {
                result += escape;
                result += escape;
            } else if (const char next = text[i + 1];
                       next == '[' || next == ']' || next == escape) {
                result += c;
                result += next;
                ++i;
            } else {
                result += c;
            }
        } else if (c == '[' || c == ']') {
            result += escape;
            result += c;
        } else {
            result += c;
        }
    }
    return result;
}

void SetHtmlRowsStyle(AnsiString &fragment, int level, bool hidden)
{
    AnsiString style = " style='";
    if (hidden)
        style += "display:none;";
    if (level > 0)
        style += "mso-outline-level:" + std::to_string(level) + ";";
    // A hidden row at level 2 gets style='display:none;mso-outline-level:2;'. With neither setting
    // the attribute is still added, empty.
    style += '\'';
    std::size_t at = 0;
    while ((at = findRowTag(fragment, at)) != std::string_view::npos) {
        const std::size_t close = fragment.find('>', at);
        if (close == AnsiString::npos)
            return;
        fragment.insert(close, style);
        at = close + style.size() + 1;
    }
}

// Counts row tags, then adds the rows that one tag stands for beyond itself: a repeat count of 5
// adds 4, an mso-xlrowspan of 3 adds 2. Counts of 0 or 1 add nothing. The sum is kept in 64 bits
// and capped to the int range at the end.
int CountFragmentRows(bool flatOds, std::string_view fragment)
{
    std::int64_t rows = 0;
    if (flatOds) {
        for (std::size_t at = 0;
             (at = fragment.find("<table:table-row ", at)) != std::string_view::npos; ++at)
            ++rows;
        constexpr std::string_view kRepeated = " table:number-rows-repeated=";
        for (std::size_t at = 0; (at = fragment.find(kRepeated, at)) != std::string_view::npos;) {
            at += kRepeated.size();
            if (at < fragment.size() && (fragment[at] == '"' || fragment[at] == '\''))
                ++at;
            const std::int64_t n = digitsAt(fragment, at);
            if (n > 1)
                rows += n - 1;
        }
    } else {
        for (std::size_t at = 0; (at = findRowTag(fragment, at)) != std::string_view::npos; ++at)
            ++rows;
        constexpr std::string_view kSpan = "mso-xlrowspan:";
        for (std::size_t at = 0;
             (at = findWordNoCase(fragment, kSpan, at)) != std::string_view::npos;) {
            at += kSpan.size();
            const std::int64_t n = digitsAt(fragment, at);
            if (n >= 2)
                rows += n - 1;
        }
    }
    return int(std::min<std::int64_t>(rows, 2147483647));
}

// Looks for the attribute, whatever its case, in the tag that starts at pos. With td colspan="2"
// nowrap in the tag, colspan gives 2 without its quotes, and nowrap gives true with an empty
// value. If the name isn't found, value is untouched.
bool GetTagAttribute(
    std::string_view text, std::string_view name, AnsiString &value, int pos, int &end)
{
    const std::size_t start = pos < 1 ? 0 : std::min(std::size_t(pos - 1), text.size());
    std::size_t close = text.find('>', start);
    if (close == std::string_view::npos)
        close = text.size();
    // Set before the search, so the caller can move on after a false result as well: the place of
    // the ">" from 1, or one past the text when there is none.
    end = int(close) + 1;
    const std::string_view tag = text.substr(start, close - start);
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t i = 0;
    if (i < tag.size() && tag[i] == '<')
        ++i;
    while (i < tag.size() && !blank(tag[i]) && tag[i] != '/')
        ++i;
    while (i < tag.size()) {
        while (i < tag.size() && (blank(tag[i]) || tag[i] == '/'))
            ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && !blank(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        const std::string_view attribute = tag.substr(nameStart, i - nameStart);
        std::size_t j = i;
        while (j < tag.size() && blank(tag[j]))
            ++j;
        std::string_view attributeValue;
        if (j < tag.size() && tag[j] == '=') {
            ++j;
            while (j < tag.size() && blank(tag[j]))
                ++j;
            const std::size_t valueStart = j;
            char quote = 0;
            for (; j < tag.size(); ++j) {
                const char c = tag[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (blank(c) || c == '/') {
                    break;
                }
            }
            attributeValue = tag.substr(valueStart, j - valueStart);
            if (attributeValue.size() >= 2
                && (attributeValue.front() == '"' || attributeValue.front() == '\'')
                && attributeValue.back() == attributeValue.front())
                attributeValue = attributeValue.substr(1, attributeValue.size() - 2);
            i = j;
        }
        if (!attribute.empty() && equalNoCase(attribute, name)) {
            value = AnsiString(attributeValue);
            return true;
        }
        if (attribute.empty() && i < tag.size())
            ++i;
    }
    return false;
}

// Finds the next marker from pos and returns what follows it up to a blank, backslash or brace.
// With marker "\f" in "\f1\f2 x" the calls give 1 and then 2, with pos at 4 and then 8. On false
// the outputs and pos are unchanged.
bool NextRtfControlWord(
    std::string_view text, int &pos, std::string_view marker, AnsiString &word, int &markerPos)
{
    if (marker.empty() || pos < 1 || std::size_t(pos) > text.size())
        return false;
    const std::size_t found = text.find(marker, std::size_t(pos - 1));
    if (found == std::string_view::npos)
        return false;
    markerPos = int(found) + 1;
    std::size_t i = found + marker.size();
    const std::size_t wordStart = i;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < '!' || c == '\\' || c == '{' || c == '}')
            break;
        ++i;
    }
    word = AnsiString(text.substr(wordStart, i - wordStart));
    // A backslash isn't passed, since it may begin the next marker; any other ending character is.
    if (i < text.size() && text[i] != '\\')
        ++i;
    pos = int(i) + 1;
    return true;
}

AnsiString ColumnLetters(int n)
{
    AnsiString letters;
    while (n > 0) {
        // There is no zero digit, A to Z being 1 to 26, so n drops by one before each division: 28
        // gives B, then A, hence AB. Zero or less gives an empty text.
        --n;
        letters.insert(letters.begin(), char('A' + n % 26));
        n /= 26;
    }
    return letters;
}

int LettersToColumn(std::string_view text, int defaultValue)
{
    // At most two letters are read, so the highest column is ZZ, 702. AB gives 1 * 26 + 2 = 28,
    // undoing ColumnLetters.
    if (text.empty() || text.size() > 2)
        return defaultValue;
    int column = 0;
    for (const char c : text) {
        if (!isLetter(c))
            return defaultValue;
        column = column * 26 + (StrUpper(std::string_view(&c, 1))[0] - 'A' + 1);
    }
    return column;
}

// Appends the pieces to lines, which may be null when just the count is wanted, and returns their
// number. Separators don't go into the pieces, and two in a row give an empty piece between them.
int SplitText(std::vector<AnsiString> *lines, std::string_view text, std::string_view separator,
    int splitMode, int width)
{
    const bool hasSeparator = !separator.empty() && text.find(separator) != std::string_view::npos;
    // Mode 2 cuts at the width and mode 3 prefers break characters; in other modes long pieces are
    // cut just when the text holds a separator. A width below 1 turns cutting off.
    const bool cut = width >= 1 && (splitMode == 2 || splitMode == 3 || hasSeparator);
    std::vector<AnsiString> result;
    const auto addPiece = [&](std::string_view piece) {
        while (cut && int(piece.size()) > width) {
            std::size_t at = std::size_t(width);
            // piece[at] is the first character past the width; if it can break, the full width is
            // used. Otherwise the cut goes after the last break character within the width, or at
            // the width if there is none. If a space breaks, "ab cdef" at width 5 gives "ab " and
            // "cdef". The cut is never at 0, so the loop ends.
            if (splitMode == 3 && !IsCutBreakChar(static_cast<unsigned char>(piece[at]))) {
                for (std::size_t i = at; i > 0; --i)
                    if (IsCutBreakChar(static_cast<unsigned char>(piece[i - 1]))) {
                        at = i;
                        break;
                    }
            }
            result.emplace_back(piece.substr(0, at));
            piece = piece.substr(at);
        }
        result.emplace_back(piece);
    };
    if (hasSeparator) {
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos;) {
            addPiece(text.substr(from, at - from));
            from = at + separator.size();
        }
        addPiece(text.substr(from));
    } else {
        addPiece(text);
    }
    // Text that stays whole isn't added to lines; the caller sees 1 and must use the text itself.
    if (!hasSeparator && result.size() == 1)
        return 1;
    if (lines)
        lines->insert(lines->end(), result.begin(), result.end());
    return int(result.size());
}

double TextRangeWidth(const TCharMetrics &sizes, std::string_view text, int from, int to)
{
    // Both ends count from 1 and are included. They are clamped to the text, so "abc" from 0 to 9
    // is measured whole.
    const int first = std::max(from, 1);
    const int last = std::min(to, int(text.size()));
    if (first > last)
        return 0;
    return TextRangeWidth(
        sizes, text.substr(std::size_t(first - 1), std::size_t(last - first + 1)));
}

} // namespace kiv
