/*
 * Keeps a list of equally sized pictures, cut from bitmaps, and draws them by index or stores them
 * with the component. Add and AddMasked first turn a mask or a mask colour into transparent
 * pixels, then share addPictures, which does the cutting. Changing the width or height empties the
 * list. Stored data is a count followed by a length and PNG bytes for each picture, the numbers
 * being 32-bit little-endian.
 */
#include "platform/forms/graphics/timagelist.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tfiler.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/forms/kernel/formsmessages.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

namespace kiv {

namespace {

void writeInt(TStream *stream, qint32 value)
{
    char bytes[4];
    // The fixed byte order keeps stored data the same on every machine; readInt is its
    // counterpart.
    qToLittleEndian<qint32>(value, bytes);
    stream->WriteBuffer(bytes, 4);
}

qint32 readInt(TStream *stream)
{
    char bytes[4];
    stream->ReadBuffer(bytes, 4);
    return qFromLittleEndian<qint32>(bytes);
}

} // namespace

void TCustomImageList::describe(ClassBuilder<TCustomImageList> &c)
{
    c.prop(QStringLiteral("Height"), &TCustomImageList::Height, &TCustomImageList::SetHeight)
        .defaultValue(16);
    c.prop(QStringLiteral("Width"), &TCustomImageList::Width, &TCustomImageList::SetWidth)
        .defaultValue(16);
    c.prop(QStringLiteral("AllocBy"), &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy)
        .defaultValue(4);
    c.prop(QStringLiteral("OnChange"), &TCustomImageList::OnChange);
}

TCustomImageList::TCustomImageList(TComponent *owner)
    : TComponent(owner)
{ }

void TCustomImageList::SetWidth(int width)
{
    width = std::max(width, 1);
    if (m_width == width)
        return;
    m_width = width;
    // The pictures were cut to the old size, so they are dropped. The size must therefore be set
    // before pictures are added or loaded.
    Clear();
}

void TCustomImageList::SetHeight(int height)
{
    height = std::max(height, 1);
    if (m_height == height)
        return;
    m_height = height;
    Clear();
}

const QImage &TCustomImageList::image(int index) const
{
    // Callers depend on this check to raise EListError before they touch the vector.
    if (index < 0 || index >= Count())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_images[size_t(index)];
}

// Cuts the picture into pieces of the list's width (one when it is narrower).
int TCustomImageList::addPictures(const QImage &picture)
{
    const int first = Count();
    // A picture 70 wide in a list 16 wide gives 4 pieces, and the last 6 columns are left out; one
    // 10 wide gives 0, raised to 1.
    const int pieces = std::max(picture.width() / m_width, 1);
    for (int i = 0; i < pieces; ++i) {
        QImage piece(m_width, m_height, QImage::Format_ARGB32);
        // Whatever the picture does not cover, such as rows below a low picture, stays
        // transparent.
        piece.fill(Qt::transparent);
        QPainter painter(&piece);
        // Copies pixels together with their alpha instead of blending them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture, i * m_width, 0, m_width, m_height);
        // Painting ends before the piece is copied into the list, as an image should not be copied
        // while a painter is active on it.
        painter.end();
        m_images.push_back(piece);
    }
    // One notification covers all the pieces; the index returned is that of the first.
    changed();
    return first;
}

int TCustomImageList::Add(TBitmap *image, TBitmap *mask)
{
    if (!image || image->Empty())
        return -1;
    QImage picture = image->image().convertToFormat(QImage::Format_ARGB32);
    if (mask && !mask->Empty()) {
        const QImage bits = mask->image().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < std::min(picture.height(), bits.height()); ++y) {
            // scanLine detaches the image from shared data, so the caller's bitmap is not altered.
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            const auto *maskLine = reinterpret_cast<const QRgb *>(bits.constScanLine(y));
            for (int x = 0; x < std::min(picture.width(), bits.width()); ++x) {
                // White in the mask, whatever its alpha, makes the pixel fully transparent; other
                // mask colours leave it as it is. Pixels beyond the mask's edges are kept too.
                if ((maskLine[x] & 0xFFFFFF) == 0xFFFFFF)
                    line[x] = 0;
            }
        }
    }
    return addPictures(picture);
}

int TCustomImageList::AddMasked(TBitmap *image, TColor maskColor)
{
    if (!image || image->Empty())
        return -1;
    // Works on a copy so that the caller's bitmap keeps its own transparency settings.
    TBitmap masked;
    masked.Assign(image);
    masked.SetTransparentColor(maskColor);
    masked.SetTransparent(true);
    return addPictures(masked.maskedImage());
}

void TCustomImageList::Delete(int index)
{
    // Called only for its range check, since erasing at a bad index would be undefined. Later
    // pictures move down by one index.
    image(index);
    m_images.erase(m_images.begin() + index);
    changed();
}

void TCustomImageList::Clear()
{
    if (m_images.empty())
        return;
    m_images.clear();
    changed();
}

void TCustomImageList::Draw(TCanvas *canvas, int x, int y, int index, bool enabled) const
{
    QPainter *painter = canvas ? canvas->painter() : nullptr;
    // A bad index draws nothing here, whereas image() raises an error.
    if (index < 0 || index >= Count())
        return;
    if (painter) {
        // Saving and restoring keeps the reduced opacity of a disabled picture out of later
        // drawing.
        painter->save();
        if (!enabled)
            painter->setOpacity(0.4);
        painter->drawImage(x, y, m_images[size_t(index)]);
        painter->restore();
        return;
    }
    // A bitmap's canvas: draw through a canvas of its own image.
    TBitmap picture;
    picture.setImage(m_images[size_t(index)]);
    picture.SetTransparent(false);
    if (canvas)
        canvas->Draw(x, y, &picture);
}

void TCustomImageList::GetBitmap(int index, TBitmap *bitmap) const
{
    // A bad index raises EListError, but with no bitmap given the index is not looked at.
    if (bitmap)
        bitmap->setImage(image(index));
}

void TCustomImageList::DefineProperties(TFiler *filer)
{
    TComponent::DefineProperties(filer);
    const auto read = [this](TStream *stream) {
        m_images.clear();
        const qint32 count = readInt(stream);
        for (qint32 i = 0; i < count; ++i) {
            const qint32 size = readInt(stream);
            // The length is checked against the bytes left before the buffer is allocated: 500
            // with 120 bytes remaining raises EReadError, as does a negative length.
            if (size < 0 || size > stream->Size() - stream->Position())
                throw EReadError(QString::fromUtf16(formsmsg::kInvalidImageListData));
            QByteArray bytes(size, Qt::Uninitialized);
            stream->ReadBuffer(bytes.data(), size);
            QImage picture;
            if (!picture.loadFromData(bytes, "PNG"))
                throw EReadError(QString::fromUtf16(formsmsg::kInvalidImageListData));
            // Gives loaded pictures the same pixel format as those cut by addPictures.
            m_images.push_back(picture.convertToFormat(QImage::Format_ARGB32));
        }
        changed();
    };
    const auto write = [this](TStream *stream) {
        writeInt(stream, qint32(m_images.size()));
        for (const QImage &picture : m_images) {
            // Each picture is encoded in memory first because its length has to be written ahead
            // of its bytes.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            writeInt(stream, qint32(bytes.size()));
            stream->WriteBuffer(bytes);
        }
    };
    // The last argument tells the filer whether there are pictures to write.
    filer->DefineBinaryProperty(QStringLiteral("Bitmap"), read, write, !m_images.empty());
}

void TCustomImageList::changed()
{
    OnChange(this);
}

} // namespace kiv
