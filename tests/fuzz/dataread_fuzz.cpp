// Feeds arbitrary layouts and data to the data-file reader. The input is three parts split at
// the first two line feeds: the cell format, the file format and the data; the first byte of the
// cell format line also picks the relation and the encoding.
//
// Besides crashes and sanitizer reports, a run fails (abort) when
// - the reader's position passes the end of the data by more than one byte;
// - the message does not belong to the kind the read ended with;
// - a record holds more places than the table has fields.

#include "platform/core/codepage.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_dataread.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace kiv;

namespace {

std::string_view cutLine(std::string_view &rest)
{
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    const std::string_view cellFormat = cutLine(rest);
    const std::string_view fileFormat = cutLine(rest);
    const unsigned char mode = cellFormat.empty() ? 0 : static_cast<unsigned char>(cellFormat[0]);

    TVornData table;
    table.SetKind(rdtHandle);
    const struct
    {
        const char *name;
        TFieldType type;
        int length;
    } fields[] = {{"a", ftInteger, 4}, {"b", ftString, -1}, {"d", ftDateTime, 8},
        {"f", ftFloat, -1}, {"g", ftBoolean, 1}};
    for (const auto &f : fields)
        table.Fields.AddHField(f.name, f.type, 10)->ValueLength = f.length;

    TRulesReadData rules;
    rules.Cells.Relation = TCellRelationKind(mode % 3);
    if (!ParseCellParts(rules.FileFormat, fileFormat))
        rules.ErrKind = etBadFormat;
    if (!SetCellFormat(rules.Cells.Props, cfkType, "*",
            cellFormat.substr(cellFormat.empty() ? 0 : 1), naAll, ""))
        rules.ErrKind = etBadFormat;
    SetCellNullFormat(rules.Cells.Props, cfkField, "b", "'~'", naAll, "");
    static const char *const encodings[] = {"ANSI", "BINARY", "UNICODE", "OEM", "KOI8R"};
    std::int32_t kind = 0;
    const TDataEncoding encoding = EncodingOfWord(encodings[(mode / 3) % 5], kind);
    SetCellEncoding(rules.Cells.Props, cfkType, "*", encoding, kind, naAll, "");
    SetCellLenBytes(rules.Cells.Props, cfkType, "*", int(mode % 5), naAll, "");
    SetCellDecimalSeparator(rules.Cells.Props, cfkType, "*", '.', naAll, "");
    SetCellDateSeparator(rules.Cells.Props, cfkType, "*", '.', naAll, "");
    if (mode & 0x80)
        SetCellDateBinaryFormat(rules.Cells.Props, cfkType, "*", dbfDaysSecs300, naAll, "");
    rules.Top = (mode & 0x40) ? 2 : -1;

    const TReadFileErrType result = rules.ReadBytes(nullptr, table, std::string(rest));
    check(rules.Pos <= std::int64_t(rest.size()) + 1);
    if (result == etBadValue)
        check(!rules.ErrorText.empty());
    else
        check(rules.ErrorText == ReadFileErrorText(result));
    if (table.Records) {
        for (const TVornRecord &record : table.Records->Items)
            check(record.Values.size() <= std::size_t(table.Fields.Count()));
    }
    return 0;
}
