#pragma once

// Texts of the SQL layer's own errors (the server's texts pass through unchanged).
namespace kiv::sqlmsg {

inline constexpr char16_t kNotConnected[] = u"Нет соединения с базой данных";
inline constexpr char16_t kBusy[]
    = u"Соединение занято: предыдущий запрос к базе данных ещё не завершён";
inline constexpr char16_t kUnknownProtocol[] = u"Неизвестный протокол соединения \"%1\"";
inline constexpr char16_t kCancelled[] = u"Запрос к базе данных отменён пользователем";
inline constexpr char16_t kBroken[]
    = u"Ожидание ответа сервера прервано пользователем: запрос к базе данных отменён";
inline constexpr char16_t kCancelledConnectionClosed[]
    = u"Запрос к базе данных отменён пользователем; сервер не ответил, соединение с ним закрыто";
inline constexpr char16_t kStatementTimeout[]
    = u"Время выполнения запроса истекло: сервер не выполнил его за %1 с";
inline constexpr char16_t kServerSilent[]
    = u"Время выполнения запроса (%1 с) истекло, и сервер не ответил на отмену; соединение с ним "
      u"закрыто";
// %1 the database, %2 the server (host and port), %3 the login; the client library's text follows
// on the next line.
inline constexpr char16_t kConnectFailed[]
    = u"Не удалось подключиться к базе данных \"%1\" на сервере %2 (пользователь \"%3\")";
// The server's or libpq's text follows on the next line.
inline constexpr char16_t kConnectionLost[]
    = u"Соединение с сервером базы данных потеряно, транзакция прервана; несохранённые изменения "
      u"не записаны";
// A list read again after a lost transaction could not be read; the reason follows on the next
// line.
inline constexpr char16_t kReadAgainFailed[]
    = u"Соединение с сервером восстановлено, но список не удалось прочитать заново: он может "
      u"показывать изменения, которые не были сохранены. Обновите список.";
// The loss of an idle db-library connection: the server sends no text when it ends one.
inline constexpr char16_t kServerClosedConnection[] = u"Сервер закрыл соединение";
// The server's text follows on the next line.
inline constexpr char16_t kLockTimeout[]
    = u"Данные заняты: их держит несохранённая транзакция другого пользователя. Действие не "
      u"выполнено; повторите его, когда тот сохранит или отменит свои изменения";
inline constexpr char16_t kNoLoginPrompt[] = u"Пароль нужно запросить, но окно входа не задано";
inline constexpr char16_t kCommitRolledBack[]
    = u"Транзакция была прервана ошибкой, сервер отменил её; изменения не сохранены";
// %1: " \"name\"" of a named parameter, else empty.
inline constexpr char16_t kZeroCharacter[]
    = u"Текст параметра%1 содержит символ с кодом 0, сервер его не примет";
inline constexpr char16_t kLoneSurrogate[]
    = u"Текст параметра%1 содержит непарный суррогатный код U+%2, сервер сохранил бы вместо "
      u"него другой символ";
inline constexpr char16_t kSavepointNameTooLong[]
    = u"Имя точки сохранения \"%1\" длиннее %2, сервер не отличил бы его от других";
// %2 of kSavepointNameTooLong: each server's limit.
inline constexpr char16_t kPgNameLimit[] = u"63 байт";
inline constexpr char16_t kTdsNameLimit[] = u"128 символов";
inline constexpr char16_t kNotFinite[]
    = u"Значение %1 нельзя передать серверу: нужно конечное число";
inline constexpr char16_t kUnsupportedValue[]
    = u"Значение типа %1 нельзя передать серверу как параметр";
inline constexpr char16_t kNotANumber[] = u"Значение \"%1\" нельзя передать серверу как число";
inline constexpr char16_t kClientLibraryFailed[]
    = u"Клиентская библиотека db-library не выполнила команду и не сообщила причину";
inline constexpr char16_t kBadMarker[]
    = u"Позиция параметра \"%1\" лежит вне текста запроса или пересекается с другой";
inline constexpr char16_t kBadValueText[]
    = u"Значение \"%1\", полученное от сервера, не читается как значение типа %2";
inline constexpr char16_t kNoCannedResult[] = u"Для запроса нет заготовленного результата: %1";
inline constexpr char16_t kNoConnection[] = u"Не задано соединение с базой данных (Connection)";
inline constexpr char16_t kNoRowSet[] = u"Запрос не вернул набора строк";
inline constexpr char16_t kColumnsChanged[]
    = u"Столбцы результата запроса изменились; набор данных нужно открыть заново";
inline constexpr char16_t kNoUpdateObject[]
    = u"Изменения нельзя сохранить: у набора данных нет объекта обновления (UpdateObject)";
inline constexpr char16_t kNoUpdateStatement[]
    = u"Изменения нельзя сохранить: у объекта обновления пуст текст %1";

} // namespace kiv::sqlmsg
