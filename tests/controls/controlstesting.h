#pragma once

#include "controls/controlsstartup.h"
#include "controls/grids/ttextgrid.h"
#include "controls/text/ttextformat.h"
#include "controls/text/ttextstyle.h"
#include "controls/text/ttextstyles.h"
#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kiv {

// Every whole character 7 pixels wide, lines 13 pixels high, whatever fonts the machine has.
class SevenPixelMeasurer : public TextMeasurer
{
public:
    QSize textExtent(const QFont &, const QString &text) override
    {
        return {int(text.toUcs4().size()) * 7, 13};
    }
    int lineHeight(const QFont &) override { return 13; }
};

// The controls' start-up step around each test (it makes the style set and loads the glyph
// resources), with the fixed measurer.
class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override { UnregisterControlsClasses(); }

    static TTextFormat *style(const char *name)
    {
        TTextStyle *found = TextStyles()->FindStyle(QString::fromLatin1(name));
        return found ? found->Format() : nullptr;
    }

    SevenPixelMeasurer m_measurer;
    ScopedTextMeasurer m_scopedMeasurer {m_measurer};
};

// A text grid that draws what a test asks from DrawCell and answers an edit state.
class TProbeTextGrid : public TTextGrid
{
    KIV_CLASS(TProbeTextGrid, TTextGrid)

public:
    std::function<void(TProbeTextGrid &, int, int, const TRect &)> onDraw;
    QStringList log;
    int GetEditState() override { return 0; }
    void SetFlippedForTest(bool flipped) { SetFlipped(flipped); }
    void BeginLayout() override { log.append(QStringLiteral("begin")); }
    void ApplyLayout() override { log.append(QStringLiteral("apply")); }
    void LayoutChanged() override
    {
        log.append(QStringLiteral("layout"));
        TTextGrid::LayoutChanged();
    }
    void VectorWidthChanged(TTextVector *vector) override
    {
        log.append(QStringLiteral("width"));
        TTextGrid::VectorWidthChanged(vector);
    }

protected:
    explicit TProbeTextGrid(TComponent *owner)
        : TTextGrid(owner)
    {
        SetDefaultDrawing(false);
    }

    void DrawCell(int col, int row, const TRect &rect, TGridDrawState) override
    {
        if (onDraw)
            onDraw(*this, col, row, rect);
    }
};

} // namespace kiv
