/*
 * Describes a font's stored properties and converts them into a QFont. Sizes are kept only as a
 * pixel height, with points calculated from it on demand. toQFont starts from the application's
 * font and overrides what the properties specify, using mapFamily to replace stored family names;
 * charset and colour do not enter the result.
 */
#include "platform/forms/graphics/tfont.h"

#include <QGuiApplication>

#include <cmath>

namespace kiv {

namespace {

constexpr int kPixelsPerInch = 96;

struct FamilyMapping
{
    const char16_t *name;
    const char16_t *family; // nullptr: the program's sans-serif font
};
// Names are compared whole and without regard to case, so each variant needs an entry of its own.
constexpr FamilyMapping kFamilies[] = {
    {u"default", nullptr},
    {u"MS Sans Serif", nullptr},
    {u"MS Shell Dlg", nullptr},
    {u"MS Shell Dlg 2", nullptr},
    {u"Arial", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
};

} // namespace

void TFont::describe(ClassBuilder<TFont> &c)
{
    c.prop(QStringLiteral("Charset"), &TFont::Charset, &TFont::SetCharset)
        .type(charsetType())
        .defaultValue(DEFAULT_CHARSET);
    c.prop(QStringLiteral("Color"), &TFont::Color, &TFont::SetColor)
        .type(TypeInfoOfColor())
        .defaultValue(clDefault);
    c.prop(QStringLiteral("Height"), &TFont::Height, &TFont::SetHeight).noDefault();
    c.prop(QStringLiteral("Name"), &TFont::Name, &TFont::SetName);
    c.prop(QStringLiteral("Pitch"), &TFont::Pitch, &TFont::SetPitch).defaultValue(fpDefault);
    // Size is derived from Height, and storing it could lose precision: height -10 reads as 7.5,
    // rounded to 8 points, and setting 8 points gives height -11.
    c.prop(QStringLiteral("Size"), &TFont::Size, &TFont::SetSize).stored(false);
    c.prop(QStringLiteral("Style"), &TFont::Style, &TFont::SetStyle).defaultValue(TFontStyles {});
}

const TypeInfo *TFont::charsetType()
{
    // Static because callers receive its address; it stays valid for the rest of the program and
    // is not theirs to delete.
    static const TypeInfo info
        = TypeInfo::ordinal(QStringLiteral("TFontCharset"), tkInteger, TOrdType::otUByte, 0, 255);
    return &info;
}

std::span<const TIdentMapEntry> TFont::charsetIdents()
{
    static constexpr TIdentMapEntry kCharsets[] = {{u"ANSI_CHARSET", 0}, {u"DEFAULT_CHARSET", 1},
        {u"SYMBOL_CHARSET", 2}, {u"MAC_CHARSET", 77}, {u"SHIFTJIS_CHARSET", 128},
        {u"HANGEUL_CHARSET", 129}, {u"JOHAB_CHARSET", 130}, {u"GB2312_CHARSET", 134},
        {u"CHINESEBIG5_CHARSET", 136}, {u"GREEK_CHARSET", 161}, {u"TURKISH_CHARSET", 162},
        {u"VIETNAMESE_CHARSET", 163}, {u"HEBREW_CHARSET", 177}, {u"ARABIC_CHARSET", 178},
        {u"BALTIC_CHARSET", 186}, {u"RUSSIAN_CHARSET", 204}, {u"THAI_CHARSET", 222},
        {u"EASTEUROPE_CHARSET", 238}, {u"OEM_CHARSET", 255}};
    return kCharsets;
}

int TFont::Size() const
{
    // The minus sign turns the negative character height into positive points: -11 gives 8.25,
    // rounded to 8. A positive height therefore reads as a negative size.
    return int(std::lround(-double(m_height) * 72.0 / kPixelsPerInch));
}

void TFont::SetSize(int points)
{
    // Rounds to whole pixels: 8 points are 10.67 pixels, stored as -11. SetHeight fires Changed
    // only if that height differs from the current one.
    SetHeight(-int(std::lround(double(points) * kPixelsPerInch / 72.0)));
}

void TFont::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TFont::classInfo())) {
        const auto *font = static_cast<TFont *>(source);
        // Equal fonts, including the font itself, cause no notification.
        if (Equals(*font))
            return;
        // The members are written directly instead of through the setters, so that listeners get
        // one Changed after the whole font is copied, not one for each property with a half-copied
        // font.
        m_charset = font->m_charset;
        m_color = font->m_color;
        m_height = font->m_height;
        m_name = font->m_name;
        m_pitch = font->m_pitch;
        m_style = font->m_style;
        Changed();
        return;
    }
    // A null source or one that is not a font is left to the base class.
    TGraphicsObject::Assign(source);
}

bool TFont::Equals(const TFont &other) const
{
    return m_charset == other.m_charset && m_color == other.m_color && m_height == other.m_height
        && m_name == other.m_name && m_pitch == other.m_pitch && m_style == other.m_style;
}

// An empty result means that the application's family is to be kept; a name missing from the table
// is returned unchanged.
QString TFont::mapFamily(const QString &name)
{
    for (const FamilyMapping &mapping : kFamilies) {
        if (name.compare(QString::fromUtf16(mapping.name), Qt::CaseInsensitive) == 0)
            return mapping.family ? QString::fromUtf16(mapping.family) : QString();
    }
    return name;
}

QFont TFont::toQFont() const
{
    QFont font = QGuiApplication::font();
    const QString family = mapFamily(m_name);
    if (!family.isEmpty())
        font.setFamilies({family});
    // Zero keeps the application font's size. The sign is dropped because setPixelSize needs a
    // positive number.
    if (m_height != 0)
        font.setPixelSize(std::abs(m_height));
    font.setBold(m_style.contains(fsBold));
    font.setItalic(m_style.contains(fsItalic));
    font.setUnderline(m_style.contains(fsUnderline));
    font.setStrikeOut(m_style.contains(fsStrikeOut));
    if (m_pitch == fpFixed)
        font.setFixedPitch(true);
    return font;
}

} // namespace kiv
