/*
 * Converts engine text names to file system names and does the file, folder and remembered-list
 * work of the report engine. Folder strings are closed with "/" first, so that later code can
 * append an entry name directly. The file functions have no try block of their own, so whatever
 * the platform helpers raise reaches the caller. The list functions work on a store lent by the
 * caller: each opens a rooted key, reads or writes numbered values, and leaves the closing to
 * RootGuard.
 */
#include "reports/language/kivvornfiles.h"

#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/posixfile.h"
#include "platform/core/registry.h"
#include "platform/core/searchrec.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace kiv {

namespace {

// The empty test has to come first, since back() on an empty view is undefined.
bool closedWith(std::string_view folder)
{
    return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

// The folder with its closing "\" written as "/", or "/" added.
AnsiString closedFolder(std::string_view folder)
{
    AnsiString result(folder);
    // Only the last character changes: "a\b\" becomes "a\b/" and "a" becomes "a/". An empty folder
    // would become "/", so JoinFolder keeps an empty one away from here.
    if (closedWith(folder))
        result.back() = '/';
    else
        result += '/';
    return result;
}

// cleanPath drops the closing "/" first; without it the path of "/tmp/rep/" would come out as
// "/tmp/rep" instead of "/tmp".
QString parentFolder(const QString &dir)
{
    return QFileInfo(QDir::cleanPath(dir)).path();
}

// lstat looks at the entry itself, so a link to a folder gives false, as does a name that cannot
// be examined. DeleteFiles depends on this to stay out of linked folders.
bool isRealFolder(const QString &path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Needs the key to be open already. Empty or missing numbers are passed over, so a position in the
// list need not match the number in the store: with only 1 and 3 set, 3 lands second.
bool readStringList(
    TRegistry &root, const AnsiString &prefix, int count, std::vector<AnsiString> &list)
{
    for (int i = 1; i <= count; ++i) {
        const QString value = root.ReadString(fromAnsi(prefix) + QString::number(i));
        if (!value.isEmpty())
            list.push_back(toAnsi(value));
    }
    return true;
}

// "A\B" and "\A\B" both give "\A\B", so either spelling names the same key.
QString rootedKey(const AnsiString &key)
{
    const QString name = fromAnsi(key);
    return name.startsWith(u'\\') ? name : u'\\' + name;
}

// Leaves the store at its root whatever happens.
class RootGuard
{
public:
    explicit RootGuard(TRegistry &registry)
        : m_registry(registry)
    { }
    ~RootGuard() { m_registry.CloseKey(); }
    RootGuard(const RootGuard &) = delete;
    RootGuard &operator=(const RootGuard &) = delete;

private:
    // Borrowed, not owned: the store must outlive the guard.
    TRegistry &m_registry;
};

// Both sides of a comparison must come through here with the same separator and textCase, or equal
// entries would not be recognised.
AnsiString comparisonHead(const AnsiString &text, const AnsiString &separator, TextCase textCase)
{
    const AnsiString head = HeadBefore(text, separator);
    return textCase == TextCase::Exact ? head : cp1251UpperCase(head, Cp1251Case::Cyrillic);
}

} // namespace

AnsiString TempFolder()
{
    return toAnsi(temporaryFolder());
}

AnsiString ForwardSlashes(AnsiString text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

AnsiString JoinFolder(std::string_view folder, std::string_view subfolder)
{
    if (subfolder.empty())
        return AnsiString(folder);
    // An empty folder stays empty, which gives a relative result: "" and "rep" make "rep/".
    AnsiString result = folder.empty() ? AnsiString() : closedFolder(folder);
    return result + closedFolder(subfolder);
}

AnsiString MakeUniqueTempFile(std::string_view folder, std::string_view subfolder,
    std::string_view prefix, std::string_view extension)
{
    const QString dir = fromAnsi(JoinFolder(folder, subfolder));
    if (!dir.isEmpty()) {
        if (subfolder.empty()) {
            ForceDirectories(dir);
        } else {
            // The engine's own subfolder of a shared folder such as /tmp: made private, so that
            // nobody else can plant or swap the files written in it.
            ForceDirectories(parentFolder(dir));
            ensurePrivateFolder(dir);
        }
    }
    return toAnsi(createUniqueFile(dir, fromAnsi(prefix), fromAnsi(extension)));
}

void ExpandEnvVars(AnsiString &text)
{
    std::size_t p = text.find('%');
    while (p != AnsiString::npos) {
        const std::size_t q = text.find('%', p + 1);
        if (q == AnsiString::npos)
            return;
        const AnsiString value = toAnsi(
            GetEnvironmentVariable(fromAnsi(std::string_view(text).substr(p + 1, q - p - 1))));
        // A reference without a value is stepped over together with its closing "%". In "%A%B%"
        // with A unset, the search goes on at "B%", finds no partner for the last sign and stops.
        std::size_t next = q + 1;
        if (!value.empty()) {
            text.replace(p, q - p + 1, value);
            // Going on behind the inserted text is what keeps it from being expanded: with X =
            // "12%", "a%X%b" becomes "a12%b" and the search resumes at "b".
            next = p + value.size();
        }
        p = text.find('%', next);
    }
}

bool CanOpenFile(const AnsiString &fileName, int access)
{
    static constexpr FileAccess kAccess[]
        = {FileAccess::Read, FileAccess::Read, FileAccess::Write, FileAccess::ReadWrite};
    // The range test guards the table lookup below, where the number is used directly as the
    // index.
    if (access < 0 || access > 3 || fileName.empty())
        return false;
    return canOpenFile(fromAnsi(fileName), kAccess[access]);
}

bool LoadFileToString(AnsiString &text, const AnsiString &fileName)
{
    if (fileName.empty())
        return false;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, and O_NOCTTY keeps a
    // terminal device from becoming the controlling one.
    PosixFile file(fromAnsi(fileName), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!file.isOpen())
        return false;
    struct stat st;
    // A folder can be opened read-only, so it has to be turned away here. Asking the open
    // descriptor rather than the name makes sure that the answer is about the file being read.
    if (::fstat(file.descriptor(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // Read into a separate buffer, so an exception half-way leaves the caller's text as it was.
    const QByteArray bytes = file.readAll();
    text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool SaveStringToFile(const AnsiString &fileName, std::string_view text)
{
    writeFileBytes(
        fromAnsi(fileName), QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return true;
}

bool DeleteFiles(const AnsiString &folder, const AnsiString &fileMask, const AnsiString &folderMask,
    FolderRemoval removal)
{
    const QString dir = fromAnsi(closedFolder(folder));
    const QString files = fromAnsi(fileMask);
    const QString folders = fromAnsi(folderMask);
    // One failed deletion is only noted; the remaining entries are still tried.
    bool ok = true;
    // The names are taken once, before anything is deleted. Hidden and system entries are included
    // so that the masks can reach them too, and "." and ".." must stay out or the recursion would
    // climb to the parent.
    const QStringList names = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (!files.isEmpty()) {
        for (const QString &name : names) {
            if (!isRealFolder(dir + name) && MatchesMask(name, files) && !DeleteFile(dir + name))
                ok = false;
        }
    }
    if (!folders.isEmpty()) {
        for (const QString &name : names) {
            if (!MatchesMask(name, folders))
                continue;
            // The list may still hold a link that the file pass has just deleted; it is neither a
            // folder nor a link now, so it is passed over without counting as a failure.
            if (isRealFolder(dir + name)) {
                if (!DeleteFiles(toAnsi(dir + name), fileMask, folderMask, FolderRemoval::Remove))
                    ok = false;
            } else if (QFileInfo(dir + name).isSymLink() && QFileInfo(dir + name).isDir()) {
                // A link to a folder: the link goes, what it points to stays.
                if (!DeleteFile(dir + name))
                    ok = false;
            }
        }
    }
    // Done last, after the contents are gone; chopped(1) takes off the "/" that closedFolder put
    // there.
    if (removal == FolderRemoval::Remove && !RemoveDir(dir.chopped(1)))
        ok = false;
    return ok;
}

bool DeleteRegistryKey(TRegistry &root, const AnsiString &key)
{
    const RootGuard guard(root);
    try {
        const QString path = rootedKey(key);
        // A missing key gives false without a deletion being tried.
        return root.KeyExists(path) && root.DeleteKey(path);
    } catch (const Exception &) {
        return false;
    }
}

std::vector<AnsiString> ReadValueList(
    TRegistry &root, const AnsiString &key, const AnsiString &prefix, int count)
{
    const RootGuard guard(root);
    std::vector<AnsiString> list;
    try {
        if (root.OpenKey(rootedKey(key), true))
            readStringList(root, prefix, count, list);
    } catch (const Exception &) {
        // A store that cannot be written still reads: the key was only missing.
        if (root.OpenKey(rootedKey(key), false))
            readStringList(root, prefix, count, list);
    }
    return list;
}

void RememberValue(TRegistry &root, const AnsiString &key, const AnsiString &prefix, int count,
    TextCase textCase, const AnsiString &value, const AnsiString &separator, RememberAction action)
{
    const RootGuard guard(root);
    try {
        if (!root.OpenKey(rootedKey(key), true))
            return;
        std::vector<AnsiString> list;
        // Only the first count values are seen. With count 3 and three other entries, recording a
        // new one writes four, and a later read with the same count no longer shows the oldest.
        readStringList(root, prefix, count, list);
        const AnsiString head = comparisonHead(value, separator, textCase);
        const auto found = std::find_if(list.begin(), list.end(), [&](const AnsiString &entry) {
            return comparisonHead(entry, separator, textCase) == head;
        });
        // The old entry goes before the new one is inserted, so recording a known head moves it to
        // the top. Removing an unknown head returns before any write.
        if (found != list.end())
            list.erase(found);
        else if (action == RememberAction::Remove)
            return;
        if (action == RememberAction::Record)
            list.insert(list.begin(), value);
        const QString name = fromAnsi(prefix);
        for (std::size_t i = 0; i < list.size(); ++i)
            root.WriteString(name + QString::number(i + 1), fromAnsi(list[i]));
        // The shorter list leaves its former last number behind: removing the second of three
        // rewrites 1 and 2, and 3 must be deleted or it would repeat the last entry.
        if (action == RememberAction::Remove)
            root.DeleteValue(name + QString::number(list.size() + 1));
    } catch (const Exception &) {
        // A store that cannot be written keeps what it had; the list is a convenience.
    }
}

} // namespace kiv
