#pragma once

#include <QString>

// The messages of the foundation's own errors, each once.
namespace kiv::foundationmsg {

inline constexpr char16_t kFieldValueMissing[] = u"Не задано значение поля \"%1\"";
inline constexpr char16_t kInvalidParamValue[] = u"Недопустимое значение для параметра '%1'";
inline constexpr char16_t kPowerBase[] = u"Основание степени должно быть положительным числом";
inline constexpr char16_t kStackEmpty[] = u"Стек пуст!!!";
// %1: the list's class, %2: the name asked for.
inline constexpr char16_t kItemByNameNil[] = u"%1.ItemByName('%2') = nil";

} // namespace kiv::foundationmsg
