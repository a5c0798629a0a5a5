// Feeds arbitrary texts to what the report engine reads key arguments with: the argument parsers
// (colours, sections, field references, column and field lists, NAME(ARGS), escapes, tag
// attributes, RTF control words, column letters, text splitting), the item, range and "?" mark
// readers, the line wrapping, the run variables' expansion and the key text's character pass.
//
// Input: the first byte gives the width and the modes; the rest is the text, and after its first
// line feed a second text (a name, a separator or a pattern).
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - a cursor reader (column lists, items, RTF control words, first lines) answers true without
//   moving on, or puts its cursor outside the text;
// - a range or mark reader answers positions outside the text or in the wrong order;
// - FillMarksHex changes the pattern's length;
// - SplitText answers fewer lines than it listed, or none;
// - WrapTextToLines gives more lines than allowed, or none.

#include "platform/core/exceptions.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornlexer.h"
#include "reports/language/kivvornlib.h"
#include "vornfuzzsystem.h"

#include <cstdint>
#include <string_view>
#include <vector>

using namespace kiv;

namespace {

// Loops over a cursor reader stop after this many items: every reader must move on, so more
// means a text longer than the input.
constexpr int kMaxItems = 20000;

void parsers(std::string_view text, std::string_view second, int width)
{
    (void)ParseColor(text);
    int offset = 0;
    (void)ParseReportSection(text, offset);
    int h = 0;
    int v = 0;
    (void)ParseAlign(text, h, v);
    (void)ParseFieldRef(text);
    (void)SameFieldRef(text, second);
    AnsiString table;
    AnsiString field;
    (void)SplitTableField(text, table, field);
    bool included = false;
    const int at = FindInFieldList(width % 3 - 2, width % 4, "A", second, text, included);
    VORN_REQUIRE(at == -1 || (at >= 1 && std::size_t(at) <= text.size() + 1));
    AnsiString name;
    AnsiString args;
    (void)SplitNameArgs(text, name, args);
    (void)EscapeCssString(text);
    (void)EscapeLikeBrackets(text, second.empty() ? '\\' : second.front());
    (void)LettersToColumn(text, -1);
    try {
        (void)MillimetresToTwips(text);
    } catch (const EConvertError &) { }

    int pos = 1;
    int level = 0;
    TColListItem item;
    for (int n = 0; n < kMaxItems; ++n) {
        const int before = pos;
        if (!NextColListItem(text, pos, level, item))
            break;
        VORN_REQUIRE(pos > before);
    }

    AnsiString value;
    int end = 0;
    const std::size_t tag = text.find('<');
    if (tag != std::string_view::npos && GetTagAttribute(text, second, value, int(tag) + 1, end))
        VORN_REQUIRE(end >= 0 && std::size_t(end) <= text.size() + 1);

    AnsiString word;
    int markerPos = 0;
    pos = 1;
    for (int n = 0; n < kMaxItems; ++n) {
        const int before = pos;
        if (!NextRtfControlWord(text, pos, second.empty() ? "\\cf" : second, word, markerPos))
            break;
        VORN_REQUIRE(pos > before && std::size_t(pos) <= text.size() + 2);
    }

    std::vector<AnsiString> lines;
    const int count = SplitText(&lines, text, second, width % 4, width % 40);
    VORN_REQUIRE(count >= 1 && std::size_t(count) >= lines.size());
    VORN_REQUIRE(SplitText(nullptr, text, second, width % 4, width % 40) == count);
}

void items(std::string_view text, std::string_view second, int width)
{
    const char separator = second.empty() ? ',' : second.front();
    AnsiString item;
    int pos = 1;
    for (int n = 0; n < kMaxItems; ++n) {
        const int before = pos;
        if (!NextItemEsc(item, text, pos, separator))
            break;
        VORN_REQUIRE(pos > before);
    }
    pos = 1;
    for (int n = 0; n < kMaxItems; ++n) {
        const int before = pos;
        if (!NextItemEscChar(item, text, pos, separator, '^'))
            break;
        VORN_REQUIRE(pos > before);
    }
    AnsiString rest(text);
    for (int n = 0; n < kMaxItems && !rest.empty(); ++n) {
        const std::size_t before = rest.size();
        if (!CutItemEsc(item, rest, separator))
            break;
        VORN_REQUIRE(rest.size() < before);
    }
    std::vector<AnsiString> all;
    VORN_REQUIRE(SplitEsc(all, text, separator, 1 + width % 50) >= 1);
    (void)GetNamedItem(second, text, '=', ';', '\\', "-");

    int first = 0;
    int last = 0;
    (void)ParseIntRange(text, first, last);
    const int marks = CountMarks(text, first, last);
    if (marks > 0)
        VORN_REQUIRE(first >= 1 && first <= last && std::size_t(last) <= text.size());
    AnsiString filled;
    FillMarksHex(filled, text, unsigned(width) * 2654435761u, width % 12);
    VORN_REQUIRE(filled.size() == text.size());
}

void wrapping(std::string_view text, std::string_view second, int width)
{
    AnsiString wrapped;
    WrapToWidth(wrapped, text, second.substr(0, 8), width % 30);
    std::vector<AnsiString> lines;
    const int maxLines = width % 7;
    WrapTextToLines(
        lines, text, width % 30, maxLines, width & 1 ? WrapMode::WordWrap : WrapMode::HardCut);
    VORN_REQUIRE(!lines.empty() && (maxLines < 1 || int(lines.size()) <= maxLines));
    AnsiString rest(text);
    AnsiString line;
    for (int n = 0; n < kMaxItems && !rest.empty(); ++n) {
        const std::size_t before = rest.size();
        int lineWidth = 1 + width % 30;
        CutFirstLine(line, rest, lineWidth, width & 2 ? WordBreak::On : WordBreak::Off);
        VORN_REQUIRE(rest.size() < before);
    }
}

void variables(std::string_view text, std::string_view second)
{
    TDefs defs;
    defs.SetVar("A", "1", vkUser, true);
    defs.SetVar("AB", "%A%B", vkUser, true);
    defs.SetVar("NAME", "a&b]", vkUser, true);
    if (!second.empty())
        defs.SetVar(second.substr(0, 16), text.substr(0, 64), vkUser, true);
    AnsiString expanded(text);
    defs.ExpandVars(expanded);
    AnsiString stripped(text);
    StripKeyTextComments(stripped);
    (void)EscapeKeyText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int width = data[0];
    std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::string_view second;
    if (const std::size_t cut = text.find('\n'); cut != std::string_view::npos) {
        second = text.substr(cut + 1);
        text = text.substr(0, cut);
    }
    parsers(text, second, width);
    items(text, second, width);
    wrapping(text, second, width);
    variables(text, second);
    return 0;
}
