#pragma once

#include <QColor>

class QPalette;

#include <cstdint>

namespace kiv {

// A colour as the system stores it: $00BBGGRR, red in the low byte. System colours, clNone and
// clDefault stay symbolic until drawn; arithmetic works on these integers, and only painting turns
// them into QColor.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor systemColor(int index)
{
    return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index));
}

inline constexpr TColor clScrollBar = systemColor(0);
inline constexpr TColor clBackground = systemColor(1);
inline constexpr TColor clActiveCaption = systemColor(2);
inline constexpr TColor clInactiveCaption = systemColor(3);
inline constexpr TColor clMenu = systemColor(4);
inline constexpr TColor clWindow = systemColor(5);
inline constexpr TColor clWindowFrame = systemColor(6);
inline constexpr TColor clMenuText = systemColor(7);
inline constexpr TColor clWindowText = systemColor(8);
inline constexpr TColor clCaptionText = systemColor(9);
inline constexpr TColor clActiveBorder = systemColor(10);
inline constexpr TColor clInactiveBorder = systemColor(11);
inline constexpr TColor clAppWorkSpace = systemColor(12);
inline constexpr TColor clHighlight = systemColor(13);
inline constexpr TColor clHighlightText = systemColor(14);
inline constexpr TColor clBtnFace = systemColor(15);
inline constexpr TColor clBtnShadow = systemColor(16);
inline constexpr TColor clGrayText = systemColor(17);
inline constexpr TColor clBtnText = systemColor(18);
inline constexpr TColor clInactiveCaptionText = systemColor(19);
inline constexpr TColor clBtnHighlight = systemColor(20);
inline constexpr TColor cl3DDkShadow = systemColor(21);
inline constexpr TColor cl3DLight = systemColor(22);
inline constexpr TColor clInfoText = systemColor(23);
inline constexpr TColor clInfoBk = systemColor(24);

inline constexpr bool IsSystemColor(TColor color)
{
    return color < 0;
}

inline constexpr TColor RGBToColor(int red, int green, int blue)
{
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
inline constexpr int GetRValue(TColor color)
{
    return color & 0xFF;
}
inline constexpr int GetGValue(TColor color)
{
    return (color >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColor color)
{
    return (color >> 16) & 0xFF;
}

// A system colour resolved through the palette in use (see setColorPalette); every other colour
// is returned as it is.
TColor ColorToRGB(TColor color);

// The palette system colours resolve through: the one set here, else the application's when a
// QGuiApplication exists, else a fixed classic palette. Not owned; nullptr restores the default.
void setColorPalette(const QPalette *palette);

// Sets a palette for the lifetime of the object and restores the previous one after.
class ScopedColorPalette
{
public:
    explicit ScopedColorPalette(const QPalette &palette);
    ~ScopedColorPalette();
    ScopedColorPalette(const ScopedColorPalette &) = delete;
    ScopedColorPalette &operator=(const ScopedColorPalette &) = delete;

private:
    const QPalette *m_previous;
};

// clNone gives a transparent colour and clDefault an invalid one (the painter's own default
// applies); system colours are resolved first.
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor &color);

} // namespace kiv
