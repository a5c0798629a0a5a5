#pragma once

// The messages of the system controls' own errors, each once. The English ones are the texts the
// controls have always raised: logs and tests compare them.
namespace kiv::controlsmsg {

// The data tree.
inline constexpr char16_t kNodeObjectLinked[] = u"TDBNodeObject.Links.Count > 0";
inline constexpr char16_t kUnusedTreeItem[] = u"Неиспользуемый элемент дерева";

// The titles of many levels.
inline constexpr char16_t kFieldIndexOutOfBounds[]
    = u"TExtendedTitles.FieldIndex: TitleIndex or Level out of bounds(%1, %2)"; // level, index
inline constexpr char16_t kTitleIndexOutOfBounds[]
    = u"TExtendedTitles.TitleIndex: Level out of bounds(%1)"; // %1: the position

// The working grids.
inline constexpr char16_t kNoBookmark[] = u"No bookmark (data set closed)";
inline constexpr char16_t kNoRightToChange[] = u"Недостаточно прав для изменения";
inline constexpr char16_t kRefreshWhileEditing[]
    = u"Строка ещё редактируется, список не обновлён. Сохраните строку (перейдите на другую "
      u"строку) или отмените правку (Esc), затем обновите список (F9).";
// %1: the field's title, %2: the text's length after the paste, %3: the field's size.
inline constexpr char16_t kPasteTooLong[]
    = u"Текст длиннее, чем допускает поле '%1' (длина %2, допустимо не больше %3), и не вставлен";

} // namespace kiv::controlsmsg
