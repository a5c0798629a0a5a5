/*
 * Brings the styles of a text fragment into the tables of the running report and rewrites the
 * fragment to refer to them. ImportFragmentStyles picks the route by report type: CSS rules for
 * HTML, style elements for flat ODS, colour and font lists for RTF. A route first parses the style
 * part, then registers its entries with the report, and last renames or renumbers the references
 * in the text. Given a compiled format string, the literal texts inside it are changed in place
 * and result is left alone; without one, result receives the changed body.
 */
#include "reports/output/kivvornfragments.h"

#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornrtf.h"
#include "reports/output/kivvornstyles.h"

#include <array>
#include <functional>
#include <string_view>

namespace kiv {

namespace {

// Control characters, tabs and line ends count as blanks too. Without the cast, bytes from 128 up
// would be negative where char is signed and would pass as blanks.
bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Digits are put in front one by one, lowest first: 26 gives A, then 1, so the name is f1A. The
// test comes after the insert, so 0 still gives f0.
AnsiString hexName(int n)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    AnsiString digits;
    for (unsigned v = unsigned(n);; v /= 16) {
        digits.insert(digits.begin(), kHex[v % 16]);
        if (v < 16)
            break;
    }
    return "f" + digits;
}

// The texts of a compiled string that reach the output unchanged.
void forEachLiteralText(TFormatCommands &commands, const std::function<void(AnsiString &)> &change)
{
    for (TFormatCommand &command : commands.Items) {
        // A folded command's text is already final in Result, so the change goes there and its
        // arguments are skipped.
        if (command.Folded) {
            change(command.Result);
            continue;
        }
        switch (command.Type) {
        // An argument with a reference of 0 or more is produced by another command at evaluation;
        // only a negative one marks text held here.
        case ctJoinTextRef:
            if (command.ArgRefs[0] < 0)
                change(command.Args[0]);
            break;
        case ctJoinRefText:
            if (command.ArgRefs[1] < 0)
                change(command.Args[1]);
            break;
        case ctConcat:
            for (auto &[text, ref] : command.Parts)
                if (ref < 0)
                    change(text);
            break;
        default:
            break;
        }
    }
}

// Applies one change to either form of the fragment. With commands, neither result nor body is
// touched, as the text comes out later when the string is evaluated.
void rewrite(AnsiString &result, const AnsiString &body, TFormatCommands *commands,
    const std::function<void(AnsiString &)> &change)
{
    if (commands) {
        forEachLiteralText(*commands, change);
        return;
    }
    result = body;
    change(result);
}

// Names are compared exactly, case included, and the first match wins.
const TRepStyle *findFragmentStyle(const TRepStyles &fragment, std::string_view name)
{
    for (int i = 0; i < fragment.Count(); ++i)
        if (fragment.GetStyle(i).Name == name)
            return &fragment.GetStyle(i);
    return nullptr;
}

// Every value after marker (up to a byte of stops, or the end) that names a fragment style
// becomes its new name; one pass over the text.
void renameValues(
    AnsiString &text, std::string_view marker, std::string_view stops, const TRepStyles &fragment)
{
    // Example: in "<td class=xl24>" with the marker "class=", the value runs from 10 to 14. If
    // xl24 is now f5, out gets "<td class=" and "f5", copied becomes 14, and the final append adds
    // ">".
    AnsiString out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = text.find(marker, at)) != AnsiString::npos) {
        const std::size_t first = at + marker.size();
        std::size_t last = text.find_first_of(stops, first);
        if (last == AnsiString::npos)
            last = text.size();
        if (const TRepStyle *style
            = findFragmentStyle(fragment, std::string_view(text).substr(first, last - first))) {
            out.append(text, copied, first - copied);
            out += style->NewName;
            copied = last;
        }
        // The search goes on in the old text behind the value, so a new name that equals another
        // style's old name is not renamed a second time.
        at = last;
    }
    // A replaced value ends behind a marker that is not empty, so 0 can only mean that nothing was
    // replaced and the text stays as it is.
    if (copied == 0)
        return;
    out.append(text, copied);
    text = std::move(out);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return StrUpper(AnsiString(a)) == StrUpper(AnsiString(b));
}

