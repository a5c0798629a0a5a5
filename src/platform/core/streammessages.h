#pragma once

#include <QString>

// Texts of the stream errors (our own). Opening and creating files use the services' texts.
namespace kiv::streammsg {

inline constexpr char16_t kStreamRead[] = u"Ошибка чтения из потока";
inline constexpr char16_t kStreamWrite[] = u"Ошибка записи в поток";
inline constexpr char16_t kFileSeek[] = u"Ошибка позиционирования в файле \"%1\": %2";
inline constexpr char16_t kFileResize[] = u"Не удалось изменить размер файла \"%1\": %2";

} // namespace kiv::streammsg
