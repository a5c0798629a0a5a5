/*
 * Converts between the engine's byte strings and typed values: literals and field texts to
 * Variants, typed dates to TDateTime, durations and weekdays to Russian text, raw bytes to
 * numbers. TextToVariant infers the type from the text, while TypedTextToVariant is told the field
 * type; the list and prefix functions build on them. ParseDateEntry passes one DateParts through a
 * reader, complete and exists before it encodes the date. The binary readers get their bytes
 * through fieldBytes, which holds the bounds check.
 */
#include "reports/language/kivvornvalues.h"

#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/ui/messagebox.h"
#include "reports/language/kivvornlib.h"

#include <array>
#include <bit>
#include <cstring>

namespace kiv {

namespace {

// The Russian texts of this unit, each once.
constexpr char16_t kBadDateFormat[] = u"Неправильный формат даты: ";
constexpr char16_t kBadDate[] = u"Неправильная дата: ";
constexpr char16_t kNoSuchDate[] = u"Даты %1 не существует";
constexpr char16_t kHelpTitle[] = u"Наберите дату в одном из следующих форматов:";
constexpr char16_t kHelpSeparators[] = u"или через любые разделители (пробел . , / \\ * - +):";
// DateFormatHelp puts the separator line before index 4, so the four unseparated forms must come
// first; readUnseparated accepts just their lengths.
constexpr std::array<const char16_t *, 6> kHelpDayFirst
    = {u"Д", u"ДДММ", u"ДДММГГ", u"ДДММГГГГ", u"Д.М", u"Д.М.Г"};
constexpr std::array<const char16_t *, 6> kHelpMonthFirst
    = {u"М", u"ММГГ", u"ММГГГГ", u"ДДММГГГГ", u"М.Г", u"Д.М.Г"};
constexpr std::array<const char16_t *, 7> kFullDayNames
    = {u"воскресенье", u"понедельник", u"вторник", u"среда", u"четверг", u"пятница", u"суббота"};
constexpr std::array<const char16_t *, 7> kShortDayNames
    = {u"вс", u"пн", u"вт", u"ср", u"чт", u"пт", u"сб"};
constexpr std::array<const char16_t *, 4> kDurationUnits = {u" дн", u" ч", u" мин", u" сек"};
constexpr char16_t kFieldOutside[] = u"Поле с позиции %1 длиной %2 выходит за конец текста (%3)";
constexpr char kCrLf[] = "\r\n";

Variant stringValue(std::string_view text)
{
    return Variant(fromAnsi(text));
}

bool inApostrophes(std::string_view text)
{
    return text.size() >= 1 && text.front() == '\'' && text.back() == '\'';
}

// The size test is for the lone apostrophe, which inApostrophes lets through: 1 - 2 would wrap
// round in the unsigned length. Apostrophes inside the text stay.
std::string_view unquoted(std::string_view text)
{
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
}

} // namespace

double StrToFloatPoint(const AnsiString &text)
{
    return StrToFloatPoint(fromAnsi(text));
}

void AddFloatPoint(AnsiString &s, double value)
{
    s += toAnsi(FloatToStrPoint(value));
}

// The order of the tests decides: the words and DATE: come before apostrophes, apostrophes before
// numbers. So 'NULL' and '1.5' in apostrophes stay strings, while the bare forms become Null and
// 1.5. A text that fits no literal is stored untrimmed.
void TextToVariant(Variant &value, const AnsiString &text)
{
    const AnsiString trimmed = TrimText(text);
    const AnsiString upper = StrUpper(trimmed);
    if (upper == "NULL") {
        value = Variant::null();
    } else if (upper == "TRUE" || upper == "FALSE") {
        value = Variant(upper == "TRUE");
    } else if (upper.starts_with("DATE:")) {
        // Five is the length of "DATE:". An unreadable date raises nothing; the whole text, prefix
        // included, becomes the value.
        TDateTime date = 0;
        if (TryStrToDate(fromAnsi(std::string_view(trimmed).substr(5)), date))
            value = Variant::fromDateTime(date);
        else
            value = stringValue(text);
    } else if (text.find('\'') == AnsiString::npos) {
        // A point alone decides for a float: "1.5" gives 1.5 and "12" the integer 12, but "a.b"
        // raises EConvertError instead of becoming a string.
        std::int32_t number = 0;
        if (trimmed.find('.') != AnsiString::npos)
            value = Variant(StrToFloatPoint(trimmed));
        else if (TryStrToInt(fromAnsi(trimmed), number))
            value = Variant(number);
        else
            value = stringValue(text);
    } else {
        value = stringValue(inApostrophes(trimmed) ? unquoted(trimmed) : std::string_view(text));
    }
}

FieldTextKind fieldTextKind(TFieldType type)
{
    switch (fieldTypeTraits(type).category) {
    case TFieldCategory::Integer:
        return FieldTextKind::Integer;
    case TFieldCategory::Boolean:
        return FieldTextKind::Boolean;
    case TFieldCategory::Float:
    case TFieldCategory::Money:
    case TFieldCategory::Decimal:
        return FieldTextKind::Float;
    case TFieldCategory::DateTime:
        return FieldTextKind::Date;
    case TFieldCategory::None:
    case TFieldCategory::Text:
    case TFieldCategory::Bytes:
    case TFieldCategory::Variant:
        break;
    }
    return FieldTextKind::String;
}

// The field type decides, not the look of the text. NULL gives Null for every type; an empty text
// does so for all but strings. A bad float raises EConvertError, whereas an unreadable date
// becomes day 0 and any other word than TRUE is false.
void TypedTextToVariant(Variant &value, const AnsiString &text, TFieldType type, TrimMode trim)
{
    const AnsiString upper = trim == TrimMode::Trim ? TrimText(StrUpper(text)) : StrUpper(text);
    const FieldTextKind kind = fieldTextKind(type);
    if (upper == "NULL" || (upper.empty() && kind != FieldTextKind::String)) {
        value = Variant::null();
        return;
    }
    switch (kind) {
    case FieldTextKind::Integer:
        value = Variant(StrToInt(fromAnsi(upper)));
        return;
    case FieldTextKind::Boolean:
        value = Variant(upper == "TRUE");
        return;
    case FieldTextKind::Float:
        value = Variant(StrToFloatPoint(upper));
        return;
    case FieldTextKind::Date: {
        TDateTime date = 0;
        if (!TryStrToDateTime(fromAnsi(upper), date))
            date = 0;
        value = Variant::fromDateTime(date);
        return;
    }
    case FieldTextKind::String:
        break;
    }
    // Keep stores the text with its blanks and apostrophes; only Trim takes an enclosing pair off,
    // so 'NULL' then gives the word itself.
    if (trim == TrimMode::Keep) {
        value = stringValue(text);
        return;
    }
    const AnsiString trimmed = TrimText(text);
    value = stringValue(inApostrophes(trimmed) ? unquoted(trimmed) : std::string_view(trimmed));
}

// A prefix overrides the given type: "s:12" is the string "12" even for an integer field, and "i:"
// alone gives Null, its rest being empty. The prefix must be the first two bytes; after a leading
// blank the whole text is read by type.
void PrefixedTextToVariant(Variant &value, const AnsiString &text, TFieldType type, TrimMode trim)
{
    static constexpr std::pair<char, TFieldType> kPrefixes[]
        = {{'b', ftBoolean}, {'d', ftDateTime}, {'f', ftFloat}, {'i', ftInteger}, {'s', ftString}};
    if (text.size() > 1 && text[1] == ':') {
        for (const auto &[letter, prefixType] : kPrefixes) {
            if (text[0] == letter) {
                TypedTextToVariant(value, text.substr(2), prefixType, trim);
                return;
            }
        }
    }
    TypedTextToVariant(value, text, type, trim);
}

AnsiString VariantToText(const Variant &value)
{
    if (value.isEmpty() || value.isNull())
        return {};
    return toAnsi(VarToStr(value));
}

// The list never shrinks: entries from the returned count on keep their former values, so go by
// the count. An empty text still stores one item if capacity is above zero. A bad number raises
// with the items before it already replaced.
int SplitToVariants(
    const AnsiString &text, std::vector<Variant> &values, int capacity, char separator)
{
    int count = 0;
    int pos = 1;
    AnsiString item;
    bool more = true;
    while (more && count < capacity) {
        more = NextItemEsc(item, text, pos, separator);
        if (static_cast<int>(values.size()) <= count)
            values.resize(static_cast<std::size_t>(count) + 1);
        TextToVariant(values[static_cast<std::size_t>(count)], item);
        ++count;
    }
    return count;
}

const TFormatSettings &EngineDateTimeFormat()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = QChar();
        s.ThousandSeparator = QChar();
        s.DateSeparator = u'.';
        s.TimeSeparator = u':';
        s.ShortDateFormat = s.LongDateFormat = QStringLiteral("yyyy/mm/dd hh:nn:ss");
        s.ShortTimeFormat.clear();
        s.LongTimeFormat.clear();
        s.ShortMonthNames = {};
        s.LongMonthNames = {};
        s.ShortDayNames = {};
        s.LongDayNames = {};
        s.TimeAMString.clear();
        s.TimePMString.clear();
        s.CurrencyString.clear();
        return s;
    }();
    return settings;
}

