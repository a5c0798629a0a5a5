// A sheet of every gradient kind at three densities and a selection box over a label, saved as
// gradients.png (beside the test executable, in controls-output) for a person to look at.
#include "controls/kivutilslib.h"
#include "controls/selectbox.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace kiv::gradient_sheet_test {
using namespace Qt::StringLiterals;

constexpr int kCellWidth = 120;
constexpr int kCellHeight = 80;
constexpr int kGap = 12;
constexpr int kNameWidth = 150;
constexpr int kHeadHeight = 24;
// The literal 3 in the sheet's width, in both column loops and in the picks of row[0] and row[2]
// stands for this array's length, so a density added here needs those places changed as well.
constexpr int kDensities[] = {25, 50, 75};

QString picturesDir()
{
    // mkpath creates missing parent folders and accepts a folder that exists. Its result is
    // dropped, so a folder that could not be made shows up as the failed save in the test.
    const QString folder = kivtest::besideExecutable(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    return folder;
}

// The selection box around a label, as a window shows it.
QImage boxOverLabel()
{
    OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
    form->SetBounds(0, 0, 3 * kCellWidth + 2 * kGap, 2 * kCellHeight);
    form->SetColor(clWhite);
    TLabel *label = TLabel::Create(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(false);
    label->SetTransparent(false);
    label->SetColor(0x80FFFF);
    label->SetLayout(tlCenter);
    label->SetAlignment(taCenter);
    label->SetCaption(u"Поле отчёта под рамкой"_s);
    label->SetBounds(60, 40, 260, 80);
    TSelectBox *box = TSelectBox::Create(form.get());
    box->SetParent(form.get());
    box->SetBorderWidth(8);
    // Reads the bounds back from the label, so it has to come after the label's SetBounds.
    box->SurroundRect(label->Left(), label->Top(), label->Width(), label->Height());
    form->Show();
    // Lets the events queued by Show run before the window is rendered.
    QApplication::processEvents();
    QWidget *window = form->Handle();
    QImage image(window->size(), QImage::Format_RGB32);
    // A colour that nothing on the form uses, so a part the window leaves unpainted stands out in
    // the picture.
    image.fill(Qt::magenta);
    window->render(&image);
    return image;
}

TEST(GradientSheet, everyKindAtThreeDensitiesAndASelectionBox)
{
    const TypeInfo *kinds = typeInfoOf(static_cast<TGradientKind *>(nullptr));
    // Holds only while the kinds run from 0 without gaps and gkCornerLeftBottom is the last. A
    // kind added after it would be missing from the sheet and from the checks.
    const int count = gkCornerLeftBottom + 1;
    const QImage box = boxOverLabel();
    const int width = kNameWidth + 3 * (kCellWidth + kGap) + kGap;
    // The box's top-left corner and top middle grip, three times as large.
    const QImage corner = box.copy(QRect(50, 30, 140, 30)).scaled(420, 90);
    // The three gaps lie above the box, between the box and the enlarged corner, and below the
    // corner. The two drawImage calls further down follow the same sum, so change them together.
    const int height
        = kHeadHeight + count * (kCellHeight + kGap) + box.height() + corner.height() + 3 * kGap;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    TCanvas canvas;
    canvas.setImage(&sheet);
    // gkNone fills with the canvas's brush, so this grey is what its cells must show and what the
    // centre of the other kinds' cells must not.
    canvas.Brush()->SetColor(0xD0D0D0);
    std::vector<std::vector<QImage>> cells(static_cast<size_t>(count));
    for (int kind = 0; kind < count; ++kind) {
        const int top = kHeadHeight + kind * (kCellHeight + kGap);
        for (int d = 0; d < 3; ++d) {
            const TRect cell = TRect::ofBounds(
                kNameWidth + kGap + d * (kCellWidth + kGap), top, kCellWidth, kCellHeight);
            DrawGradient(&canvas, cell, 0xFFFFFF, 0xA05000, TGradientKind(kind), kDensities[d]);
            cells[size_t(kind)].push_back(sheet.copy(cell.toQRect()));
        }
    }
    {
        // The block ends the painter before the sheet is saved.
        QPainter painter(&sheet);
        painter.setFont(QFont(u"DejaVu Sans"_s, 9));
        painter.setPen(Qt::black);
        for (int d = 0; d < 3; ++d)
            painter.drawText(
                QRect(kNameWidth + kGap + d * (kCellWidth + kGap), 0, kCellWidth, kHeadHeight),
                Qt::AlignCenter, u"density %1"_s.arg(kDensities[d]));
        for (int kind = 0; kind < count; ++kind)
            painter.drawText(
                QRect(4, kHeadHeight + kind * (kCellHeight + kGap), kNameWidth, kCellHeight),
                Qt::AlignVCenter | Qt::AlignLeft, GetEnumName(kinds, kind));
        const int boxTop = kHeadHeight + count * (kCellHeight + kGap) + kGap;
        painter.drawImage(kNameWidth + kGap, boxTop, box);
        painter.drawImage(kGap, boxTop + box.height() + kGap, corner);
    }
    const QString path = QDir(picturesDir()).filePath(u"gradients.png"_s);
    // A failed save ends the test here, before the pixel checks.
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
    std::printf("gradients sheet: %s\n", qPrintable(path));

    // The density reshapes every gradient; no gradient paints the brush's grey.
    for (int kind = 0; kind < count; ++kind) {
        SCOPED_TRACE(GetEnumName(kinds, kind).toStdString());
        const auto &row = cells[size_t(kind)];
        if (kind == gkNone) {
            // Pixel (60, 40) is the middle of a 120 by 80 cell.
            EXPECT_EQ(QColorToColor(row[0].pixelColor(60, 40)), 0xD0D0D0);
            continue;
        }
        // Compares the cells of density 25 and 75 as whole images, since single pixels, such as
        // those of the end colours, may agree at both densities.
        EXPECT_NE(row[0], row[2]);
        EXPECT_NE(QColorToColor(row[1].pixelColor(60, 40)), 0xD0D0D0);
    }
}

} // namespace kiv::gradient_sheet_test
