#pragma once

#include <QString>

// The messages of the data layer's own errors, each once. The English ones are the texts the
// system has always raised: logs and stored error reports compare them.
namespace kiv::datamsg {

inline constexpr char16_t kAliasDescNil[] = u"%1.AliasDesc = nil"; // %1: the data set's name
inline constexpr char16_t kNoScriptHost[] = u"RunFormula: %1: no script host"; // %1: the key
inline constexpr char16_t kNoCounter[] = u"Счетчик не определен";
inline constexpr char16_t kTooManySetupProps[]
    = u"Превышено количество свойств пользовательских настроек";
inline constexpr char16_t kNotAProgressClass[] = u"%1 is not a progress level class";
inline constexpr char16_t kProgressClassInUse[]
    = u"The progress level class changed while levels are pushed";
// %1: the column.
inline constexpr char16_t kAccessColumnMissing[] = u"В списке прав доступа нет столбца %1";
// The login's database has no ALIASES: most likely another database than the program's.
inline constexpr char16_t kNoProgramSetup[]
    = u"В базе данных нет настроек программы (таблицы ALIASES). Проверьте, что для входа "
      u"указана база данных программы и что её настройки загружены.";
// %1: the statement's right (UPDATE, INSERT), %2: the settings table, %3: the database login.
inline constexpr char16_t kSettingsNoWriteRight[]
    = u"Пользователю базы данных «%3» не дано право записи (%1) в таблицу настроек %2. "
      u"Значение не сохранено.";
// %1: the list; its description names no object to read (a lists view without the column
// reads it as empty).
inline constexpr char16_t kListWithoutObject[]
    = u"У списка «%1» не указан объект данных (столбец OBJECTNAME описания списков)";
// A setup table the login could not read; %1: the table or view as the select names it.
inline constexpr char16_t kSetupNotLoaded[]
    = u"Настройки программы не загружены: ошибка чтения таблицы настроек %1.";
inline constexpr char16_t kScriptsNotLoaded[]
    = u"Сценарии и формы программы не загружены: ошибка чтения таблицы настроек %1.";
inline constexpr char16_t kSetupTableMissing[] = u"В базе данных нет таблицы настроек %1.";
// %2: the database login.
inline constexpr char16_t kSetupTableNoRight[]
    = u"Пользователю базы данных «%2» не дано право чтения (SELECT) таблицы настроек %1.";

// A looked-up column left out because the list its key property links to has nothing to read
// from; %1: the list, %2: the column (QuotedCaption), %3: the key property, %4: the linked list.
inline constexpr char16_t kLookupListMissing[]
    = u"Список %1: столбец %2 не показан — свойство %3 ссылается на список «%4», который не "
      u"описан или не называет объекта базы данных.";
// A list whose statement the server refused; %1: the list (QuotedCaption), %2: the server's
// text.
inline constexpr char16_t kListNotOpened[] = u"Список %1 не открыт. Ответ сервера:\n%2";

// A list or property as its developer knows it: «caption» (name), or «name» when the caption is
// empty or the same.
inline QString QuotedCaption(const QString &caption, const QString &name)
{
    if (caption.isEmpty() || caption == name)
        return QStringLiteral("«%1»").arg(name);
    return QStringLiteral("«%1» (%2)").arg(caption, name);
}

} // namespace kiv::datamsg
