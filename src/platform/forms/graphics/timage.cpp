/*
 * Shows a picture inside a control and keeps the two in step. Changes to the picture arrive in
 * pictureChanged, which reapplies transparency, resizes the control if it sizes itself, and asks
 * for a repaint. Paint then draws the graphic into the rectangle that destination works out from
 * the stretch, centre and proportional flags.
 */
#include "platform/forms/graphics/timage.h"

#include "platform/forms/graphics/tpicture.h"

#include <QPainter>

namespace kiv {

void TImage::describe(ClassBuilder<TImage> &c)
{
    c.prop(QStringLiteral("Center"), &TImage::Center, &TImage::SetCenter).defaultValue(false);
    c.prop(QStringLiteral("Picture"), &TImage::Picture, &TImage::SetPicture);
    c.prop(QStringLiteral("Proportional"), &TImage::Proportional, &TImage::SetProportional)
        .defaultValue(false);
    c.prop(QStringLiteral("Stretch"), &TImage::Stretch, &TImage::SetStretch).defaultValue(false);
    c.prop(QStringLiteral("Transparent"), &TImage::Transparent, &TImage::SetTransparent)
        .defaultValue(false);
}

TImage::TImage(TComponent *owner)
    : TGraphicControl(owner)
    , m_picture(std::make_unique<TPicture>())
{
    m_picture->OnChange = MakeMethod<&TImage::pictureChanged>(this);
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetPicture(TPicture *picture)
{
    m_picture->Assign(picture);
}

void TImage::pictureChanged(TObject *)
{
    // A newly assigned graphic brings its own flag, so the control's setting is applied again.
    // SetTransparent does nothing when the flag already matches, which ends the recursion should
    // its notification lead back here.
    if (TGraphic *graphic = m_picture->Graphic())
        graphic->SetTransparent(m_transparent);
    if (AutoSize())
        AdjustSize();
    Invalidate();
}

void TImage::SetStretch(bool stretch)
{
    m_stretch = stretch;
    Invalidate();
}

void TImage::SetCenter(bool center)
{
    m_center = center;
    Invalidate();
}

void TImage::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    if (TGraphic *graphic = m_picture->Graphic())
        graphic->SetTransparent(transparent);
    Invalidate();
}

void TImage::SetProportional(bool proportional)
{
    m_proportional = proportional;
    Invalidate();
}

TCanvas *TImage::Canvas()
{
    TBitmap *bitmap = m_picture->Bitmap();
    // An empty bitmap gets the control's current size, at least 1 by 1 so that there is something
    // to draw on. A bitmap with content keeps its size.
    if (bitmap->Empty())
        bitmap->SetSize(std::max(Width(), 1), std::max(Height(), 1));
    return bitmap->Canvas();
}

void TImage::AdjustSize()
{
    // Without a picture to measure, or while loading, the control keeps its bounds.
    if (isLoading() || !m_picture->Graphic() || m_picture->Graphic()->Empty())
        return;
    SetBounds(Left(), Top(), m_picture->Width(), m_picture->Height());
}

QRect TImage::destination() const
{
    const int pictureWidth = m_picture->Width();
    const int pictureHeight = m_picture->Height();
    int width = pictureWidth;
    int height = pictureHeight;
    // Proportional alone only shrinks a picture that is too large; together with stretch it
    // enlarges too.
    if (m_stretch || (m_proportional && (width > Width() || height > Height()))) {
        width = Width();
        height = Height();
        if (m_proportional && pictureWidth > 0 && pictureHeight > 0) {
            // The smaller ratio makes both sides fit: a 200 by 100 picture in a 100 by 100 control
            // scales by 0.5 to 100 by 50, and centring puts its top at 25.
            const double scale
                = std::min(double(Width()) / pictureWidth, double(Height()) / pictureHeight);
            width = int(pictureWidth * scale);
            height = int(pictureHeight * scale);
        }
    }
    // The offset is negative when an unscaled picture is larger than the control, so its middle
    // stays visible.
    const int left = m_center ? (Width() - width) / 2 : 0;
    const int top = m_center ? (Height() - height) / 2 : 0;
    return QRect(left, top, width, height);
}

void TImage::Paint(TCanvas *canvas)
{
    TGraphic *graphic = m_picture->Graphic();
    QPainter *painter = canvas->painter();
    // The graphic draws with a QPainter, so a canvas that has only an image gets nothing.
    if (!graphic || graphic->Empty() || !painter)
        return;
    graphic->Draw(*painter, destination());
}

} // namespace kiv
