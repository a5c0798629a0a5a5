/*
 * Carries out the keys that start programs, write, copy and delete files, and open or delete
 * finished reports. Each start procedure reads its arguments from the run's cursor in a fixed
 * order, checks the file names where it takes them for writing, copying or deleting, and then does
 * the work. Copying and deleting leave their outcome in the system variable LastErrText, while a
 * program or document that cannot be opened raises an exception. MakeDoCommand and CopyFilesByMask
 * take plain texts and need no run.
 */
#include "reports/language/kivvornfilekeys.h"

#include "platform/core/exceptions.h"
#include "platform/core/process.h"
#include "platform/core/servicemessages.h"
#include "platform/ui/opendocument.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornpathcheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <unistd.h>

namespace kiv {

namespace {

constexpr std::string_view kLastErrText = "LastErrText";

void setLastError(TRF *run, std::string_view text)
{
    // Needs the run's token list, which holds the variables. An empty text means that the last
    // operation reported no trouble.
    run->Pars->Defs.SetVar(kLastErrText, text, vkSystem, true);
}

AnsiString closedFolder(AnsiString folder)
{
    folder = ForwardSlashes(std::move(folder));
    // An empty folder stays empty; adding the slash would turn it into the root directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// --- DO

// The operating system's reason a program cannot start, for the message of a failed start.
int startFailureCode(const QString &program)
{
    QString path = program;
    // A name without a slash is searched for on PATH, as the start itself does; a name with one is
    // tested as given.
    if (!program.contains(u'/')) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return ENOENT;
    }
    const QByteArray encoded = QFile::encodeName(path);
    if (::access(encoded.constData(), X_OK) != 0)
        return errno;
    // Zero means that the file is there and executable, so the cause of the failed start is not
    // known.
    return 0;
}

// The program at the first blank outside double quotes; the quotes around it are dropped.
void splitProgram(const AnsiString &text, AnsiString &program, AnsiString &rest)
{
    bool quoted = false;
    std::size_t at = 0;
    // For "/opt/my tool" in double quotes followed by a b, the blank inside the quotes is passed
    // over, giving the program /opt/my tool and the rest "a b". An unclosed quote makes the whole
    // text the program.
    while (at < text.size() && (quoted || text[at] != ' ')) {
        if (text[at] == '"')
            quoted = !quoted;
        ++at;
    }
    program = text.substr(0, at);
    rest = at < text.size() ? text.substr(at + 1) : AnsiString();
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
}

// The command and its parameters come first, then option words in any order. Reading the options
// ends at the first word that is not one of them.
void startDo(TRF *run)
{
    const AnsiString command = run->NextArgExpanded();
    const AnsiString parameters = run->NextArgExpanded();
    bool shell = false;
    bool wait = true;
    AnsiString folder;
    TVornPars &pars = *run->Pars;
    while (pars.Pos + 1 < pars.Count()) {
        const AnsiString word = StrUpper(run->NextArgExpanded());
        if (word == "HIDE") {
            // Programs started here get no window of ours to hide.
        } else if (word == "DOS") {
            shell = true;
        } else if (word == "DIR") {
            folder = run->NextArgExpanded();
        } else if (word == "OPER") {
            // The argument of OPER is read and dropped, so that it is not taken for the next
            // option.
            run->NextArgExpanded();
        } else if (word == "NOWAIT") {
            wait = false;
        } else {
            // The word belongs to whatever follows DO, so the cursor steps back and leaves it to
            // be read again.
            run->PrevArg();
            break;
        }
    }
    const TDoCommand started = MakeDoCommand(command, parameters, shell);
    const QString workingFolder = fromAnsi(ForwardSlashes(folder));
    if (wait) {
        ExecuteProcess(started.Program, started.Arguments, workingFolder, ProcessWait::UntilExit);
        return;
    }
    // A detached start leaves no child of ours behind: nothing is left to reap, during the run
    // or after it.
    if (!QProcess::startDetached(started.Program, started.Arguments, workingFolder)) {
        // A detached start reports only success or failure, so the reason for the message is
        // worked out afterwards.
        const int code = startFailureCode(started.Program);
        throw EOSError(
            servicemsg::text(servicemsg::kExecuteFailed).arg(started.Program).arg(code), code);
    }
}

// --- files

// A name checked as the argument at the cursor, then with forward slashes.
AnsiString checkedName(TRF *run, const AnsiString &expanded, TEnvRefs env = TEnvRefs::Kept)
{
    // The check refers to the argument at the cursor, so it has to come before the next argument
    // is read.
    CheckArgFileName(*run, expanded, env);
    return expanded;
}

void startSaveToFile(TRF *run)
{
    const AnsiString name = ForwardSlashes(checkedName(run, run->NextArgExpanded()));
    const AnsiString text = run->NextArgExpanded();
    SaveStringToFile(name, text);
}

void startSaveVarToFile(TRF *run)
{
    const AnsiString name = ForwardSlashes(checkedName(run, run->NextArgExpanded()));
    // The variable's name is taken as written, without expansion. An unknown variable is saved as
    // an empty text.
    const AnsiString variable = run->NextArg();
    const TDef *def = run->Pars->Defs.FindVar(variable);
    SaveStringToFile(name, def ? std::string_view(def->Value) : std::string_view());
}

void startDeleteFiles(TRF *run)
{
    const AnsiString folderSpec = checkedName(run, run->NextArgExpanded(), TEnvRefs::Expanded);
    const AnsiString maskSpec = checkedName(run, run->NextArgExpanded(), TEnvRefs::Expanded);
    AnsiString folder = folderSpec;
    bool removeFolder = false;
    if (const std::size_t bar = folderSpec.find('|'); bar != AnsiString::npos) {
        // The part after the bar is an option: "/tmp/out|del" gives the folder /tmp/out and asks
        // for the folder itself to be removed too. Case and surrounding blanks do not matter, and
        // any other word keeps the folder.
        folder = folderSpec.substr(0, bar);
        removeFolder = StrUpper(TrimText(folderSpec.substr(bar + 1))) == "DEL";
    }
    ExpandEnvVars(folder);
    folder = ForwardSlashes(folder);
    AnsiString fileMask = maskSpec;
    AnsiString folderMask;
    // A bar splits the mask as well: "*.txt|old*" gives *.txt for files and old* for folders.
    // Without a bar the folder mask stays empty.
    if (const std::size_t bar = maskSpec.find('|'); bar != AnsiString::npos) {
        fileMask = maskSpec.substr(0, bar);
        folderMask = maskSpec.substr(bar + 1);
    }
    AnsiString outcome;
    // A folder that does not exist counts as nothing to delete, so LastErrText ends up empty and
    // not as an error.
    if (!folder.empty() && QFileInfo(fromAnsi(folder)).isDir()
        && !DeleteFiles(folder, fileMask, folderMask,
            removeFolder ? FolderRemoval::Remove : FolderRemoval::Keep)) {
        outcome = toAnsi(u"Были удалены не все файлы или каталоги");
    }
    setLastError(run, outcome);
}

void startCopyFiles(TRF *run)
{
    const AnsiString source = checkedName(run, run->NextArgExpanded(), TEnvRefs::Expanded);
    const AnsiString target = checkedName(run, run->NextArgExpanded(), TEnvRefs::Expanded);
    // Cleared first, so that an exception during the copy does not leave the message of an earlier
    // operation behind.
    setLastError(run, {});
    setLastError(run, CopyFilesByMask(source, target));
}

// --- opening and deleting reports

// Hands a file to the desktop's opener; a refusal is the platform's execution error.
void openWithDesktop(const AnsiString &name)
{
    if (!OpenDocument(fromAnsi(name))) {
        // The opener gives no system error code, so 0 stands in its place.
        throw EOSError(servicemsg::text(servicemsg::kExecuteFailed).arg(fromAnsi(name)).arg(0), 0);
    }
}

void startRepOpen(TRF *run)
{
    QElapsedTimer timer;
    timer.start();
    const bool openable = run->RepFormat >= rtText && run->RepFormat <= rtFlatODS;
    if (openable && !run->RepFile.empty() && QFileInfo(fromAnsi(run->RepFile)).isFile()) {
        bool open = true;
        // The callback gets the flag by reference and can set it to false, which keeps the desktop
        // from opening the file and the report from being marked.
        if (run->RepOpener)
            run->RepOpener(run->RepFile, open);
        if (open) {
            openWithDesktop(run->RepFile);
            if (TReport *last = Last(run->Reports.get()))
                last->Copied = true; // the report's "opened" mark
        }
    }
    // The time is added even when nothing was opened, and it includes whatever the callback took.
    run->RepOpenTime += timer.elapsed();
}

void startOpenByExt(TRF *run)
{
    const AnsiString name = ForwardSlashes(run->NextArgExpanded());
    if (!name.empty() && QFileInfo(fromAnsi(name)).exists())
        openWithDesktop(name);
}

void startRepDel(TRF *run)
{
    const int which = KeyArgValueOrInt(keyREPDEL, 0, run->NextArgExpanded());
    TReports *reports = run->Reports.get();
    if (!reports || reports->Count() == 0)
        return;
    const int count = reports->Count();
    int from = 0;
    // This default makes the loop below empty, so an unsupported number deletes nothing.
    int to = -1;
    // With four reports, -1 picks the last one (index 3), -2 picks all (0 to 3), -3 picks all but
    // the last (0 to 2), and 2 picks index 1. With a single report, -3 gives the end -1 and picks
    // none.
    switch (which) {
    case -1:
        from = to = count - 1;
        break;
    case -2:
        to = count - 1;
        break;
    case -3:
        to = count - 2;
        break;
    default:
        if (which >= 1 && which <= count)
            from = to = which - 1;
    }
    for (int i = from; i <= to; ++i) {
        TReport &report = reports->Item(i);
        // Reports in any other state are passed over, and the entries stay in the list, so the
        // numbering used by later keys does not shift.
        if (report.ExistState == retExist)
            report.DeleteFiles();
    }
}

void startRepPrint(TRF *) { }

// Must name the same rows as RegisterFileKeys fills, so change both together.
constexpr std::array kFileRows {int(keyDO), int(keySaveToFile), int(keySaveVarToFile),
    int(keyDeleteFiles), int(keyCopyFiles), int(keyREPOPEN), int(keyOpenByExt), int(keyREPDEL),
    int(keyREPPRINT)};

} // namespace

TDoCommand MakeDoCommand(const AnsiString &command, const AnsiString &parameters, bool shell)
{
    TDoCommand made;
    if (shell) {
        made.Program = QStringLiteral("sh");
        // The shell gets a single text to interpret: "ls" with "-l /tmp" becomes sh -c "ls -l
        // /tmp". Quotes, wildcards and pipes are therefore handled by the shell and not here.
        made.Arguments = {QStringLiteral("-c"), fromAnsi(command + ' ' + parameters)};
        return made;
    }
    AnsiString program = command;
    AnsiString arguments = parameters;
    // With an empty command the program is taken from the start of the parameters, and what
    // follows it becomes the arguments.
    if (program.empty())
        splitProgram(parameters, program, arguments);
    made.Program = fromAnsi(program);
    // Leaving here gives no arguments at all; the loop below would add one empty argument.
    if (arguments.empty())
        return made;
    // One argument per line; CR LF and a lone LF both end a line.
    std::size_t from = 0;
    // Blanks do not separate arguments: "a", CR LF, "b c" gives the two arguments "a" and "b c". A
    // line break at the very end gives one more argument, an empty one.
    for (;;) {
        const std::size_t end = arguments.find('\n', from);
        AnsiString line = arguments.substr(from, end == AnsiString::npos ? end : end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (end == AnsiString::npos) {
            made.Arguments.append(fromAnsi(line));
            break;
        }
        made.Arguments.append(fromAnsi(line));
        from = end + 1;
    }
    return made;
}

AnsiString CopyFilesByMask(AnsiString source, AnsiString target)
{
    // Missing names are no error: nothing is copied and the returned message is empty.
    if (source.empty() || target.empty())
        return {};
    ExpandEnvVars(source);
    ExpandEnvVars(target);
    source = ForwardSlashes(source);
    const std::size_t slash = source.rfind('/');
    const AnsiString sourceFolder
        = closedFolder(slash == AnsiString::npos ? AnsiString("./") : source.substr(0, slash + 1));
    const AnsiString mask = slash == AnsiString::npos ? source : source.substr(slash + 1);
    const AnsiString targetFolder = closedFolder(target);
    const QDir from(fromAnsi(sourceFolder));
    const QDir to(fromAnsi(targetFolder));
    // The target folder is not created; both folders must exist before the copy starts.
    if (!from.exists() || !to.exists())
        return toAnsi(
            u"Ошибка копирования. Заданы не существующие исходные или конечные каталоги.");
    int failures = 0;
    AnsiString names;
    // Subfolders are not entered, but hidden and system files are included. Sorting by name keeps
    // the order of the reported failures steady.
    const QFileInfoList entries = from.entryInfoList(
        {fromAnsi(mask)}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString targetName = to.filePath(entry.fileName());
        bool copied = false;
        const QFileInfo targetInfo(targetName);
        // A file copied onto itself would be emptied by the copy: it fails instead.
        if (!(targetInfo.exists() && targetInfo.canonicalFilePath() == entry.canonicalFilePath())) {
            QFile in(entry.filePath());
            QSaveFile out(targetName);
            // The copy goes to a temporary file that replaces the target on commit. Without the
            // fallback, a folder where no such file can be created makes the opening fail, and an
            // existing target is not overwritten in place.
            out.setDirectWriteFallback(false);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
                copied = true;
                while (copied && !in.atEnd()) {
                    const QByteArray chunk = in.read(1 << 16);
                    // Both sides are checked for each piece of 64 KB, so a read error or a short
                    // write stops the copy before anything is committed.
                    copied = in.error() == QFileDevice::NoError
                        && out.write(chunk) == qint64(chunk.size());
                }
                if (copied)
                    copied = out.commit();
                else
                    out.cancelWriting();
            }
        }
        if (copied)
            continue;
        ++failures;
        // The message stays short however many files fail: with five failures it gives the count
        // 5, the first three names and one line of dots. One failed file does not stop the others
        // from being copied.
        if (failures <= 3)
            names += "\r\n" + toAnsi(u"файл: ") + toAnsi(entry.fileName());
        else if (failures == 4)
            names += "\r\n...";
    }
    if (failures == 0)
        return {};
    return toAnsi(u"Некоторые файлы скопировались некорректно. Количество таких файлов: ")
        + std::to_string(failures) + '.' + names;
}

// Fills only the start procedures: these keys do all their work at the start and need nothing at
// the end.
void RegisterFileKeys(TKeyProcArray &procs)
{
    const auto start = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].Start = fn; };
    start(keyDO, startDo);
    start(keySaveToFile, startSaveToFile);
    start(keySaveVarToFile, startSaveVarToFile);
    start(keyDeleteFiles, startDeleteFiles);
    start(keyCopyFiles, startCopyFiles);
    start(keyREPOPEN, startRepOpen);
    start(keyOpenByExt, startOpenByExt);
    start(keyREPDEL, startRepDel);
    start(keyREPPRINT, startRepPrint);
}

std::span<const int> FileKeyRows()
{
    return kFileRows;
}

} // namespace kiv
