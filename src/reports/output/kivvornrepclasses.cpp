/*
 * Implements the small lists that report keys fill and the writers look up, mostly by linear
 * search. Where position carries meaning, as with colour numbers, the lists only append. Where
 * definitions compete, each list has its own rule: an insertion is overwritten in place, the first
 * matching number range wins, and the latest matching IFMORELINES rule wins. Names are compared in
 * upper case, Cyrillic included.
 */
#include "reports/output/kivvornrepclasses.h"

#include "reports/output/kivvorncells.h"

#include <algorithm>
#include <string>

namespace kiv {

int TRepColors::FindOrAdd(std::int32_t color)
{
    if (color == kNoColor)
        return -1;
    const auto found = std::find(m_colors.begin(), m_colors.end(), color);
    if (found != m_colors.end())
        return int(found - m_colors.begin());
    // Appending keeps the earlier indexes valid, which matters because they may already stand in
    // written text.
    m_colors.push_back(color);
    return Count() - 1;
}

AnsiString TRepColors::IndexStr(std::int32_t color)
{
    return std::to_string(FindOrAdd(color));
}

void TRepColors::AddColorRef(AnsiString &text, std::int32_t color)
{
    text += "\\cf" + IndexStr(color);
}

// Entries come out in index order, so the table has to be made after the last colour was added. A
// colour of 0x00FF8000 gives "\red0\green128\blue255;".
AnsiString TRepColors::ColorTableRTF() const
{
    AnsiString table = "{\\colortbl";
    for (const std::int32_t color : m_colors) {
        const auto value = std::uint32_t(color);
        table += "\\red" + std::to_string(value & 255) + "\\green"
            + std::to_string((value >> 8) & 255) + "\\blue" + std::to_string((value >> 16) & 255)
            + ";";
    }
    return table + "}";
}

void TRepColors::CellBordersRTF(AnsiString &text, const TBorders &borders)
{
    static constexpr char kSides[] = "ltrb";
    for (std::size_t i = 0; i < 4; ++i) {
        const int width = borders.Widths.Side(int(i));
        // The AnsiString around the literal is needed: a bare literal plus a char would move the
        // pointer instead of joining text.
        if (width > 0)
            text += AnsiString("\\clbrdr") + kSides[i] + "\\brdr"
                + RtfBorderStyleWord(borders.LineStyles[i]) + "\\brdrw" + std::to_string(width);
        if (borders.Colors[i] != kNoColor)
            text += "\\brdrcf" + IndexStr(borders.Colors[i]);
    }
    // The blank ends the last control word, so text appended next is not read as part of it.
    text += ' ';
}

// A known name has its frame overwritten in place, so the count and order stay and pointers handed
// out earlier show the new contents.
TReportFrame &TReportFrames::Define(const AnsiString &name, const AnsiString &style,
    const AnsiString &text, bool legacy, bool caretEscape)
{
    TReportFrame *frame = FindByName(name);
    if (!frame) {
        m_frames.push_back(std::make_unique<TReportFrame>());
        frame = m_frames.back().get();
    }
    *frame = {cp1251UpperCase(name, Cp1251Case::Cyrillic), style, text, legacy, caretEscape};
    return *frame;
}

TReportFrame *TReportFrames::FindByName(const AnsiString &name)
{
    const AnsiString upper = cp1251UpperCase(name, Cp1251Case::Cyrillic);
    for (const auto &frame : m_frames) {
        if (frame->FrameName == upper)
            return frame.get();
    }
    return nullptr;
}

void TValOnDiaps::Insert(int index, int from, int to, int value)
{
    // Negative indexes are raised to 0 before the unsigned conversion, which would otherwise turn
    // them into huge values and put the range last. Position decides priority in ValueAt: with 1
    // to 10 giving 5, inserting 3 to 4 giving 9 at index 0 makes number 3 give 9, while 5 still
    // gives 5.
    const std::size_t at = std::min(std::size_t(std::max(index, 0)), m_items.size());
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), TValOnDiap {from, to, value});
}

int TValOnDiaps::ValueAt(int number, int defaultValue) const
{
    for (const TValOnDiap &range : m_items) {
        if (range.RangeFrom <= number && number <= range.RangeTo)
            return range.RangeValue;
    }
    return defaultValue;
}

bool TSheetNames::IsFree(const AnsiString &name) const
{
    const AnsiString upper = cp1251UpperCase(name, Cp1251Case::Cyrillic);
    return std::none_of(m_names.begin(), m_names.end(), [&upper](const AnsiString &stored) {
        return cp1251UpperCase(stored, Cp1251Case::Cyrillic) == upper;
    });
}

AnsiString TSheetNames::AddUnique(const AnsiString &name)
{
    AnsiString result = name;
    // The suffix is always put on the name as given, so suffixes don't pile up. After "Sheet",
    // "SHEET" becomes "SHEET(2)", and another "Sheet" becomes "Sheet(3)", since "Sheet(2)" is
    // taken when case is ignored.
    for (int n = 2; !IsFree(result); ++n)
        result = name + "(" + std::to_string(n) + ")";
    m_names.push_back(result);
    return result;
}

TprepArgsKey &TprepArgsKeys::AddKey1(int key, const AnsiString &text1)
{
    return AddKey3(key, text1, {}, {});
}

TprepArgsKey &TprepArgsKeys::AddKey2(int key, const AnsiString &text1, const AnsiString &text2)
{
    return AddKey3(key, text1, text2, {});
}

TprepArgsKey &TprepArgsKeys::AddKey3(
    int key, const AnsiString &text1, const AnsiString &text2, const AnsiString &text3)
{
    m_items.push_back({key, text1, text2, text3, 0});
    // The reference points into a vector, so it holds only until the next key is added.
    return m_items.back();
}

TDBLink *TDBLinks::OpenLink(const AnsiString &database, const AnsiString &user,
    const AnsiString &password, bool flag1, bool flag2)
{
    (void)database;
    (void)user;
    (void)password;
    (void)flag1;
    (void)flag2;
    return nullptr;
}

TIfMoreLine &TIfMoreLines::Add(const AnsiString &fields, TIfmKind kind, int lines,
    const AnsiString &text1, const AnsiString &text2)
{
    m_items.push_back(
        std::make_unique<TIfMoreLine>(TIfMoreLine {fields, kind, lines, text1, text2}));
    return *m_items.back();
}

TIfMoreLine *TIfMoreLines::FindForField(
    TIfmKind kind, int colKind, int colLevel, std::string_view table, std::string_view field)
{
    // Runs backwards so that later rules come first. A rule whose list does not include the column
    // is passed over, and the earlier ones are still tried.
    for (std::size_t i = m_items.size(); i-- > 0;) {
        TIfMoreLine &rule = *m_items[i];
        if (rule.IfmKind != kind)
            continue;
        bool included = false;
        if (FindInFieldList(colKind, colLevel, table, field, rule.IfmFields, included) > 0
            && included)
            return &rule;
    }
    return nullptr;
}

} // namespace kiv