AnsiString DayOfWeekName(TDateTime date, DayNameForm form)
{
    // DayOfWeek counts from 1 for Sunday, so Sunday lands on index 0, the first entry of both name
    // tables.
    const auto index = static_cast<std::size_t>(DayOfWeek(date) - 1);
    return toAnsi(QString::fromUtf16(
        form == DayNameForm::Full ? kFullDayNames[index] : kShortDayNames[index]));
}

AnsiString DurationText(std::uint32_t milliseconds)
{
    // For example, 3605000 ms are 3605 seconds: 0 days, 1 hour, 60 % 60 = 0 minutes and 5 seconds,
    // giving "1 ч 5 сек". Days are the largest unit and take no remainder.
    const std::uint32_t seconds = milliseconds / 1000;
    const std::array<std::uint32_t, 4> parts
        = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    QString text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == 0)
            continue;
        if (!text.isEmpty())
            text += u' ';
        text += QString::number(parts[i]) + QString::fromUtf16(kDurationUnits[i]);
    }
    return toAnsi(text);
}

AnsiString DateFormatHelp(DateOrder order)
{
    const auto &forms = order == DateOrder::DayFirst ? kHelpDayFirst : kHelpMonthFirst;
    const QString indent(8, u' ');
    QString help = QString::fromLatin1(kCrLf) + QString::fromUtf16(kHelpTitle);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        if (i == 4)
            help += QString::fromLatin1(kCrLf) + QString::fromUtf16(kHelpSeparators);
        help += QString::fromLatin1(kCrLf) + indent + QString::fromUtf16(forms[i]);
    }
    return toAnsi(help);
}

