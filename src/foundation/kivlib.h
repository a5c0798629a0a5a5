#pragma once

#include "platform/classes/tobject.h"
#include "platform/classes/typeinfo.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace kiv {

class TComponent;
class TDataSet;
class TField;
class TParam;
class TStringList;
class TStrings;

// The system's toolbox: numbers, amounts and dates in Russian words and calendar boundaries;
// nil-safe field reads and the assign-only-if-it-differs writes; ";"-lists, pieces of texts,
// generated keys, the working date, blank variants and style suffixes. Main thread only.
//
// Texts in words are returned as QString; every character of them exists in code page 1251, so
// the report engine converts them with toAnsi at its edge.

// The grammatical gender of the counted unit; gkUnknown gives the neuter forms.
KIV_ENUM(TGrammarKind, gkFemale, gkMale, gkUnknown)

// The value in words, first letter capitalised, then the unit form the number takes: formOne
// after 1, formFew after 2 to 4, formMany otherwise and alone for 0 (each begins with a blank,
// as " рубль", " рубля", " рублей"; any may be empty). Long form: prefix + words + suffix; short
// form: the same followed by the two decimal digits; both trimmed. Negative values, and values of
// 10^12 or more after rounding to two decimals, give "" (the twelve-digit layout of the payment
// documents cannot hold them).
QString NumberToWords(const QString &prefix, const QString &suffix, const QString &formOne,
    const QString &formFew, const QString &formMany, bool shortForm, double value,
    TGrammarKind kind);
// The entry report formulas and scripts call: NumberToWords.
QString QuantityToWords(const QString &prefix, const QString &suffix, const QString &formOne,
    const QString &formFew, const QString &formMany, bool shortForm, double value,
    TGrammarKind kind);
// Long: the roubles in words with the rouble form ("Сто двенадцать рублей"); short:
// "Руб. " words "Коп. " and the two kopeck digits.
QString AmountToWords(bool shortForm, double amount);
// With kopecks: 15 characters, right-aligned, the decimal point written "-" ("        1234-50");
// without: 12 characters without decimals followed by "=".
QString AmountToFigures(bool withKopecks, double amount);

// "март 2024".
QString MonthYearText(TDateTime date);
// "5 марта 2024 г.".
QString DateInWords(TDateTime date);
// "пятое марта 2024 года".
QString DateInWordsOrdinal(TDateTime date);
// The nominative month name, lower case.
QString MonthName(TDateTime date);

TDateTime FirstDayOfYear(TDateTime date);
TDateTime FirstDayOfMonth(TDateTime date);
TDateTime LastDayOfMonth(TDateTime date);
TDateTime LastDayOfPrevMonth(TDateTime date);
TDateTime FirstDayOfNextMonth(TDateTime date);
// Days from the date to the end of its month, both counted.
int DaysToMonthEnd(TDateTime date);
// DaysToMonthEnd of a, less the days from a to b when b falls after a within that span.
int DaysInMonthAfter(TDateTime a, TDateTime b);
// 1.30 (one hour thirty minutes) gives 1.5 hours, and back.
double HoursMinutesToHours(double value);
double HoursToHoursMinutes(double value);
// A numeric field's value in words without a unit (FieldAmountToWords) or in roubles
// (FieldRoublesToWords); a line of underscores for any other field, to be filled in by hand.
QString FieldAmountToWords(TField *field);
QString FieldRoublesToWords(TField *field);

// ---- Field values -----------------------------------------------------------------------------
// Every helper takes a nil field or data set and then answers the default or does nothing. A data
// set is editing in the states edit, insert, set-key and calculated-fields.

void EnsureEditMode(TDataSet *dataSet);
void PostIfEditing(TDataSet *dataSet);
void CloseIfActive(TDataSet *dataSet);
// True when every field is null (and for a data set without fields).
bool AllFieldsNull(TDataSet *dataSet);

QString FieldAsString(TField *field);
QString FieldAsStringDef(TField *field, const QString &defaultText);
// The default for a nil or null field.
double FieldAsFloat(TField *field, double defaultValue = 0);
std::int32_t FieldAsInt(TField *field, std::int32_t defaultValue = 0);
std::int64_t FieldAsLargeInt(TField *field, std::int64_t defaultValue = 0);
// A float field is true when its integer value is not 0.
bool FieldAsBool(TField *field, bool defaultValue = false);
// An integer field holds a day number, read without its sign.
TDateTime FieldAsDateTime(TField *field, TDateTime defaultValue = 0);
TField *FieldCoalesce(TField *a, TField *b);
void *PtrCoalesce(void *a, void *b);

