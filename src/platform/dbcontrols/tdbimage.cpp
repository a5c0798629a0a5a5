/*
 * Turns the bytes of a binary field into a picture and back. dataChange decodes the field into
 * Picture, SetPicture obtains an edit before replacing Picture, and updateData encodes whatever
 * Picture holds when the link asks for the value.
 */
#include "platform/dbcontrols/tdbimage.h"

#include "platform/db/tbinaryfield.h"
#include "platform/forms/graphics/tgraphic.h"
#include "platform/forms/graphics/tpicture.h"
#include "platform/forms/graphics/trasterimage.h"

#include <QBuffer>
#include <QImage>

namespace kiv {

void TDBImage::describe(ClassBuilder<TDBImage> &c)
{
    describeDataLink(c);
    c.prop(QStringLiteral("Picture"), &TDBImage::Picture, &TDBImage::SetPicture).stored(false);
}

TDBImage::TDBImage(TComponent *owner)
    : TImage(owner)
{
    bindDataLink<&TDBImage::dataChange, &TDBImage::editingChange, &TDBImage::updateData>(this);
}

void TDBImage::dataChange(TObject *)
{
    const auto *field = dynamic_cast<const TBinaryField *>(Field());
    // A field that is not binary, a Null and undecodable bytes all end as a null image, which
    // removes the graphic below.
    const QImage image
        = field && !field->IsNull() ? QImage::fromData(field->bytesValue()) : QImage();
    m_showing = true;
    if (image.isNull())
        Picture()->SetGraphic(nullptr);
    else
        Picture()->Bitmap()->setImage(image);
    m_showing = false;
}

void TDBImage::SetPicture(TPicture *picture)
{
    // The edit comes first: starting it can show the record again, and dataChange would then
    // overwrite a picture assigned earlier.
    if (!userChanged())
        return;
    m_showing = true;
    Picture()->Assign(picture);
    m_showing = false;
}

bool TDBImage::valueIsEmpty() const
{
    const TGraphic *graphic = Picture()->Graphic();
    return !graphic || graphic->Empty();
}

QByteArray TDBImage::imageBytes() const
{
    // No bytes means there is no raster image to store: editorValue reports Null for it and
    // updateData clears the field.
    const auto *raster = dynamic_cast<const TRasterImage *>(Picture()->Graphic());
    if (!raster || raster->Empty())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    raster->image().save(&buffer, "BMP");
    return bytes;
}

Variant TDBImage::editorValue() const
{
    const QByteArray bytes = imageBytes();
    return bytes.isEmpty() ? Variant::null() : Variant(TBinaryField::bytesToText(bytes));
}

void TDBImage::updateData(TObject *)
{
    auto *field = dynamic_cast<TBinaryField *>(Field());
    const QByteArray bytes = imageBytes();
    if (!field)
        return;
    if (bytes.isEmpty())
        field->Clear();
    else
        field->setBytesValue(bytes);
}

} // namespace kiv
