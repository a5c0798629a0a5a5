#pragma once

#include <QString>

// The messages of component streaming, each once.
//
// Every message about a place in a component text ends with " on line N" (the class library's
// layout): the script host takes what follows the first "line " as the line number. So names are
// cited only when they are identifiers (which hold no blank) and values never.
namespace kiv::streamingmsg {

inline constexpr char16_t kOnLine[] = u"%1 on line %2";
inline constexpr char16_t kInvalidStreamFormat[] = u"Invalid stream format";

inline constexpr char16_t kObjectExpected[] = u"Ожидается object, inherited или inline";
inline constexpr char16_t kIdentifierExpected[] = u"Ожидается идентификатор";
inline constexpr char16_t kNumberExpected[] = u"Ожидается число";
inline constexpr char16_t kStringExpected[] = u"Ожидается строка";
inline constexpr char16_t kTokenExpected[] = u"Ожидается «%1»";
inline constexpr char16_t kUnexpectedEnd[] = u"Неожиданный конец текста";
inline constexpr char16_t kUnterminatedString[] = u"Незавершённая строка";
inline constexpr char16_t kInvalidString[] = u"Недопустимая строковая константа";
inline constexpr char16_t kInvalidNumber[] = u"Недопустимое число";
inline constexpr char16_t kInvalidBinary[] = u"Недопустимые двоичные данные";
inline constexpr char16_t kInvalidValue[] = u"Недопустимое значение";
inline constexpr char16_t kUnexpectedCharacter[] = u"Недопустимый символ с кодом %1";
inline constexpr char16_t kTooDeep[] = u"Слишком глубокая вложенность";

inline constexpr char16_t kStreamTruncated[] = u"Неожиданный конец потока компонентов";
inline constexpr char16_t kInvalidValueTag[] = u"Недопустимый тип значения %1";
inline constexpr char16_t kUnknownProperty[] = u"Свойство%1 не существует";
inline constexpr char16_t kInvalidPropertyValue[] = u"Недопустимое значение свойства%1";
inline constexpr char16_t kClassNotFound[] = u"Класс%1 не найден";
inline constexpr char16_t kNotComponentClass[] = u"Класс%1 не является компонентом";
inline constexpr char16_t kMethodNotFound[] = u"Метод%1 не найден";
inline constexpr char16_t kAncestorNotFound[] = u"Не найден компонент-предок%1";
inline constexpr char16_t kListEndExpected[] = u"Ожидается конец списка";
inline constexpr char16_t kValueOutsideProperty[] = u"Значение вне свойства";
inline constexpr char16_t kListEndWithoutBegin[] = u"Конец списка без начала";
inline constexpr char16_t kNameTooLong[] = u"Имя длиннее 255 байт";
// %1: the form, %2: the component.
inline constexpr char16_t kDuplicateComponent[] = u"В форме%1 уже есть компонент%2";
// %1: the component's class, %2: the form; the name itself is no identifier and is not cited.
inline constexpr char16_t kInvalidComponentName[] = u"Недопустимое имя компонента%1 в форме%2";
// %1: the property, %2: kOfComponent or nothing, %3: the form.
inline constexpr char16_t kInvalidPropertyData[] = u"Недопустимые данные свойства%1%2 в форме%3";
inline constexpr char16_t kOfComponent[] = u" компонента%1";

inline QString text(const char16_t *message)
{
    return QString::fromUtf16(message);
}

// " 'Name'" for a name made of identifier characters and dots, "" for anything else.
QString cited(const QString &name);
// The message followed by " on line N".
QString onLine(const QString &message, int line);
// Whether the message already ends with " on line N".
bool hasLine(const QString &message);

} // namespace kiv::streamingmsg
