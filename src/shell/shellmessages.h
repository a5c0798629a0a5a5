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
// A login template whose quote is never closed: a typed name could close it. %1: the key.
inline constexpr char16_t kLoginTemplateQuoteOpen[]
    = u"Строка подключения не годится для входа: кавычка в значении «%1» не закрыта. "
      u"Исправьте строку подключения.";
inline constexpr char16_t kNoProcParams[] = u"%1: no procedure parameters";
inline constexpr char16_t kNotAProcDataSet[] = u"%1: not a procedure data set";
inline constexpr char16_t kCannotExecute[] = u"%1: cannot execute";

// A login's work window that its stored form did not build: each text follows kNoWorkWindow, or
// stands alone, capitalised, when the window opened all the same. %1: the form's name, %2 the
// line or the names.
inline constexpr char16_t kNoWorkWindow[] = u"Рабочее окно не открыто: ";
inline constexpr char16_t kWorkWindowListMissing[] = u"список «%1» не описан.";
inline constexpr char16_t kWorkWindowFormEmpty[] = u"сохранённая форма «%1» пуста.";
inline constexpr char16_t kWorkWindowUnknownNames[]
    = u"в сохранённой форме «%1» не найдено ни класса, ни сценария с именем %2.";
inline constexpr char16_t kWorkWindowFormFailed[]
    = u"сохранённая форма «%1» построена с ошибкой (строка %2).";
// %2: the scripts the failed build left, %3 the line.
inline constexpr char16_t kWorkWindowScriptsFailed[]
    = u"сохранённая форма «%1» построена с ошибкой (сценарии %2, строка %3).";
inline constexpr char16_t kWorkWindowBuiltNothing[] = u"сохранённая форма «%1» не построила окна.";

// The inspector's refusals; %1: the name typed or the property, %2: the owner.
inline constexpr char16_t kInspectorBadName[]
    = u"Недопустимое имя компонента \"%1\": нужны буквы, цифры и \"_\", первой не цифра";
inline constexpr char16_t kInspectorNameTaken[] = u"Компонент с именем \"%1\" уже есть у %2";
inline constexpr char16_t kInspectorObjectGone[] = u"Объекта больше нет: свойство %1 не изменено";

} // namespace kiv::shellmsg
