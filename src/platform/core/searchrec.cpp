#include "platform/core/searchrec.h"

#include "platform/core/filepath.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace kiv {

namespace {

// Iterative wildcard match: on a mismatch, let the last "*" swallow one more character.
bool matchWildcards(QStringView name, QStringView mask)
{
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

struct Entry
{
    int attr = 0;
    qint64 size = 0;
    QDateTime time;
};

// False when the entry vanished since the folder was read.
bool describe(const QString &folder, const QString &name, Entry &entry)
{
    const QByteArray path = QFile::encodeName(folder + name);
    struct stat st;
    int &attr = entry.attr;
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        attr |= faSymLink;
    if (::stat(path.constData(), &st) != 0 && ::lstat(path.constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    else if (S_ISREG(st.st_mode))
        attr |= faArchive;
    else if (!S_ISLNK(st.st_mode))
        attr |= faSysFile;
    if (!(st.st_mode & S_IWUSR))
        attr |= faReadOnly;
    if (name.startsWith(u'.') && name != u"." && name != u"..")
        attr |= faHidden;
    entry.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    entry.time = QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return true;
}

QStringList folderEntries(const QString &folder, int &error)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder));
    if (!dir) {
        error = errno;
        return names;
    }
    while (const dirent *entry = ::readdir(dir))
        names.append(QFile::decodeName(entry->d_name));
    ::closedir(dir);
    // Directory order differs between file systems; a sorted order makes runs repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool MatchesMask(const QString &name, const QString &mask)
{
    return mask == u"*.*" || matchWildcards(name, mask);
}

int FindFirst(const QString &path, int attributes, TSearchRec &rec)
{
    const QString unified = SetDirSeparators(path);
    rec = TSearchRec();
    rec.m_folder = ExtractFilePath(unified);
    rec.m_mask = ExtractFileName(unified);
    rec.m_wanted = attributes;
    int error = 0;
    rec.m_pending = folderEntries(rec.m_folder, error);
    return error != 0 ? error : FindNext(rec);
}

int FindNext(TSearchRec &rec)
{
    constexpr int kSpecial = faHidden | faSysFile | faDirectory | faVolumeId;
    while (!rec.m_pending.isEmpty()) {
        const QString name = rec.m_pending.takeFirst();
        if (!MatchesMask(name, rec.m_mask))
            continue;
        Entry entry;
        if (!describe(rec.m_folder, name, entry) || (entry.attr & kSpecial & ~rec.m_wanted) != 0)
            continue;
        rec.Name = name;
        rec.Attr = entry.attr;
        rec.Size = entry.size;
        rec.Time = entry.time;
        return 0;
    }
    return ENOENT;
}

void FindClose(TSearchRec &rec)
{
    rec.m_pending.clear();
}

} // namespace kiv
