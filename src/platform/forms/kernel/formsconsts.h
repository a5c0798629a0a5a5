#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace kiv {

class TypeInfo;

// A named constant scripts see: an enumeration member with its ordinal, or a named value of an
// integer type (colours, cursors).
struct TNamedConst
{
    QString name;
    std::int64_t value = 0;
    const TypeInfo *type = nullptr;
};

// Registers the constants of the layer's enumerations and value names from one table, the first
// registration of a name winning ("bsNone" of TBorderStyle before TFormBorderStyle's), and
// the value names stored forms read (colours, cursors, character sets).
void RegisterFormsConsts();
void UnregisterFormsConsts();
// By name, ignoring case; nil when unknown.
const TNamedConst *FindFormsConst(const QString &name);
// In registration order.
const std::vector<TNamedConst> &FormsConsts();

} // namespace kiv
