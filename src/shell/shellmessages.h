#pragma once

// The messages of the shell's own errors, each once. The English ones are the texts the shell has
// always raised: logs and tests compare them.
namespace kiv::shellmsg {

// Formulas and the calendar.
inline constexpr char16_t kNoScriptLanguage[] = u"Язык сценариев недоступен: %1"; // %1: language
inline constexpr char16_t kNoFormulas[] = u"Вычисление формул недоступно";
inline constexpr char16_t kNoList[] = u"Нет списка: %1"; // %1: the list's name

// The user check; %1: the data set's name.
inline constexpr char16_t kNoUserCheckDataSet[] = u"Нет набора данных для проверки пользователя";
// A reconnect whose user check no longer accepts the user who logged in.
inline constexpr char16_t kSessionUserRefused[]
    = u"Соединение с базой данных восстановлено, но проверка пользователя его не приняла; "
      u"соединение закрыто";
inline constexpr char16_t kNoProcParams[] = u"%1: no procedure parameters";
inline constexpr char16_t kNotAProcDataSet[] = u"%1: not a procedure data set";
inline constexpr char16_t kCannotExecute[] = u"%1: cannot execute";

} // namespace kiv::shellmsg
