/*
 * Checks the table that ties image indexes to theme icon names, and the image lists drawn from it.
 * The tests read the loaded rows through ImageIndexIcons(), feed ParseImageIndexTable() a text
 * with bad rows, look the icon names up in the theme, and then fill the browser and navigator
 * lists. Each test starts with the control classes registered and ends with them unregistered. The
 * last test writes a picture to the output folder.
 */
#include "controls/controlsstartup.h"
#include "controls/kivimageicons.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/formstypes.h"

#include <QDir>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace kiv::imageicons_test {
using namespace Qt::StringLiterals;

// The image indexes the shell's forms, actions and menus name.
const int kNamedIndexes[] {0, 1, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 20, 21, 22, 28, 33, 43, 47, 48,
    49, 51, 52, 54, 57, 58, 62, 79, 82, 84, 149, 163, 187, 189, 197, 205, 313, 315, 345, 349, 423,
    431, 440, 451, 458, 497, 501, 545, 555, 558, 559, 589, 592, 631, 632};
// The ones the demo database's tree rows add.
const int kDemoIndexes[] {2, 3, 4};

class ImageIcons : public ::testing::Test
{
protected:
    void SetUp() override { RegisterControlsClasses(); }
    void TearDown() override { UnregisterControlsClasses(); }
    // Whether the picture is the placeholder: the dark frame and the grey inside.
    static bool isPlaceholder(const QImage &picture, QPoint at, int)
    {
        // Two samples decide: the corner itself and the pixel one step in on the diagonal. An icon
        // with a transparent corner already fails the alpha test, so it is not mistaken for a
        // placeholder.
        const QColor frame = picture.pixelColor(at);
        const QColor inside = picture.pixelColor(at + QPoint(1, 1));
        return frame.alpha() == 255 && frame.red() < 0x60 && inside == QColor(0xDD, 0xDD, 0xDD);
    }
};

TEST_F(ImageIcons, TheTableIsWellFormedAndCoversEveryNamedIndex)
{
    const std::vector<TImageIndexIcon> &rows = ImageIndexIcons();
    ASSERT_FALSE(rows.empty());
    // Starting at -1 lets index 0 pass the strict comparison, which also rejects duplicates and
    // negative indexes. After the loop it holds the last index, the highest one when the order is
    // right.
    int previous = -1;
    QSet<int> indexes;
    for (const TImageIndexIcon &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_GT(row.index, previous) << "unique and ascending";
        previous = row.index;
        EXPECT_FALSE(row.icon.isEmpty());
        EXPECT_FALSE(row.meaning.isEmpty());
        indexes.insert(row.index);
    }
    // Guards the list above against a lost or added entry; change the number together with the
    // list.
    EXPECT_EQ(std::size(kNamedIndexes), 55u);
    for (int index : kNamedIndexes)
        EXPECT_TRUE(indexes.contains(index)) << "no row for " << index;
    for (int index : kDemoIndexes)
        EXPECT_TRUE(indexes.contains(index)) << "no row for the demo's " << index;
    // The highest index fixes the size of the browser list, where slots 0 to 632 make 633.
    EXPECT_EQ(previous, 632);
}

TEST_F(ImageIcons, ABadRowIsLeftOutAndNamed)
{
    QStringList errors;
    // Columns are separated by tabs. Of the five data rows only the one for 3 is good; the others
    // have an index that is no number, an empty icon, a negative index and a missing last column.
    // The comment and the heading give neither a row nor an error, hence one row and four errors.
    const std::vector<TImageIndexIcon> rows = ParseImageIndexTable(
        u"# a comment\nindex\ticon\tmeaning\tuse\n3\tdocument-save\tСохранить\tA\n"
        "x\tgo-up\tВверх\tB\n5\t\tПусто\tC\n-1\tgo-up\tВверх\tD\n7\tgo-up\tВверх\n"_s,
        &errors);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].index, 3);
    EXPECT_EQ(rows[0].meaning, u"Сохранить"_s);
    EXPECT_EQ(errors.size(), 4);
}

