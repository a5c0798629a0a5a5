#pragma once

// The messages of the script libraries' own errors, each once. Texts the value layer already
// has ("Деление на ноль", "\"%1\" не является числом") are taken from its table instead.
namespace kiv::scripthostmsg {

// The binding frame.
inline constexpr char16_t kMissingArgument[] = u"Не передан аргумент %1"; // %1: from 1
inline constexpr char16_t kOrdinalOutOfRange[]
    = u"Значение %1 вне допустимого диапазона"; // %1: the value
inline constexpr char16_t kNoDispatchHost[] = u"dsp: no script host";

// Arithmetic, as the reference run-time raises it.
inline constexpr char16_t kFloatInvalidOp[] = u"Недопустимая операция с плавающей точкой";
inline constexpr char16_t kFloatOverflow[] = u"Переполнение при операции с плавающей точкой";
inline constexpr char16_t kOutOfRange[] = u"Значение вне допустимого диапазона";
inline constexpr char16_t kRoundSumOverflow[] = u"Переполнение при округлении суммы";

// Conversions refused where the reference refuses them; %1: the text.
inline constexpr char16_t kInvalidTime[] = u"\"%1\" не является правильным временем";
inline constexpr char16_t kInvalidDateTime[] = u"\"%1\" не является правильной датой и временем";

// Records and messages.
inline constexpr char16_t kTooManyRecordValues[]
    = u"Слишком много значений записи: %1 (не больше %2)"; // %1: given, %2: the limit
inline constexpr char16_t kMessageArrayExpected[]
    = u"Сообщение: ожидается массив (номер, WParam, LParam)";
inline constexpr char16_t kMessageExpected[]
    = u"Сообщение: ожидается номер или массив (номер, WParam, LParam)";
inline constexpr char16_t kMoveRefused[]
    = u"MOVE: копирование памяти между значениями сценария не поддерживается";

} // namespace kiv::scripthostmsg
