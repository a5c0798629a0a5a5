/*
 * Holds the message templates of the class layer as UTF-16 literals and turns one into a QString
 * on request. A caller passes a constant to text and fills %1 and, where present, %2 through
 * QString::arg, as FindClass does with the name it did not find. The placeholders carry no types,
 * so their number and order are a contract between a template and the code that raises it.
 */
#pragma once

#include <QString>

// The messages of the class layer, each once. The two component-name texts are the class
// library's own (stored forms and logs compare them); the rest are ours.
namespace kiv::classesmsg {

inline constexpr char16_t kInvalidName[] = u"'%1' is not a valid component name";
inline constexpr char16_t kDuplicateName[] = u"A component named %1 already exists";

inline constexpr char16_t kAssignError[] = u"Нельзя присвоить %1 объекту класса %2";
inline constexpr char16_t kAbstractClass[] = u"Нельзя создать объект класса %1 этим способом";
inline constexpr char16_t kInvalidCast[] = u"Объект класса %1 не является %2";

inline constexpr char16_t kListIndexError[] = u"Индекс списка вне границ (%1)";
inline constexpr char16_t kListCountError[] = u"Недопустимое число элементов списка (%1)";
inline constexpr char16_t kListCapacityError[] = u"Недопустимая ёмкость списка (%1)";
inline constexpr char16_t kSortedListError[] = u"Операция недопустима для сортированного списка";
inline constexpr char16_t kDuplicateString[] = u"Список не допускает повторяющихся строк";
inline constexpr char16_t kCollectionItemClass[]
    = u"Класс %1 не может быть элементом коллекции класса %2";

inline constexpr char16_t kClassNotFound[] = u"Класс %1 не найден";

inline constexpr char16_t kUnknownProperty[] = u"Свойство %1 не существует";
inline constexpr char16_t kReadOnlyProperty[] = u"Свойство %1 доступно только для чтения";
inline constexpr char16_t kWriteOnlyProperty[] = u"Свойство %1 доступно только для записи";
inline constexpr char16_t kPropertyKind[] = u"Свойство %1 типа %2 не допускает такого обращения";
inline constexpr char16_t kPropertyClass[] = u"Свойству %1 нельзя присвоить объект класса %2";
// The interface goes to %1 and the property to %2 here, while kPropertyClass above takes the
// property first.
inline constexpr char16_t kPropertyInterface[] = u"Объект не поддерживает интерфейс %1 свойства %2";
inline constexpr char16_t kPropertyRange[] = u"Значение %1 вне допустимых границ свойства %2";
inline constexpr char16_t kPropertyPath[] = u"Путь к свойству %1 прерывается на %2";
inline constexpr char16_t kInvalidPropertyElement[] = u"Недопустимый элемент множества: %1";
inline constexpr char16_t kInvalidEnumName[] = u"Недопустимое значение типа %1: %2";
inline constexpr char16_t kPropertyValue[] = u"Значение типа %1 не подходит свойству %2";

inline constexpr char16_t kMethodSignature[] = u"Метод вызван с чужой сигнатурой (%1)";

// The length is found from the terminating zero, so message must be a terminated string like the
// constants above. The result is a separate QString, which arg can fill while the constant stays
// unchanged.
inline QString text(const char16_t *message)
{
    return QString::fromUtf16(message);
}

} // namespace kiv::classesmsg
