#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace kiv {

// Hands a file to the desktop's handler for its kind and returns at once: true when the desktop
// took it (the handler may still fail later, unseen). A path is made absolute and sent as one
// file URL, so blanks and Cyrillic letters need no quoting.
bool OpenDocument(const QString &fileName);

// What hands the URL on: QDesktopServices::openUrl unless a test replaced it.
using DocumentOpener = std::function<bool(const QUrl &url)>;
// An empty opener restores the desktop's.
void setDocumentOpener(DocumentOpener opener);

// Replaces the opener for the lifetime of the object and restores the previous one after.
class ScopedDocumentOpener
{
public:
    explicit ScopedDocumentOpener(DocumentOpener opener);
    ~ScopedDocumentOpener();
    ScopedDocumentOpener(const ScopedDocumentOpener &) = delete;
    ScopedDocumentOpener &operator=(const ScopedDocumentOpener &) = delete;

private:
    DocumentOpener m_previous;
};

} // namespace kiv
