/*
 * Keeps a table of named values for each registered type, keyed by the TypeInfo pointer.
 * Registration converts the names once and fills two views: a hash of case-folded names for
 * IdentToInt and a list for IntToIdent. Both lookups write their result only on success.
 */
#include "platform/classes/integerconsts.h"

#include <QHash>

#include <vector>

namespace kiv {

namespace {

struct IdentMap
{
    // Kept in registration order with the original spelling, since IntToIdent returns these names.
    std::vector<std::pair<QString, std::int64_t>> entries;
    QHash<QString, std::int64_t> byName; // case-folded
};

QHash<const TypeInfo *, IdentMap> &maps()
{
    static QHash<const TypeInfo *, IdentMap> registered;
    return registered;
}

} // namespace

void RegisterIntegerConsts(const TypeInfo *type, std::initializer_list<TIdentMapEntry> entries)
{
    RegisterIntegerConsts(type, std::span<const TIdentMapEntry>(entries.begin(), entries.size()));
}

void RegisterIntegerConsts(const TypeInfo *type, std::span<const TIdentMapEntry> entries)
{
    if (maps().contains(type))
        return;
    IdentMap map;
    for (const auto &[name, value] : entries) {
        const QString text = QString::fromUtf16(name);
        map.entries.emplace_back(text, value);
        // A name repeated within one registration keeps its last value here, because insert
        // replaces the earlier one.
        map.byName.insert(text.toCaseFolded(), value);
    }
    maps().insert(type, std::move(map));
}

void UnregisterIntegerConsts(const TypeInfo *type)
{
    maps().remove(type);
}

bool IdentToInt(const TypeInfo *type, const QString &ident, std::int64_t &value)
{
    const auto map = maps().constFind(type);
    if (map == maps().cend())
        return false;
    const auto found = map->byName.constFind(ident.toCaseFolded());
    if (found == map->byName.cend())
        return false;
    value = *found;
    return true;
}

bool IntToIdent(const TypeInfo *type, std::int64_t value, QString &ident)
{
    const auto map = maps().constFind(type);
    if (map == maps().cend())
        return false;
    // With two names for one value, the one listed first is returned.
    for (const auto &[name, entryValue] : map->entries) {
        if (entryValue == value) {
            ident = name;
            return true;
        }
    }
    return false;
}

} // namespace kiv
