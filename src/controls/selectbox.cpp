/*
 * Turns a gradient panel into eight square grips whose side is the panel's border width. The
 * constructor sets that width and the colours, and both public placement calls end in placeLocked,
 * which moves the box while its canvas is locked. Paint works the grips out anew from the current
 * width, height and border width, so no grip positions are stored that could go stale after a
 * resize.
 */
#include "controls/selectbox.h"

#include "platform/classes/classbuilder.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"

#include <array>

namespace kiv {

using namespace Qt::StringLiterals;

void TSelectBox::describe(ClassBuilder<TSelectBox> &c)
{
    c.prop(u"RoundBlock"_s, &TSelectBox::RoundBlock, &TSelectBox::SetRoundBlock).defaultValue(true);
}

TSelectBox::TSelectBox(TComponent *owner)
    : TPanelGrad(owner)
{
    SetBorderStyle(bsNone);
    // This is both the side of a grip and the amount by which SurroundRect enlarges the box.
    SetBorderWidth(6);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    initColor(0xFF0000, false);
    SetColor1(0xFFFFFF);
    SetColor2(0xFF0000);
    SetGradKind(gkCenterRhomb);
    SetHotColor1(0xFFFFFF);
    SetHotColor2(0x30CF30);
}

void TSelectBox::SetRoundBlock(bool roundBlock)
{
    m_roundBlock = roundBlock;
    Invalidate();
}

void TSelectBox::placeLocked(int left, int top, int width, int height)
{
    TCanvas *canvas = Canvas();
    canvas->Lock();
    // Releases the lock on every way out of the function, an exception from a setter included.
    struct Unlock
    {
        TCanvas *canvas;
        ~Unlock() { canvas->Unlock(); }
    } unlock {canvas};
    SetWidth(0);
    SetHeight(0);
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

void TSelectBox::SurroundRect(int x, int y, int width, int height)
{
    // With a border width of 6, the rectangle 10, 20, 100, 50 gives a box at 7, 17 sized 106 by
    // 56, so each grip is centred on an edge. An odd width puts the spare pixel right and below: 5
    // gives 2 out on the left and 3 on the right.
    const int bw = BorderWidth();
    placeLocked(x - bw / 2, y - bw / 2, width + bw, height + bw);
}

void TSelectBox::PlaceAtRect(int x, int y, int width, int height)
{
    placeLocked(x, y, width, height);
}

// Corners and edge middles clockwise from the top-left corner. A gradient grip paints its right
// and bottom edges too, one pixel more than a plain one.
void TSelectBox::Paint(TCanvas *canvas)
{
    const int bw = BorderWidth();
    const int w = Width();
    const int h = Height();
    // Start of the middle grips: a width of 106 and grips of 6 give 53 - 3 = 50, so the grip spans
    // 50 to 56.
    const int a = w / 2 - bw / 2;
    const int b = h / 2 - bw / 2;
    const std::array<TRect, 8> grips {{
        {0, 0, bw, bw},
        {a, 0, a + bw, bw},
        {w - bw, 0, w, bw},
        {w - bw, b, w, b + bw},
        {w - bw, h - bw, w, h},
        {a, h - bw, a + bw, h},
        {0, h - bw, bw, h},
        {0, b, bw, b + bw},
    }};
    for (const TRect &grip : grips) {
        canvas->Brush()->SetColor(Color());
        DrawGradient(canvas, grip, Color1(), Color2(), GradKind(), GradDensityPercent());
    }
}

} // namespace kiv
