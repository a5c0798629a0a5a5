/*
 * Pins down where DrawCellText puts a cell's text and what it clips to. For the position tests a
 * fixed measurer makes text sizes predictable, and a paint device with its own engine records each
 * text that a QPainter hands over. Those tests run DrawCellText, take the recorded calls, then
 * issue the expected TextRect calls on the same canvas and compare the two lists. The last test
 * paints on a real image instead and looks for ink outside the clip.
 */
#include "foundation/forms/kivlibforms.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/textmeasurer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Every character 7 pixels wide, 13 high, whatever fonts the machine has.
class SevenPixelMeasurer : public TextMeasurer
{
public:
    QSize textExtent(const QFont &, const QString &text) override
    {
        // Break characters count as well: ab, CR and cdef together would be 49 wide, so a line
        // measured with its break would land elsewhere in the right and centred rows.
        return {int(text.size()) * 7, 13};
    }
    int lineHeight(const QFont &) override { return 13; }
};

// What reaches Qt when text is drawn: the clip in force and the baseline point.
struct TextCall
{
    QRect clip;
    QPoint baseline;
    QString text;
    friend bool operator==(const TextCall &, const TextCall &) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCall.
void PrintTo(const TextCall &call, std::ostream *os)
{
    *os << "clip (" << call.clip.left() << ", " << call.clip.top() << ", " << call.clip.width()
        << " x " << call.clip.height() << ") at (" << call.baseline.x() << ", " << call.baseline.y()
        << ") \"" << call.text.toStdString() << '"';
}

// A paint device that draws nothing and records each text it is given.
class TextCallRecorder : public QPaintDevice
{
public:
    TextCallRecorder()
        : m_engine(std::make_unique<Engine>(this))
    { }
    ~TextCallRecorder() override = default;

    QPaintEngine *paintEngine() const override { return m_engine.get(); }
    QList<TextCall> calls;

protected:
    // A fixed surface of 400 x 300 at 96 dpi, large enough for the test cells, which reach to 110
    // x 50.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 300;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextCallRecorder *recorder)
            : QPaintEngine(AllFeatures)
            , m_recorder(recorder)
        { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState &changed) override
        {
            // Only the parts flagged in state() are read; the rest keep their last value. A new
            // region replaces the old one whatever the clip operation, without intersecting the
            // two, and its bounding box stands for it.
            if (changed.state() & DirtyClipEnabled)
                m_clipOn = changed.isClipEnabled();
            if (changed.state() & DirtyClipRegion) {
                m_clipOn = changed.clipOperation() != Qt::NoClip;
                m_clip = changed.clipRegion().boundingRect();
            }
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        // Fills and shapes are dropped, so a background painted behind the text adds nothing to
        // the calls.
        void drawRects(const QRectF *, int) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            m_recorder->calls << TextCall {m_clipOn ? m_clip : QRect(), p.toPoint(), item.text()};
        }

    private:
        TextCallRecorder *m_recorder;
        bool m_clipOn = false;
        QRect m_clip;
    };

    std::unique_ptr<Engine> m_engine;
};

// A canvas painting on a recorder; take() answers the calls so far and starts afresh.
class RecordingCanvas
{
public:
    RecordingCanvas()
        : m_painter(&m_recorder)
    {
        canvas.setPainter(&m_painter);
    }
    // m_painter is declared last and so destroyed first; the canvas has to let go of it before
    // that.
    ~RecordingCanvas() { canvas.setPainter(nullptr); }
    QList<TextCall> take() { return std::exchange(m_recorder.calls, {}); }

private:
    // Declared before m_painter, which needs its device both when it is made and when it is
    // destroyed.
    TextCallRecorder m_recorder;

public:
    TCanvas canvas;

private:
    QPainter m_painter;
};

struct CellRow
{
    const char *name;
    TRect cell;
    // 0 is left, 1 right, 2 centre; the row with 7 expects centre as well.
    int horizontal;
    // 0 is top, 1 centre, 2 bottom; the row with -1 expects centre as well.
    int vertical;
    // The TextRect call worked out by hand: clip rectangle and position; none draws nothing.
    std::optional<TRect> clip;
    // Where the text starts, not its baseline. For cell A and a 28 x 13 text, right gives 106 - 28
    // = 78, and centre gives (10 + 107) / 2 - 14 = 44 across and (20 + 50) / 2 - 6 = 29 down, in
    // whole numbers. A text wider than its clip may start left of the cell: 16 - 28 = -12 in B.
    int x = 0;
    int y = 0;
    QString text = u"abcd"_s; // 28 x 13
};

