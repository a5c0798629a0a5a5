// The value half of kivsys: streams of string lists, variants element by element, localised date
// patterns, list texts, and the display texts and SQL literals of values.

#include "foundation/kivsys.h"
#include "platform/classes/tstrings.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/filepath.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/core/streamfile.h"
#include "platform/core/valuemessages.h"
#include "platform/core/varfieldtypes.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Elements of different types compare as texts; a value that has no text (an array, a reference)
// equals nothing of another type.
bool elementsEqual(const Variant &a, const Variant &b)
{
    // Only values alike in both type and array-ness are compared directly. An integer 5 and a
    // string "5" differ in type, go on to the text comparison and are equal there.
    if (VarType(a) == VarType(b) && a.isArray() == b.isArray())
        return VarSameValue(a, b);
    try {
        return VarToStr(a) == VarToStr(b);
    } catch (const EVariantError &) {
        return false;
    }
}

QString dateDisplayText(TDateTime value)
{
    // The whole part counts days and the fraction is the time of day. 0.5 shows only 12:00:00,
    // 45000 only the date 15.03.2023, and 45000.5 shows both. Zero meets both conditions and, as
    // this test comes first, shows as 00:00:00.
    if (Int(value) == 0)
        return FormatDateTimeLocal(u"hh:nn:ss"_s, value);
    if (Frac(value) == 0)
        return FormatDateTimeLocal(u"dd.mm.yyyy"_s, value);
    return FormatDateTimeLocal(u"dd.mm.yyyy hh:nn:ss"_s, value);
}

QString referenceDisplayText(const Variant &v)
{
    // Tested before the type switch, so an array gets this text whatever its elements are.
    if (v.isArray())
        return u"(VArray)"_s;
    if (v.isMethod())
        return u"(VPointer)"_s;
    switch (VarType(v)) {
    case varDispatch:
        return u"(VDispatch)"_s;
    case varError:
        return u"(VError)"_s;
    case varUnknown:
        return u"(VUnknown)"_s;
    default:
        return {};
    }
}

using FieldLookup = TField *(TDataSet::*)(const QString &) const;

// Fills the slots and returns true, or leaves them alone and returns false. The first slot stands
// for the whole cache: once it is filled, lookups are repeated only at the beginning of the data
// set, so a loop over records can call this for each one cheaply. If the first name was not found,
// its slot stays nil and the next call looks everything up again.
bool cacheFields(TDataSet *dataSet, std::span<TField *> fields, std::span<const QString> names,
    FieldLookup lookup)
{
    if (!dataSet || (!dataSet->Bof() && !fields.empty() && fields.front()))
        return false;
    // Slots without a name are cleared: three slots with two names leave the third nil. Surplus
    // names are ignored.
    for (std::size_t index = 0; index < fields.size(); ++index)
        fields[index] = index < names.size() ? (dataSet->*lookup)(names[index]) : nullptr;
    return true;
}

} // namespace

// ---- Streams and texts ------------------------------------------------------------------------

