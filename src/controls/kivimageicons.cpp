/*
 * Builds the pictures of image lists from tab-separated tables in the Qt resources and from icons
 * of a theme. A fill function reads its table, asks SlotImage for one picture per slot, clears the
 * list and hands the pictures to addStrip as one batch. SlotImage selects the theme before each
 * lookup and falls back to a numbered placeholder, so a slot without an icon keeps its position
 * and later indexes do not shift. The set of reported slots is shared by both fills and lasts as
 * long as the program.
 */
#include "controls/kivimageicons.h"

#include "foundation/kivlog.h"
#include "platform/classes/typeinfo.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/forms/kernel/formstypes.h"

#include <QFile>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

// Outside any namespace, as Qt's resource initialisation must be.
static void initControlsIconResources()
{
    Q_INIT_RESOURCE(controlsicons);
}

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivimageicons {

QString resourceText(const QString &path)
{
    // Resources linked in from a static library are not registered without this call; repeating it
    // is harmless.
    initControlsIconResources();
    QFile file(path);
    // A missing file reads as empty text, so the tables built from it come out empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The slots already reported as drawn by the placeholder, per list size.
QSet<QString> &reported()
{
    static QSet<QString> seen;
    return seen;
}

void addStrip(TCustomImageList *list, const std::vector<QImage> &pictures)
{
    // Without pictures the strip would have no width; the list then stays as the caller left it.
    if (pictures.empty())
        return;
    const int width = list->Width();
    QImage strip(width * int(pictures.size()), list->Height(), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Source copies each picture's pixels with their alpha instead of blending them into the
    // strip.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Picture i starts at i * width: in a list 16 pixels wide, picture 3 starts at 48. Pictures
    // must have the list's cell size, or they would run into the next slot.
    for (size_t i = 0; i < pictures.size(); ++i)
        painter.drawImage(int(i) * width, 0, pictures[i]);
    painter.end();
    TBitmap bitmap;
    bitmap.setImage(strip);
    // The whole strip goes in with a single call, so slot numbers rest on the list cutting it at
    // multiples of its width.
    list->Add(&bitmap, nullptr);
}

} // namespace kivimageicons

std::vector<TImageIndexIcon> ParseImageIndexTable(const QString &text, QStringList *errors)
{
    std::vector<TImageIndexIcon> rows;
    const QStringList lines = text.split(u'\n');
    for (int number = 0; number < lines.size(); ++number) {
        const QString line = lines[number].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u"index\t"_s))
            continue;
        // The cells come from the untrimmed line: trimming would remove the last tab of a row
        // whose "use" is empty and leave three cells instead of four.
        const QStringList cells = lines[number].split(u'\t');
        bool ok = false;
        const int index = cells.value(0).trimmed().toInt(&ok);
        // The count is tested first, so cells[1] and cells[2] exist when they are read. Only the
        // last cell may be empty.
        if (cells.size() != 4 || !ok || index < 0 || cells[1].trimmed().isEmpty()
            || cells[2].trimmed().isEmpty()) {
            // Skipped lines are counted too, so the number matches the line in the text, starting
            // at 1.
            if (errors)
                errors->append(u"line %1: %2"_s.arg(number + 1).arg(line));
            continue;
        }
        rows.push_back({index, cells[1].trimmed(), cells[2].trimmed(), cells[3].trimmed()});
    }
    return rows;
}

const std::vector<TImageIndexIcon> &ImageIndexIcons()
{
    // Parsed on the first call and kept, so the returned reference stays valid. Without an error
    // list, malformed rows are dropped silently here.
    static const std::vector<TImageIndexIcon> rows = ParseImageIndexTable(
        kivimageicons::resourceText(u":/controls/icons/imageindex-icons.tsv"_s), nullptr);
    return rows;
}

QHash<QString, QString> NavigatorIcons()
{
    QHash<QString, QString> icons;
    const QString text = kivimageicons::resourceText(u":/controls/icons/navigator-icons.tsv"_s);
    for (const QString &line : text.split(u'\n')) {
        const QStringList cells = line.split(u'\t');
        // A blank line splits into one cell and falls out through the count. If a button occurs
        // twice, the later row replaces the earlier.
        if (line.startsWith(u'#') || cells.size() != 2 || cells[0] == u"button"_s)
            continue;
        icons.insert(cells[0].trimmed(), cells[1].trimmed());
    }
    return icons;
}