// Margin 3. Cell A (10, 20)-(110, 50) holds the text; cell B (0, 0)-(20, 10) is narrower than
// it; C is 5 wide, D 2 high, E exactly twice the margin wide.
const CellRow kCellRows[] = {
    {"A left top", {10, 20, 110, 50}, 0, 0, TRect {13, 23, 107, 50}, 13, 23},
    {"A left bottom", {10, 20, 110, 50}, 0, 2, TRect {13, 20, 107, 47}, 13, 20},
    {"A left centre", {10, 20, 110, 50}, 0, 1, TRect {13, 20, 107, 50}, 13, 29},
    {"A right top", {10, 20, 110, 50}, 1, 0, TRect {10, 23, 106, 50}, 78, 23},
    {"A right bottom", {10, 20, 110, 50}, 1, 2, TRect {10, 20, 106, 47}, 78, 20},
    {"A right centre", {10, 20, 110, 50}, 1, 1, TRect {10, 20, 106, 50}, 78, 29},
    {"A centre top", {10, 20, 110, 50}, 2, 0, TRect {10, 23, 107, 50}, 44, 23},
    {"A centre bottom", {10, 20, 110, 50}, 2, 2, TRect {10, 20, 107, 47}, 44, 20},
    {"A centre centre", {10, 20, 110, 50}, 2, 1, TRect {10, 20, 107, 50}, 44, 29},
    {"B left top", {0, 0, 20, 10}, 0, 0, TRect {3, 3, 17, 10}, 3, 3},
    {"B left bottom", {0, 0, 20, 10}, 0, 2, TRect {3, 0, 17, 7}, 3, 0},
    {"B left centre", {0, 0, 20, 10}, 0, 1, TRect {3, 0, 17, 10}, 3, -1},
    {"B right top", {0, 0, 20, 10}, 1, 0, TRect {0, 3, 16, 10}, -12, 3},
    {"B right bottom", {0, 0, 20, 10}, 1, 2, TRect {0, 0, 16, 7}, -12, 0},
    {"B right centre", {0, 0, 20, 10}, 1, 1, TRect {0, 0, 16, 10}, -12, -1},
    {"B centre top", {0, 0, 20, 10}, 2, 0, TRect {0, 3, 17, 10}, -6, 3},
    {"B centre bottom", {0, 0, 20, 10}, 2, 2, TRect {0, 0, 17, 7}, -6, 0},
    {"B centre centre", {0, 0, 20, 10}, 2, 1, TRect {0, 0, 17, 10}, -6, -1},
    {"C left: narrower than both margins", {5, 5, 10, 25}, 0, 1, std::nullopt},
    {"C right: one pixel left", {5, 5, 10, 25}, 1, 1, TRect {5, 5, 6, 25}, -22, 9},
    {"C centre", {5, 5, 10, 25}, 2, 1, TRect {5, 5, 7, 25}, -8, 9},
    {"D top: lower than the margin", {0, 0, 50, 2}, 0, 0, std::nullopt},
    {"D bottom: lower than the margin", {0, 0, 50, 2}, 0, 2, std::nullopt},
    {"D centre", {0, 0, 50, 2}, 0, 1, TRect {3, 0, 47, 2}, 3, -5},
    {"E left: exactly both margins", {0, 0, 6, 20}, 0, 1, std::nullopt},
    {"other values centre", {10, 20, 110, 50}, 7, -1, TRect {10, 20, 107, 50}, 44, 29},
    {"empty text", {10, 20, 110, 50}, 0, 0, std::nullopt, 0, 0, QString()},
};

