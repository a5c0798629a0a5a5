#pragma once

// Small records the report keys fill and the writers read: the RTF colour table, the
// insertions, IFMORELINES rules, number ranges, sheet names, deferred column keys and database
// links.

#include "platform/core/codepage.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/output/kivvornstyles.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kiv {

// Colours in order of first use; an entry's index is its RTF colour number from 0.
class TRepColors
{
public:
    int Count() const { return int(m_colors.size()); }
    std::int32_t GetItem(int index) const { return m_colors[std::size_t(index)]; }
    // The index of the colour, appended when missing; -1 (and nothing added) for kNoColor.
    int FindOrAdd(std::int32_t color);
    // The decimal colour number, appended when missing.
    AnsiString IndexStr(std::int32_t color);
    // text += "\cf" + the colour's number.
    void AddColorRef(AnsiString &text, std::int32_t color);
    // "{\colortbl" + "\redR\greenG\blueB;" per entry + "}"; red is the low byte.
    AnsiString ColorTableRTF() const;
    // The borders of a cell, sides l, t, r, b: "\clbrdr" side "\brdr" style "\brdrw" width for
    // a width above 0, "\brdrcf" + the colour's number for a set colour; then a blank.
    void CellBordersRTF(AnsiString &text, const TBorders &borders);

private:
    std::vector<std::int32_t> m_colors;
};

struct TReportFrame
{
    AnsiString FrameName; // upper case
    AnsiString FrameStyle;
    AnsiString FrameText;
    bool Legacy = false;
    bool CaretEscape = false;
};

// Insertions by upper-cased name; a second definition replaces the first.
class TReportFrames
{
public:
    int Count() const { return int(m_frames.size()); }
    TReportFrame &GetItem(int index) { return *m_frames[std::size_t(index)]; }
    TReportFrame &Define(const AnsiString &name, const AnsiString &style, const AnsiString &text,
        bool legacy, bool caretEscape);
    TReportFrame *FindByName(const AnsiString &name);

private:
    std::vector<std::unique_ptr<TReportFrame>> m_frames; // stay put while the list grows
};

enum TIfmKind : int { ifmHorSep, ifmVerSep };

// One IFMORELINES rule of text output: above IfmLines lines the separators apply to the
// columns of IfmFields (left and right for HORSEP, top and bottom for VERSEP).
struct TIfMoreLine
{
    AnsiString IfmFields;
    TIfmKind IfmKind = ifmHorSep;
    int IfmLines = 0;
    AnsiString IfmText1;
    AnsiString IfmText2;
};

class TIfMoreLines
{
public:
    int Count() const { return int(m_items.size()); }
    TIfMoreLine &GetItem(int index) { return *m_items[std::size_t(index)]; }
    TIfMoreLine &Add(const AnsiString &fields, TIfmKind kind, int lines, const AnsiString &text1,
        const AnsiString &text2);
    // The latest rule of the kind whose field list takes in the column (its kind and level as
    // field lists read them, its table and field); none when no rule does.
    TIfMoreLine *FindForField(
        TIfmKind kind, int colKind, int colLevel, std::string_view table, std::string_view field);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TIfMoreLine>> m_items;
};

struct TValOnDiap
{
    int RangeFrom = 0;
    int RangeTo = 0;
    int RangeValue = 0;
};

// Closed ranges with a value; the first range holding a number gives its value.
class TValOnDiaps
{
public:
    int Count() const { return int(m_items.size()); }
    const TValOnDiap &GetItem(int index) const { return m_items[std::size_t(index)]; }
    void Add(int from, int to, int value) { m_items.push_back({from, to, value}); }
    void Insert(int index, int from, int to, int value);
    int ValueAt(int number, int defaultValue) const;
    int LastTo() const { return m_items.empty() ? 0 : m_items.back().RangeTo; }

private:
    std::vector<TValOnDiap> m_items;
};

// Sheet (Excel-HTML) or table (flat ODS) names written so far.
class TSheetNames
{
public:
    int Count() const { return int(m_names.size()); }
    const AnsiString &operator[](int index) const { return m_names[std::size_t(index)]; }
    // No stored name equals it, ignoring case (Cyrillic too).
    bool IsFree(const AnsiString &name) const;
    // The name, or the first free name + "(n)" from 2 up; stored and returned.
    AnsiString AddUnique(const AnsiString &name);
    int NextNumber() const { return Count() + 1; }

private:
    std::vector<AnsiString> m_names;
};

struct TprepArgsKey
{
    int PrepKeyNo = 0;
    AnsiString PrepText1;
    AnsiString PrepText2;
    AnsiString PrepText3;
    int PrepFlag = 0;
};

// Column keys applied at the prepare stage, in key order.
class TprepArgsKeys
{
public:
    int Count() const { return int(m_items.size()); }
    TprepArgsKey &GetItem(int index) { return m_items[std::size_t(index)]; }
    TprepArgsKey &AddKey1(int key, const AnsiString &text1);
    TprepArgsKey &AddKey2(int key, const AnsiString &text1, const AnsiString &text2);
    TprepArgsKey &AddKey3(
        int key, const AnsiString &text1, const AnsiString &text2, const AnsiString &text3);
    void Clear() { m_items.clear(); }

private:
    std::vector<TprepArgsKey> m_items;
};

struct TDBLink
{ };

// The report's database links: none is ever opened, the report works on the program's own
// connection.
class TDBLinks
{
public:
    TDBLink *Current() const { return m_current ? m_current : m_default; }
    TDBLink *OpenLink(const AnsiString &database, const AnsiString &user,
        const AnsiString &password, bool flag1, bool flag2);
    void ScanByName(const AnsiString &name) { (void)name; }

private:
    TDBLink *m_default = nullptr;
    TDBLink *m_current = nullptr;
};

} // namespace kiv
