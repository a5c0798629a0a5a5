#pragma once

#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tgraphic.h"

#include <QImage>

#include <memory>

namespace kiv {

class TFiler;

// A picture held as an image, with a canvas that draws into it. When Transparent, the pixels of
// TransparentColor are left out when it is drawn; clDefault takes the colour of the bottom-left
// pixel, as the class library did.
class TRasterImage : public TGraphic
{
    KIV_CLASS(TRasterImage, TGraphic)

public:
    ~TRasterImage() override;

    bool Empty() const override { return m_image.isNull(); }
    int Width() const override { return m_image.width(); }
    int Height() const override { return m_image.height(); }
    void SetWidth(int width) override { SetSize(width, Height()); }
    void SetHeight(int height) override { SetSize(Width(), height); }
    // Keeps what fits and fills new room with white.
    void SetSize(int width, int height);

    TCanvas *Canvas();
    TColor TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(TColor color);
    // The colour TransparentColor stands for.
    TColor EffectiveTransparentColor() const;

    void Draw(QPainter &painter, const QRect &target) const override;
    void LoadFromFile(const QString &fileName) override;
    void SaveToFile(const QString &fileName) const override;
    // A picture of the program's resources: ":/glyphs/" + the name + ".png" or ".bmp" (glyphs
    // such as "KIVGPLUS"); raises EResNotFound.
    void LoadFromResourceName(const QString &name);
    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    // The image with the transparent colour's pixels cleared when Transparent.
    QImage maskedImage() const;

protected:
    TRasterImage();

    // The format SaveData writes.
    virtual const char *dataFormat() const = 0;

    QImage m_image;

private:
    void canvasChanged(TObject *sender);

    std::unique_ptr<TCanvas> m_canvas;
    TColor m_transparentColor = clDefault;
};

// A bitmap. Its stored data is the size of a BMP file (four bytes, little-endian) and the file.
class TBitmap : public TRasterImage
{
    KIV_CLASS(TBitmap, TRasterImage)

public:
    TBitmap() = default;

    QByteArray SaveData() const override;
    void LoadData(const QByteArray &data) override;

protected:
    const char *dataFormat() const override { return "BMP"; }
};

// An icon: drawn with its own transparency; its stored data is the icon file itself.
class TIcon : public TRasterImage
{
    KIV_CLASS(TIcon, TRasterImage)

public:
    TIcon() = default;

    QByteArray SaveData() const override;
    void LoadData(const QByteArray &data) override;

protected:
    const char *dataFormat() const override { return "PNG"; }
};

} // namespace kiv
