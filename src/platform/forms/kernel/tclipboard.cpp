/*
 * Puts Qt's clipboard behind an object made on the first call of Clipboard; text and format
 * questions go straight to Qt, and the object itself keeps only the count of Opens.
 */
#include "platform/forms/kernel/tclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kiv {

namespace {

TClipboard *&clipboardInstance()
{
    static TClipboard *clipboard = nullptr;
    return clipboard;
}

} // namespace

TClipboard *Clipboard()
{
    // A reference to the static pointer, so DoneClipboard can reset it and a later call makes a
    // new object.
    TClipboard *&clipboard = clipboardInstance();
    if (!clipboard)
        clipboard = TClipboard::Create();
    return clipboard;
}

void DoneClipboard()
{
    FreeAndNil(clipboardInstance());
}

QString TClipboard::AsText() const
{
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool TClipboard::HasFormat(int format) const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    // Both text numbers ask the same question; an unknown number is answered with false.
    switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT:
        return data->hasText();
    case CF_BITMAP:
        return data->hasImage();
    default:
        return false;
    }
}

void TClipboard::Clear()
{
    QGuiApplication::clipboard()->clear();
}

void TClipboard::Open()
{
    ++m_openCount;
}

void TClipboard::Close()
{
    if (m_openCount > 0)
        --m_openCount;
}

} // namespace kiv