// The first mso-style-parent declaration replaced by the declarations of the parent the
// fragment defines (as the list holds them by now).
void substituteParent(TRepStyle &style, const TRepStyles &fragment)
{
    static constexpr std::string_view kParent = "mso-style-parent";
    AnsiString &text = style.Text;
    const std::size_t at = text.find(kParent);
    if (at == AnsiString::npos)
        return;
    // The colon must follow the word directly, while spaces after the colon are skipped.
    // Otherwise, or with an empty name, the style keeps its text.
    std::size_t i = at + kParent.size();
    if (i >= text.size() || text[i] != ':')
        return;
    ++i;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t end = text.find_first_of(" ;}", i);
    if (end == AnsiString::npos)
        end = text.size();
    if (end == i)
        return;
    const std::string_view name = std::string_view(text).substr(i, end - i);
    for (int k = 0; k < fragment.Count(); ++k) {
        const TRepStyle &parent = fragment.GetStyle(k);
        if (equalNoCase(parent.Name, name)) {
            // The copy matters when a style names itself as parent: the source would then be the
            // very string being replaced. The range ends before the semicolon, so that one stays
            // behind the inserted declarations.
            const AnsiString replacement = parent.Text;
            text.replace(at, end - at, replacement);
            return;
        }
    }
}

} // namespace

// Returns the offset where the styles begin, past leading blanks and an optional word starting
// with W: in either case. For " W:12 .a{}" it is 5, the blank after 12; the parsers skip that
// blank themselves.
std::size_t SkipFragmentPrefix(const AnsiString &stylePart)
{
    std::size_t i = 0;
    while (i < stylePart.size() && isBlank(stylePart[i]))
        ++i;
    if (i + 1 < stylePart.size() && (stylePart[i] == 'W' || stylePart[i] == 'w')
        && stylePart[i + 1] == ':') {
        i += 2;
        while (i < stylePart.size() && !isBlank(stylePart[i]))
            ++i;
    }
    return i;
}

// Reads rules of the form name, brace, declarations, brace, from the given offset. Parsing stops
// at the first incomplete rule; the rules before it stay in the list.
void ParseCssRules(const AnsiString &stylePart, std::size_t from, TRepStyles &list)
{
    std::size_t i = from;
    const std::size_t n = stylePart.size();
    for (;;) {
        while (i < n && isBlank(stylePart[i]))
            ++i;
        if (i >= n)
            return;
        const bool isClass = stylePart[i] == '.';
        if (isClass)
            ++i;
        // The name ends at a blank or a brace, and whatever stands between it and the opening
        // brace is ignored. A leading dot is not part of the name but is passed on as the class
        // flag.
        const std::size_t nameStart = i;
        while (i < n && !isBlank(stylePart[i]) && stylePart[i] != '{')
            ++i;
        if (i == nameStart)
            return;
        const AnsiString name = stylePart.substr(nameStart, i - nameStart);
        const std::size_t open = stylePart.find('{', i);
        if (open == AnsiString::npos)
            return;
        AnsiString rule;
        bool closed = false;
        for (i = open + 1; i < n; ++i) {
            const char c = stylePart[i];
            // The backslash itself is dropped, and an escaped closing brace does not end the rule:
            // "a\}b" is stored as "a}b".
            if (c == '\\') {
                // The byte after a backslash stays, whatever it is.
                if (++i < n)
                    rule += stylePart[i];
                continue;
            }
            if (c == '}') {
                closed = true;
                ++i;
                break;
            }
            rule += c;
        }
        if (!closed)
            return;
        list.AddImported(name, rule, isClass);
    }
}

