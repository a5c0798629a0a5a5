/*
 * Holds error texts as UTF-16 constants with the numbered markers of QString::arg, and a helper
 * that turns such a constant into a QString. A text travels in two steps: the helper copies it
 * with the markers still in place, then the code that raises the error fills them and hands the
 * result to an exception. The marker numbers fix the order of the arguments, so a reworded text
 * has to keep them. The constants are inline, so several sources can include the header without
 * clashing definitions.
 */
#pragma once

#include <QString>

// Texts of the services' errors: our own Russian texts, except where a caller reads the text
// verbatim (noted beside it).
namespace kiv::servicemsg {

// %1 takes the file name and %2 the reason. Both belong in one arg(name, reason) call: with
// chained calls a file named "a%2" would get the reason put into its name as well.
inline constexpr char16_t kFileOpen[] = u"Не удалось открыть файл \"%1\": %2";
inline constexpr char16_t kFileCreate[] = u"Не удалось создать файл \"%1\": %2";
inline constexpr char16_t kFileRead[] = u"Ошибка чтения файла \"%1\": %2";
inline constexpr char16_t kFileWrite[] = u"Ошибка записи в файл \"%1\": %2";
inline constexpr char16_t kFileReplace[] = u"Не удалось заменить файл \"%1\": %2";
inline constexpr char16_t kReadBeyondEnd[] = u"Чтение за концом файла \"%1\"";
inline constexpr char16_t kFileNotOpen[] = u"Файл \"%1\" не открыт";
inline constexpr char16_t kRecordSize[]
    = u"Запись из %1 байт не подходит к файлу \"%2\" с записями по %3 байт";
inline constexpr char16_t kFileIsLink[] = u"Файл \"%1\" является символической ссылкой";
inline constexpr char16_t kFileForeign[] = u"Файл \"%1\" принадлежит другому пользователю";
inline constexpr char16_t kNotAFile[] = u"\"%1\" не является обычным файлом";
inline constexpr char16_t kFolderCreate[] = u"Не удалось создать папку \"%1\": %2";
inline constexpr char16_t kFolderIsLink[] = u"Папка \"%1\" является символической ссылкой";
inline constexpr char16_t kFolderForeign[] = u"Папка \"%1\" принадлежит другому пользователю";
inline constexpr char16_t kNotAFolder[] = u"\"%1\" не является папкой";
inline constexpr char16_t kFolderTighten[]
    = u"Не удалось закрыть папку \"%1\" для других пользователей: %2";
inline constexpr char16_t kUniqueFile[] = u"Не удалось создать уникальный файл в папке \"%1\": %2";
// Read verbatim by callers that recognise a failed start.
inline constexpr char16_t kExecuteFailed[] = u"Failed to execute \"%1\", error code: %2";
inline constexpr char16_t kCompress[] = u"Ошибка сжатия данных (zlib: %1)";
// The silent exception's text: handlers recognise the class, the text is never shown.
inline constexpr char16_t kOperationAborted[] = u"Operation aborted";
inline constexpr char16_t kDecompress[] = u"Данные повреждены или не являются потоком zlib (%1)";
inline constexpr char16_t kRegistryFile[] = u"Файл реестра \"%1\" повреждён: %2";
inline constexpr char16_t kRegistryType[] = u"Значение \"%1\" в реестре имеет другой тип";
inline constexpr char16_t kRegistryNotAFile[]
    = u"Файл реестра \"%1\" не является обычным файлом (папка, канал или устройство)";
// In lower case, like the texts for a bad integer, element and root, it reads on after the colon
// in kRegistryFile.
inline constexpr char16_t kRegistryTooDeep[] = u"ключи вложены глубже %1 уровней";
inline constexpr char16_t kRegistryWhere[] = u"%1 (строка %2)";
inline constexpr char16_t kRegistryBadInteger[] = u"значение \"%1\" не целое число";
inline constexpr char16_t kRegistryBadElement[] = u"неизвестный элемент <%1>";
inline constexpr char16_t kRegistryNoRoot[] = u"нет элемента <%1>";
inline constexpr char16_t kRegistryKeyTooDeep[]
    = u"Ключ реестра \"%1\" вложен глубже %2 уровней, файл \"%3\" его не сохранит";
inline constexpr char16_t kRegistryBadName[]
    = u"Имя \"%1\" нельзя сохранить в файле реестра \"%2\": в нём есть управляющие или "
      u"недопустимые символы";
// The text already holds "U+", so %2 takes the bare hexadecimal digits, such as D83D.
inline constexpr char16_t kRegistryLoneSurrogate[]
    = u"Значение \"%1\" содержит непарный суррогатный код U+%2 и не сохранится в реестре без "
      u"искажения";

// Reads up to the terminating zero, so a zero character inside a message would cut it short.
inline QString text(const char16_t *message)
{
    return QString::fromUtf16(message);
}

} // namespace kiv::servicemsg