namespace {

// The parts of a typed date; -1 where the text gave none.
struct DateParts
{
    int day = -1;
    int month = -1;
    int year = -1;
};

// A part longer than this is no date part at all: the text gets the format message.
constexpr std::size_t kMaxPartDigits = 9;

// Relies on normalise having let only digits and points through. An empty part gives 0, not -1, so
// complete does not take it for missing.
bool readPart(std::string_view digits, int &part)
{
    // Nine digits make at most 999999999, which fits an int; ten could overflow.
    if (digits.size() > kMaxPartDigits)
        return false;
    part = 0;
    for (char c : digits)
        part = part * 10 + (c - '0');
    return true;
}

// Blanks and the separators " *+,-./\" become "."; false for any other non-digit or a
// misplaced separator.
bool normalise(const AnsiString &text, AnsiString &normal, bool &separated)
{
    static constexpr std::string_view kSeparators = " *+,-./\\";
    normal = TrimText(text);
    for (char &c : normal) {
        if (kSeparators.find(c) != std::string_view::npos)
            c = '.';
        else if (c < '0' || c > '9')
            return false;
    }
    if (normal.empty() || normal.front() == '.')
        return false;
    // One trailing separator is forgiven: "5.3." reads as "5.3", "5.3.." is refused. The front
    // test above guarantees that a digit is left after the removal.
    if (normal.back() == '.') {
        normal.pop_back();
        if (normal.back() == '.')
            return false;
    }
    separated = normal.find('.') != AnsiString::npos;
    return true;
}

bool readSeparated(std::string_view normal, DateOrder order, DateParts &parts)
{
    std::vector<AnsiString> items;
    int pos = 1;
    AnsiString item;
    bool more = true;
    while (more) {
        more = NextItem(item, normal, pos, '.');
        items.push_back(item);
    }
    if (items.size() > 3)
        return false;
    // Items fill day, month and year from the left, but two items with MonthFirst are month and
    // year: "3.24" is then March 2024.
    int *targets[3] = {&parts.day, &parts.month, &parts.year};
    if (items.size() == 2 && order == DateOrder::MonthFirst) {
        targets[0] = &parts.month;
        targets[1] = &parts.year;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!readPart(items[i], *targets[i]))
            return false;
    }
    return true;
}