// Collects whole elements that carry a style:name attribute, text and all. The attribute is found
// first and the element's start is looked up backwards from it.
void ParseOdsStyles(const AnsiString &stylePart, std::size_t from, TRepStyles &list)
{
    static constexpr std::string_view kName = "style:name=\"";
    std::size_t at = from;
    for (;;) {
        const std::size_t attr = stylePart.find(kName, at);
        if (attr == AnsiString::npos)
            return;
        const std::size_t start = stylePart.rfind('<', attr);
        if (start == AnsiString::npos || start < from)
            return;
        std::size_t tagEnd = start + 1;
        while (tagEnd < stylePart.size() && !isBlank(stylePart[tagEnd]))
            ++tagEnd;
        const AnsiString tag = stylePart.substr(start + 1, tagEnd - start - 1);
        const std::size_t nameStart = attr + kName.size();
        const std::size_t nameEnd = stylePart.find('"', nameStart);
        if (nameEnd == AnsiString::npos)
            return;
        const std::size_t close = stylePart.find('>', nameEnd);
        if (close == AnsiString::npos)
            return;
        std::size_t end = 0;
        // A self-closing element ends at its own bracket; otherwise it reaches to the first end
        // tag of the same name after it.
        if (stylePart[close - 1] == '/') {
            end = close + 1;
        } else {
            const AnsiString endTag = "</" + tag + ">";
            const std::size_t found = stylePart.find(endTag, close);
            if (found == AnsiString::npos)
                return;
            end = found + endTag.size();
        }
        TRepStyle &style = list.AddImported(stylePart.substr(nameStart, nameEnd - nameStart),
            stylePart.substr(start, end - start), true);
        // One-based position of the name inside the element's text, used later to swap the name in
        // place. For an element beginning <style:style style:name="ce1" the name starts at offset
        // 25, so 26 is stored.
        style.NamePos = std::int32_t(nameStart - start + 1);
        // Going on behind the whole element leaves out named elements nested in it; they travel as
        // part of its text.
        at = end;
    }
}

// Builds maps from the fragment's own numbering to the report's: position n holds the report's
// index for the fragment's entry n. Colours and fonts missing from the report's tables are added
// on the way.
TRtfFragmentTables ParseRtfFragmentTables(
    const AnsiString &stylePart, TRepColors &colors, TTextSizes &fonts)
{
    TRtfFragmentTables tables;
    const std::size_t n = stylePart.size();
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    for (std::size_t i = 0; i < n; ++i) {
        // The colour list starts at a dollar sign that is the first byte or follows a space. Only
        // the first such list is read, in groups of six hex digits up to the first incomplete
        // group: "$FF000000FF00" gives FF0000 and 00FF00.
        if (stylePart[i] != '$' || (i > 0 && stylePart[i - 1] != ' '))
            continue;
        std::size_t k = i + 1;
        while (k + 6 <= n) {
            bool group = true;
            for (std::size_t d = 0; d < 6; ++d)
                group = group && isHex(stylePart[k + d]);
            if (!group)
                break;
            const auto value = std::int32_t(std::stoul(stylePart.substr(k, 6), nullptr, 16));
            const int index = colors.FindOrAdd(value);
            // While each index equals its position the map changes nothing; one deviation is
            // enough to make renumbering necessary.
            if (index != int(tables.Colours.size()))
                tables.ColoursChanged = true;
            tables.Colours.push_back(index);
            k += 6;
        }
        break;
    }
    std::size_t first = AnsiString::npos;
    for (std::size_t i = 0; i < n; ++i)
        if (stylePart[i] == '\'' && (i == 0 || stylePart[i - 1] == ' ')) {
            first = i;
            break;
        }
    // The font names lie between the first opening quote and the last quote of the whole text,
    // separated by commas. A lone quote gives no fonts.
    const std::size_t last = stylePart.rfind('\'');
    if (first != AnsiString::npos && last > first) {
        const AnsiString list = stylePart.substr(first + 1, last - first - 1);
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = list.find(',', start);
            const AnsiString name
                = list.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start);
            const int number = fonts.FindOrAddName(name).RtfFontIndex();
            if (number != int(tables.Fonts.size()))
                tables.FontsChanged = true;
            tables.Fonts.push_back(number);
            if (comma == AnsiString::npos)
                break;
            start = comma + 1;
        }
    }
    return tables;
}

AnsiString RenumberRtfFragment(const AnsiString &body, const TRtfFragmentTables &tables)
{
    static constexpr std::array<std::string_view, 1> kFont {"f"};
    static constexpr std::array<std::string_view, 1> kAssociatedFont {"af"};
    AnsiString text = body;
    // An unset flag means the map is the identity, so that pass can be left out.
    if (tables.ColoursChanged)
        text = RenumberRtfWords(text, RtfColourWords, tables.Colours);
    if (tables.FontsChanged) {
        text = RenumberRtfWords(text, kFont, tables.Fonts);
        text = RenumberRtfWords(text, kAssociatedFont, tables.Fonts);
    }
    return text;
}

