#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/forms/graphics/graphicstypes.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace kiv {

class TBitmap;
class TCanvas;

// Pictures of one size, drawn by index (toolbar and menu glyphs, tree icons). A bitmap added as
// wide as several pictures gives several; AddMasked leaves out the pixels of the transparent
// colour (clOlive in the system's lists). Stored as the count and each picture as PNG.
class TCustomImageList : public TComponent
{
    KIV_CLASS(TCustomImageList, TComponent)

public:
    static void describe(ClassBuilder<TCustomImageList> &c);

    int Width() const { return m_width; }
    void SetWidth(int width);
    int Height() const { return m_height; }
    void SetHeight(int height);
    // How many pictures the list grows by; kept for stored forms, storage grows as it needs.
    int AllocBy() const { return m_allocBy; }
    void SetAllocBy(int allocBy) { m_allocBy = std::max(allocBy, 1); }
    int Count() const { return int(m_images.size()); }
    // The index of the first picture added; mask: its white pixels are left out (may be nil).
    int Add(TBitmap *image, TBitmap *mask);
    int AddMasked(TBitmap *image, TColor maskColor);
    void Delete(int index);
    void Clear();
    void Draw(TCanvas *canvas, int x, int y, int index, bool enabled = true) const;
    // A copy of the picture, transparent pixels included.
    void GetBitmap(int index, TBitmap *bitmap) const;
    const QImage &image(int index) const;

    void DefineProperties(TFiler *filer) override;

    TNotifyEvent OnChange;

protected:
    explicit TCustomImageList(TComponent *owner);

private:
    int addPictures(const QImage &picture);
    void changed();

    int m_width = 16;
    int m_height = 16;
    int m_allocBy = 4;
    std::vector<QImage> m_images;
};

class TImageList : public TCustomImageList
{
    KIV_CLASS(TImageList, TCustomImageList)

protected:
    using TCustomImageList::TCustomImageList;
};

} // namespace kiv
