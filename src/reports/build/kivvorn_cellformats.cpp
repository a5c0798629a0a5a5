/*
 * Works out per column and layer (head, body, total) how a cell wraps, splits, computes and
 * formats its value, and parses frame width lists. ReadCellOptions is installed as a prepare hook;
 * it looks up the column's keys by letter or field name and writes the results into that layer's
 * cell properties. For the two sheet formats it passes the format keys to ResolveCellFormat as a
 * callback, which takes the first key that suits the output or falls back to a default by type.
 * Named styles are registered in the output's shared TextStyles on the way.
 */
#include "reports/build/kivvorn_cellformats.h"

#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_buildpasses.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorn_odsstyles.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornstyles.h"

#include <climits>
#include <cmath>

namespace kiv {

namespace {

// Layer bits are combined with one bit from typeBit into a single lookup mask, so the two sets
// must not overlap: an ftInteger body cell gives 4 | 32 = 36.
constexpr std::int32_t kLayerHead = 1, kLayerTotal = 2, kLayerBody = 4;

std::int32_t typeBit(TFieldType type)
{
    switch (type) {
    case ftInteger:
        return 32;
    case ftBoolean:
        return 64;
    case ftFloat:
        return 16;
    case ftDateTime:
        return 128;
    default:
        // Types without a case share this bit, among them ftSmallint, ftWord, ftAutoInc, ftDate
        // and ftTime, although defaultFormat treats those like integers or dates.
        return 8;
    }
}

bool isIntegerType(TFieldType type)
{
    return type == ftInteger || type == ftSmallint || type == ftWord || type == ftAutoInc;
}

// Both arguments must already be upper case, as nothing is folded here.
bool startsWithUpper(const AnsiString &upper, std::string_view prefix)
{
    return upper.rfind(prefix, 0) == 0;
}

// For ODS the layer plays no part, and a type that is neither date nor integer gets an empty name,
// meaning no style. Otherwise a head is text whatever its column's type.
AnsiString defaultFormat(bool ods, TRepStyles &textStyles, TFieldType type, std::int32_t layerBit)
{
    if (!ods) {
        if (layerBit == kLayerHead)
            return "\\@";
        if (isIntegerType(type))
            return "0";
        return type == ftFloat ? "General" : "\\@";
    }
    if (type == ftDateTime || type == ftDate || type == ftTime)
        return DateStyleName(textStyles, kDefaultDatePattern);
    if (isIntegerType(type))
        return FloatStyleName(textStyles, kDefaultIntegerSpec);
    return {};
}

} // namespace

AnsiString ResolveCellFormat(int reportType, TRepStyles &textStyles, TFieldType valueType,
    std::int32_t layerBit, const TCellFormatKeys &keys)
{
    const bool ods = reportType == rtFlatODS;
    AnsiString value;
    // Each pass either decides or passes over one key: the loop ends with the keys.
    for (int skip = 0; keys && keys(skip, value); ++skip) {
        // The upper-case copy serves only to test the prefix; value itself keeps its case, which
        // matters for style names and patterns.
        const AnsiString upper = StrUpper(value);
        enum { kExcel, kXml, kFunction } kind = kExcel;
        if (startsWithUpper(upper, "EXCEL:")) {
            value.erase(0, 6);
        } else if (startsWithUpper(upper, "XML:")) {
            kind = kXml;
            value.erase(0, 4);
        } else if (startsWithUpper(upper, "FORMAT:")) {
            kind = kFunction;
            value.erase(0, 7);
        }
        // ODS takes only XML: and FORMAT: keys, other outputs only EXCEL: or unprefixed ones. A
        // key of the wrong sort is passed over, so one column can carry keys for both.
        if (ods != (kind != kExcel))
            continue;
        if (kind == kExcel)
            return EscapeCssString(value);
        if (kind == kXml) {
            // Only the first comma separates: "XML:N5,a,b" gives the name N5 and the text "a,b".
            // Without a comma the whole value is the name and the text is empty.
            const std::size_t comma = value.find(',');
            const AnsiString name = value.substr(0, comma);
            const AnsiString text
                = comma == AnsiString::npos ? AnsiString() : value.substr(comma + 1);
            // Adds the text only if it is not already found under this name, so columns sharing a
            // style do not register it repeatedly.
            if (textStyles.FindNameByText(text) != name)
                textStyles.AddText(name, text, false);
            return name;
        }
        const std::size_t open = value.find('(');
        const AnsiString function = StrUpper(TrimText(value.substr(0, open)));
        const AnsiString rest = open == AnsiString::npos ? AnsiString() : value.substr(open + 1);
        if (startsWithUpper(function, "DATE")) {
            return DateStyleName(textStyles, rest.substr(0, rest.find(')')));
        }
        if (startsWithUpper(function, "FLOAT")) {
            // Only a closing bracket at the very end is dropped, so the spec may contain brackets
            // of its own: "FLOAT(0.00)" leaves "0.00". The date pattern above ends at its first
            // bracket instead.
            AnsiString spec = TrimText(rest);
            if (!spec.empty() && spec.back() == ')')
                spec.pop_back();
            return FloatStyleName(textStyles, spec);
        }
        // An unknown function: the next earlier key decides.
    }
    return defaultFormat(ods, textStyles, valueType, layerBit);
}

void ReadCellOptions(TRF &run, TCol &column, int layer)
{
    // Indexed by layer number, whose order is head, body, total; the bits therefore run 1, 4, 2.
    static constexpr std::int32_t kLayerBits[] = {kLayerHead, kLayerBody, kLayerTotal};
    if (layer < 0 || layer > 2)
        return;
    TCellProp &p = layer == 0 ? column.HeadCellProps[0]
        : layer == 1          ? column.BodyCellProp
                              : column.TotalCellProps[0];
    const std::int32_t layerBit = kLayerBits[layer];
    const std::int32_t type = typeBit(column.DataType);
    const int reportType = run.RepFormat;
    const bool sheet = reportType == rtHExcel || reportType == rtFlatODS;
    TOutputRun *output = OutputOf(run);
    TColumnKeyLookup keys(run, output ? &output->PrepArgs : nullptr);
    const AnsiString &letter = column.Alias;
    const AnsiString &field = column.FieldName;
    AnsiString arg2, arg3;
    if (reportType != rtHTML && reportType != rtRTF) {
        // The default before any key: heads wrap, totals do not, and body cells wrap unless they
        // are ftInteger or ftFloat.
        if (layerBit == kLayerHead)
            p.Wrap = wWrap;
        else if (layerBit == kLayerTotal)
            p.Wrap = wNoWrap;
        else
            p.Wrap = column.DataType == ftInteger || column.DataType == ftFloat ? wNoWrap : wWrap;
        // Once a key is found, any word other than WRAP turns wrapping off.
        if (keys.PrepKeyArgForField(letter, field, keyCellWrap, arg2, 0, layerBit | type))
            p.Wrap = StrUpper(TrimText(arg2)) == "WRAP" ? wWrap : wNoWrap;
        if (sheet
            && keys.KeyArgsForField(letter, field, keyCellSplit, arg2, arg3, 0, layerBit | type)) {
            const AnsiString word = StrUpper(TrimText(arg3));
            p.SplitType = word == "BREAK" ? cstBreak : word == "WRAP" ? cstWrap : cstNone;
            // A length that is not a number becomes INT_MAX, in effect no limit.
            p.SplitLength = StrToIntDef(fromAnsi(TrimText(arg2)), INT_MAX);
        }
    }
    // Formulas and number formats exist only for the sheet outputs; clearing them keeps values
    // from an earlier call from lingering.
    if (!sheet) {
        p.FormulaCommands = nullptr;
        p.NumberFormat.clear();
        return;
    }
    p.FormulaText.clear();
    p.FormulaCommands = nullptr;
    if (output && keys.KeyArgForField(letter, field, keyCellFormula, arg2, 0, layerBit)) {
        auto formula = CompileFormatString(arg2, &run, true);
        // A formula that fails to compile or has fewer than two commands is kept as plain text.
        // Otherwise the registry takes over the compiled commands and the current part is marked
        // as having cell formulas.
        if (!formula || formula->Count() < 2) {
            p.FormulaText = arg2;
        } else {
            p.FormulaCommands = output->Registry().Adopt(std::move(formula));
            if (TReportPart *part = BuildRun(run).CurPart)
                PartBuildOf(run, *part).OutPart.HasCellFormulas = true;
        }
    }
    if (!output)
        return;
    p.NumberFormat = ResolveCellFormat(reportType, output->TextStyles, column.DataType, layerBit,
        [&](int skip, AnsiString &value) {
            // The skip count is handed through, so each further call reaches the next matching
            // key.
            return keys.PrepKeyArgForField(
                letter, field, keyCellFormat, value, skip, layerBit | type);
        });
}

// Reads a list such as "W:100,,50". An empty style succeeds with no widths; any other text without
// "W:" and at least one character after it returns false, also with the list empty.
bool ParseFrameWidths(std::string_view style, std::vector<TFrameWidth> &widths)
{
    widths.clear();
    std::size_t i = 0;
    while (i < style.size() && static_cast<unsigned char>(style[i]) <= 32)
        ++i;
    const std::string_view rest = style.substr(i);
    if (rest.size() <= 2 || (rest[0] != 'W' && rest[0] != 'w') || rest[1] != ':')
        return style.empty();
    std::size_t at = 2;
    for (;;) {
        std::size_t end = at;
        // A space ends the whole list, not just the item: "W:100, 50" yields 100 and then an empty
        // item, and the 50 is never read.
        while (end < rest.size() && rest[end] != ',' && rest[end] != ' ')
            ++end;
        const std::string_view item = rest.substr(at, end - at);
        TFrameWidth width;
        const int n = StrToIntDef(fromAnsi(item), 0);
        // Scaled and rounded to the nearest whole: 100 / 2.437587 = 41.02 gives 41, and 50 gives
        // 20.51, so 21.
        width.Width = int(std::lround(n / 2.437587));
        // Tells an empty item, which keeps its place in the list, from a written 0: both have
        // Width 0, but only the latter is Given.
        width.Given = n != 0 || !item.empty();
        widths.push_back(width);
        if (end >= rest.size() || rest[end] == ' ')
            break;
        at = end + 1;
    }
    return true;
}

void InstallCellFormatHooks()
{
    // Column options are read through this hook, so it has to be set before the prepare stage
    // calls it.
    PrepareHooks().ReadCellOptions = ReadCellOptions;
}

} // namespace kiv