void ImportHtmlFragment(AnsiString &result, const AnsiString &stylePart, const AnsiString &body,
    TFormatCommands *commands, TRepStyles &reportStyles)
{
    TRepStyles fragment(rtHExcel);
    ParseCssRules(stylePart, SkipFragmentPrefix(stylePart), fragment);
    // The count is taken before anything is added, so with 10 styles in the report the fragment's
    // first two become fA and fB.
    const int base = reportStyles.Count();
    for (int i = 0; i < fragment.Count(); ++i)
        fragment.GetStyle(i).NewName = hexName(base + i);
    // Parents are resolved before the import because the report's list is given the finished text.
    // In list order, a parent standing earlier brings its own substituted parent along.
    for (int i = 0; i < fragment.Count(); ++i)
        substituteParent(fragment.GetStyle(i), fragment);
    for (int i = 0; i < fragment.Count(); ++i) {
        const TRepStyle &style = fragment.GetStyle(i);
        reportStyles.AddImported(style.NewName, style.Text, true);
    }
    rewrite(result, body, commands,
        [&fragment](AnsiString &text) { renameValues(text, "class=", " ;>", fragment); });
}

void ImportOdsFragment(AnsiString &result, const AnsiString &stylePart, const AnsiString &body,
    TFormatCommands *commands, TRepStyles &reportStyles, std::vector<AnsiString> &fontNames)
{
    TRepStyles fragment(rtFlatODS);
    const std::size_t from = SkipFragmentPrefix(stylePart);
    ParseOdsStyles(stylePart, from, fragment);
    // Font names are gathered from the whole style part, not just from the parsed styles, and a
    // repeated name is added again.
    static constexpr std::string_view kFontName = "style:font-name=\"";
    for (std::size_t at = stylePart.find(kFontName, from); at != AnsiString::npos;
         at = stylePart.find(kFontName, at)) {
        at += kFontName.size();
        const std::size_t end = stylePart.find('"', at);
        if (end == AnsiString::npos)
            break;
        fontNames.push_back(stylePart.substr(at, end - at));
        at = end;
    }
    const int base = reportStyles.Count();
    for (int i = 0; i < fragment.Count(); ++i) {
        TRepStyle &style = fragment.GetStyle(i);
        style.NewName = hexName(base + i);
        // Works on a copy, so the fragment keeps its original text. What stands before the name is
        // unchanged, hence NamePos is still right for the new name, whatever its length.
        AnsiString text = style.Text;
        text.replace(std::size_t(style.NamePos - 1), style.Name.size(), style.NewName);
        TRepStyle &added = reportStyles.AddImported(style.NewName, text, true);
        added.NamePos = style.NamePos;
    }
    // Styles refer to each other as well, through data styles and applied styles, so those
    // references must follow the new names just like the ones in the body.
    for (int i = 0; i < reportStyles.Count(); ++i) {
        AnsiString &text = reportStyles.GetStyle(i).Text;
        renameValues(text, "style:data-style-name=\"", "\"", fragment);
        renameValues(text, "style:apply-style-name=\"", "\"", fragment);
    }
    rewrite(result, body, commands, [&fragment](AnsiString &text) {
        renameValues(text, "table:style-name=\"", "\"", fragment);
    });
}

void ImportRtfFragment(AnsiString &result, const AnsiString &stylePart, const AnsiString &body,
    TFormatCommands *commands, TRepColors &colors, TTextSizes &fonts)
{
    // Parsing must come first: it registers the colours and fonts and yields the maps that the
    // rewrite uses.
    const TRtfFragmentTables tables = ParseRtfFragmentTables(stylePart, colors, fonts);
    rewrite(result, body, commands,
        [&tables](AnsiString &text) { text = RenumberRtfFragment(text, tables); });
}

void ImportFragmentStyles(TRF &run, AnsiString &result, int reportType, const AnsiString &stylePart,
    const AnsiString &body, TFormatCommands *commands)
{
    TOutputRun *output = OutputOf(run);
    // Relies on the order of the report types: those below rtHTML take no styles. They, and a run
    // without output, get the body unchanged.
    if (!output || reportType < rtHTML) {
        if (!commands)
            result = body;
        return;
    }
    switch (reportType) {
    case rtHTML:
    case rtHExcel:
        ImportHtmlFragment(result, stylePart, body, commands, output->Styles);
        break;
    case rtRTF:
        ImportRtfFragment(result, stylePart, body, commands, output->RtfColors, output->RtfFonts);
        break;
    case rtFlatODS:
        ImportOdsFragment(result, stylePart, body, commands, output->Styles, output->FontNames);
        break;
    default:
        if (!commands)
            result = body;
        break;
    }
}

} // namespace kiv
