#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeyslist.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// The report language's keys table. The rows, their order and the TKeys members are written at
// build time from keys.txt (tools/makevornkeys); nothing here lists a key by hand.

class TRF;
struct TKeyArgList;

enum TKeyArgType : int {
    katStr,
    katStrRun,
    katFloat,
    katInt,
    katBool,
    katUnit,
    katCodeInt,
    katCodeBool,
    katCodeOrInt,
    katCodeOrStr,
    katCodeOrUnit,
    katCodeOrPref,
    katCodes,
    katPascal,
    katPascalRun,
    katFields,
    katField,
    katFieldOrInt,
    katColor,
    katExcelFormat,
    katLayers,
};

// An argument's descriptor. The engine reads only the value list; the flag and the type describe
// the argument for editing tools.
struct TPropKeyArg
{
    bool Flag;
    TKeyArgType Type;
    const TKeyArgList *Values; // none when the argument takes no code word
};

// The values of ArgCount below 0 that mark a reference row: -N stands for the run of rows from
// row N on that have row N's level, -(kKeyRefSingle + N) for row N alone.
inline constexpr int kKeyRefSingle = 10000;

struct TKeyDef
{
    std::string_view Name; // upper case, without "-"; empty for a reference row
    std::int8_t Level; // 0 for top-level keys, to 4
    std::int16_t ArgCount; // 0 to 3; below 0 for a reference row
    const TPropKeyArg *const *ArgDefs; // ArgCount entries, or none
    std::uint32_t Flags; // the display spelling (DisplayName)
    std::u16string_view Help;
};

// Which procedures a row is meant to have, as keys.txt marks them.
struct TKeyProcMarks
{
    bool Start;
    bool End;
};

extern const TKeyDef kKeyDefs[kKeyCount];
extern const std::string_view kKeyMemberNames[kKeyCount];
extern const TKeyProcMarks kKeyProcMarks[kKeyCount];

bool IsKeyRow(int row); // 0 to kKeyCount - 1
bool IsReferenceRow(int row);
// The row a reference row leads to (followed until a named row); any other row itself. -1 for
// a number outside the table.
int ResolveKeyRow(int row);

// The row of the key named by text, or -1. Context -1 is the top level, where the text must
// begin with "-"; context K looks among the sub-keys of row K (those admitted through reference
// rows included), where a sub-key written with "-" never matches. The first match in table order
// wins. A context outside the table counts as -1.
int FindKey(std::string_view text, int context);
// The number of argument tokens after the key (references followed); 0 outside the table.
int ArgCount(int row);
// The name as the Flags spelling writes it; the stored name when Flags is 0.
AnsiString DisplayName(int row);
// The member of TKeys of a row ("keyHEAD"), for messages about the table; empty outside it.
std::string_view KeyMemberName(int row);

// The procedures of one row, each taking the run object; either may be absent. The start one
// runs when the key is reached, the end one after its sub-keys.
using TKeyProcFn = void (*)(TRF *sender);
struct TKeyProc
{
    TKeyProcFn Start = nullptr;
    TKeyProcFn End = nullptr;
};
using TKeyProcArray = std::array<TKeyProc, kKeyCount>;

// A family's registration function (the handler units of the upper libraries each have one): it
// sets the procedures of its rows.
using TKeyProcRegistration = void (*)(TKeyProcArray &procs);

// The table the registrations fill, in their order.
TKeyProcArray BuildKeyProcs(std::span<const TKeyProcRegistration> families);
// What is wrong with a table: a procedure on a reference row or on a row not marked for it, and
// each row of familyRows (the rows a family marks as its own) lacking a marked procedure. One
// line per fault, naming the row's member.
std::vector<std::string> KeyProcFaults(
    const TKeyProcArray &procs, std::span<const int> familyRows = {});
// The engine's start-up step: builds the table once and keeps it for the run; a table with a
// fault, or a second call, throws std::logic_error.
void InstallKeyProcs(std::span<const TKeyProcRegistration> families);
// Whether InstallKeyProcs has installed a table in this process.
bool KeyProcsInstalled();
// The installed table (all procedures absent before InstallKeyProcs).
const TKeyProcArray &KeyProcs();

} // namespace kiv
