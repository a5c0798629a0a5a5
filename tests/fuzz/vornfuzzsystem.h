#pragma once

// The report engine's fuzz targets share this: the headless system started once per process in a
// private temporary folder, and a key table that keeps a run inside it.

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"

#include <QString>

#include <cstdlib>
#include <functional>

namespace kiv {
class TRF;
}

namespace kiv::vornfuzz {

// Aborts with the line of the failed check.
[[noreturn]] void failed(const char *target, int line);
#define VORN_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::kiv::vornfuzz::failed(__FILE__, __LINE__);                                           \
    } while (false)

// Starts the system once: the application object, the headless start-up without the script
// libraries (a formula reaches no file or process routine), the report engine. HOME, the XDG
// folders and TEMP/TMP/TMPDIR are a new private folder, removed at exit.
void StartSystem();
// The private folder, closed with "/".
const QString &Folder();
// Empties the private folder (a run's reports and their files).
void ClearFolder();

// The private folder is the current folder while it lives (the fuzzer reads its corpus by
// relative names between inputs).
class InFolder
{
public:
    InFolder();
    ~InFolder();
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;

private:
    QString m_saved;
};

// The installed table without the keys that start programs, print, open documents, sleep, write
// or delete files by a name the text gives (the report's own file is made in the temporary
// folder) or connect to databases; every procedure counts as one step, and after `maxSteps` of
// them in one run, or once the variables hold more than 16 KB, the run is stopped (loops and
// jumps a text drives end there); so is a run whose messages pass 1 MB.
const TKeyProcArray &GuardedKeyProcs();
void ResetSteps(int maxSteps);
int StepsTaken();

// A run of the text through the launcher with the guarded table, in the private folder (emptied
// afterwards); `onFinished` sees the run.
// Checks what holds after any run: no running report is left, the compiled strings are freed.
bool RunGuarded(const AnsiString &text, int maxSteps, const std::function<void(TRF &)> &onFinished);

} // namespace kiv::vornfuzz
