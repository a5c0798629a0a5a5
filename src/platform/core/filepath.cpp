/*
 * Takes file paths apart and puts them together as plain text; ExpandFileName alone looks beyond
 * the string, for the current directory. The extracting functions rest on two searches, for the
 * last separator and for the extension's dot, which give -1 when nothing is found.
 */
#include "platform/core/filepath.h"

#include <QDir>

namespace kiv {

namespace {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Index of the last separator, or -1.
qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i)))
            return i;
    }
    return -1;
}

// Index of the extension's dot within the name part, or -1.
qsizetype extensionDot(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in a folder name does not count: "a.b/c" has its dot at 1 and its separator at 3, so
    // there is no extension.
    return dot > lastSeparator(fileName) ? dot : -1;
}

} // namespace

QString ExtractFilePath(const QString &fileName)
{
    return fileName.left(lastSeparator(fileName) + 1);
}

QString ExtractFileDir(const QString &fileName)
{
    const qsizetype sep = lastSeparator(fileName);
    if (sep < 0)
        return QString();
    // For "/name" the separator is itself the folder, so it stays.
    return fileName.left(sep == 0 ? 1 : sep);
}

QString ExtractFileName(const QString &fileName)
{
    return fileName.mid(lastSeparator(fileName) + 1);
}

QString ExtractFileExt(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString ChangeFileExt(const QString &fileName, const QString &extension)
{
    const qsizetype dot = extensionDot(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString IncludeTrailingPathDelimiter(const QString &path)
{
    // An empty path becomes "/".
    return !path.isEmpty() && isSeparator(path.back()) ? path : path + u'/';
}

QString ExcludeTrailingPathDelimiter(const QString &path)
{
    return path.size() > 1 && isSeparator(path.back()) ? path.chopped(1) : path;
}

QString SetDirSeparators(const QString &path)
{
    QString result = path;
    return result.replace(u'\\', u'/');
}

QString ExpandFileName(const QString &fileName)
{
    if (fileName.isEmpty())
        return fileName;
    // Converting first lets a path that starts with "\" count as absolute.
    const QString path = SetDirSeparators(fileName);
    const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    const QString clean = QDir::cleanPath(absolute);
    // cleanPath drops a final separator, so it is put back, except for the root, which still has
    // its own.
    return path.endsWith(u'/') && clean != u"/" ? clean + u'/' : clean;
}

} // namespace kiv
