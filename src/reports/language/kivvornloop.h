#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvornpars.h"

#include <functional>
#include <memory>
#include <string_view>

namespace kiv {

// The key loop: runs a parsed key text by calling each key's procedures, its sub-keys' and then
// its end procedure, and turns an exception into one message.

using TVornParseErrorProc = std::function<void(TRF *owner, TVornPars *pars)>;
// number counts tokens from 1.
using TVornUnknownWordProc = std::function<void(TRF *owner, int number, const AnsiString &word)>;
using TVornOwnerProc = std::function<void(TRF *owner)>;
using TVornErrorProc = std::function<void(TRF *owner, const AnsiString &message)>;

// True when the loop reached the end of the tokens or stopped on request; false when the parse
// failed (or EAbort with abortOnParseError) or an exception ended the run. The silent abort ends
// it quietly; any other Exception with its message, CR LF, "Параметр: ", Pos - 1 and that
// token's text, handed to onError; anything else thrown passes through. The decimal and
// thousand separators of the process-wide format settings are restored however the loop ends.
// beforeKeyFlag and stopFlag are read before and after each top-level token, so that the
// caller's step display and its stop button act at once.
bool RunKeyText(std::string_view text, const TKeyProcArray *keyProcs, TRF *owner, bool parse,
    std::unique_ptr<TVornPars> &pars, const TVornParseErrorProc &onParseError,
    const TVornUnknownWordProc &onUnknownWord, bool abortOnParseError,
    const TVornOwnerProc &onBeforeKey, const bool &beforeKeyFlag, const TVornOwnerProc &onStop,
    const bool &stopFlag, const TVornErrorProc &onError, bool &unknownFound, int &parseTime,
    std::string_view displayName);

} // namespace kiv
