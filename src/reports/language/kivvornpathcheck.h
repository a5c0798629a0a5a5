#pragma once

#include "platform/core/codepage.h"

#include <string_view>

namespace kiv {

class TDefs;
class TRF;

// File names composed from values. A key's file name is its text as written with the values of
// its references put in ("%NAME", "[%NAME]" and every format command "[...]"). What the author
// wrote stands; a value may not bring a ".." step, an absolute path or a control character into
// the name. A value that opens the name may be absolute when it is a system variable's (the
// engine's own folders and files) or a dialog's file item's (the file the user chose).

// Names whose "%NAME%" references are environment variables put in after the check (DELETEFILES,
// COPYFILES): a value may not bring a "%" there either.
enum class TEnvRefs { Kept, Expanded };

// Empty when the name may be used; otherwise why not, in Russian (engine code page).
AnsiString FileNameValueFault(std::string_view written, std::string_view expanded,
    const TDefs *defs = nullptr, TEnvRefs env = TEnvRefs::Kept);

// The argument at the token cursor as the key text wrote it (comments taken out, no variable
// put in).
AnsiString WrittenArg(const TRF &run);

// Error 20 naming the name and the fault when FileNameValueFault refuses it; nothing otherwise.
void CheckFileNameValues(
    TRF &run, std::string_view written, std::string_view expanded, TEnvRefs env = TEnvRefs::Kept);

// The same for the argument at the token cursor, expanded to `expanded`.
void CheckArgFileName(TRF &run, std::string_view expanded, TEnvRefs env = TEnvRefs::Kept);

} // namespace kiv
