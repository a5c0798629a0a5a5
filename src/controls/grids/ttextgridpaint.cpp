// The painting primitives of the text grid.

#include "controls/grids/ttextgrid.h"
#include "controls/text/fittext.h"
#include "controls/text/ttextvector.h"
#include "foundation/forms/kivlibforms.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/timagelist.h"

#include <optional>

namespace kiv {

namespace {

// A whole decimal number ("12", "-3"); nothing for "12a", "" or a number beyond int.
std::optional<int> wholeNumber(const QString &text)
{
    // Both "" and a lone "-" stop here, as no digit follows: for "-" i is 1 and so is the size.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    if (i >= text.size())
        return std::nullopt;
    // The digits are checked one by one because QString::toInt also takes surrounding spaces and a
    // leading plus, so " 7" would otherwise pass for a picture number.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool isSortGlyph(int glyph)
{
    return glyph == TTextGrid::kGlyphSortedAZ || glyph == TTextGrid::kGlyphSortedZA;
}

// The text over a background already filled in the brush's colour: the canvas need not fill it
// again behind the text.
class ClearBrush
{
public:
    // The guard works on the canvas's own brush, not a copy, so the canvas must outlive it. Fill
    // the background before making the guard: a clear brush paints none.
    explicit ClearBrush(TCanvas *canvas)
        : m_brush(canvas->Brush())
        , m_style(m_brush->Style())
    {
        m_brush->SetStyle(bsClear);
    }
    ~ClearBrush() { m_brush->SetStyle(m_style); }
    ClearBrush(const ClearBrush &) = delete;
    ClearBrush &operator=(const ClearBrush &) = delete;

private:
    TBrush *m_brush;
    TBrushStyle m_style;
};

} // namespace

// Walks the border from the top left corner down, right, up and back, one pen a side, then shrinks
// rect by the widths of the sides drawn, so that what follows stays inside. With pens of width 1
// at the left and bottom only, 0,0,100,20 becomes 1,0,100,19.
void TTextGrid::DrawCellFrame(TRect &rect, TTextFormat *format)
{
    if (!CanPaint() || !format || format->Bevel() == TGraphicsBevelCut::bvNone)
        return;
    TCanvas *canvas = Canvas();
    TPen saved;
    saved.Assign(canvas->Pen());
    // Inside the rectangle, whose right and bottom edges lie outside it.
    const int left = rect.Left;
    const int top = rect.Top;
    const int right = rect.Right - 1;
    const int bottom = rect.Bottom - 1;
    struct Edge
    {
        TPen *pen;
        int x;
        int y;
        int *side;
    };
    int widths[4] {0, 0, 0, 0};
    const Edge edges[] {{format->Left(), left, bottom, &widths[0]},
        {format->Bottom(), right, bottom, &widths[3]}, {format->Right(), right, top, &widths[2]},
        {format->Top(), left, top, &widths[1]}};
    canvas->MoveTo(left, top);
    for (const Edge &edge : edges) {
        // A side without a line still moves the pen to its far corner, or the next side would
        // start from the wrong point. Its width stays 0.
        if (edge.pen->Style() == psClear) {
            canvas->MoveTo(edge.x, edge.y);
            continue;
        }
        canvas->SetPen(edge.pen);
        canvas->LineTo(edge.x, edge.y);
        *edge.side = edge.pen->Width();
    }
    canvas->SetPen(&saved);
    rect.Left += widths[0];
    rect.Top += widths[1];
    rect.Right -= widths[2];
    rect.Bottom -= widths[3];
}

// On return rect.Left is where the text may start. With a list 16 wide, indent 1, margin 0 and
// extra 10, the glyph is drawn at 16 and the text starts at 42; without a glyph extra is dropped
// and it starts at 32. A nonzero measured draws nothing and only answers the list's width.
void TTextGrid::DrawCellImage(TRect &rect, TTextFormat *format, int glyph, int indent,
    TCustomImageList *list, int &measured, int extra, int margin)
{
    if (!CanPaint())
        return;
    const int imageWidth = list ? list->Width() : 0;
    if (measured != 0) {
        measured = imageWidth;
        return;
    }
    TCanvas *canvas = Canvas();
    if (format) {
        canvas->Brush()->SetColor(ColorToRGB(format->Color()));
        canvas->FillRect(rect);
        DrawCellFrame(rect, format);
    }
    if (list && glyph >= 0 && glyph < list->Count()) {
        // The indent is dropped for the shift below as well, so in the same example the text
        // starts at 26.
        if (isSortGlyph(glyph))
            indent = 0;
        list->Draw(canvas, rect.Left + indent * imageWidth + margin,
            (rect.Top + rect.Bottom - list->Height()) / 2, glyph);
    } else {
        extra = 0;
    }
    rect.Left += (indent + 1) * imageWidth + margin + extra;
}

QString TTextGrid::FitText(
    const QString &text, int width, int reserved, int &margin, bool &truncated) const
{
    const TCanvas *canvas = Canvas();
    return kiv::FitText(text, width, reserved, margin, truncated,
        [this, canvas](const QString &part) { return m_textMetrics.textWidth(canvas, part); });
}

// The font is set before FitText, which measures on the canvas, and the text is fitted before
// DrawCellImage narrows rect. The rectangle is a copy, so the caller's stays whole.
void TTextGrid::DrawTextCell(TRect rect, TTextFormat *stateFormat, TTextFormat *vectorFormat,
    const QString &text, int glyph, int indent, TColor textColor, TAlignment alignment)
{
    if (!CanPaint() || !stateFormat || !vectorFormat)
        return;
    int measured = 0;
    if (m_images && vectorFormat->InheritsFrom(TTextVector::classInfo())
        && static_cast<TTextVector *>(vectorFormat)->ImageDisplay()) {
        // A number outside the list, such as -3, still ends here: the cell shows its background
        // and frame but no text.
        if (const std::optional<int> image = wholeNumber(text)) {
            DrawCellImage(rect, stateFormat, *image, 0, m_images, measured, 0, 0);
            return;
        }
    }
    Canvas()->SetFont(stateFormat->Font());
    int margin = 10;
    bool truncated = false;
    // The glyph's place at the left is taken even without a glyph: a text fitted to the whole
    // cell lost its first characters there (a right-aligned 100,01 read ".01").
    const int slot = m_glyphs ? std::max(0, indent + 1) * m_glyphs->Width() : 0;
    const QString fitted = FitText(text, rect.Width() + 1, slot, margin, truncated);
    // The margin FitText leaves goes in as extra, the gap between glyph and text, so it counts
    // only when a glyph is drawn.
    DrawCellImage(rect, stateFormat, glyph, indent, m_glyphs, measured, margin, 0);
    SetCellColors(stateFormat, textColor);
    const ClearBrush filled(Canvas());
    DrawCellTextV(rect, vectorFormat, fitted, alignment);
}

// A colour of -1 means the format's own font colour. Set the canvas font first, as assigning it
// later would replace the colour.
void TTextGrid::SetCellColors(TTextFormat *format, TColor color)
{
    if (!CanPaint() || !format)
        return;
    TCanvas *canvas = Canvas();
    canvas->Brush()->SetColor(ColorToRGB(format->Color()));
    canvas->Font()->SetColor(ColorToRGB(color == -1 ? format->Font()->Color() : color));
}

void TTextGrid::DrawCellTextV(
    const TRect &rect, TTextFormat *format, const QString &text, TAlignment alignment)
{
    if (!CanPaint() || !format)
        return;
    TCanvas *canvas = Canvas();
    TRect place = rect;
    const int height = m_textMetrics.textHeight(canvas, text) * int(CellTextLines(text).size());
    // Centred, but never above the cell: in a cell from 0 to 20 a text 14 high starts at 3, while
    // one 28 high would start at -4 and is held at 0, keeping its first line in view.
    place.Top = std::max(rect.Top, (rect.Top + rect.Bottom - height) / 2);
    DrawCellText(
        canvas, place, text, Flipped() ? taLeftJustify : int(alignment), int(format->Layout()));
}

// Unlike DrawTextCell, it draws the text unfitted and takes colour and alignment from the format
// alone.
void TTextGrid::DrawFixedCell(
    TRect rect, TTextFormat *format, const QString &text, int glyph, int indent)
{
    if (!CanPaint() || !format)
        return;
    int measured = 0;
    DrawCellImage(rect, format, glyph, indent, m_glyphs, measured, 0, 0);
    TCanvas *canvas = Canvas();
    canvas->SetFont(format->Font());
    const ClearBrush filled(canvas);
    DrawCellText(canvas, rect, text, int(format->Alignment()), int(format->Layout()));
}

void TTextGrid::DrawTitleText(TRect rect, TTextFormat *cellFormat, TTextFormat *textFormat,
    const QString &text, int glyph, int, TColor textColor, TAlignment alignment)
{
    if (!CanPaint() || !cellFormat || !textFormat)
        return;
    TCanvas *canvas = Canvas();
    canvas->SetFont(cellFormat->Font());
    canvas->Brush()->SetColor(ColorToRGB(cellFormat->Color()));
    canvas->FillRect(rect);
    DrawCellFrame(rect, cellFormat);
    // A flipped grid shows no sort glyph here. Otherwise the right edge moves in first and the
    // glyph starts there: with Right 100 and a width of 16 it is drawn at 84 and the text ends
    // before it.
    if (!Flipped() && isSortGlyph(glyph) && m_glyphs && glyph < m_glyphs->Count()) {
        // The text keeps out of the glyph's place.
        rect.Right -= m_glyphs->Width();
        m_glyphs->Draw(
            canvas, rect.Right, (rect.Top + rect.Bottom - m_glyphs->Height()) / 2, glyph);
        alignment = taLeftJustify;
    }
    SetCellColors(cellFormat, textColor);
    const ClearBrush filled(canvas);
    DrawCellTextV(rect, textFormat, text, alignment);
}

} // namespace kiv
