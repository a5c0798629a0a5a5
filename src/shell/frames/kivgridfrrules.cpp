/*
 * Works out, from plain values and without touching a grid or a menu, the captions, number
 * formats, field lists and sub-menu trees of a list's pop-up. Properties arrive as a flat list in
 * which a group header stands after the properties it covers. HeaderLevels gives each header its
 * height, HeaderChain walks forward over those heights, and hiding, title-row lookup and group
 * membership build on the chain. ShowMenuEntries reads the same heights backwards to nest its
 * entries, which OrderShowEntries can then reorder in place. Tags hold indexes into the property
 * list, so they mean something only against the same list.
 */
#include "shell/frames/kivgridfrrules.h"

#include "foundation/kivlib.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/strutils.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace kiv {

using namespace Qt::StringLiterals;

QString RoundingDisplayFormat(int tag)
{
    if (tag < 1)
        return {};
    // Dividing by ten until 1 is left counts the zeros: 100 goes 100, 10, 1 and gives two. 20
    // reaches 2, which has a remainder, so the result is empty.
    int zeros = 0;
    for (int rest = tag; rest > 1; rest /= 10) {
        if (rest % 10 != 0)
            return {};
        ++zeros;
    }
    return zeros == 0 ? u",0"_s : u",0."_s + QString(zeros, u'0');
}

QString GridGoSetupCaption(const QString &listId, const QString &listName)
{
    if (listName == listId)
        return u"Перейти на "_s + listId;
    return u"Перейти на "_s + listName + u" ("_s + listId + u")"_s;
}

QString RecordGoSetupCaption(const QString &listId, const QString &listName)
{
    if (listName == listId)
        return u"Перейти на "_s + listId;
    return u"Перейти на "_s + listName + u"("_s + listId + u")"_s;
}

QString GoScriptCaption(const QString &scriptName)
{
    return u"Перейти на "_s + scriptName;
}

bool IsGroupHeader(const QString &name)
{
    return name.startsWith(u'-');
}

std::vector<int> HeaderLevels(const std::vector<TMenuProperty> &properties)
{
    // For A, B, -G, C, -H, -T the levels are -1, -1, 0, -1, 0, 1; a property resets the count, so
    // H starts at 0 again.
    std::vector<int> levels(properties.size(), -1);
    int level = 0;
    for (size_t i = 0; i < properties.size(); ++i) {
        if (IsGroupHeader(properties[i].name))
            levels[i] = level++;
        else
            level = 0;
    }
    return levels;
}

std::vector<int> HeaderChain(const std::vector<TMenuProperty> &properties, int index, int titleRows)
{
    std::vector<int> chain;
    if (index < 0 || index >= int(properties.size()))
        return chain;
    const std::vector<int> levels = HeaderLevels(properties);
    const int levelCount = std::max(0, titleRows - 1);
    // A property has level -1 and so looks for level 0 first, while a header looks for the level
    // above its own. With A, B, -G, C, -H, -T and three title rows, A finds G at 2, passes over H
    // because level 1 is now wanted, and ends with T at 5.
    int wanted = levels[size_t(index)] + 1;
    for (int i = index + 1; i < int(properties.size()) && wanted < levelCount; ++i) {
        if (levels[size_t(i)] != wanted)
            continue;
        chain.push_back(i);
        ++wanted;
    }
    return chain;
}

THideItem HideColumnItem(const std::vector<TMenuProperty> &properties, int index, int titleRows)
{
    THideItem item;
    if (index < 0 || index >= int(properties.size()))
        return item;
    const std::vector<int> chain = HeaderChain(properties, index, titleRows);
    // Top first: the header of each level above, the nearest one last.
    QStringList parts;
    for (int header : chain) {
        const QString caption = properties[size_t(header)].caption;
        // A header with an empty caption or one starting with "-" adds nothing to the title, yet
        // it still counts in the chain and so in the tag.
        if (!caption.isEmpty() && !caption.startsWith(u'-'))
            parts.prepend(TitleOnOneLine(caption));
    }
    parts.append(TitleOnOneLine(properties[size_t(index)].caption));
    item.caption = u"Скрыть \""_s + parts.join(u" / "_s) + u"\""_s;
    // A header in the chain stands after index, so its own index is at least 1 and a header part
    // of 0 can only mean no header. Property 0 under header 2 gives 2048. The two parts separate
    // again only while index stays below 1024.
    item.tag = (chain.empty() ? 0 : chain.front()) * 1024 + index;
    return item;
}

