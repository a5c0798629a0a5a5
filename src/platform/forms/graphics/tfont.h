#pragma once

#include "platform/forms/graphics/graphicstypes.h"
#include "platform/forms/graphics/tgraphicsobject.h"

#include <QFont>
#include <QString>

namespace kiv {

// A font as stored forms describe it. Height is the character height in pixels at 96 dpi when
// negative (-11 is an 11-pixel character), the cell height when positive, and 0 for the
// default size; Size is the same in points. "default" and "MS Sans Serif" are the program's
// sans-serif font; "Arial", "Times New Roman" and "Courier New" resolve to metric-compatible
// families. Charset is kept and ignored.
class TFont : public TGraphicsObject
{
    KIV_CLASS(TFont, TGraphicsObject)

public:
    static void describe(ClassBuilder<TFont> &c);
    static const TypeInfo *charsetType();
    static std::span<const TIdentMapEntry> charsetIdents();

    TFont() = default;

    TFontCharset Charset() const { return m_charset; }
    void SetCharset(TFontCharset charset) { change(m_charset, charset); }
    TColor Color() const { return m_color; }
    void SetColor(TColor color) { change(m_color, color); }
    int Height() const { return m_height; }
    void SetHeight(int height) { change(m_height, height); }
    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { change(m_name, name); }
    TFontPitch Pitch() const { return m_pitch; }
    void SetPitch(TFontPitch pitch) { change(m_pitch, pitch); }
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style) { change(m_style, style); }

    void Assign(TPersistent *source) override;
    bool Equals(const TFont &other) const;

    // The Qt font: the family mapped, the size in pixels (never in points, so no screen's dots
    // per inch can change it).
    QFont toQFont() const;
    static QString mapFamily(const QString &name);

private:
    TFontCharset m_charset = DEFAULT_CHARSET;
    TColor m_color = clDefault;
    int m_height = 0;
    QString m_name = QStringLiteral("default");
    TFontPitch m_pitch = fpDefault;
    TFontStyles m_style;
};

} // namespace kiv
