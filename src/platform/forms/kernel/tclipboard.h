#pragma once

#include "platform/classes/tpersistent.h"

#include <QString>

namespace kiv {

// Clipboard format numbers the system asks HasFormat about.
inline constexpr int CF_TEXT = 1;
inline constexpr int CF_BITMAP = 2;
inline constexpr int CF_UNICODETEXT = 13;

// The system clipboard (Qt's), plain text only. Open and Close come in pairs (a grid copy opens it
// once for all its cells); a Close without an Open does nothing.
class TClipboard : public TPersistent
{
    KIV_CLASS(TClipboard, TPersistent)

public:
    QString AsText() const;
    void SetAsText(const QString &text);
    bool HasFormat(int format) const;
    void Clear();
    void Open();
    void Close();
    // How many Opens are not yet closed.
    int OpenCount() const { return m_openCount; }

protected:
    TClipboard() = default;

private:
    int m_openCount = 0;
};

// The clipboard object of the run, made on first use.
TClipboard *Clipboard();
// Frees it (the forms layer's shut-down).
void DoneClipboard();

} // namespace kiv