int HeaderOnTitleRow(
    const std::vector<TMenuProperty> &properties, int index, int titleRows, int titleRow)
{
    // With three title rows there are two header levels: row 0 shows level 1, row 1 level 0, and
    // row 2 is the property's own. With one title row every row answers -1.
    const int levelCount = titleRows - 1;
    if (titleRow < 0 || titleRow >= levelCount)
        return -1;
    // The top row shows the highest level.
    const size_t level = size_t(levelCount - 1 - titleRow);
    const std::vector<int> chain = HeaderChain(properties, index, titleRows);
    return level < chain.size() ? chain[level] : -1;
}

std::vector<int> GroupMembers(
    const std::vector<TMenuProperty> &properties, int headerIndex, int titleRows)
{
    std::vector<int> members;
    // Chains only run forward, so a property after the header cannot belong to it. An outer header
    // also collects the properties of the groups nested below it.
    for (int i = 0; i < headerIndex && i < int(properties.size()); ++i) {
        if (IsGroupHeader(properties[size_t(i)].name))
            continue;
        const std::vector<int> chain = HeaderChain(properties, i, titleRows);
        if (std::find(chain.begin(), chain.end(), headerIndex) != chain.end())
            members.push_back(i);
    }
    return members;
}

namespace {

// Names are compared without regard to case, and every duplicate of the name goes; the other items
// keep their order and spelling.
QString listWithout(const QString &list, const QString &name)
{
    QStringList items = list.split(u';');
    const QString wanted = AnsiUpperCase(name);
    items.removeIf([&wanted](const QString &item) { return AnsiUpperCase(item) == wanted; });
    return items.join(u';');
}

QString listWith(const QString &list, const QString &name)
{
    if (InList(name, list))
        return list;
    return list.isEmpty() ? name : list + u';' + name;
}

} // namespace

TGridFieldLists ListsHiding(
    const TGridFieldLists &lists, const QStringList &shown, const QStringList &fields)
{
    // Visible "*" with A, B and C shown, hiding B, becomes visible "A;C" and hidden "B". When
    // visible already names its fields, shown is not consulted.
    TGridFieldLists result = lists;
    if (result.visible == u"*"_s) {
        // "*" shows every field whatever the hidden list says: the fields shown now are named.
        QStringList kept;
        for (const QString &name : shown)
            if (!InList(name, fields.join(u';')))
                kept.append(name);
        result.visible = kept.join(u';');
    } else {
        for (const QString &name : fields)
            result.visible = listWithout(result.visible, name);
    }
    if (result.hidden != u"*"_s)
        for (const QString &name : fields)
            result.hidden = listWith(result.hidden, name);
    return result;
}

TGridFieldLists ListsShowing(const TGridFieldLists &lists, const QStringList &fields)
{
    // Showing B again on visible "A;C" and hidden "B" gives "A;C;B" and an empty hidden list: the
    // name goes to the end, and a "*" replaced by earlier hiding does not come back.
    TGridFieldLists result = lists;
    for (const QString &name : fields) {
        if (result.hidden != u"*"_s)
            result.hidden = listWithout(result.hidden, name);
        // A visible name wins over the hidden list and over a set-up that hides the field.
        if (result.visible != u"*"_s)
            result.visible = listWith(result.visible, name);
    }
    return result;
}

QString FloatColumnText(double value, const QString &displayFormat, bool currency, int precision)
{
    // The order decides: a display format overrides the currency form, and precision matters only
    // without one.
    if (!displayFormat.isEmpty())
        return FormatFloat(displayFormat, value);
    if (currency)
        return FloatToStrF(value, ffCurrency, precision, formatSettings().CurrencyDecimals);
    return FloatToStrF(value, ffGeneral, precision, 0);
}

namespace {

// A sub-menu being filled while the properties are walked from the last to the first.
struct OpenGroup
{
    int level;
    TShowEntry *entry;
};

void reverseAndPrune(std::vector<TShowEntry> &entries)
{
    std::reverse(entries.begin(), entries.end());
    // Children are pruned before their parent is tested, so a group holding nothing but empty
    // groups disappears as well.
    for (TShowEntry &entry : entries)
        if (entry.group)
            reverseAndPrune(entry.children);
    std::erase_if(entries, [](const TShowEntry &e) { return e.group && e.children.empty(); });
}

} // namespace

