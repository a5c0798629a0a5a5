/*
 * Owns one graphic and reports both its replacement and later edits inside it through OnChange.
 * Assigning, loading from a file and reading stored data all build a complete new graphic first
 * and then pass it to adopt, the one place where the graphic is replaced. If building fails with
 * an exception, the previous graphic is therefore still in place.
 */
#include "platform/forms/graphics/tpicture.h"

#include "platform/classes/tfiler.h"
#include "platform/core/stream.h"
#include "platform/forms/kernel/formsmessages.h"

#include <QFileInfo>

namespace kiv {

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::SetGraphic(TGraphic *graphic)
{
    if (!graphic) {
        adopt(nullptr);
        return;
    }
    // The new object is made from the run-time class, so an icon stays an icon. The copy is
    // finished before adopt frees the old graphic, which makes it possible to pass this picture's
    // own graphic.
    std::unique_ptr<TGraphic> copy(static_cast<TGraphic *>(graphic->ClassType()->createObject()));
    copy->Assign(graphic);
    adopt(std::move(copy));
}

template<class T> T *TPicture::graphicOf()
{
    // A graphic of another kind is dropped, not converted: the caller gets an empty one, and
    // OnChange fires. Asking for Bitmap while an icon is held thus loses the icon.
    if (!m_graphic || !m_graphic->InheritsFrom(T::classInfo()))
        adopt(std::make_unique<T>());
    return static_cast<T *>(m_graphic.get());
}

TBitmap *TPicture::Bitmap()
{
    return graphicOf<TBitmap>();
}

TIcon *TPicture::Icon()
{
    return graphicOf<TIcon>();
}

void TPicture::LoadFromFile(const QString &fileName)
{
    std::unique_ptr<TGraphic> graphic;
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("ico"), Qt::CaseInsensitive) == 0)
        graphic = std::make_unique<TIcon>();
    else
        graphic = std::make_unique<TBitmap>();
    graphic->LoadFromFile(fileName);
    adopt(std::move(graphic));
}

void TPicture::SaveToFile(const QString &fileName) const
{
    if (m_graphic)
        m_graphic->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent *source)
{
    if (!source) {
        adopt(nullptr);
        return;
    }
    if (source->InheritsFrom(TPicture::classInfo())) {
        SetGraphic(static_cast<TPicture *>(source)->Graphic());
        return;
    }
    if (source->InheritsFrom(TGraphic::classInfo())) {
        SetGraphic(static_cast<TGraphic *>(source));
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::DefineProperties(TFiler *filer)
{
    const auto read = [this](TStream *stream) {
        std::uint8_t length = 0;
        stream->ReadBuffer(&length, 1);
        QByteArray name(length, Qt::Uninitialized);
        stream->ReadBuffer(name.data(), length);
        const ClassInfo *cls = nullptr;
        // The stored name picks the class from these two alone; a further kind of graphic must be
        // added here to be readable.
        for (const ClassInfo *candidate : {TBitmap::classInfo(), TIcon::classInfo()}) {
            if (candidate->nameIs(QString::fromLatin1(name)))
                cls = candidate;
        }
        if (!cls)
            throw EInvalidGraphic(
                QString::fromUtf16(formsmsg::kUnknownPictureClass).arg(QString::fromLatin1(name)));
        std::unique_ptr<TGraphic> graphic(static_cast<TGraphic *>(cls->createObject()));
        // The graphic's data has no length of its own here: it is everything up to the end of the
        // stream.
        QByteArray data(qsizetype(stream->Size() - stream->Position()), Qt::Uninitialized);
        stream->ReadBuffer(data.data(), data.size());
        graphic->LoadData(data);
        adopt(std::move(graphic));
    };
    const auto write = [this](TStream *stream) {
        const QByteArray name = m_graphic->ClassName().toLatin1();
        const auto length = std::uint8_t(name.size());
        stream->WriteBuffer(&length, 1);
        stream->WriteBuffer(name);
        stream->WriteBuffer(m_graphic->SaveData());
    };
    // The last argument is false without a graphic or with an empty one; write uses m_graphic
    // unchecked and relies on that.
    filer->DefineBinaryProperty(
        QStringLiteral("Data"), read, write, m_graphic && !m_graphic->Empty());
}

void TPicture::adopt(std::unique_ptr<TGraphic> graphic)
{
    m_graphic = std::move(graphic);
    // Each new graphic needs its own hook, or drawing on it would go unreported.
    if (m_graphic)
        m_graphic->OnChange = MakeMethod<&TPicture::graphicChanged>(this);
    changed();
}

void TPicture::graphicChanged(TObject *)
{
    changed();
}

void TPicture::changed()
{
    OnChange(this);
}

} // namespace kiv