// False for a nil field. Texts compare case-sensitively, floats within 0.0001, dates exactly.
bool FieldStrEquals(TField *field, const QString &value);
bool FieldIntEquals(TField *field, std::int32_t value);
bool FieldLargeIntEquals(TField *field, std::int64_t value);
bool FieldBoolEquals(TField *field, bool value);
bool FieldFloatEquals(TField *field, double value);
bool FieldDateTimeEquals(TField *field, TDateTime value);
// Variant equality; values that cannot be compared ("a" and 1) are not equal.
bool FieldVarEquals(TField *field, const Variant &value);

// Assign only when it differs: when the current value differs from the new one by the rule of
// the type, or the field is required and null, the field's data set goes into edit mode (unless
// it is editing already), the value is assigned and the answer is true; otherwise nothing changes.
// So a null field that is not required stays null when asked for 0, false or "".
bool SetFieldStr(TField *field, const QString &value);
bool SetFieldInt(TField *field, std::int32_t value);
bool SetFieldLargeInt(TField *field, std::int64_t value);
bool SetFieldBool(TField *field, bool value);
bool SetFieldDateTime(TField *field, TDateTime value);
bool SetFieldVar(TField *field, const Variant &value);
// When it writes, 0 (within 0.0001) clears a field that is not required instead of storing 0.
bool SetFieldFloat(TField *field, double value);
// Sets a field that is not null and not required to null; true when it did.
bool ClearFieldValue(TField *field);
bool FieldRequiredNull(TField *field);
// By the source's type: dates and times as dates, float, currency and BCD as floats, everything
// else as text; false for a nil source.
bool CopyFieldValue(TField *target, TField *source);
// "+", "1", "T", "Y", "Д" (either case) write true; "-", "0", "F", "N", "Н" (either case) write
// false; without a character a field that is not required becomes null, a required one false.
// Writes directly (no edit-mode call, no comparison); any other character writes nothing. True
// when written.
bool SetFieldBoolChar(TField *field, std::optional<QChar> c);

// "dd.mm.yyyy" with the settings' separator; an integer field holds a day number (read without
// its sign); "" for a nil or null field.
QString FieldDateText(TField *field);
void SetupField(TField *field, const QString &label, int width, bool visible);
// Also the display format ",0.00" and the edit format "0.00".
void SetupFloatField(TField *field, const QString &label, int width, bool visible);
// Also the display format "dd.mm.yyyy".
void SetupDateField(TField *field, const QString &label, bool visible);

// ---- Lists and texts ------------------------------------------------------------------------
// Sets of names are written as ";"-separated lists and compared without regard to case.

// Positive exactly when the value is a whole item of the list: 1 for the first item, else the
// position of the ";" before it; 0 when absent. The empty value is an item of the empty list and
// of any list with an empty item.
int PosInList(const QString &value, const QString &list);
bool InList(const QString &value, const QString &list);
// The taken non-empty texts, joined by ";" (JoinComma: by ", ") when both are.
QString JoinSemicolon(const QString &a, const QString &b, bool takeA, bool takeB);
QString JoinComma(const QString &a, const QString &b, bool takeA, bool takeB);
// The text from the 1-based position up to the next delimiter; the position moves past that
// delimiter, or to the end plus one.
QString ReadDelimited(const QString &text, const QString &delimiter, int &position);
// Adds the delimited pieces of the text to the list (not cleared first): consecutive delimiters
// give empty pieces, a trailing one no extra piece.
void SplitToStrings(TStrings *strings, const QString &text, const QString &delimiter);
OwnedPtr<TStringList> SplitToList(const QString &text, const QString &delimiter);
// The piece of a ";"-list at the 0-based index; "" beyond the last.
QString ListItemAt(const QString &list, int index);
// The piece with the 1-based number: the text before the first separator for 1 or less (the
// whole text without one); for later pieces the same count on the rest after the separator, ""
// when there is no separator left.
QString ExtractPiece(const QString &text, const QString &separator, int number);
// The text before the first separator, or the whole text.
QString TextBefore(const QString &text, const QString &separator);
// The rest after the first separator, again and again until no separator is left.
QString TextAfterLast(const QString &text, const QString &separator);
// "Иванов Иван Иванович" gives "Иванов И.И."; "Иванов Иван" gives "Иванов И."; a text without
// a blank stays as it is.
QString ShortPersonName(const QString &fullName);
// Whether the text is a floating-point number under the format settings.
bool IsNumber(const QString &text);
// The integer of the text plus one, zero-padded to at least the text's length ("0099" gives
// "0100"); a text that is not an integer raises EConvertError.
QString IncNumberText(const QString &text);
// Floats closer than this count as equal: FloatCompare, field comparisons and writes.
inline constexpr double kFloatTolerance = 0.0001;
// -1, 0 or 1: a and b count as equal within kFloatTolerance.
int FloatCompare(double a, double b);
// exp(exponent × ln(base)); a base that is not positive raises EInvalidOp.
long double FloatPower(long double base, long double exponent);
// The running program's folder, up to and including its last separator.
QString ProgramDir();
// The name itself when such a file exists, else the name in the program's folder.
QString ProgramFilePath(const QString &fileName);
// The decimal text left-padded with "0" to the width, the zeros after a minus sign ("-005").
QString IntToZeroPadded(std::int64_t value, int width);
// "" for 0, else the number in 15 characters with 2 decimals.
QString FloatFigures(double value);
// "dd.mm.yyyy" with the settings' date separator.
QString DateText(TDateTime date);

