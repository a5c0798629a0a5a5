#pragma once

#include "platform/core/titletext.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kiv {

// The rules of the list frames' pop-up menus and of the frames that sit beside them, kept without
// widgets so that each can be checked on its own.

// The display format of a rounding item: ",0" for 1, else ",0." with one "0" per factor of ten
// (",0.00" for 100). Empty for a tag that is not a power of ten.
QString RoundingDisplayFormat(int tag);

// "Перейти на " + the list identifier, or + name + " (" + identifier + ")" when they differ.
QString GridGoSetupCaption(const QString &listId, const QString &listName);
// The record frame's form: no blank before "(".
QString RecordGoSetupCaption(const QString &listId, const QString &listName);
// "Перейти на " + the script name.
QString GoScriptCaption(const QString &scriptName);

// One property of a list as the pop-up reads it; a name beginning with "-" is a group header.
struct TMenuProperty
{
    QString name;
    QString caption;
    // For "Показать": the field exists, is not shown, is displayable and not hidden.
    bool offered = false;
};

bool IsGroupHeader(const QString &name);
// The title level of every header: a header right after a property is level 0, each header
// following another one level higher; -1 for the properties themselves.
std::vector<int> HeaderLevels(const std::vector<TMenuProperty> &properties);

// "Скрыть" for a column: the caption with the full title in double quotes and the tag.
struct THideItem
{
    QString caption;
    int tag = 0;
    bool operator==(const THideItem &) const = default;
};

// The full title of the property at index: with several title rows the headers above it, top
// first, then its own caption, joined by " / ". Tag = the nearest header's index times 1024 plus
// the property's index (the header's part 0 without one). A header at index names its group.
THideItem HideColumnItem(const std::vector<TMenuProperty> &properties, int index, int titleRows);

// The headers shown above the property or header at index, nearest first: entry k is the header
// on level k (a header's own chain starts one level above it). At most titleRows - 1 levels.
std::vector<int> HeaderChain(
    const std::vector<TMenuProperty> &properties, int index, int titleRows);
// The header of the property at index that the title row shows (0 the top row); -1 on the
// property's own title row, below the titles or where no header stands.
int HeaderOnTitleRow(
    const std::vector<TMenuProperty> &properties, int index, int titleRows, int titleRow);
// The properties (no headers) that the header's group covers, in list order.
std::vector<int> GroupMembers(
    const std::vector<TMenuProperty> &properties, int headerIndex, int titleRows);

// A grid's two field lists (";"-separated names, "*" for all): a listed visible field is shown,
// a listed hidden one is not, any other follows its set-up.
struct TGridFieldLists
{
    QString visible;
    QString hidden;
    bool operator==(const TGridFieldLists &) const = default;
};

// The lists once the fields are hidden; shown names what the grid shows now (a visible list of
// "*" is replaced by it).
TGridFieldLists ListsHiding(
    const TGridFieldLists &lists, const QStringList &shown, const QStringList &fields);
// The lists once the fields are shown again.
TGridFieldLists ListsShowing(const TGridFieldLists &lists, const QStringList &fields);

// The text of a floating-point column's value: its display format when it has one, else money
// with the currency decimals or the general form with the precision, as the field shows itself.
QString FloatColumnText(double value, const QString &displayFormat, bool currency, int precision);

// One entry of "Показать": an item for a property (tag = its index) or a header's sub-menu.
struct TShowEntry
{
    bool group = false;
    QString caption;
    int tag = -1;
    std::vector<TShowEntry> children;
};

// The entries of "Показать" in list order: headers open nested sub-menus (as many levels as the
// grid has title rows below the first), offered properties become items; empty sub-menus go.
std::vector<TShowEntry> ShowMenuEntries(
    const std::vector<TMenuProperty> &properties, int titleRows);
int ShowItemCount(const std::vector<TShowEntry> &entries);
// Each level of the entries put in the order their columns would stand: an item by the rank of
// its property (ranks by property index; one without a rank after the ranked), a sub-menu by the
// least rank it holds; equal ranks keep the list's order.
void OrderShowEntries(std::vector<TShowEntry> &entries, const std::vector<int> &ranks);

// The field a chosen row hands back: the last name of a ";"-list of key fields.
QString LastKeyFieldName(const QString &keyFields);

// The reference frame's open items for the current row.
struct TRefOpenState
{
    // "Открыть", "Открыть в новом окне".
    bool open = false;
    // "Открыть папку", "Открыть папку в новом окне".
    bool openFolder = false;
    bool operator==(const TRefOpenState &) const = default;
};

// "TreeEnabled" not 0 opens the row; the folder while the list is not at its end.
TRefOpenState RefOpenState(int treeEnabled, bool atEnd);

} // namespace kiv
