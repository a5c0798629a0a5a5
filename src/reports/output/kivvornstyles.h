#pragma once

// Cell properties of the markup formats, their merge and equality, the named style lists, and
// the per-font measuring list that doubles as the RTF font table.

#include "platform/core/codepage.h"
#include "platform/core/fieldtype.h"
#include "reports/language/kivvorncore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kiv {

class TFormatCommands;
class TRF;
class TTextSize;
class TTextSizes;

inline constexpr std::int32_t kCellNoColor = 0x1FFFFFFF;
inline constexpr std::int16_t kRotationNotSet = -32768; // $8000
inline constexpr std::int32_t kSplitLengthNotSet = 0x7FFFFFFF;

// Sides in the order left, top, right, bottom; a side < 0 is not set.
struct TMargs
{
    std::int16_t Left = -1;
    std::int16_t Top = -1;
    std::int16_t Right = -1;
    std::int16_t Bottom = -1;

    std::int16_t &Side(int i) { return i == 0 ? Left : i == 1 ? Top : i == 2 ? Right : Bottom; }
    std::int16_t Side(int i) const
    {
        return i == 0 ? Left : i == 1 ? Top : i == 2 ? Right : Bottom;
    }
    bool operator==(const TMargs &) const = default;
};

struct TBorders
{
    std::array<std::int32_t, 4> Colors {kCellNoColor, kCellNoColor, kCellNoColor, kCellNoColor};
    std::array<TLineStyle, 4> LineStyles {lsNone, lsNone, lsNone, lsNone};
    TMargs Widths; // twips; <= 0 is no border
};

// One cell's properties; every field has its own "not set" value (EmptyCellProp holds them all).
struct TCellProp
{
    std::int32_t FontColor = -1; // kCellNoColor: the window-text default
    std::int32_t BgColor = -1;
    AnsiString FontName;
    std::int32_t FontSize = -1; // half points; <= 0 not set
    bool StyleSet = false;
    std::int32_t FontStyle = 0; // 1 bold, 2 italic, 8 underline; read only when StyleSet
    TBorders Borders;
    TMargs Margins;
    THAlign HAlign = haNoSet;
    TVAlign VAlign = vaNoSet;
    TTextSize *TextSize = nullptr; // not owned
    TFormatCommands *FormulaCommands = nullptr; // not owned
    AnsiString FormulaText;
    AnsiString NumberFormat;
    TWrap Wrap = wNoSet;
    std::int16_t Rotation = kRotationNotSet;
    TCellSplitType SplitType = cstNoSet;
    std::int32_t SplitLength = kSplitLengthNotSet;
    TFieldType ValueType = ftUnknown;
    AnsiString ValueText;
};

extern const TCellProp EmptyCellProp;

// A holder's private copy of cell properties, and the properties in force: that copy or
// properties held elsewhere (none until set).
struct TCellPropAndPointer
{
    TCellProp Prop;
    const TCellProp *Ref = nullptr;
};

// result := override over base, property by property; FormulaText, ValueType and ValueText stay
// the result's own. RTF (report type 5) merges padding and alignments with regard to rotation
// and leaves the split alone. The result's TextSize is the fonts' measured entry of its font
// (none without a font list). result may be base or override.
void MergeCellProps(TTextSizes *fonts, int reportType, TCellProp &result, const TCellProp &base,
    const TCellProp &override);
// The same over the run's RtfFonts and report type.
void MergeCellProps(TRF &run, TCellProp &result, const TCellProp &base, const TCellProp &override);
// Equal in every property a style carries; the font style counts only when StyleSet.
bool CellPropsEqual(const TCellProp &a, const TCellProp &b);
// Turns padding and alignments for a rotation of 90 or -90 degrees; others change nothing.
void RotateCellPropMargins(TCellProp &p);

