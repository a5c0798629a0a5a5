#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace kiv {

// The permission bits of a file or folder (of a link itself, not its target); 0 when it is missing.
inline mode_t modeOf(const QString &name)
{
    struct stat st
    { };
    ::lstat(QFile::encodeName(name).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace kiv