QString SaveStringsToStream(TStrings *strings, TStream *stream)
{
    try {
        // Both CheckNil calls sit inside the try, so an Exception they raise also comes back as
        // the message.
        CheckNil(strings)->SaveToStream(CheckNil(stream));
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

QString SaveTextToFile(const QString &text, const QString &fileName)
{
    // The file is opened outside the try: a failure to create it leaves as an exception, and only
    // a failed write is returned as text. The content is UTF-8 without a byte order mark.
    TFileStream file(fileName, fmCreate);
    try {
        file.WriteBuffer(text.toUtf8());
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

// ---- Variants ---------------------------------------------------------------------------------

int VarElementCount(const Variant &v)
{
    if (!v.isArray())
        return 1;
    // Only the first dimension counts. Bounds 2 to 5 give 5 - 2 + 1 = 4 elements.
    return VarArrayHighBound(v, 1) - VarArrayLowBound(v, 1) + 1;
}

Variant VarElement(const Variant &v, int position)
{
    if (!v.isArray()) {
        // A single value acts as a list of one, whose first (0) and last (-1) element are the
        // same.
        if (position != 0 && position != -1)
            throw EVariantBadIndexError(valueMessage(ValueMessage::VarBadIndex));
        return v;
    }
    // Positions count from 0 whatever the array's bounds are, and negative ones count back from
    // the end. With bounds 1 to 3, position 0 gives index 1, -1 gives 3 + 1 - 1 = 3 and -3 gives
    // 1.
    const int index = position >= 0 ? VarArrayLowBound(v, 1) + position
                                    : VarArrayHighBound(v, 1) + 1 + position;
    return VarArrayGet(v, index);
}

bool VarArraysEqual(const Variant &a, const Variant &b)
{
    // A single value has a count of 1, so 5 equals a one-element array holding 5. Two arrays
    // without elements are equal.
    const int count = VarElementCount(a);
    if (count != VarElementCount(b))
        return false;
    for (int position = 0; position < count; ++position) {
        if (!elementsEqual(VarElement(a, position), VarElement(b, position)))
            return false;
    }
    return true;
}

bool VarValuesEqual(const Variant &a, const Variant &b)
{
    return VarArraysEqual(Variant(a), Variant(b));
}

TFieldType VarTypeToFieldType(TVarType type)
{
    // The mask drops the array and by-reference flags, so an array of integers maps like one
    // integer.
    return varFieldTypes(type & varTypeMask).holding;
}

// ---- Dates, lists, files ----------------------------------------------------------------------

int TimeSeparatorPos(const QString &text)
{
    // Positions are 1-based and 0 means not found, because indexOf answers -1 then. With ':' as
    // the separator, "12:30" gives 3.
    return int(text.indexOf(formatSettings().TimeSeparator)) + 1;
}

int DateSeparatorPos(const QString &text)
{
    return int(text.indexOf(formatSettings().DateSeparator)) + 1;
}

QString LocalizeDateTimeFormat(const QString &pattern)
{
    const TFormatSettings &settings = formatSettings();
    QString localized = pattern;
    // One pass replaces each character at most once. With '/' for dates and '.' for times,
    // "dd.mm.yyyy hh:nn" becomes "dd/mm/yyyy hh.nn"; two successive replacements could take the
    // new '.' for a date separator.
    for (QChar &c : localized) {
        if (c == u':')
            c = settings.TimeSeparator;
        else if (c == u'.')
            c = settings.DateSeparator;
    }
    return localized;
}

QString FormatDateTimeLocal(const QString &pattern, TDateTime value)
{
    return FormatDateTime(LocalizeDateTimeFormat(pattern), value);
}

bool CacheFindFields(TDataSet *dataSet, std::span<TField *> fields, std::span<const QString> names)
{
    // FindField leaves nil in the slot of an unknown name, where the FieldByName variant below
    // raises.
    return cacheFields(dataSet, fields, names, &TDataSet::FindField);
}

bool CacheFieldsByName(
    TDataSet *dataSet, std::span<TField *> fields, std::span<const QString> names)
{
    return cacheFields(dataSet, fields, names, &TDataSet::FieldByName);
}

void FieldIndexesByName(TDataSet *dataSet, std::span<int> indexes, std::span<const QString> names)
{
    CheckNil(dataSet);
    // The shorter span sets the limit; unlike in cacheFields, indexes without a name keep their
    // old values.
    for (std::size_t index = 0; index < indexes.size() && index < names.size(); ++index)
        indexes[index] = dataSet->FieldByName(names[index])->Index();
}

QString JoinStrings(TStrings *strings, int count, const QString &separator)
{
    if (!strings)
        return {};
    const int total = strings->Count();
    // Zero, a negative count or one that is too large means all strings: of five strings, a count
    // of 2 joins two, while 0 or 9 joins five.
    const int joined = count <= 0 || count > total ? total : count;
    QString text;
    for (int index = 0; index < joined; ++index) {
        if (index > 0)
            text += separator;
        text += strings->Strings(index);
    }
    return text;
}

QString StripFileExt(const QString &fileName)
{
    const QString extension = ExtractFileExt(fileName);
    if (extension.isEmpty())
        return fileName;
    QString stripped = fileName;
    return stripped.remove(extension);
}

// ---- Value texts ------------------------------------------------------------------------------

QString VarToDisplayText(const Variant &v, QString &plain, QChar quote)
{
    // `plain` is assigned only in the numeric cases below, as the number without display
    // formatting; for everything else it keeps what the caller passed in.
    if (v.isArray() || v.isMethod() || v.isInterface() || VarType(v) == varError)
        return referenceDisplayText(v);
    switch (VarType(v)) {
    case varSmallint:
    case varInteger:
    case varInt64:
    case varQWord:
        plain = v.toString();
        return plain;
    case varSingle:
        plain = v.toString();
        return FormatFloat(u",0.000"_s, v.toDouble());
    case varDouble:
        plain = v.toString();
        return FormatFloat(u",0.000000"_s, v.toDouble());
    case varCurrency:
        plain = v.toString();
        return FormatFloat(u",0.00"_s, v.toDouble());
    case varDate:
        return dateDisplayText(v.toDateTime());
    case varOleStr:
    case varString:
    case varUString:
        return quote + v.textRef() + quote;
    case varBoolean:
        return v.toBool() ? u"Да!"_s : u"Нет!"_s;
    default:
        // Unlisted types, Null and Empty among them, show as one blank instead of an empty text.
        return u" "_s;
    }
}

QString VarDisplayText(const Variant &v, QChar quote)
{
    QString plain;
    return VarToDisplayText(v, plain, quote);
}

QString QuotedText(const QString &text, QChar quote, bool backquote)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += quote;
    for (QChar c : text) {
        // The backquote is converted before the comparison with the quote, so the result is
        // doubled as well: with ' as the quote, it`s becomes 'it''s'.
        if (backquote && c == u'`')
            c = u'\'';
        quoted += c;
        if (c == quote)
            quoted += c;
    }
    quoted += quote;
    return quoted;
}

QString FloatToSQLText(const Variant &v)
{
    QString text = VarToStr(v);
    // Turns a localised number into one with a decimal point: "1 234,5" becomes "1234.5". The
    // no-break space is removed too, since some locales group digits with it.
    text.replace(u',', u'.');
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    return text;
}

// A single is written like a double: with the settings' decimal comma it would split into two
// values inside a statement.
QString VarToSQLLiteral(const Variant &v)
{
    switch (VarType(v)) {
    case varSingle:
    case varDouble:
    case varCurrency:
        return FloatToSQLText(v);
    case varDate:
        // Date and time are joined by one blank, and no quotes are added.
        return DateToISO(v.toDateTime()) + u' ' + TimeToISO(v.toDateTime());
    case varBoolean:
        return v.toBool() ? u"1"_s : u"0"_s;
    default:
        return VarToStr(v);
    }
}

namespace {

// The distance a channel moves, chosen so that it stays within 0 to 255 in both directions. 100
// gives min(50, 77) = 50 and 200 gives min(100, 27) = 27, while 0 and 255 give 0, so black and
// white never change.
int colorStep(int channel)
{
    const int half = channel / 2;
    return std::min(half, 127 - half);
}

TColor shiftColor(TColor color, int direction)
{
    // A system colour constant does not hold channel values, so it is resolved first. Lightening
    // (100, 200, 255) then gives (150, 227, 255).
    const TColor rgb = ColorToRGB(color);
    const auto shifted
        = [direction](int channel) { return channel + direction * colorStep(channel); };
    return RGBToColor(shifted(GetRValue(rgb)), shifted(GetGValue(rgb)), shifted(GetBValue(rgb)));
}

} // namespace

TColor LightenColor(TColor color)
{
    return shiftColor(color, 1);
}

TColor DarkenColor(TColor color)
{
    // Not the inverse of LightenColor: a channel of 100 lightens to 150, and 150 darkens to 98.
    return shiftColor(color, -1);
}

} // namespace kiv
