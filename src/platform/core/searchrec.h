#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kiv {

// Attribute bits of a search.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02; // a name beginning with "."
inline constexpr int faSysFile = 0x04; // devices, pipes and sockets
inline constexpr int faVolumeId = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20; // every regular file
inline constexpr int faSymLink = 0x40;
inline constexpr int faAnyFile = 0x3F;

// One entry found by FindFirst/FindNext, and the state of the search.
struct TSearchRec
{
    QString Name;
    qint64 Size = 0;
    int Attr = 0;
    QDateTime Time;

    QString m_folder;
    QString m_mask;
    int m_wanted = 0;
    QStringList m_pending;
};

// "*" matches any run of characters, "?" exactly one; letter case counts. "*.*" matches every
// name, with or without a dot, as users of the mask expect.
bool MatchesMask(const QString &name, const QString &mask);

// The path is a folder and a mask ("/tmp/rep*.txt"; "\" also separates). Entries whose
// attributes include faHidden, faSysFile or faDirectory are found only when the wanted
// attributes include them; "." and ".." come with faDirectory. Returns 0 when an entry was
// found, else the operating system's error number (ENOENT when nothing matches).
int FindFirst(const QString &path, int attributes, TSearchRec &rec);
int FindNext(TSearchRec &rec);
void FindClose(TSearchRec &rec);

} // namespace kiv
