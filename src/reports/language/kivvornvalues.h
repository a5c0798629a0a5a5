#pragma once

#include "platform/core/codepage.h"
#include "platform/core/datetime.h"
#include "platform/core/fieldtype.h"
#include "platform/core/floattext.h"
#include "platform/core/variant.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv {

struct TFormatSettings;

// Report texts to values and back: numbers with "." whatever the settings, literals of key
// arguments and data files, day names, durations, the tolerant date entry of the parameter
// dialogs and readers of binary fields kept in byte strings. Texts are the engine's code page
// 1251; string values are converted at this edge.

// The platform's conversions with "."; a bad text raises EConvertError and the settings stay as
// they were. The engine's text of a number is toAnsi(FloatToStrPoint(x)) (floattext.h).
double StrToFloatPoint(const AnsiString &text);
void AddFloatPoint(AnsiString &s, double value);

// NULL, TRUE, FALSE, "DATE:" and a date, a text in apostrophes, an integer, a number with "."
// (a bad one raises EConvertError), else the text itself.
void TextToVariant(Variant &value, const AnsiString &text);

// How TypedTextToVariant reads a text for a field type.
enum class FieldTextKind { Integer, Boolean, Float, Date, String };
FieldTextKind fieldTextKind(TFieldType type);

enum class TrimMode { Keep, Trim };
void TypedTextToVariant(Variant &value, const AnsiString &text, TFieldType type, TrimMode trim);
// "b:", "d:", "f:", "i:" or "s:" (lower case) in front choose the type; else the given one.
void PrefixedTextToVariant(Variant &value, const AnsiString &text, TFieldType type, TrimMode trim);
// Empty for Unassigned and Null.
AnsiString VariantToText(const Variant &value);
// TextToVariant of the items CutItemEsc cuts off, stored from index 0 (the list grows when it
// must) until the text runs out or capacity are stored; the number stored.
int SplitToVariants(
    const AnsiString &text, std::vector<Variant> &values, int capacity, char separator);
inline int ParseValueList(
    const AnsiString &text, std::vector<Variant> &values, int capacity, char separator = ',')
{
    return SplitToVariants(text, values, capacity, separator);
}

// "yyyy/mm/dd hh:nn:ss" with "." and ":" as separators; everything else empty.
const TFormatSettings &EngineDateTimeFormat();

enum class DayNameForm { Full, Short };
AnsiString DayOfWeekName(TDateTime date, DayNameForm form);
// Whole days, hours, minutes and seconds: "1 дн 1 ч 1 мин 1 сек", zero parts left out, empty
// below a second.
AnsiString DurationText(std::uint32_t milliseconds);

enum class DateOrder { DayFirst, MonthFirst };
enum class DateMessages { Silent, Show };
// Reads a date typed in one of the short forms, completed from the default date. With Show a
// text that is no date gets an error box through the message presenter. A date that passes the
// check but cannot be encoded (29 February 1900) answers false without a box. The date is left
// as it was on failure.
bool ParseDateEntry(const AnsiString &text, DateOrder order, DateMessages messages, TDateTime &date,
    TDateTime defaultDate);
AnsiString DateFormatHelp(DateOrder order);

// Binary fields at 1-based byte positions; a field reaching outside the text raises
// ERangeError.
std::int32_t ReadInt32At(const AnsiString &s, int pos);
// The bytes from..to, the one at the higher position most significant; 32 bits kept.
std::uint32_t ReadUIntLE(const AnsiString &s, int from, int to);
double ReadDoubleAt(const AnsiString &s, int pos);
double ReadDoubleAtPlus(const AnsiString &s, int pos, double offset);
// A day number at pos plus the offset, and ticks of 1/300 second at pos + 4.
TDateTime ReadDayTicksAt(const AnsiString &s, int pos, double offset);
bool ReadBoolAt(const AnsiString &s, int pos);
// UTF-16 little-endian code units in the bytes from..to, as engine text.
AnsiString WideBytesToStr(const AnsiString &s, int from, int to);

} // namespace kiv