// Setters from key texts; side masks are 1 left, 2 top, 4 right, 8 bottom.
void CellPropSetColor(TCellProp &p, std::string_view text);
void CellPropSetBgColor(TCellProp &p, std::string_view text);
void CellPropSetFontName(TCellProp &p, std::string_view text);
// Points with "." (times 2, rounded); a bad number, or one whose half points no int holds,
// raises EConvertError (the latter with FontSizeError of the text).
void CellPropSetFontSize(TCellProp &p, std::string_view text);
// "\"TEXT\" не является размером шрифта".
QString FontSizeError(const QString &text);
void CellPropSetStyle(TCellProp &p, std::string_view text);
void CellPropSetStyleBits(TCellProp &p, int bits);
// A length (default unit points; CH uses charWidth in twips) in twips, truncated.
void CellPropSetBorderWidths(TCellProp &p, std::string_view text, int mask, double charWidth);
void CellPropSetBorderColors(TCellProp &p, std::string_view text, int mask);
void CellPropSetBorderStyles(TCellProp &p, std::string_view text, int mask);
void CellPropSetMargins(TCellProp &p, std::string_view text, int mask, double charWidth);
// B 1, I 2, U 8 when the capital letter occurs anywhere in the text.
int ParseStyleLetters(std::string_view text);

enum TRepStyleType : int { rstFix, rstFrame, rstCalc };

struct TRepStyle
{
    TRepStyleType Kind = rstFix;
    AnsiString Name;
    TCellProp CellProp;
    AnsiString NewName;
    bool IsClass = false;
    AnsiString Text;
    std::int32_t NamePos = 0;
};

// Named output styles in insertion order. Styles stay where they are while the list grows.
class TRepStyles
{
public:
    explicit TRepStyles(int reportType = 0, bool nested = false)
        : ReportType(reportType)
        , Nested(nested)
    { }

    int ReportType = 0;
    bool Nested = false;

    int Count() const { return int(m_styles.size()); }
    TRepStyle &GetStyle(int index) { return *m_styles[std::size_t(index)]; }
    const TRepStyle &GetStyle(int index) const { return *m_styles[std::size_t(index)]; }
    // The first style of any kind with equal properties, else a new rstCalc class named
    // prefix + the count before the addition in upper-case hexadecimal.
    TRepStyle &FindOrAddCell(const TCellProp &p, char prefix);
    // Only rstCalc styles are searched; a new one is prefixed "r".
    TRepStyle &FindCellStyle(const TCellProp &p);
    TRepStyle &AddText(const AnsiString &name, const AnsiString &text, bool isClass);
    TRepStyle &AddImported(const AnsiString &name, const AnsiString &text, bool isClass);
    // The name of the first style whose text equals the text once both lose their style names;
    // empty when none.
    AnsiString FindNameByText(const AnsiString &text) const;
    int IndexOfName(std::string_view name) const;
    void DropNonFrame();
    void Clear();

private:
    TRepStyle &append(TRepStyleType kind);
    TRepStyle &addCell(const TCellProp &p, char prefix);

    std::vector<std::unique_ptr<TRepStyle>> m_styles;
    // The rstCalc styles by a hash of the properties CellPropsEqual compares, in list order:
    // every cell of a report looks its style up, among thousands of styles in some reports.
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_calcIndex;
};

// Removes every name="value" attribute (name in any case), the value's closing quote included;
// the blank before it stays.
void RemoveAttribute(AnsiString &text, std::string_view name);
// style:name and style:apply-style-name removed.
void StripStyleNames(AnsiString &text);

// Where fonts are measured: the height of a text in a font of the given points.
class TTextMeasurer
{
public:
    virtual ~TTextMeasurer() = default;
    virtual int TextHeight(const AnsiString &fontName, int points, int style, std::string_view text)
        = 0;
};

// Fonts by QFontMetrics at 96 logical dots per inch; needs a QGuiApplication.
class TQtTextMeasurer : public TTextMeasurer
{
public:
    int TextHeight(
        const AnsiString &fontName, int points, int style, std::string_view text) override;
};

// A height that depends on the size alone (points * 4 / 3, rounded up, and 1 more for bold):
// for runs without a display and for tests. Counts what it measured.
class TFixedTextMeasurer : public TTextMeasurer
{
public:
    int TextHeight(
        const AnsiString &fontName, int points, int style, std::string_view text) override;
    int Measured = 0;
};

// The Qt measurer when a QGuiApplication runs, else the fixed one.
std::unique_ptr<TTextMeasurer> NewRunTextMeasurer();

