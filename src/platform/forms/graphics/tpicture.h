#pragma once

#include "platform/classes/event.h"
#include "platform/forms/graphics/trasterimage.h"

#include <memory>

namespace kiv {

// The picture of an image control: one graphic of any kind. Bitmap and Icon make the graphic of
// that kind when it is another. Stored data is the graphic's class name (a length byte and the
// name) followed by the graphic's own data.
class TPicture : public TPersistent
{
    KIV_CLASS(TPicture, TPersistent)

public:
    TPicture();
    ~TPicture() override;

    TGraphic *Graphic() const { return m_graphic.get(); }
    // Takes a copy of the graphic (nil empties the picture).
    void SetGraphic(TGraphic *graphic);
    TBitmap *Bitmap();
    TIcon *Icon();
    int Width() const { return m_graphic ? m_graphic->Width() : 0; }
    int Height() const { return m_graphic ? m_graphic->Height() : 0; }

    // ".ico" files become icons, anything else a bitmap.
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;

    TNotifyEvent OnChange;

private:
    void adopt(std::unique_ptr<TGraphic> graphic);
    void graphicChanged(TObject *sender);
    void changed();
    template<class T> T *graphicOf();

    std::unique_ptr<TGraphic> m_graphic;
};

} // namespace kiv