TEST_F(ImageIcons, EveryMappedNameComesFromTheInstalledTheme)
{
    // Has to come before the lookups, since QIcon::fromTheme searches the theme current at the
    // time of the call.
    UseProgramIconTheme();
    ASSERT_EQ(QIcon::themeName(), u"breeze"_s);
    QStringList names;
    for (const TImageIndexIcon &row : ImageIndexIcons())
        names << row.icon;
    names << NavigatorIcons().values();
    ASSERT_EQ(NavigatorIcons().size(), 10);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = QIcon::fromTheme(name);
        ASSERT_FALSE(icon.isNull()) << "the theme lacks it (breeze-icon-theme, libqt6svg6)";
        // The explicit ratio of 1.0 keeps the result at 16 by 16 real pixels on a high-density
        // screen too.
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), 1.0);
        EXPECT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(16, 16));
        const QImage image = pixmap.toImage();
        // A found name does not prove that the picture can be rendered, so the pixels are searched
        // until one is not fully transparent.
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << "an empty picture: the SVG support is missing";
    }
}

TEST_F(ImageIcons, TheBrowserListHasEverySlotAndPlaceholdersForTheRest)
{
    OwnedPtr<TImageList> list(TImageList::Create(nullptr));
    FillImageIndexList(list.get());
    ASSERT_EQ(list->Count(), 633);
    EXPECT_TRUE(isPlaceholder(list->image(9), {0, 0}, 16)) << "9 has no row";
    EXPECT_TRUE(isPlaceholder(list->image(600), {0, 0}, 16));
    EXPECT_FALSE(isPlaceholder(list->image(13), {0, 0}, 16));
    EXPECT_EQ(PlaceholderImage(9, 16).pixelColor(0, 0).alpha(), 255) << "never transparent";
    EXPECT_NE(PlaceholderImage(9, 16), PlaceholderImage(10, 16)) << "the digits differ";

    // Outside the slots nothing is drawn.
    QImage target(16, 16, QImage::Format_ARGB32);
    // The index below the first slot, the one just past the last, and one far beyond.
    for (int index : {-1, 633, 1000}) {
        SCOPED_TRACE(index);
        // A new QImage has undefined contents, so each pass clears it before checking that the
        // middle pixel stayed untouched.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        TCanvas canvas;
        canvas.setPainter(&painter);
        list->Draw(&canvas, 0, 0, index);
        // The canvas lets go of the painter before painting ends.
        canvas.setPainter(nullptr);
        painter.end();
        EXPECT_EQ(target.pixel(8, 8), 0u);
    }

    OwnedPtr<TImageList> navigator(TImageList::Create(nullptr));
    // The size is set before filling, because the pictures are expected at the list's own size.
    navigator->SetWidth(30);
    navigator->SetHeight(20);
    FillNavigatorList(navigator.get());
    ASSERT_EQ(navigator->Count(), nbRefresh + 1);
    const QImage first = navigator->image(nbFirst);
    EXPECT_EQ(first.size(), QSize(30, 20));
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "the icon is centred, the margin left clear";
}

// A sheet of every slot with its index, for a person to look at.
TEST_F(ImageIcons, TheSheetOfEverySlotIsWritten)
{
    OwnedPtr<TImageList> list(TImageList::Create(nullptr));
    FillImageIndexList(list.get());
    constexpr int columns = 16;
    constexpr int cellWidth = 56;
    constexpr int cellHeight = 22;
    QSet<int> named;
    for (const TImageIndexIcon &row : ImageIndexIcons())
        named.insert(row.index);
    // Rounds up so that a partly filled last row gets its place: 633 slots give 648 / 16 = 40
    // rows.
    const int rows = (list->Count() + columns - 1) / columns;
    QImage sheet(columns * cellWidth, rows * cellHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font;
    font.setPixelSize(10);
    painter.setFont(font);
    for (int index = 0; index < list->Count(); ++index) {
        // Slots run left to right, then down: index 35 is column 3 of row 2, at (168, 44).
        const QPoint at((index % columns) * cellWidth, (index / columns) * cellHeight);
        painter.setPen(named.contains(index) ? Qt::black : Qt::gray);
        painter.drawText(
            QRect(at.x() + 2, at.y(), 30, cellHeight), Qt::AlignVCenter, QString::number(index));
        // The offset of 32 clears the number's column (2 + 30), and 3 centres a 16-pixel picture
        // in the 22-pixel cell.
        painter.drawImage(at + QPoint(32, 3), list->image(index));
    }
    painter.end();
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(sheet.save(folder + u"/icons.png"_s));
}

} // namespace kiv::imageicons_test