struct TFontSpec
{
    AnsiString Name;
    std::int32_t Size = 0; // half points
    std::int32_t Style = 0;
};

class TTextSize : public TCharMetrics
{
public:
    TFontSpec Font;
    bool SameName = false; // a measured entry after another of the same name: not in the table
    bool NameOnly = false; // made for a name alone, never measured
    std::array<std::int32_t, 256> CharWidths {}; // never measured: all 0
    std::int32_t Height = 0;

    double CharWidth(unsigned char c) const override { return CharWidths[c]; }
    double FontHeight() const override { return Height; }
    // The RTF font number of the entry's name among the listed entries; 0 when not found.
    int RtfFontIndex() const;

private:
    friend class TTextSizes;
    const TTextSizes *m_owner = nullptr;
};

// The run's fonts: measuring entries in the order of the RTF font table. Entries stay where they
// are while the list grows.
class TTextSizes
{
public:
    explicit TTextSizes(TTextMeasurer *measurer)
        : m_measurer(measurer)
    { }

    int Count() const { return int(m_sizes.size()); }
    TTextSize &GetSize(int index) { return *m_sizes[std::size_t(index)]; }
    const TTextSize &GetSize(int index) const { return *m_sizes[std::size_t(index)]; }
    TTextSize &FindOrAdd(
        const AnsiString &name, int size, int style, bool nameOnly = false, bool toFront = false);
    TTextSize &FindOrAddName(const AnsiString &name) { return FindOrAdd(name, 0, 0, true, false); }
    // The decimal font number of the name, empty when no entry has it.
    void RtfFontNo(AnsiString &text, std::string_view name) const;
    // {\fonttbl{\f0 name;}...} of the listed entries.
    void RtfFontTable(AnsiString &text) const;
    void Clear() { m_sizes.clear(); }
    TTextMeasurer *Measurer() const { return m_measurer; }

private:
    void renumberSameNames();

    TTextMeasurer *m_measurer;
    std::vector<std::unique_ptr<TTextSize>> m_sizes;
};

// &, <, > and " as entities: a report text put into XML text or an attribute value, once.
AnsiString EscapeXmlText(std::string_view value);

// The style texts of one cell style, built from its properties alone.
// CSS declarations (each closed by ";") appended to text; doubledQuotes writes the number
// format's quotes doubled, for use inside a style attribute. A size that is not positive
// writes no font size.
void HtmlStyleCss(AnsiString &text, const TCellProp &p, bool doubledQuotes);
// The CSS word of a border line style, with its trailing blank.
std::string_view HtmlBorderWord(int lineStyle);
// The flat ODS words of a border line style, with its trailing blank.
std::string_view OdsBorderWord(int lineStyle);
// text := the automatic table-cell style of the name (parent Default unless the name is it).
void OdsCellStyle(AnsiString &text, std::string_view name, const TCellProp &p);
// text := the automatic text style of the name.
void OdsTextStyle(AnsiString &text, std::string_view name, const TCellProp &p);
// text := "<style:text-properties .../>", or empty when no text property is set.
void OdsTextProps(AnsiString &text, const TCellProp &p);
// text := the automatic table-row style; a negative height writes none.
void OdsRowStyle(AnsiString &text, std::string_view name, bool pageBreak, double heightMm);

// The colours and fonts of one inserted RTF fragment, renumbered into the report's tables.
struct TColorIndRTF
{
    std::int32_t NewIndex = -1;
};
class TColorIndRTFs
{
public:
    int Count() const { return int(m_items.size()); }
    TColorIndRTF &AddEntry(int number);
    // Entry 0 for an index beyond the list (an empty list gets one).
    TColorIndRTF &GetEntry(int index);

private:
    std::vector<std::unique_ptr<TColorIndRTF>> m_items;
};
struct TFontIndRTF
{
    std::int32_t NewIndex = -1;
    TTextSize *TextSize = nullptr;
    AnsiString FontName;
};
class TFontIndRTFs
{
public:
    int Count() const { return int(m_items.size()); }
    TFontIndRTF &AddEntry();
    TFontIndRTF &GetEntry(int index);

private:
    std::vector<std::unique_ptr<TFontIndRTF>> m_items;
};

} // namespace kiv
