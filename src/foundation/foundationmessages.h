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

// What a server's constraint and value errors mean, by SQLSTATE or db-library message number; the
// server's own text follows.
inline constexpr char16_t kSqlUniqueViolation[] = u"Запись с таким ключом уже есть";
inline constexpr char16_t kSqlForeignKeyViolation[]
    = u"Нарушена связь с другими данными: связанной записи нет или на запись ещё ссылаются";
inline constexpr char16_t kSqlNotNullViolation[] = u"Не заполнено обязательное значение";
inline constexpr char16_t kSqlCheckViolation[] = u"Значение не проходит проверку базы данных";
inline constexpr char16_t kSqlStringTooLong[] = u"Текст длиннее, чем допускает поле";
inline constexpr char16_t kSqlNumericOverflow[] = u"Число вне допустимого диапазона";
inline constexpr char16_t kSqlBadDateTime[] = u"Неверная дата или время";
inline constexpr char16_t kSqlBadValue[] = u"Значение не подходит к типу данных поля";
// A deadlock's victim and a serialisation failure are shown without the server's text, which
// goes to the diagnostic log under kSqlServerText.
inline constexpr char16_t kSqlDeadlock[]
    = u"Действие отменено: оно столкнулось с работой другого пользователя над теми же данными "
      u"(взаимная блокировка). Повторите его.";
inline constexpr char16_t kSqlSerializationFailure[]
    = u"Действие отменено: другой пользователь в это же время изменил те же данные. "
      u"Повторите его.";
inline constexpr char16_t kSqlServerText[] = u"Текст сервера";
inline constexpr char16_t kSqlPermissionDenied[]
    = u"Недостаточно прав в базе данных для этого действия";

} // namespace kiv::foundationmsg
