#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace kiv {

class TCustomImageList;

// One slot of the image lists: the theme icon that draws it, what it stands for and where it is
// first used.
struct TImageIndexIcon
{
    int index = -1;
    QString icon;
    QString meaning;
    QString use;
};

// The rows of a slot table (tab-separated: index, icon, meaning, use; "#" lines and the header
// are skipped). A row that is not well formed is left out and described in `errors`.
std::vector<TImageIndexIcon> ParseImageIndexTable(const QString &text, QStringList *errors);
// The program's table, read once from the resources.
const std::vector<TImageIndexIcon> &ImageIndexIcons();
// The navigator buttons' icons by button name ("nbFirst" ...).
QHash<QString, QString> NavigatorIcons();

// The icon theme of the program, not the desktop's: "breeze", then "hicolor".
void UseProgramIconTheme();
// A light grey square with a dark frame and the index in small digits.
QImage PlaceholderImage(int index, int size);
// The slot's picture: the named theme icon at `iconSize`, centred in `cell`; the placeholder
// when the name is empty or the theme lacks it (logged once per slot and list size).
QImage SlotImage(int index, const QString &icon, QSize cell, int iconSize);

// Fills the list with one picture per slot up to the highest index of the table, so that every
// slot up to it draws; slots without a row draw the placeholder.
void FillImageIndexList(TCustomImageList *list);
// One picture per navigator button, in the buttons' order.
void FillNavigatorList(TCustomImageList *list);

} // namespace kiv
