#include "platform/ui/opendocument.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace kiv {

namespace {

DocumentOpener &installed()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

bool OpenDocument(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    const DocumentOpener &opener = installed();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void setDocumentOpener(DocumentOpener opener)
{
    installed() = std::move(opener);
}

ScopedDocumentOpener::ScopedDocumentOpener(DocumentOpener opener)
    : m_previous(std::move(installed()))
{
    installed() = std::move(opener);
}

ScopedDocumentOpener::~ScopedDocumentOpener()
{
    installed() = std::move(m_previous);
}

} // namespace kiv