bool readUnseparated(std::string_view digits, DateOrder order, DateParts &parts)
{
    const bool dayFirst = order == DateOrder::DayFirst;
    auto read = [&](std::size_t from, std::size_t count, int &part) {
        return readPart(digits.substr(from, count), part);
    };
    // The length alone tells the form: "0503" is 5 March with DayFirst and May 2003 with
    // MonthFirst. For a single digit substr clips the count, so it shares the case of two.
    switch (digits.size()) {
    case 1:
    case 2:
        return read(0, 2, dayFirst ? parts.day : parts.month);
    case 4:
        return dayFirst ? read(0, 2, parts.day) && read(2, 2, parts.month)
                        : read(0, 2, parts.month) && read(2, 2, parts.year);
    case 6:
        return dayFirst ? read(0, 2, parts.day) && read(2, 2, parts.month) && read(4, 2, parts.year)
                        : read(0, 2, parts.month) && read(2, 4, parts.year);
    case 8:
        return read(0, 2, parts.day) && read(2, 2, parts.month) && read(4, 4, parts.year);
    default:
        return false;
    }
}

void complete(DateParts &parts, DateOrder order, TDateTime defaultDate)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(defaultDate, year, month, day);
    // A missing year must be filled in before the two-digit test, which would turn -1 into 1999. A
    // typed 24 becomes 2024, and 99 becomes 2099.
    if (parts.year < 0)
        parts.year = year;
    if (parts.year < 100)
        parts.year += 2000;
    if (parts.month < 0)
        parts.month = month;
    // With MonthFirst the result is the first of the month even when the text gave a day, so
    // exists never sees the typed day.
    if (order == DateOrder::MonthFirst || parts.day < 0)
        parts.day = 1;
}

bool exists(const DateParts &parts)
{
    // The range tests come first because the month is used below as an index into kMonthDays.
    if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.year < 1 || parts.year > 9999)
        return false;
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int february = parts.year % 4 == 0 ? 29 : 28;
    const int length = parts.month == 2 ? february : kMonthDays[parts.month - 1];
    return parts.day <= length;
}

void showDateError(const QString &text)
{
    MessageDlg(text, mtError, TMsgDlgButtons {mbOK});
}

QString quotedEntry(const AnsiString &text)
{
    return u'"' + fromAnsi(text) + u'"';
}

} // namespace