// ---- Keys, the working date, variants -------------------------------------------------------

// Key digits: 0–9 as "0"–"9", 10 and above as the character 55 + value ("A" for 10, "Z" for 35,
// then "[", "\", "]", "^", "_"). CharDigit is the inverse; -1 for a character below "A" that is
// not a digit.
QChar DigitChar(int value);
int CharDigit(QChar c);
// A key from the current date and time as a double: mode 0 the number in 20 characters with 10
// decimals; mode 16 its eight bytes as hexadecimal, most significant first (16 characters); any
// other mode its four 16-bit words as three base-41 digits each (12 characters). Keys issued in
// one process are unique and ascending: within one tick of the clock the next key is the last
// one's value plus the smallest step its text shows.
QString NewUniqueKey(int mode);
QString NewKey();
// The program-wide working date, today's date while none is set; 0 returns to today's date.
TDateTime WorkDate();
void SetWorkDate(TDateTime date);
bool HasWorkDate();

void ClearVariant(Variant &value);
void ClearVariants(std::span<Variant> values);
// For an array: every element is blank (VarIsBlank), which an empty array vacuously is; for any
// other value VarIsBlank of it.
bool VarArrayIsBlank(const Variant &value);
// Before a binary operator: a blank operand is tried in the other operand's type, so that a blank
// that cannot take it raises the conversion error. Neither operand changes.
void AlignEmptyVarType(const Variant &a, const Variant &b);

// A parameter named by an integer names a field by tag: for "N", or "-N" with the prefix "OLD_",
// the first field tagged N or -N decides: tagged N it gives the prefix and its name, tagged -N its
// bare name. The prefix alone when no field has either tag; "" for 0. Any other name is the answer.
QString TagParamToFieldName(TDataSet *dataSet, const QString &name);
// Raises EDatabaseError "Недопустимое значение для параметра '<name>'".
[[noreturn]] void ParamValueError(TParam *param);

// ---- Style suffixes ----------------------------------------------------------------------------
// A style text is a font name, an optional alignment letter, optional style letters and an
// optional size, read from its end with 1-based positions: size, then style, then alignment.

// The number whose digits end at the position (the position moves back over them); the default
// when there are none, 0 when they run back to the start of the text.
int ParseFontSizeSuffix(const QString &text, int &position, int defaultSize);
// Style letters ending at the position, as bits: B 1, I 2, S 4, U 8 (either case). The position
// stops at the first other character, or at 1 when every character is a style letter.
int ParseFontStyleSuffix(const QString &text, int &position);
// The character at the position: "C" gives 2 (centre), "R" 1 (right), anything else 0 (left).
int ParseAlignSuffix(const QString &text, int position);

// ---- Questions, lookups and the application's hooks -------------------------------------------

// The confirmation dialog with Yes and No, not logged: true when the answer is Yes.
bool ConfirmYesNo(const QString &text);
// Takes again, on the current record, the value of every lookup field of the field's data set
// whose key fields name this field (InList); the other lookup fields keep theirs. Nothing for a
// nil field or one without a data set.
void RecalcDependentLookups(TField *field);
// Called when an application root takes or releases its current component; they do nothing
// unless an observer is set (tests watch them).
void NotifyComponentAttached(TComponent *component);
void NotifyComponentDetached(TComponent *component);
using TComponentNotifyObserver = void (*)(TComponent *component, bool attached);
void SetComponentNotifyObserver(TComponentNotifyObserver observer);

// Role codes of the history records, for the users of this unit.
KIV_ENUM(TTtlRoleType, trROOTID, trLISTID, trDSTID, trSRCID, trXDSTID, trXSRCID, trGRPID, trYDSTID,
    trYSRCID, trDATE, trZDSTID, trZSRCID, trXGRPID, trYGRPID, trZGRPID, trUDSTID, trUSRCID,
    trVDSTID, trVSRCID, trWDSTID, trWSRCID, trIDSTID, trISRCID, trJDSTID, trJSRCID, trKDSTID,
    trKSRCID)

} // namespace kiv
