/*
 * Opens files through a replaceable process-wide opener, falling back to the desktop's own when
 * that is empty.
 */
#include "platform/ui/opendocument.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace kiv {

namespace {

DocumentOpener &installedOpener()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

bool OpenDocument(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // A relative name is resolved against the current directory.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    const DocumentOpener &opener = installedOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void setDocumentOpener(DocumentOpener opener)
{
    installedOpener() = std::move(opener);
}

ScopedDocumentOpener::ScopedDocumentOpener(DocumentOpener opener)
    : m_previous(std::move(installedOpener()))
{
    // Assigned after the old opener was moved out, because a moved-from std::function has an
    // unspecified state.
    installedOpener() = std::move(opener);
}

ScopedDocumentOpener::~ScopedDocumentOpener()
{
    installedOpener() = std::move(m_previous);
}

} // namespace kiv
