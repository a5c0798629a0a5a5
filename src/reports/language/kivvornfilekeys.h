#pragma once

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"

#include <QString>
#include <QStringList>

#include <span>

namespace kiv {

// The keys that act outside the report document: DO (an external program), SAVETOFILE,
// SAVEVARTOFILE, DELETEFILES, COPYFILES, REPOPEN, OPENBYEXT, REPDEL and REPPRINT. The file keys
// never raise errors of their own: DELETEFILES and COPYFILES leave their outcome in the run
// variable "LastErrText".

class TRF;

void RegisterFileKeys(TKeyProcArray &procs);
std::span<const int> FileKeyRows();

// What DO starts. Without the shell the program gets its arguments one per line of the
// parameters, never through a shell; with it "sh -c" gets the command line as written.
struct TDoCommand
{
    QString Program;
    QStringList Arguments;
};
TDoCommand MakeDoCommand(const AnsiString &command, const AnsiString &parameters, bool shell);

// COPYFILES: every file of the source folder matching the source's mask, copied into the target
// folder. The returned text is what "LastErrText" becomes (empty when everything went). A file
// is replaced only by a complete copy: a copy onto itself, or one that fails half-way, leaves
// the target as it was and counts as failed.
AnsiString CopyFilesByMask(AnsiString source, AnsiString target);

} // namespace kiv
