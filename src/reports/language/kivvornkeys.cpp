/*
 * Answers questions about the generated keys table and keeps the procedures attached to its rows.
 * Key text is turned into a row by a binary search in the list for its context, and reference rows
 * are followed to the named row they stand for. Procedures are gathered from registration
 * functions into a fresh array, checked against the table's marks and only then stored in one
 * process-wide table. Until that has happened, readers get an array of empty procedures.
 */
#include "reports/language/kivvornkeys.h"

#include "reports/language/kivvornkeysdata.h"
#include "reports/language/kivvornlib.h"

#include <algorithm>
#include <stdexcept>

namespace kiv {

namespace {

// The rows of the generated lookup lists: the context's row, or kKeyCount for the top level.
std::span<const std::int16_t> lookupRows(int context)
{
    // The top level's list comes after those of all rows, at index kKeyCount. Its end is read from
    // the next element, so kKeyLookupStart needs kKeyCount + 2 entries.
    const int list = context < 0 ? kKeyCount : context;
    return {kKeyLookupRows + kKeyLookupStart[list],
        static_cast<std::size_t>(kKeyLookupStart[list + 1] - kKeyLookupStart[list])};
}

struct InstalledProcs
{
    TKeyProcArray procs {};
    bool installed = false;
};

InstalledProcs &installedProcs()
{
    // Being local to the function, the table is constructed on first use, whatever the order of
    // static initialisation elsewhere.
    static InstalledProcs table;
    return table;
}

std::string rowText(int row)
{
    return std::string(KeyMemberName(row)) + " (row " + std::to_string(row) + ")";
}

} // namespace

bool IsKeyRow(int row)
{
    return row >= 0 && row < kKeyCount;
}

bool IsReferenceRow(int row)
{
    return IsKeyRow(row) && kKeyDefs[row].ArgCount < 0;
}

int ResolveKeyRow(int row)
{
    // The generator refuses references that lead back to themselves; the bound keeps a corrupt
    // table from looping.
    for (int step = 0; IsReferenceRow(row) && step < kKeyCount; ++step) {
        // Both reference forms lead to the same first row: -5 and -10005 each give row 5. Row 0
        // can only be written as -10000, and the scheme needs row numbers to stay below
        // kKeyRefSingle.
        const int n = -kKeyDefs[row].ArgCount;
        row = n >= kKeyRefSingle ? n - kKeyRefSingle : n;
    }
    return IsKeyRow(row) && !IsReferenceRow(row) ? row : -1;
}

int FindKey(std::string_view text, int context)
{
    if (!IsKeyRow(context)) {
        if (text.empty() || text.front() != '-')
            return -1;
        // Only one "-" is removed, as the stored names have none.
        text.remove_prefix(1);
        context = -1;
    }
    // The length limit also protects the fixed buffer below, so it has to come before the copy.
    if (text.empty() || text.size() > std::size_t(kKeyNameMaxLength))
        return -1;
    const ByteTable &upper = cp1251UpperTable(Cp1251Case::LatinOnly);
    char buffer[kKeyNameMaxLength];
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<char>(upper[static_cast<unsigned char>(text[i])]);
    const std::string_view name(buffer, text.size());
    const std::span<const std::int16_t> rows = lookupRows(context);
    // The search relies on each list being sorted by stored name. Among equal names lower_bound
    // stops at the first, so their order in the list decides which row wins.
    const auto it = std::lower_bound(rows.begin(), rows.end(), name,
        [](std::int16_t row, std::string_view n) { return kKeyDefs[row].Name < n; });
    return it != rows.end() && kKeyDefs[*it].Name == name ? *it : -1;
}

int ArgCount(int row)
{
    const int key = ResolveKeyRow(row);
    return key < 0 ? 0 : kKeyDefs[key].ArgCount;
}

AnsiString DisplayName(int row)
{
    if (!IsKeyRow(row))
        return {};
    const TKeyDef &def = kKeyDefs[row];
    AnsiString name(def.Name);
    // The low 16 bits form four groups of four, one bit per character. For "PAGESIZE" the value
    // 0x11 leaves two groups: the first raises character 1, the second character 5, which gives
    // "PageSize".
    unsigned bits = def.Flags & 0xFFFFu;
    if (bits == 0)
        return name;
    // Leading zero groups dropped: the first group left covers characters 1-4.
    int groups = 4;
    // Ends before groups reaches 0, because bits is known to be nonzero here.
    while ((bits >> ((groups - 1) * 4)) == 0)
        --groups;
    name = StrLower(name);
    const ByteTable &upper = cp1251UpperTable(Cp1251Case::LatinOnly);
    for (int g = 0; g < groups; ++g) {
        const unsigned group = (bits >> ((groups - 1 - g) * 4)) & 0xFu;
        for (int bit = 0; bit < 4; ++bit) {
            const std::size_t at = static_cast<std::size_t>(g * 4 + bit);
            if (at < name.size() && (group & (1u << bit)))
                name[at] = static_cast<char>(upper[static_cast<unsigned char>(name[at])]);
        }
    }
    return name;
}

std::string_view KeyMemberName(int row)
{
    return IsKeyRow(row) ? kKeyMemberNames[row] : std::string_view();
}

TKeyProcArray BuildKeyProcs(std::span<const TKeyProcRegistration> families)
{
    TKeyProcArray procs {};
    // All families write to the same array, so if two set the same procedure of a row, the later
    // one stays.
    for (const TKeyProcRegistration family : families)
        family(procs);
    return procs;
}

std::vector<std::string> KeyProcFaults(const TKeyProcArray &procs, std::span<const int> familyRows)
{
    std::vector<std::string> faults;
    for (int row = 0; row < kKeyCount; ++row) {
        const TKeyProc &proc = procs[static_cast<std::size_t>(row)];
        // The checks are chained, so a row adds at most one fault in this loop even if both its
        // procedures are wrong.
        if (IsReferenceRow(row) && (proc.Start || proc.End))
            faults.push_back(rowText(row) + ": a procedure on a reference row");
        else if (proc.Start && !kKeyProcMarks[row].Start)
            faults.push_back(rowText(row) + ": a start procedure on a row not marked for one");
        else if (proc.End && !kKeyProcMarks[row].End)
            faults.push_back(rowText(row) + ": an end procedure on a row not marked for one");
    }
    for (const int row : familyRows) {
        if (!IsKeyRow(row)) {
            faults.push_back("row " + std::to_string(row) + ": outside the table");
            continue;
        }
        const TKeyProc &proc = procs[static_cast<std::size_t>(row)];
        if (kKeyProcMarks[row].Start && !proc.Start)
            faults.push_back(rowText(row) + ": the start procedure is missing");
        if (kKeyProcMarks[row].End && !proc.End)
            faults.push_back(rowText(row) + ": the end procedure is missing");
    }
    return faults;
}

void InstallKeyProcs(std::span<const TKeyProcRegistration> families)
{
    InstalledProcs &table = installedProcs();
    if (table.installed)
        throw std::logic_error("the key procedures are installed once, at start-up");
    // The table is built and checked in a local copy, so an exception leaves the installed one
    // empty and unmarked. No family rows are passed to the check, so a marked row without its
    // procedure does not stop the installation.
    const TKeyProcArray procs = BuildKeyProcs(families);
    const std::vector<std::string> faults = KeyProcFaults(procs);
    if (!faults.empty())
        throw std::logic_error("key procedure table: " + faults.front());
    table.procs = procs;
    table.installed = true;
}

bool KeyProcsInstalled()
{
    return installedProcs().installed;
}

const TKeyProcArray &KeyProcs()
{
    // The reference is to the shared table itself, so one taken before InstallKeyProcs shows the
    // procedures once they are installed.
    return installedProcs().procs;
}

} // namespace kiv
