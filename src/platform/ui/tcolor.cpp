/*
 * Turns symbolic colour numbers into real RGB values and converts between them and QColor.
 * ColorToRGB looks a system colour up in a table of palette roles and reads it from the installed
 * palette, the application's palette or the table's fixed value, in that order. The installed
 * palette is a process-wide pointer read at each lookup, so colours resolved earlier do not follow
 * a later change.
 */
#include "platform/ui/tcolor.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace kiv {

namespace {

struct SystemColorSource
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    TColor classic; // used when no application object exists
};

// Indexed by the system colour's number.
constexpr std::array<SystemColorSource, 25> kSystemColors {{
    {QPalette::Active, QPalette::Window, RGBToColor(212, 208, 200)}, // scroll bar
    {QPalette::Active, QPalette::Dark, RGBToColor(58, 110, 165)}, // background
    {QPalette::Active, QPalette::Highlight, RGBToColor(10, 36, 106)}, // active caption
    {QPalette::Inactive, QPalette::Mid, RGBToColor(128, 128, 128)}, // inactive caption
    {QPalette::Active, QPalette::Window, RGBToColor(212, 208, 200)}, // menu
    {QPalette::Active, QPalette::Base, RGBToColor(255, 255, 255)}, // window
    {QPalette::Active, QPalette::Shadow, RGBToColor(0, 0, 0)}, // window frame
    {QPalette::Active, QPalette::WindowText, RGBToColor(0, 0, 0)}, // menu text
    {QPalette::Active, QPalette::Text, RGBToColor(0, 0, 0)}, // window text
    {QPalette::Active, QPalette::HighlightedText, RGBToColor(255, 255, 255)}, // caption text
    {QPalette::Active, QPalette::Window, RGBToColor(212, 208, 200)}, // active border
    {QPalette::Inactive, QPalette::Window, RGBToColor(212, 208, 200)}, // inactive border
    {QPalette::Active, QPalette::Dark, RGBToColor(128, 128, 128)}, // app work space
    {QPalette::Active, QPalette::Highlight, RGBToColor(10, 36, 106)}, // highlight
    {QPalette::Active, QPalette::HighlightedText, RGBToColor(255, 255, 255)}, // highlight text
    {QPalette::Active, QPalette::Button, RGBToColor(212, 208, 200)}, // button face
    {QPalette::Active, QPalette::Dark, RGBToColor(128, 128, 128)}, // button shadow
    {QPalette::Disabled, QPalette::Text, RGBToColor(128, 128, 128)}, // grey text
    {QPalette::Active, QPalette::ButtonText, RGBToColor(0, 0, 0)}, // button text
    {QPalette::Inactive, QPalette::WindowText, RGBToColor(212, 208, 200)}, // inactive caption text
    {QPalette::Active, QPalette::Light, RGBToColor(255, 255, 255)}, // button highlight
    {QPalette::Active, QPalette::Shadow, RGBToColor(64, 64, 64)}, // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, RGBToColor(212, 208, 200)}, // 3D light
    {QPalette::Active, QPalette::ToolTipText, RGBToColor(0, 0, 0)}, // info text
    {QPalette::Active, QPalette::ToolTipBase, RGBToColor(255, 255, 225)}, // info background
}};

// The palette is not copied: it must stay alive while installed, and edits to it show at the next
// lookup.
const QPalette *&installedPalette()
{
    static const QPalette *palette = nullptr;
    return palette;
}

} // namespace

void setColorPalette(const QPalette *palette)
{
    installedPalette() = palette;
}

ScopedColorPalette::ScopedColorPalette(const QPalette &palette)
    : m_previous(installedPalette())
{
    installedPalette() = &palette;
}

ScopedColorPalette::~ScopedColorPalette()
{
    installedPalette() = m_previous;
}

// For example clBtnFace is 0x8000000F: it is negative, its low byte gives row 15, and without an
// application the result is RGB 212, 208, 200, stored as 0xC8D0D4. clNone and clDefault are
// positive and pass through unchanged.
TColor ColorToRGB(TColor color)
{
    if (!IsSystemColor(color))
        return color;
    const auto index = static_cast<std::size_t>(color & 0xFF);
    // The low byte can reach 255 but the table ends at 24; numbers beyond it resolve to black.
    if (index >= kSystemColors.size())
        return clBlack;
    const SystemColorSource &source = kSystemColors[index];
    if (const QPalette *palette = installedPalette())
        return QColorToColor(palette->color(source.group, source.role));
    // A plain QCoreApplication, or none at all, has no GUI palette to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return source.classic;
    return QColorToColor(QGuiApplication::palette().color(source.group, source.role));
}

QColor ColorToQColor(TColor color)
{
    // Both symbolic values must be caught before the bytes are split: clNone would otherwise paint
    // as white and clDefault as black.
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return QColor();
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor &color)
{
    // An invalid QColor reads as black, so it is tested before its components are used.
    if (!color.isValid())
        return clDefault;
    // Only full transparency is kept, as clNone. Partial alpha is lost: half-transparent red
    // becomes plain clRed.
    if (color.alpha() == 0)
        return clNone;
    return RGBToColor(color.red(), color.green(), color.blue());
}

} // namespace kiv
