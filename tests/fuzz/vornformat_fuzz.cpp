// Feeds arbitrary format texts to what the report engine formats values with: the format-string
// language (compiled in a run of the output format the first byte picks, with a small in-memory
// table and a few variables, then evaluated as a cell, a column and a copy), the number and date
// masks of columns and field references (FormatFloat, FormatDateTime), and the value literals of
// key arguments, data files and dialogs (TextToVariant, TypedTextToVariant, ParseValueList,
// ParseDateEntry).
//
// Input: the first byte picks the flags and widths, the rest is the format text.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - evaluating a compiled string lets anything but the engine's exceptions escape, or a copy
//   (Assign) evaluates to another text than the string it was copied from;
// - a column evaluation (PrepareForColumn then ApplyPrepared) differs from a second one;
// - a mask on a finite number or a date raises anything but a conversion error;
// - ParseDateEntry answers true and leaves a date that is no number, or false and changes it;
// - a run leaves a running report or a compiled string behind (vornfuzzsystem).

#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/variant.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"
#include "vornfuzzsystem.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

using namespace kiv;

namespace {

constexpr int kMaxSteps = 200;

// The output formats a string is compiled for, by the report format's word.
constexpr const char *kFormats[] = {"TEXT", "HTML", "RTF", "FlatODS", "excel"};

void applyAll(TFormatCommands &commands, int width, int level)
{
    AnsiString once;
    try {
        commands.Apply(once, width, width + 5, width / 2, false, level);
    } catch (const Exception &) {
        return;
    }
    TFormatCommands copy(commands.Report);
    copy.Assign(commands);
    AnsiString copied;
    try {
        copy.Apply(copied, width, width + 5, width / 2, false, level);
    } catch (const Exception &) {
        return;
    }
    VORN_REQUIRE(copied == once);

    AnsiString first;
    AnsiString second;
    try {
        commands.PrepareForColumn(true, level);
        commands.ApplyPrepared(first, width, width + 5, width / 2);
        commands.ApplyPrepared(second, width, width + 5, width / 2);
    } catch (const Exception &) {
        return;
    }
    VORN_REQUIRE(first == second);
}

void formatString(unsigned char mode, const AnsiString &text)
{
    const AnsiString keys = AnsiString("-REPFORMAT ") + kFormats[mode % 5]
        + " -LET W 6 -DEF \"NAME,a&b\" -REPQ \"\" FIELDS \"A s, N i, F f, D d\" VALS \"x, 1, "
          "2.5, 2024.01.31\" VALS \"y, -3, 0.125, 1999.12.31\"";
    vornfuzz::RunGuarded(keys, kMaxSteps, [&](TRF &run) {
        std::unique_ptr<TFormatCommands> commands;
        try {
            commands = CompileFormatString(
                text, &run, mode & 0x08, mode & 0x10, mode & 0x20, !(mode & 0x40), mode & 0x80);
        } catch (const Exception &) {
            return;
        }
        if (!commands)
            return;
        try {
            commands->BindFields();
        } catch (const Exception &) {
            return;
        }
        applyAll(*commands, int(mode % 7) * 13, int(mode % 3));
    });
}

void masks(const AnsiString &text)
{
    const QString mask = fromAnsi(text);
    static const double numbers[] = {0.0, -0.0, 1.0, -1.5, 0.005, 123456.789, -98765432.1, 1e15,
        -1e-9, 1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
    for (const double x : numbers) {
        try {
            (void)FormatFloat(mask, x);
        } catch (const EConvertError &) { }
    }
    static const double dates[] = {0.0, 1.25, -1.75, 45321.999999, 2958465.5, -693593.0};
    for (const double d : dates) {
        try {
            (void)FormatDateTime(mask, TDateTime(d));
        } catch (const EConvertError &) { }
    }
}

void literals(unsigned char mode, const AnsiString &text)
{
    Variant value;
    try {
        TextToVariant(value, text);
    } catch (const EConvertError &) { }
    static const TFieldType types[]
        = {ftString, ftInteger, ftFloat, ftDateTime, ftBoolean, ftSmallint, ftCurrency, ftDate};
    const TFieldType type = types[mode % 8];
    const TrimMode trim = mode & 0x08 ? TrimMode::Trim : TrimMode::Keep;
    try {
        TypedTextToVariant(value, text, type, trim);
    } catch (const EConvertError &) { }
    try {
        PrefixedTextToVariant(value, text, type, trim);
    } catch (const EConvertError &) { }
    std::vector<Variant> values;
    try {
        const int stored
            = ParseValueList(text, values, 1 + mode % 16, char(mode & 0x10 ? ';' : ','));
        VORN_REQUIRE(
            stored >= 0 && stored <= 1 + mode % 16 && std::size_t(stored) <= values.size());
    } catch (const EConvertError &) { }
    const TDateTime start(45000.5);
    TDateTime date = start;
    const bool read
        = ParseDateEntry(text, mode & 0x20 ? DateOrder::MonthFirst : DateOrder::DayFirst,
            DateMessages::Silent, date, TDateTime(44000.0));
    if (read)
        VORN_REQUIRE(std::isfinite(double(date)));
    else
        VORN_REQUIRE(double(date) == double(start));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vornfuzz::StartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned char mode = data[0];
    const AnsiString text(reinterpret_cast<const char *>(data) + 1, size - 1);
    formatString(mode, text);
    masks(text);
    literals(mode, text);
    return 0;
}