std::vector<TShowEntry> ShowMenuEntries(const std::vector<TMenuProperty> &properties, int titleRows)
{
    const std::vector<int> levels = HeaderLevels(properties);
    const int levelCount = std::max(0, titleRows - 1);
    TShowEntry root;
    root.group = true;
    // Entries are appended while walking backwards and reversed at the end; the children vectors
    // only grow at their ends, so the open groups are kept as paths of indexes.
    std::vector<std::vector<size_t>> open;
    auto entryAt = [&root](const std::vector<size_t> &path) {
        TShowEntry *entry = &root;
        for (size_t index : path)
            entry = &entry->children[index];
        return entry;
    };
    std::vector<int> openLevels;
    for (int i = int(properties.size()) - 1; i >= 0; --i) {
        const TMenuProperty &property = properties[size_t(i)];
        const int level = levels[size_t(i)];
        if (level >= 0) {
            // Headers above the title rows open no sub-menu; their properties fall into whichever
            // group is open, or the root.
            if (level >= levelCount)
                continue;
            // A header closes the open groups of its own level and lower, leaving only higher ones
            // as possible parents. Going backwards over A, B, -G, C, -H, -T, G closes H but stays
            // inside T.
            while (!openLevels.empty() && openLevels.back() <= level) {
                openLevels.pop_back();
                open.pop_back();
            }
            std::vector<size_t> path = open.empty() ? std::vector<size_t> {} : open.back();
            // The pointer survives the push below, which can move only the parent's children and
            // not the parent itself. Pointers to those children could dangle, hence the fresh
            // lookup by path each time.
            TShowEntry *parent = entryAt(path);
            TShowEntry group;
            group.group = true;
            group.caption = TitleOnOneLine(property.caption);
            group.tag = i;
            parent->children.push_back(std::move(group));
            path.push_back(parent->children.size() - 1);
            open.push_back(std::move(path));
            openLevels.push_back(level);
            continue;
        }
        if (!property.offered)
            continue;
        TShowEntry *parent = open.empty() ? &root : entryAt(open.back());
        parent->children.push_back({false, TitleOnOneLine(property.caption), i, {}});
    }
    reverseAndPrune(root.children);
    // A member of a local is not moved on return by itself; without the cast the whole tree would
    // be copied.
    return std::move(root.children);
}

int ShowItemCount(const std::vector<TShowEntry> &entries)
{
    int count = 0;
    for (const TShowEntry &entry : entries)
        count += entry.group ? ShowItemCount(entry.children) : 1;
    return count;
}

namespace {

// Orders the children of each sub-menu first; answers the least rank the entries hold.
int orderedRank(std::vector<TShowEntry> &entries, const std::vector<int> &ranks)
{
    // A missing or negative rank counts as the largest int, which puts the entry last.
    constexpr int kUnranked = std::numeric_limits<int>::max();
    std::vector<std::pair<int, TShowEntry>> ranked;
    int least = kUnranked;
    for (TShowEntry &entry : entries) {
        int rank = kUnranked;
        // The recursion both sorts the sub-menu and yields its rank. With ranks 5, 7, 2, a group
        // of properties 1 and 2 becomes 2, 1 and, at rank 2, goes before property 0.
        if (entry.group)
            rank = orderedRank(entry.children, ranks);
        else if (entry.tag >= 0 && size_t(entry.tag) < ranks.size()
            && ranks[size_t(entry.tag)] >= 0)
            rank = ranks[size_t(entry.tag)];
        least = std::min(least, rank);
        ranked.emplace_back(rank, std::move(entry));
    }
    // The sort must be stable, since entries of equal rank, all the unranked ones among them, keep
    // their list order.
    std::stable_sort(ranked.begin(), ranked.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < ranked.size(); ++i)
        entries[i] = std::move(ranked[i].second);
    return least;
}

} // namespace

void OrderShowEntries(std::vector<TShowEntry> &entries, const std::vector<int> &ranks)
{
    orderedRank(entries, ranks);
}

QString LastKeyFieldName(const QString &keyFields)
{
    // "A; B" gives "B", the blank trimmed; a single name is returned as it is, and a list ending
    // in ";" gives an empty name.
    return keyFields.section(u';', -1).trimmed();
}

TRefOpenState RefOpenState(int treeEnabled, bool atEnd)
{
    // The values are matched by position, so the order of the fields in TRefOpenState matters:
    // open first, then openFolder.
    return {treeEnabled != 0, !atEnd};
}

} // namespace kiv
