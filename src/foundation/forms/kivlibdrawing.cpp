// The toolbox's drawing: text placed in a grid cell, and the shared scratch bitmap.
#include "foundation/forms/kivlibforms.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/trasterimage.h"

#include <algorithm>
#include <memory>

namespace kiv {

namespace kivlibdrawing {

struct SharedBitmap
{
    std::unique_ptr<TBitmap> bitmap;
    int users = 0;
};

SharedBitmap &shared()
{
    static SharedBitmap instance;
    return instance;
}

} // namespace kivlibdrawing

void DrawCellText(
    TCanvas *canvas, const TRect &rect, const QString &text, int horizontal, int vertical)
{
    if (!canvas || text.isEmpty())
        return;
    const int m = kCellTextMargin;
    // The margin is always kept on the right; on the left only by left-aligned text.
    TRect clip = rect;
    clip.Right -= m;
    int x = 0;
    if (horizontal == 0) {
        clip.Left += m;
        x = clip.Left;
    } else if (horizontal == 1) {
        x = clip.Right - canvas->TextWidth(text) - 1;
        clip.Right -= 1;
    } else {
        x = clip.Left + (clip.Right - clip.Left) / 2 - canvas->TextWidth(text) / 2;
    }
    int y = 0;
    if (vertical == 0) {
        clip.Top += m;
        y = clip.Top;
    } else if (vertical == 2) {
        clip.Bottom -= m;
        y = clip.Top;
    } else {
        y = clip.Top + (clip.Bottom - clip.Top) / 2 - canvas->TextHeight(text) / 2;
    }
    clip.Right = std::max(clip.Right, clip.Left);
    clip.Bottom = std::max(clip.Bottom, clip.Top);
    if (clip.isEmpty())
        return;
    canvas->TextRect(clip, x, y, text);
}

TBitmap *AcquireSharedBitmap()
{
    kivlibdrawing::SharedBitmap &shared = kivlibdrawing::shared();
    if (!shared.bitmap)
        shared.bitmap = std::make_unique<TBitmap>();
    ++shared.users;
    return shared.bitmap.get();
}

void ReleaseSharedBitmap()
{
    kivlibdrawing::SharedBitmap &shared = kivlibdrawing::shared();
    if (shared.users == 0)
        return;
    if (--shared.users == 0)
        shared.bitmap.reset();
}

} // namespace kiv
