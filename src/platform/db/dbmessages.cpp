/*
 * Builds the texts of the data-set layer's messages and raises its errors. dbMessage looks a text
 * up by its DbMessage and fills in the arguments; DatabaseError throws the outcome, as an
 * EDataSetError when the component has a name and as a plain EDatabaseError otherwise. The table
 * is indexed by the enumeration's ordinal, so texts and enumerators must keep the same order.
 */
#include "platform/db/dbmessages.h"

#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/titletext.h"
#include "platform/db/tfield.h"

#include <array>

namespace kiv {

QString FieldTitle(const TField *field)
{
    return field ? JoinedTitle(field->DisplayName()) : QString();
}

QString dbMessage(DbMessage id, std::initializer_list<QString> args)
{
    static constexpr std::array<const char16_t *, 34> texts = {
        u"Поле '%1' не найдено",
        u"Набор данных не находится в режиме редактирования или вставки",
        u"Операция недопустима для закрытого набора данных",
        u"Операция недопустима для открытого набора данных",
        u"Набор данных доступен только для чтения",
        u"Поле '%1' доступно только для чтения",
        u"Поле '%1' должно иметь значение",
        u"Операция недопустима для пустого набора данных",
        u"Ошибка в условии фильтра (позиция %1): %2",
        u"Parameter \"%1\" not found",
        u"Значение поля '%1' нельзя получить или задать как %2",
        u"'%1' не является допустимым значением поля '%2'",
        u"Значение %1 поля '%2' вне допустимого диапазона от %3 до %4",
        u"'%1' не является допустимым значением поля '%2': знаков после запятой не больше %3",
        u"Тип поля %1 не поддерживается (поле '%2')",
        u"Поле с именем '%1' уже есть",
        u"Набор данных не содержит полей",
        u"Вычисляемому полю '%1' можно присвоить значение только при вычислении полей",
        u"Не заданы параметры подстановки поля '%1'",
        u"Запись не найдена",
        u"Источники данных связаны в кольцо",
        u"Поле '%1' нельзя использовать для сортировки",
        u"Поток поля '%1' открыт только для чтения",
        u"Поле '%1' не является полем двоичных данных",
        u"ожидается конец условия",
        u"ожидается поле или значение",
        u"ожидается операция сравнения",
        u"ожидается ')'",
        u"ожидается текст в кавычках",
        u"не закрыты кавычки",
        u"поле '%1' не найдено",
        u"значение %1 не подходит полю '%2'",
        u"value too long",
        u"too many rows",
    };
    // Compares only the counts: a text missing from the table stops the build, but two swapped
    // texts do not. TooManyRows has to stay the last enumerator for this to hold.
    static_assert(texts.size() == std::size_t(DbMessage::TooManyRows) + 1, "one text per message");
    // One pass, so that an argument holding "%2" stays as it is.
    const QString pattern = QString::fromUtf16(texts[static_cast<std::size_t>(id)]);
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // The digit after the current character, or -1 when there is none. A marker has a single
        // digit, so %1 to %9 are possible; one without a matching argument is copied as it stands,
        // as %2 is when only one argument was given.
        const qsizetype n = i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() : -1;
        if (pattern.at(i) == u'%' && n >= 1 && std::size_t(n) <= args.size()) {
            text += *(args.begin() + (n - 1));
            // Skips the digit as well, since the loop itself steps over the percent sign only.
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}

EDataSetError::EDataSetError(const QString &componentName, const QString &text)
    : EDatabaseError(componentName + QStringLiteral(": ") + text)
    , m_componentName(componentName)
{ }

void DatabaseError(const QString &message, const TComponent *component)
{
    if (component && !component->Name().isEmpty())
        throw EDataSetError(component->Name(), message);
    throw EDatabaseError(message);
}

// Goes through the text overload, so both forms choose the exception type by the same rule.
void DatabaseError(DbMessage id, std::initializer_list<QString> args, const TComponent *component)
{
    DatabaseError(dbMessage(id, args), component);
}

} // namespace kiv
