#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

namespace kiv {

class TypeInfo;

// Names for values of an integer type ("clBtnFace" for a TColor, "crHourGlass" for a TCursor):
// component streams write such a value by its name and read either the name or the number.
// Names ignore case; the first registration of a type wins until it is unregistered.

using TIdentMapEntry = std::pair<const char16_t *, std::int64_t>;

void RegisterIntegerConsts(const TypeInfo *type, std::span<const TIdentMapEntry> entries);
void RegisterIntegerConsts(const TypeInfo *type, std::initializer_list<TIdentMapEntry> entries);
void UnregisterIntegerConsts(const TypeInfo *type);
// False when the type has no names or none of that name (value untouched).
bool IdentToInt(const TypeInfo *type, const QString &ident, std::int64_t &value);
// False when the type has no names or none for the value (ident untouched).
bool IntToIdent(const TypeInfo *type, std::int64_t value, QString &ident);

} // namespace kiv