TEST(DrawCellTextTest, eachCellGivesTheTextRectCallWorkedOutByHand)
{
    SevenPixelMeasurer measurer;
    ScopedTextMeasurer scopedMeasurer(measurer);
    for (const CellRow &row : kCellRows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas on;
        DrawCellText(&on.canvas, row.cell, row.text, row.horizontal, row.vertical);
        const QList<TextCall> drawn = on.take();
        // The expected call goes through the same canvas, so both lists carry the same step from
        // text position to baseline, whatever the font.
        if (row.clip)
            on.canvas.TextRect(*row.clip, row.x, row.y, row.text);
        EXPECT_EQ(drawn, on.take());
        // Two empty lists are equal too, so the count shows that a row with a clip really drew its
        // text, and once.
        EXPECT_EQ(drawn.size(), row.clip ? 1 : 0);
        if (row.clip && !drawn.isEmpty()) {
            // Checked against the table's own numbers, as a fault shared by both TextRect calls
            // would cancel out above.
            EXPECT_EQ(drawn.first().clip, row.clip->toQRect());
            EXPECT_EQ(drawn.first().baseline.x(), row.x);
        }
    }
}

// A text with line breaks (a two-line grid title): each line under the one before, each placed
// by the alignment on its own width, the block centred as a whole; the breaks never reach Qt.
struct LinesRow
{
    const char *name;
    int horizontal;
    int vertical;
    QString text;
    TRect clip;
    // Each line's TextRect call worked out by hand.
    QList<std::tuple<int, int, QString>> lines;
};

// All rows use cell A. Right aligned, ab starts at 106 - 14 = 92 and cdef at 106 - 28 = 78.
// Centred vertically, two lines are 26 high and start at 35 - 13 = 22; three are 39 high and start
// at 35 - 19 = 16, which puts the second on 29, where a single line would stand.
const LinesRow kLinesRows[] = {
    {"CR, left top", 0, 0, u"ab\rcdef"_s, {13, 23, 107, 50},
        {{13, 23, u"ab"_s}, {13, 36, u"cdef"_s}}},
    {"CR LF, centre centre", 2, 1, u"ab\r\ncdef"_s, {10, 20, 107, 50},
        {{51, 22, u"ab"_s}, {44, 35, u"cdef"_s}}},
    {"LF, right top", 1, 0, u"ab\ncdef"_s, {10, 23, 106, 50},
        {{92, 23, u"ab"_s}, {78, 36, u"cdef"_s}}},
    {"three lines centred: the middle one on the centre", 0, 1, u"a\rb\rc"_s, {13, 20, 107, 50},
        {{13, 16, u"a"_s}, {13, 29, u"b"_s}, {13, 42, u"c"_s}}},
};

TEST(DrawCellTextTest, eachLineOfABrokenTextIsDrawnUnderThePreviousOne)
{
    SevenPixelMeasurer measurer;
    ScopedTextMeasurer scopedMeasurer(measurer);
    for (const LinesRow &row : kLinesRows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas on;
        DrawCellText(&on.canvas, {10, 20, 110, 50}, row.text, row.horizontal, row.vertical);
        const QList<TextCall> drawn = on.take();
        for (const auto &[x, y, line] : row.lines)
            on.canvas.TextRect(row.clip, x, y, line);
        EXPECT_EQ(drawn, on.take());
        for (const TextCall &call : drawn)
            EXPECT_FALSE(call.text.contains(u'\r') || call.text.contains(u'\n'))
                << call.text.toStdString();
    }
}

TEST(DrawCellTextTest, noInkFallsOutsideTheClipRectangle)
{
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.setImage(&image);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Font()->SetColor(clBlack);
    const TRect cell {10, 8, 50, 32};
    DrawCellText(&canvas, cell, u"WWWWWWWWWWWWWWWW"_s, 0, 1);
    // Left aligned and centred vertically, the cell loses 3 pixels on the left and right only: x
    // is 10 + 3 = 13, the width 40 - 6 = 34, and the height stays 24.
    const QRect clip(13, 8, 34, 24);
    int inkInside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any shade other than pure white counts, so antialiased edges are caught too.
            const bool ink = image.pixel(x, y) != qRgb(255, 255, 255);
            if (clip.contains(x, y))
                inkInside += ink ? 1 : 0;
            else if (ink)
                ADD_FAILURE() << "ink at (" << x << ", " << y << ")";
        }
    }
    // Without this, a call that drew nothing at all would pass.
    EXPECT_GT(inkInside, 0);
}

} // namespace
} // namespace kiv