void UseProgramIconTheme()
{
    // Platforms without a theme of their own (offscreen) search only the resources: the system's
    // icon folders are added.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString &folder : folders) {
        if (!paths.contains(folder)) {
            paths.append(folder);
            added = true;
        }
    }
    // SlotImage comes through here for each slot, so the setters are called only on a real change;
    // each of them would make Qt look up its theme icons afresh.
    if (added)
        QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName() != u"breeze"_s)
        QIcon::setThemeName(u"breeze"_s);
    if (QIcon::fallbackThemeName() != u"hicolor"_s)
        QIcon::setFallbackThemeName(u"hicolor"_s);
}

QImage PlaceholderImage(int index, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(0xDD, 0xDD, 0xDD));
    QPainter painter(&image);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // A one-pixel pen paints one pixel beyond the given width and height, hence size - 1 to keep
    // the right and bottom edges visible.
    painter.drawRect(0, 0, size - 1, size - 1);
    QFont font;
    // Size 16 gives 7-pixel digits; size 12 would give 5 and is raised to 6.
    font.setPixelSize(std::max(size / 2 - 1, 6));
    painter.setFont(font);
    painter.drawText(QRect(1, 1, size - 2, size - 2), Qt::AlignCenter, QString::number(index));
    return image;
}

QImage SlotImage(int index, const QString &icon, QSize cell, int iconSize)
{
    UseProgramIconTheme();
    QImage image(cell, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QImage picture;
    if (!icon.isEmpty()) {
        const QIcon themed = QIcon::fromTheme(icon);
        // The ratio 1.0 keeps the picture in plain pixels on a scaled screen. It may come out
        // smaller than asked, which the centring below takes up.
        if (!themed.isNull())
            picture = themed.pixmap(QSize(iconSize, iconSize), 1.0).toImage();
    }
    // Reached for an empty name, an icon the theme lacks and an icon that yields no pixmap.
    if (picture.isNull()) {
        picture = PlaceholderImage(index, iconSize);
        const QString key = u"%1 %2x%3"_s.arg(index).arg(cell.width()).arg(cell.height());
        if (!kivimageicons::reported().contains(key)) {
            kivimageicons::reported().insert(key);
            WriteLogText(icon.isEmpty()
                    ? u"Нет значка для индекса %1"_s.arg(index)
                    : u"Нет значка \"%1\" для индекса %2"_s.arg(icon).arg(index),
                u"Icons"_s);
        }
    }
    QPainter painter(&image);
    painter.drawImage(
        (cell.width() - picture.width()) / 2, (cell.height() - picture.height()) / 2, picture);
    return image;
}

void FillImageIndexList(TCustomImageList *list)
{
    if (!list)
        return;
    const std::vector<TImageIndexIcon> &rows = ImageIndexIcons();
    // Indexes 0, 2 and 5 give a count of 6; slots 1, 3 and 4 keep an empty name and so get the
    // placeholder. For a repeated index the later row wins.
    int count = 0;
    for (const TImageIndexIcon &row : rows)
        count = std::max(count, row.index + 1);
    std::vector<QString> icons(static_cast<size_t>(count));
    for (const TImageIndexIcon &row : rows)
        icons[size_t(row.index)] = row.icon;
    const QSize cell(list->Width(), list->Height());
    // Icons are never enlarged past 16: a 24x20 cell gets a 16-pixel icon at offset (4, 2).
    const int iconSize = std::min({16, cell.width(), cell.height()});
    std::vector<QImage> pictures;
    pictures.reserve(icons.size());
    for (int index = 0; index < count; ++index)
        pictures.push_back(SlotImage(index, icons[size_t(index)], cell, iconSize));
    // Without clearing, a second fill would append its pictures behind the old ones and the
    // indexes would still show those.
    list->Clear();
    kivimageicons::addStrip(list, pictures);
}

void FillNavigatorList(TCustomImageList *list)
{
    if (!list)
        return;
    const QHash<QString, QString> icons = NavigatorIcons();
    // The null pointer only carries the enum type to the overload; it is not dereferenced here.
    const TypeInfo *type = typeInfoOf(static_cast<const TNavigateBtn *>(nullptr));
    const QSize cell(list->Width(), list->Height());
    const int iconSize = std::min({16, cell.width(), cell.height()});
    std::vector<QImage> pictures;
    // Walking the ordinals in ascending order fixes the order of the pictures. The enumerator's
    // name is the key into the table, and a button without a row gets an empty name, hence the
    // placeholder.
    for (std::int64_t button = type->minValue(); button <= type->maxValue(); ++button)
        pictures.push_back(
            SlotImage(int(button), icons.value(GetEnumName(type, button)), cell, iconSize));
    list->Clear();
    kivimageicons::addStrip(list, pictures);
}

} // namespace kiv
