// The toolbox's drawing: text placed in a grid cell, and the shared scratch bitmap.
#include "foundation/forms/kivlibforms.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/trasterimage.h"

#include <QRegularExpression>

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

QStringList CellTextLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    return text.split(breaks);
}

void DrawCellText(
    TCanvas *canvas, const TRect &rect, const QString &text, int horizontal, int vertical)
{
    if (!canvas || text.isEmpty())
        return;
    const int m = kCellTextMargin;
    // A title's line breaks (CR, as the metadata writes them) start new lines: drawn as one
    // line Qt would drop them and glue the words.
    const QStringList lines = CellTextLines(text);
    // The margin is always kept on the right; on the left only by left-aligned text.
    TRect clip = rect;
    clip.Right -= m;
    if (horizontal == 0)
        clip.Left += m;
    else if (horizontal == 1)
        clip.Right -= 1;
    int y = 0;
    const int lineHeight = canvas->TextHeight(lines.first());
    if (vertical == 0) {
        clip.Top += m;
        y = clip.Top;
    } else if (vertical == 2) {
        clip.Bottom -= m;
        y = clip.Top;
    } else {
        y = clip.Top + (clip.Bottom - clip.Top) / 2 - lineHeight * int(lines.size()) / 2;
    }
    clip.Right = std::max(clip.Right, clip.Left);
    clip.Bottom = std::max(clip.Bottom, clip.Top);
    if (clip.isEmpty())
        return;
    for (const QString &line : lines) {
        int x = clip.Left;
        if (horizontal == 1)
            x = clip.Right - canvas->TextWidth(line);
        else if (horizontal != 0)
            x = rect.Left + (rect.Right - m - rect.Left) / 2 - canvas->TextWidth(line) / 2;
        if (!line.isEmpty())
            canvas->TextRect(clip, x, y, line);
        y += lineHeight;
    }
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