bool ParseDateEntry(const AnsiString &text, DateOrder order, DateMessages messages, TDateTime &date,
    TDateTime defaultDate)
{
    const QString help = fromAnsi(DateFormatHelp(order));
    const QString crLf = QString::fromLatin1(kCrLf);
    AnsiString normal;
    bool separated = false;
    DateParts parts;
    const bool readable = normalise(text, normal, separated)
        && (separated ? readSeparated(normal, order, parts)
                      : readUnseparated(normal, order, parts));
    if (!readable) {
        if (messages == DateMessages::Show)
            showDateError(QString::fromUtf16(kBadDateFormat) + quotedEntry(text) + crLf + help);
        return false;
    }
    complete(parts, order, defaultDate);
    if (!exists(parts)) {
        if (messages == DateMessages::Show) {
            // Names the completed date, so the parts filled in are visible: "31" with a default in
            // April 2024 is reported as 31.4.2024.
            const QString dmy
                = QStringLiteral("%1.%2.%3").arg(parts.day).arg(parts.month).arg(parts.year);
            showDateError(QString::fromUtf16(kBadDate) + quotedEntry(text) + crLf
                + QString::fromUtf16(kNoSuchDate).arg(dmy) + crLf + help);
        }
        return false;
    }
    return TryEncodeDate(parts.year, parts.month, parts.day, date);
}

namespace {

// The bytes from..from + count - 1 (1-based), or ERangeError when they reach outside.
const char *fieldBytes(const AnsiString &s, int from, int count)
{
    // Summed in 64 bits, as an int could overflow near its limit. In 10 bytes a field of 4 may
    // begin at 7 (6 + 4 = 10) but not at 8. The returned pointer is good only while s is
    // unchanged.
    if (from < 1 || count < 0
        || static_cast<std::int64_t>(from) - 1 + count > static_cast<std::int64_t>(s.size()))
        throw ERangeError(QString::fromUtf16(kFieldOutside).arg(from).arg(count).arg(s.size()));
    return s.data() + (from - 1);
}

template<typename T> T readAt(const AnsiString &s, int pos)
{
    T value;
    std::memcpy(&value, fieldBytes(s, pos, sizeof(T)), sizeof(T));
    return value;
}

} // namespace

std::int32_t ReadInt32At(const AnsiString &s, int pos)
{
    // Through unsigned char, bytes from 80 up are not sign-extended over the higher ones. The
    // shifts make the result independent of the machine's byte order.
    const auto *bytes = reinterpret_cast<const unsigned char *>(fieldBytes(s, pos, 4));
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
        | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

std::uint32_t ReadUIntLE(const AnsiString &s, int from, int to)
{
    if (to < from)
        return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(fieldBytes(s, from, to - from + 1));
    std::uint32_t value = 0;
    // Runs from the most significant byte down: 01 02 03 gives 3, then 0x0302, then 0x030201.
    // Beyond four bytes the highest positions are shifted out.
    for (int i = to - from; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

double ReadDoubleAt(const AnsiString &s, int pos)
{
    // readAt copies the bytes in the machine's own order, so another byte order has to stop at
    // compile time.
    static_assert(std::endian::native == std::endian::little);
    return readAt<double>(s, pos);
}

double ReadDoubleAtPlus(const AnsiString &s, int pos, double offset)
{
    return ReadDoubleAt(s, pos) + offset;
}

TDateTime ReadDayTicksAt(const AnsiString &s, int pos, double offset)
{
    constexpr double kTicksPerDay = 300.0 * 86400.0;
    // Checks all eight bytes at once, so that the error names the whole field and pos + 4 is
    // computed only for a position that fits.
    fieldBytes(s, pos, 8);
    return ReadInt32At(s, pos) + offset + ReadInt32At(s, pos + 4) / kTicksPerDay;
}

bool ReadBoolAt(const AnsiString &s, int pos)
{
    return *fieldBytes(s, pos, 1) != 0;
}

AnsiString WideBytesToStr(const AnsiString &s, int from, int to)
{
    // An odd last byte is left out: bytes 1 to 5 make 5 / 2 = 2 units. Fewer than two bytes give
    // an empty text without a bounds check.
    const int units = to < from ? 0 : (to - from + 1) / 2;
    if (units == 0)
        return {};
    const char *bytes = fieldBytes(s, from, units * 2);
    return toAnsi(fromUtf16LE(QByteArrayView(bytes, units * 2)));
}

} // namespace kiv
