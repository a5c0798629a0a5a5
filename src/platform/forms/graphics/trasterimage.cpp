/*
 * Keeps a picture in one QImage and moves it between files, program resources, streams and the
 * painter. New contents from loading, resizing or assigning go through setImage, which stores them
 * and notifies; drawing on the canvas changes the same image in place and notifies through
 * canvasChanged. Transparency is applied to a copy at drawing time, so the stored pixels keep
 * their colours. The bitmap and icon classes differ in how they wrap the encoded bytes.
 */
#include "platform/forms/graphics/trasterimage.h"

#include "platform/classes/tfiler.h"
#include "platform/core/stream.h"
#include "platform/forms/kernel/formsmessages.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace kiv {

namespace {

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage decode(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        throw EInvalidGraphic(QString::fromUtf16(formsmsg::kInvalidPictureData));
    // One pixel format for all decoded pictures, with 32 bits a pixel and room for alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Reads from the current position to the end, not from the start of the stream.
QByteArray streamBytes(TStream *stream)
{
    QByteArray bytes(qsizetype(stream->Size() - stream->Position()), Qt::Uninitialized);
    stream->ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

TRasterImage::TRasterImage() = default;

TRasterImage::~TRasterImage() = default;

void TRasterImage::SetSize(int width, int height)
{
    // Negative sizes count as 0. Both sides must be positive to get an image: 10 by 0 gives a null
    // one, whose width and height both read 0.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return;
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_ARGB32);
        resized.fill(Qt::white);
        if (!m_image.isNull()) {
            // The painter lives in this inner block so that it has finished with the image before
            // setImage shares it.
            QPainter painter(&resized);
            painter.drawImage(0, 0, m_image);
        }
    }
    setImage(resized);
}

TCanvas *TRasterImage::Canvas()
{
    if (!m_canvas) {
        m_canvas = std::make_unique<TCanvas>();
        // The canvas holds the address of the member, not of its pixels, so it stays valid when
        // setImage puts another image there.
        m_canvas->setImage(&m_image);
        m_canvas->OnChange = MakeMethod<&TRasterImage::canvasChanged>(this);
    }
    return m_canvas.get();
}

void TRasterImage::SetTransparentColor(TColor color)
{
    if (m_transparentColor == color)
        return;
    m_transparentColor = color;
    Changed();
}

TColor TRasterImage::EffectiveTransparentColor() const
{
    if (m_transparentColor != clDefault || m_image.isNull())
        return m_transparentColor;
    // Rows count from the top: in an image 16 high the bottom-left pixel is (0, 15). The mask
    // drops everything above the three colour bytes.
    return QColorToColor(m_image.pixelColor(0, m_image.height() - 1)) & 0xFFFFFF;
}

QImage TRasterImage::maskedImage() const
{
    if (!Transparent() || m_image.isNull())
        return m_image;
    // Writing through scanLine detaches this copy, so m_image is left as it was.
    QImage masked = m_image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorToQColor(EffectiveTransparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            // Alpha is ignored in the comparison, so a half-transparent pixel of the key colour
            // goes too. Zero is a fully transparent pixel.
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
        }
    }
    return masked;
}

void TRasterImage::Draw(QPainter &painter, const QRect &target) const
{
    if (m_image.isNull())
        return;
    // The image is scaled to fill the target when their sizes differ.
    painter.drawImage(target, maskedImage());
}

void TRasterImage::LoadFromFile(const QString &fileName)
{
    QImage image;
    if (!image.load(fileName))
        throw EInvalidGraphic(QString::fromUtf16(formsmsg::kCannotReadPicture).arg(fileName));
    setImage(image.convertToFormat(QImage::Format_ARGB32));
}

void TRasterImage::SaveToFile(const QString &fileName) const
{
    if (!m_image.save(fileName))
        throw EInvalidGraphic(QString::fromUtf16(formsmsg::kCannotWritePicture).arg(fileName));
}

void TRasterImage::LoadFromResourceName(const QString &name)
{
    // The order matters: a PNG wins over a BMP of the same name.
    for (const char *suffix : {".png", ".bmp"}) {
        const QString path = QStringLiteral(":/glyphs/") + name + QLatin1String(suffix);
        if (QFile::exists(path)) {
            LoadFromFile(path);
            return;
        }
    }
    throw EResNotFound(QString::fromUtf16(formsmsg::kResourceNotFound).arg(name));
}

void TRasterImage::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TRasterImage::classInfo())) {
        const auto *other = static_cast<TRasterImage *>(source);
        // Set without a notification of its own, as setImage below sends one once the new pixels
        // are in.
        m_transparentColor = other->m_transparentColor;
        SetTransparent(other->Transparent());
        setImage(other->m_image);
        return;
    }
    if (!source) {
        setImage(QImage());
        return;
    }
    TGraphic::Assign(source);
}

void TRasterImage::DefineProperties(TFiler *filer)
{
    filer->DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream *stream) { LoadData(streamBytes(stream)); },
        [this](TStream *stream) {
            const QByteArray data = SaveData();
            stream->WriteBuffer(data.constData(), data.size());
        },
        !Empty());
}

void TRasterImage::canvasChanged(TObject *)
{
    Changed();
}

void TRasterImage::setImage(const QImage &image)
{
    m_image = image;
    Changed();
}

QByteArray TBitmap::SaveData() const
{
    const QByteArray file = encode(m_image, dataFormat());
    // A file of 1078 bytes (0x436) gets the prefix 36 04 00 00, which makes 1082 bytes in all.
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(qint32(file.size()), data.data());
    return data + file;
}

void TBitmap::LoadData(const QByteArray &data)
{
    if (data.size() < 4)
        throw EInvalidGraphic(QString::fromUtf16(formsmsg::kInvalidPictureData));
    const qint32 size = qFromLittleEndian<qint32>(data.constData());
    // The length check above keeps the subtraction from going negative. With 10 bytes of data a
    // size up to 6 passes; bytes after the stated size are ignored.
    if (size < 0 || size > data.size() - 4)
        throw EInvalidGraphic(QString::fromUtf16(formsmsg::kInvalidPictureData));
    setImage(decode(data.mid(4, size)));
}

QByteArray TIcon::SaveData() const
{
    // No size prefix here, unlike the bitmap; PNG also keeps the alpha channel.
    return encode(m_image, dataFormat());
}

void TIcon::LoadData(const QByteArray &data)
{
    setImage(decode(data));
}

} // namespace kiv
