/*
 * Reads a file of cells, as text or binary, into a report's record store, following formats that
 * script keys define. Between the start and the end of the READFILE key its sub-keys fill one
 * rules object held by the run; the end of the key then loads the file and matches it. MatchParts
 * walks the file format, and its DATA part calls into ReadRecords, which uses the same matcher for
 * the cells. These nested calls share Pos, CurField, ErrKind and CutFlag: between matches Pos is
 * the last byte taken, counted from 1, and ErrKind tells an ordinary end from a failure.
 */
#include "reports/build/kivvorn_dataread.h"

#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/numbertext.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncodepages.h"
#include "reports/language/kivvornfiles.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornpathcheck.h"
#include "reports/language/kivvornvalues.h"

#include <algorithm>
#include <limits>

namespace kiv {

namespace {

bool rfIsListEmpty(std::string_view list)
{
    return list.empty();
}

// Calls fn for every item of a list separated by unescaped ","; stops when fn answers false.
template<typename Fn> bool rfForEachItem(std::string_view list, Fn fn)
{
    // An empty list makes no call and counts as success, so a format given with an empty list is
    // not even parsed.
    if (rfIsListEmpty(list))
        return true;
    int pos = 1;
    AnsiString item;
    for (bool more = true; more;) {
        more = NextItemEsc(item, list, pos, ',');
        if (!fn(TrimText(item)))
            return false;
    }
    return true;
}

// Common body of the plain setters below: finds or makes the property for each listed name or type
// and lets the callback change it. The constant true keeps the walk going to the end of the list.
template<typename Set>
void rfSetEach(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    TNullAble nullAble, std::string_view filter, Set set)
{
    rfForEachItem(list, [&](const AnsiString &item) {
        set(props.FindOrAdd(kind, item, nullAble, filter));
        return true;
    });
}

// Blanks the separators and date patterns, so that a field's settings hold what the matching cell
// properties put there and not the defaults of TFormatSettings.
TFormatSettings rfEmptySettings()
{
    TFormatSettings settings;
    settings.DecimalSeparator = QChar();
    settings.ThousandSeparator = QChar();
    settings.DateSeparator = QChar();
    settings.TimeSeparator = QChar();
    settings.ShortDateFormat.clear();
    settings.LongDateFormat.clear();
    settings.ShortTimeFormat.clear();
    settings.LongTimeFormat.clear();
    return settings;
}

// Goes through the ANSI conversion, so a byte above 127 becomes the character of the code page and
// not the code point of the same number.
QChar rfCharOf(char c)
{
    return fromAnsi(std::string_view(&c, 1)).at(0);
}

// Lays one property over what earlier ones left. A setting still at its unset mark changes
// nothing, and of two matching properties the later wins, so a length from one key and an encoding
// from another add up on the same field. Part formats are taken over when cells are read by order;
// by name, shared formats serve instead.
void rfApplyCellProp(TAddFieldInfo &info, const TReadDataCellProp &prop, bool byOrder)
{
    if (prop.ValueLength >= 0)
        info.ValueLength = prop.ValueLength;
    if (prop.LenBytes >= 0)
        info.LenBytes = prop.LenBytes;
    // The two move together, so a later UNICODE also clears the code page kind an earlier OEM
    // left.
    if (prop.Encoding != deNone) {
        info.Encoding = prop.Encoding;
        info.CodePageKind = prop.CodePageKind;
    }
    if (prop.DecimalSeparator.Set)
        info.Settings.DecimalSeparator = rfCharOf(prop.DecimalSeparator.Value);
    if (prop.DateSeparator.Set)
        info.Settings.DateSeparator = rfCharOf(prop.DateSeparator.Value);
    if (prop.TimeSeparator.Set)
        info.Settings.TimeSeparator = rfCharOf(prop.TimeSeparator.Value);
    if (prop.DateType != dtNone)
        info.DateType = prop.DateType;
    if (!prop.DateFormat.empty()) {
        // One pattern fills the four date and time slots, so it holds whether valueTest parses a
        // date, a time or both.
        const QString format = fromAnsi(prop.DateFormat);
        info.Settings.ShortDateFormat = format;
        info.Settings.LongDateFormat = format;
        info.Settings.ShortTimeFormat = format;
        info.Settings.LongTimeFormat = format;
    }
    if (prop.DateZero != kDateZeroNotSet)
        info.DateZero = prop.DateZero;
    if (prop.DateBinaryFormat != dbfNone)
        info.DateBinaryFormat = prop.DateBinaryFormat;
    if (byOrder) {
        if (prop.HasFormat)
            info.Format = prop.Format;
        if (prop.HasNullFormat)
            info.NullFormat = prop.NullFormat;
    }
}

// Turns O'Neil into O''Neil; field names and exception messages pass through it on their way into
// the error text.
AnsiString rfDoubledQuotes(std::string_view text)
{
    AnsiString result;
    ReplaceAll(result, text, "'", "''");
    return result;
}

// Raised while ErrKind is etBadValue, so ReadBytes reports it with the field, record and byte
// position.
[[noreturn]] void rfNoBytes()
{
    throw EConvertError(QStringLiteral("Значению поля не хватает байтов"));
}

// Values that fit 32 bits become int: 2147483647 does, 2147483648 is kept as a 64-bit value.
Variant rfIntegerVariant(std::int64_t value)
{
    if (value >= std::numeric_limits<std::int32_t>::min()
        && value <= std::numeric_limits<std::int32_t>::max())
        return Variant(int(value));
    return Variant(static_cast<long long>(value));
}

} // namespace

// ---- formats ----------------------------------------------------------------------------------

bool ParseCellParts(TCellPartsVar &parts, std::string_view text)
{
    // Splits the text at unescaped plus signs: NAME+'='+VALUE gives a name part, the literal = and
    // a value part. Empty text is valid and leaves no format at all, which MatchParts treats as
    // nothing to match. On false the parts read so far stay in the format, so the callers have to
    // mark the rules as bad.
    parts.reset();
    if (text.empty())
        return true;
    parts.emplace();
    int pos = 1;
    AnsiString item;
    for (bool more = true; more;) {
        more = NextItemEsc(item, text, pos, '+');
        TCellPart part;
        const AnsiString trimmed = TrimText(item);
        if (!trimmed.empty() && trimmed[0] == '\'') {
            part.PartType = cptString;
            // A quoted item loses its first and last character; a lone quote gives an empty
            // literal.
            part.Literal = trimmed.size() >= 2 ? trimmed.substr(1, trimmed.size() - 2) : "";
        } else {
            AnsiString word;
            AnsiString args;
            if (!SplitNameArgs(trimmed, word, args))
                return false;
            part.Args = args;
            if (word == "VALUE")
                part.PartType = cptValue;
            else if (word == "NAME")
                part.PartType = cptName;
            else if (word == "SOMESPACE")
                part.PartType = cptSomeSpace;
            else if (word == "WHITESPACE")
                part.PartType = cptWhiteSpace;
            else if (word == "SYMBS")
                part.PartType = cptSymbs;
            else if (word == "VALLEN")
                part.PartType = cptValLen;
            else if (word == "DATA")
                part.PartType = cptFileData;
            else {
                // A word that is none of the known parts stands for itself as a literal, arguments
                // included.
                part.PartType = cptString;
                part.Literal = trimmed;
                part.Args.clear();
            }
        }
        parts->Items.push_back(std::move(part));
    }
    return true;
}

// ---- cell properties --------------------------------------------------------------------------

bool TReadDataCellProp::Matches(
    std::string_view fieldName, TFieldType fieldType, bool nullable, std::string_view filter) const
{
    // Type and name selectors have their own wildcards, -1 and *. Names are compared in upper
    // case, as FindOrAdd stores them. The stored filter has to be in upper case too, which the FOR
    // key takes care of.
    if (FieldKind == cfkType) {
        if (SelType != -1 && SelType != int(NormaliseFieldType(fieldType)))
            return false;
    } else if (SelName != "*" && SelName != StrUpper(fieldName)) {
        return false;
    }
    // Each half excludes one side, so naAll lets nullable and other fields through.
    if ((NullAble == naNullAble && !nullable) || (NullAble == naNotNullAble && nullable))
        return false;
    return SelFilter.empty() || SelFilter == StrUpper(filter);
}

// Nullability and filter are not looked at: a * property limited to nullable fields still counts.
// PrepareFieldInfos picks the shared formats for reading by name with this test.
bool TReadDataCellProp::IsWildcard() const
{
    return FieldKind == cfkField ? SelName == "*" : SelType == -1;
}

// A property by name is reused when name, nullability and filter agree, so settings from several
// keys gather in one entry. A property by type is added anew with each call, and rfApplyCellProp
// merges such entries later in their order. The callers here finish with the reference before
// asking for another.
TReadDataCellProp &TReadDataCellProps::FindOrAdd(
    TCellFieldKind kind, std::string_view text, TNullAble nullAble, std::string_view filter)
{
    if (kind == cfkField) {
        const AnsiString name = StrUpper(text);
        for (TReadDataCellProp &prop : m_items) {
            if (prop.FieldKind == kind && prop.SelName == name && prop.NullAble == nullAble
                && prop.SelFilter == filter)
                return prop;
        }
        TReadDataCellProp &prop = m_items.emplace_back();
        prop.FieldKind = kind;
        prop.SelName = name;
        prop.NullAble = nullAble;
        prop.SelFilter = AnsiString(filter);
        return prop;
    }
    TReadDataCellProp &prop = m_items.emplace_back();
    prop.FieldKind = kind;
    // The star is compared before trimming, which is enough because rfForEachItem hands over
    // trimmed items.
    prop.SelType = text == "*" ? -1 : int(ParseFieldType(TrimText(text)));
    prop.NullAble = nullAble;
    prop.SelFilter = AnsiString(filter);
    return prop;
}

namespace {

// The two member pointers choose between the value format and the null format. The text is parsed
// anew for each listed item, so each property has its own parts. The flag is set after a
// successful parse; with empty text it is set too, and the property then replaces an earlier
// format by none.
bool rfSetFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::string_view text, TNullAble nullAble, std::string_view filter,
    TCellPartsVar TReadDataCellProp::*format, bool TReadDataCellProp::*has)
{
    return rfForEachItem(list, [&](const AnsiString &item) {
        TReadDataCellProp &prop = props.FindOrAdd(kind, item, nullAble, filter);
        if (!ParseCellParts(prop.*format, text))
            return false;
        prop.*has = true;
        return true;
    });
}

} // namespace

// False means the text could not be parsed; the calling key then puts etBadFormat into the rules
// and the file is not read.
bool SetCellFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::string_view text, TNullAble nullAble, std::string_view filter)
{
    return rfSetFormat(props, kind, list, text, nullAble, filter, &TReadDataCellProp::Format,
        &TReadDataCellProp::HasFormat);
}

// Sets the pattern of a cell that stands for Null. ReadCell tries it before the value format, so a
// null format that also fits ordinary cells would turn them into Null.
bool SetCellNullFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::string_view text, TNullAble nullAble, std::string_view filter)
{
    return rfSetFormat(props, kind, list, text, nullAble, filter, &TReadDataCellProp::NullFormat,
        &TReadDataCellProp::HasNullFormat);
}

// The number of bytes a VALLEN part occupies for these fields. A negative number counts as unset
// when the property is laid over a field.
void SetCellLenBytes(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::int32_t value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(
        props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) { p.LenBytes = value; });
}

// Gives a VALUE part a fixed size when cells are read by order and the format has no VALLEN part.
// With neither, a text value runs up to the next part, while a binary number has no size and is
// refused.
void SetCellValueLength(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::int32_t value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(
        props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) { p.ValueLength = value; });
}

// deBinary makes valueTest take the bytes as they are; the other encodings go through text. The
// code page kind matters for deOEM.
void SetCellEncoding(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    TDataEncoding value, std::int32_t codePageKind, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) {
        p.Encoding = value;
        p.CodePageKind = codePageKind;
    });
}

// The pair records that a character was given, so no character value has to serve as the unset
// mark.
void SetCellDecimalSeparator(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    char value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) {
        p.DecimalSeparator = {true, value};
    });
}

void SetCellDateSeparator(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    char value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) {
        p.DateSeparator = {true, value};
    });
}

void SetCellTimeSeparator(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    char value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) {
        p.TimeSeparator = {true, value};
    });
}

// Chooses the parser for text values of date fields: date alone, time alone, or both together when
// nothing is set.
void SetCellDateType(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    TDateType value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(
        props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) { p.DateType = value; });
}

// An empty pattern counts as unset when the property is laid over a field.
void SetCellDateFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    std::string_view value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(props, kind, list, nullAble, filter,
        [&](TReadDataCellProp &p) { p.DateFormat = AnsiString(value); });
}

// Passed to the readers of binary dates in valueTest; dates written as text do not use it.
void SetCellDateZero(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    double value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(
        props, kind, list, nullAble, filter, [&](TReadDataCellProp &p) { p.DateZero = value; });
}

void SetCellDateBinaryFormat(TReadDataCellProps &props, TCellFieldKind kind, std::string_view list,
    TDateBinaryFormat value, TNullAble nullAble, std::string_view filter)
{
    rfSetEach(props, kind, list, nullAble, filter,
        [&](TReadDataCellProp &p) { p.DateBinaryFormat = value; });
}

// Words not listed, misspelt ones included, mean deANSI. The code page kind is reset first, so it
// is 0 unless the result is deOEM; KOI8R, for example, gives deOEM with eeKoi8RToAnsi.
TDataEncoding EncodingOfWord(std::string_view word, std::int32_t &codePageKind)
{
    const AnsiString upper = StrUpper(TrimText(word));
    codePageKind = 0;
    if (upper == "BINARY")
        return deBinary;
    if (upper == "UNICODE")
        return deUnicode;
    if (upper == "OEM")
        codePageKind = eeOemDosToAnsi;
    else if (upper == "KOI8R")
        codePageKind = eeKoi8RToAnsi;
    else if (upper == "KOI8U")
        codePageKind = eeKoi8UToAnsi;
    else if (upper == "ISO")
        codePageKind = eeIsoToAnsi;
    else
        return deANSI;
    return deOEM;
}

// etBadValue has no fixed text here, because badValueText builds one with the field and position.
AnsiString ReadFileErrorText(TReadFileErrType kind)
{
    switch (kind) {
    case etOther:
        return toAnsi(u"Ошибка при чтении данных");
    case etCutCell:
        return toAnsi(u"Досрочное окончание ячейки данных");
    case etBadFormat:
        return toAnsi(u"Задан неверный формат ячейки");
    default:
        return {};
    }
}

// ---- the reader -------------------------------------------------------------------------------

void TRulesReadData::ApplyPendingEncoding()
{
    // The encoding waits so that a FOR sub-key can still narrow it. The first other sub-key, or
    // the end of the key, applies it, and clearing the flag makes later calls do nothing. A FOR
    // that comes after a separator therefore no longer affects the encoding, just the settings
    // that follow.
    if (!EncodingPending)
        return;
    EncodingPending = false;
    std::int32_t kind = 0;
    const TDataEncoding encoding = EncodingOfWord(EncodingWord, kind);
    SetCellEncoding(Cells.Props, PropByName ? cfkField : cfkType, EncodingList, encoding, kind,
        KeyNullAble, KeyFilter);
}

// The order matters: the field information is worked out from the cell properties, which can be
// dropped once their content lives in FieldInfos.
void TRulesReadData::PrepareRead(TVornData &data)
{
    Fields = &data.Fields;
    PrepareFieldInfos(data);
    Cells.Props.Clear();
}

// Builds one entry per field, in field order, so CurField indexes both lists. The cell properties
// are laid over an entry in the order they are stored. By order, an entry has its own formats; by
// name, where the field is not known until its name is read, the formats come from the wildcard
// properties, the last one winning.
void TRulesReadData::PrepareFieldInfos(TVornData &data)
{
    FieldInfos.Items.clear();
    FieldInfos.SharedFormat.reset();
    FieldInfos.SharedNullFormat.reset();
    FieldInfos.AnyThrough = false;
    FieldInfos.AnyMust = false;
    ByOrder = Cells.Relation == crkByOrder;
    const int count = data.Fields.Count();
    // The formats point at their field's information: the list never grows after this.
    FieldInfos.Items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        TVornField *field = data.Fields.GetItem(i);
        TAddFieldInfo &info = FieldInfos.Items.emplace_back();
        info.Field = field;
        info.ValueLength = field->ValueLength;
        info.Settings = rfEmptySettings();
        for (int p = 0; p < Cells.Props.Count(); ++p) {
            const TReadDataCellProp &prop = Cells.Props.GetItem(p);
            if (prop.Matches(field->FieldName, field->FieldType, field->Nullable, field->Filter))
                rfApplyCellProp(info, prop, ByOrder);
        }
        const TFieldType type = NormaliseFieldType(field->FieldType);
        for (TCellPartsVar *format : {&info.Format, &info.NullFormat}) {
            if (*format) {
                (*format)->FieldType = type;
                (*format)->Info = &info;
            }
        }
        bool included = false;
        FindInFieldList(0, 0, "A", field->FieldName, ThroughFields, included);
        info.IsThrough = included;
        // A fresh false before the second search keeps the answer for one list from reaching the
        // other.
        included = false;
        FindInFieldList(0, 0, "A", field->FieldName, MustFields, included);
        info.IsMust = included;
        FieldInfos.AnyThrough = FieldInfos.AnyThrough || info.IsThrough;
        FieldInfos.AnyMust = FieldInfos.AnyMust || info.IsMust;
    }
    // The wildcards' other settings, such as encoding and separators, were already laid over the
    // single fields above.
    if (!ByOrder) {
        for (int p = 0; p < Cells.Props.Count(); ++p) {
            const TReadDataCellProp &prop = Cells.Props.GetItem(p);
            if (!prop.IsWildcard())
                continue;
            if (prop.HasFormat)
                FieldInfos.SharedFormat = prop.Format;
            if (prop.HasNullFormat)
                FieldInfos.SharedNullFormat = prop.NullFormat;
        }
    }
    ThroughFields.clear();
    MustFields.clear();
    // Binding waits until the entries are complete, since it reads encoding, value length and
    // length bytes from them.
    BindCellParts(FieldInfos.SharedFormat, nullptr, false);
    BindCellParts(FieldInfos.SharedNullFormat, nullptr, true);
    for (TAddFieldInfo &info : FieldInfos.Items) {
        BindCellParts(info.Format, &info, false);
        BindCellParts(info.NullFormat, &info, true);
    }
}

// Decides how the length of each part will be found, before a byte is read. info is null for the
// file format and for the formats shared by name; there the field is known at reading time through
// CurField.
void TRulesReadData::BindCellParts(TCellPartsVar &format, TAddFieldInfo *info, bool isNullFormat)
{
    if (!format)
        return;
    format->Info = info;
    format->IsNullFormat = isNullFormat;
    if (info && info->Field)
        format->FieldType = NormaliseFieldType(info->Field->FieldType);
    const bool hasValLen = std::any_of(format->Items.begin(), format->Items.end(),
        [](const TCellPart &part) { return part.PartType == cptValLen; });
    for (TCellPart &part : format->Items) {
        part.ConstLen = 0;
        // -1 means no search yet; places found in earlier data must not be used again.
        part.SearchFrom = -1;
        part.SearchHit = -1;
        switch (part.PartType) {
        case cptValue:
            // A VALLEN part rules the value's size if there is one. Otherwise the size is fixed
            // when cells are read by order and the field has a value length or is binary and not a
            // string. A binary number without a value length gets -1 this way, which setExtent
            // reports as etBadFormat.
            if (hasValLen) {
                part.LenType = ltByOtherPart;
            } else if (!ByOrder || !info
                || ((format->FieldType == ftString || info->Encoding != deBinary)
                    && info->ValueLength < 0)) {
                part.LenType = ltIndefinite;
            } else {
                part.LenType = ltConst;
                part.ConstLen = info->ValueLength;
            }
            break;
        case cptName:
        case cptSomeSpace:
            part.LenType = ltIndefinite;
            break;
        case cptWhiteSpace:
        case cptSymbs:
        case cptFileData:
            // These parts find their own end: they start empty and partTest moves End as far as
            // their bytes go.
            part.LenType = ltSelfDefine;
            break;
        case cptValLen:
            // By order the field is known now, so its length bytes are a constant; by name they
            // are looked up through CurField when the cell is read.
            if (ByOrder && info) {
                part.LenType = ltConst;
                part.ConstLen = info->LenBytes;
            } else {
                part.LenType = ltByFieldLenBytes;
            }
            break;
        case cptString:
            part.LenType = ltConst;
            part.ConstLen = std::int64_t(part.Literal.size());
            break;
        }
    }
}

// Start and End are positions from 1, both inclusive: 3 bytes from 5 give 5 to 7, and a length of
// 0 gives an End one below Start.
bool TRulesReadData::setExtent(TCellParts &parts, TCellPart &part, std::int64_t from)
{
    std::int64_t length = 0;
    switch (part.LenType) {
    case ltConst:
        length = part.ConstLen;
        break;
    case ltByFieldLenBytes:
        length = CurField >= 0 && CurField < int(FieldInfos.Items.size())
            ? FieldInfos.Items[std::size_t(CurField)].LenBytes
            : -1;
        break;
    case ltByOtherPart:
        // ValLen is what the last tested VALLEN part stored, so that part belongs before the value
        // in the format.
        length = parts.ValLen;
        break;
    case ltSelfDefine:
    case ltIndefinite:
        part.Start = from;
        part.End = from - 1;
        return true;
    }
    // A binary value without a length, or a length part without LENBYTES.
    if (length < 0) {
        ErrKind = etBadFormat;
        return false;
    }
    part.Start = from;
    part.End = from + length - 1;
    return true;
}

// Checks the bytes of one part and carries out its effect: a name selects CurField, a value is
// stored in its field, a length goes to ValLen. False means the bytes do not fit; conversion
// errors leave as exceptions.
bool TRulesReadData::partTest(TCellParts &parts, TCellPart &part)
{
    const auto length = std::int64_t(Data.size());
    // No test reads past the data.
    if (part.End > length)
        return false;
    const auto bytes = [&]() {
        return std::string_view(Data).substr(std::size_t(part.Start - 1),
            std::size_t(std::max<std::int64_t>(0, part.End - part.Start + 1)));
    };
    switch (part.PartType) {
    case cptValue:
        return valueTest(parts, part);
    case cptName: {
        AnsiString name(bytes());
        // The replacement is made before the lookup, so it changes which field is found.
        if (ReplaceInName) {
            AnsiString replaced;
            ReplaceAll(replaced, name, ReplaceFrom, ReplaceTo);
            name = replaced;
        }
        // An unknown name gives -1 and still passes; valueTest then steps over its value and the
        // reading goes on.
        if (!Fields)
            CurField = -1;
        else if (Cells.Relation == crkByNameSensitive)
            CurField = Fields->IndexOfExact(name);
        else
            CurField = Fields->IndexOfNoCase(name);
        return true;
    }
    case cptSomeSpace:
        return true;
    case cptWhiteSpace: {
        std::int64_t p = part.Start;
        // Takes the bytes below 32, so a space, which is 32, ends the run. The cast matters: where
        // char is signed, bytes above 127 would be negative and count too. A run of no bytes
        // passes as well.
        while (p <= length && static_cast<unsigned char>(Data[std::size_t(p - 1)]) < 32)
            ++p;
        part.End = p - 1;
        return true;
    }
    case cptSymbs: {
        std::int64_t p = part.Start;
        // Takes bytes while they are among the characters of the argument; finding none passes
        // too.
        while (p <= length && part.Args.find(Data[std::size_t(p - 1)]) != AnsiString::npos)
            ++p;
        part.End = p - 1;
        return true;
    }
    case cptValLen: {
        const std::int64_t count = part.End - part.Start + 1;
        if (count <= 0) {
            parts.ValLen = 0;
            return true;
        }
        // Wider lengths keep their low 32 bits; the value part then checks its extent.
        parts.ValLen = ReadUIntLE(Data, int(part.Start), int(part.End));
        return true;
    }
    case cptString:
        return bytes() == part.Literal;
    case cptFileData:
        return fileDataTest(part);
    }
    return false;
}

bool TRulesReadData::fileDataTest(TCellPart &part)
{
    // The records are read once: the cell properties go with the first reading.
    if (m_dataRead)
        return false;
    m_dataRead = true;
    // MatchParts steps forward from the last byte taken, so one less than Start makes the first
    // record begin at Start.
    Pos = part.Start - 1;
    PrepareRead(*DataSet);
    const bool ok = ReadRecords(*DataSet);
    // Parts after the data go on from the last byte the records took.
    part.End = Pos;
    return ok;
}

bool TRulesReadData::valueTest(TCellParts &parts, const TCellPart &part)
{
    // Set before converting: an exception from a conversion below then reaches ReadBytes as a bad
    // value and gets the field and position in its text. The ways out that succeed put etNone
    // back.
    ErrKind = etBadValue;
    const int count = Fields ? Fields->Count() : 0;
    // No field takes this value, as after an unknown name, so its bytes are passed over.
    if (CurField < 0 || CurField >= count) {
        ErrKind = etNone;
        return true;
    }
    TVornField *field = Fields->GetItem(CurField);
    // In a null format the bytes are not converted, so a marker that is no number raises nothing.
    if (parts.IsNullFormat) {
        field->Value = Null();
        ErrKind = etNone;
        return true;
    }
    // A format shared by name has no field of its own, so the entry is found through CurField.
    const TAddFieldInfo &info = parts.Info ? *parts.Info : FieldInfos.Items[std::size_t(CurField)];
    const TFieldType type = NormaliseFieldType(field->FieldType);
    const int from = int(part.Start);
    const int to = int(part.End);
    const std::int64_t size = part.End - part.Start + 1;
    const std::string_view raw = std::string_view(Data).substr(
        std::size_t(part.Start - 1), std::size_t(std::max<std::int64_t>(0, size)));
    if (info.Encoding == deBinary) {
        switch (type) {
        case ftInteger:
            if (size <= 0)
                rfNoBytes();
            // A declared length of 4 goes through the signed 32-bit reader, other lengths through
            // ReadUIntLE.
            if (info.ValueLength == 4)
                field->Value = Variant(int(ReadInt32At(Data, from)));
            else
                field->Value = rfIntegerVariant(std::int64_t(ReadUIntLE(Data, from, to)));
            break;
        case ftBoolean:
            if (size < 1)
                rfNoBytes();
            field->Value = Variant(ReadBoolAt(Data, from));
            break;
        case ftFloat:
            if (size < 8)
                rfNoBytes();
            field->Value = Variant(ReadDoubleAt(Data, from));
            break;
        case ftDateTime:
            if (size < 8)
                rfNoBytes();
            field->Value = Variant::fromDateTime(info.DateBinaryFormat == dbfDaysSecs300
                    ? ReadDayTicksAt(Data, from, info.DateZero)
                    : ReadDoubleAtPlus(Data, from, info.DateZero));
            break;
        case ftString:
            field->Value = Variant(fromAnsi(raw));
            break;
        default:
            throw EConvertError(QStringLiteral("Двоичное значение поля этого типа не читается"));
        }
        ErrKind = etNone;
        return true;
    }
    AnsiString text;
    // The size check keeps the wide conversion from getting a range whose end lies before its
    // start.
    if (info.Encoding == deUnicode)
        text = size > 0 ? WideBytesToStr(Data, from, to) : AnsiString();
    else
        text = AnsiString(raw);
    const QString value = fromAnsi(text);
    switch (type) {
    case ftInteger:
        field->Value = rfIntegerVariant(StrToInt64(value));
        break;
    case ftBoolean:
        field->Value = Variant(ParseBool(text));
        break;
    case ftFloat:
        field->Value = Variant(StrToFloat(value, info.Settings));
        break;
    case ftDateTime:
        field->Value
            = Variant::fromDateTime(info.DateType == dtDate ? StrToDate(value, info.Settings)
                    : info.DateType == dtTime               ? StrToTime(value, info.Settings)
                                                            : StrToDateTime(value, info.Settings));
        break;
    default:
        // The code page conversion is applied to text values alone; numbers and dates were parsed
        // without it.
        if (info.Encoding == deOEM)
            field->Value
                = Variant(fromAnsi(ConvertEncoding(text, TEncodingToEncoding(info.CodePageKind))));
        else
            field->Value = Variant(value);
        break;
    }
    ErrKind = etNone;
    return true;
}

// Matches the format against the data after Pos and leaves Pos on the last byte of the cell. For
// id=7; and NAME+'='+VALUE+';' the literal = is found at 3, so the name is 1 to 2; then ; is found
// at 5, so the value is 4 to 4, and Pos ends as 5. On false Pos may have moved, and a caller that
// tries again has to restore it.
bool TRulesReadData::MatchParts(TCellPartsVar &format)
{
    const auto length = std::int64_t(Data.size());
    ErrKind = etNone;
    CutFlag = false;
    ++Pos;
    // No format or no data left is not a failure: ErrKind stays etNone, which is how ReadRecords
    // learns of the ordinary end.
    if (!format || Pos > length) {
        --Pos;
        return false;
    }
    // Keeps a more exact reason if one is already set.
    const auto fail = [this]() {
        if (ErrKind == etNone)
            ErrKind = etOther;
        return false;
    };
    std::vector<TCellPart> &items = format->Items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TCellPart &part = items[i];
        if (part.LenType != ltIndefinite) {
            if (!setExtent(*format, part, Pos))
                return fail();
            // Checked before the test, so a cell that breaks off is reported as cut and not as a
            // mismatch.
            if (part.End > length) {
                CutFlag = true;
                ErrKind = etCutCell;
                return false;
            }
            if (!partTest(*format, part))
                return fail();
            Pos = part.End + 1;
            continue;
        }
        part.Start = Pos;
        if (i + 1 == items.size()) {
            // The last part takes the rest of the data, and its test still runs.
            part.End = length;
            if (!partTest(*format, part))
                return fail();
            Pos = length + 1;
            break;
        }
        TCellPart &next = items[i + 1];
        if (next.LenType == ltIndefinite) {
            // Two open parts in a row: the first gets no byte, the second decides.
            part.End = part.Start - 1;
            if (!partTest(*format, part))
                return fail();
            continue;
        }
        std::int64_t at = Pos;
        bool found = false;
        // Runs one position past the data, so that a part of no bytes can still match at the very
        // end.
        while (at <= length + 1) {
            if (next.PartType == cptString && !next.Literal.empty()) {
                // Straight to the next place the literal stands: no byte is tried twice.
                // The last search answers again while it lies ahead: a missing literal costs
                // one pass over the data, not one per cell.
                if (next.SearchFrom < 0 || at - 1 < next.SearchFrom
                    || (next.SearchHit >= 0 && next.SearchHit < at - 1)) {
                    // Positions count from 1 and find counts from 0: a hit at index 4 becomes
                    // position 5 below.
                    const std::size_t place = Data.find(next.Literal, std::size_t(at - 1));
                    next.SearchFrom = at - 1;
                    next.SearchHit = place == AnsiString::npos ? -1 : std::int64_t(place);
                }
                const std::int64_t hit = next.SearchHit;
                // The literal is nowhere ahead, so the open part has no end.
                if (hit < 0) {
                    CutFlag = true;
                    ErrKind = etCutCell;
                    return false;
                }
                at = hit + 1;
            }
            if (!setExtent(*format, next, at))
                return fail();
            if (next.End > length) {
                CutFlag = true;
                ErrKind = etCutCell;
                return false;
            }
            // Pos follows the place being tried, so that an error raised in the test names this
            // byte, and is put back afterwards.
            const std::int64_t saved = Pos;
            Pos = at;
            const bool passed = partTest(*format, next);
            Pos = saved;
            // Unlike a mismatch, these errors would not go away at the next byte, so the search
            // stops.
            if (ErrKind == etBadValue || ErrKind == etBadFormat)
                return false;
            if (passed) {
                found = true;
                if (at > length) {
                    CutFlag = true;
                    ErrKind = etCutCell;
                }
                break;
            }
            ++at;
        }
        if (!found) {
            CutFlag = true;
            ErrKind = etCutCell;
            return false;
        }
        // The open part is tested after the part that ends it, since its End is known only now.
        part.End = at - 1;
        // valueTest resets ErrKind, and a cut noted during the search has to survive that.
        const TReadFileErrType kind = ErrKind;
        if (!partTest(*format, part))
            return fail();
        // The data ran out behind the open part. The cell still counts as read, and CutFlag tells
        // ReadRecords to stop after it.
        if (CutFlag) {
            ErrKind = kind;
            Pos = length;
            return true;
        }
        // The following part was tested during the search, so both are stepped over together.
        Pos = next.End + 1;
        ++i;
    }
    // Goes back from the next free byte to the last one taken, the meaning Pos has between calls.
    --Pos;
    if (Pos > length) {
        ErrKind = etCutCell;
        return false;
    }
    ErrKind = etNone;
    return true;
}

// The null format gets the first try, and the value format starts again from the same byte. By
// order the formats are those of field CurField, which moves on afterwards whether the cell
// matched or not; by name the NAME part inside the format sets CurField.
bool TRulesReadData::ReadCell()
{
    const std::int64_t saved = Pos;
    const int count = int(FieldInfos.Items.size());
    const bool valid = CurField >= 0 && CurField < count;
    TCellPartsVar *nullFormat = nullptr;
    TCellPartsVar *format = nullptr;
    if (ByOrder) {
        if (valid) {
            nullFormat = &FieldInfos.Items[std::size_t(CurField)].NullFormat;
            format = &FieldInfos.Items[std::size_t(CurField)].Format;
        }
    } else {
        nullFormat = &FieldInfos.SharedNullFormat;
        format = &FieldInfos.SharedFormat;
    }
    bool matched = false;
    if (nullFormat && *nullFormat) {
        matched = MatchParts(*nullFormat);
        if (matched) {
            // Needed for a null format without a VALUE part, where valueTest did not run.
            const int current = CurField;
            if (current >= 0 && current < count)
                FieldInfos.Items[std::size_t(current)].Field->Value = Null();
        } else {
            Pos = saved;
        }
    }
    if (!matched) {
        if (format)
            matched = MatchParts(*format);
        else {
            // No field is left to read: fine at the end of the data, an error before it.
            ErrKind = Pos >= std::int64_t(Data.size()) ? etNone : etOther;
        }
    }
    if (ByOrder)
        ++CurField;
    return matched;
}

// Completes a record read by name. If must fields are set and none of them came, the record is
// dropped; one of them is enough to keep it. For a through field, a value that came is remembered
// and a missing one is filled in: with City=A in the first record and no City in the second, the
// second gets A as well.
void TRulesReadData::finishRecord(TVornData &data, bool &dropped)
{
    dropped = false;
    if (!data.Records || data.Records->Items.empty())
        return;
    TVornRecord &record = data.Records->Items.back();
    if (FieldInfos.AnyMust
        && std::none_of(FieldInfos.Items.begin(), FieldInfos.Items.end(),
            [](const TAddFieldInfo &info) { return info.IsMust && info.Seen; })) {
        // A dropped record still passes its through values on to the records after it.
        for (TAddFieldInfo &info : FieldInfos.Items) {
            if (info.IsThrough && info.Seen)
                info.ThroughValue = info.Field->AsVariant();
        }
        data.DeleteLastRecord();
        dropped = true;
        return;
    }
    if (!FieldInfos.AnyThrough)
        return;
    for (std::size_t i = 0; i < FieldInfos.Items.size(); ++i) {
        TAddFieldInfo &info = FieldInfos.Items[i];
        if (!info.IsThrough)
            continue;
        if (info.Seen)
            info.ThroughValue = info.Field->AsVariant();
        else if (i < record.Values.size())
            record.Values[i] = info.ThroughValue;
    }
}

// Sets the flags for a record just started by field current. With FieldsOrdered the fields before
// it count as passed: in A, B, C a record starting with B has A marked as seen, so a following A
// opens another record. A through field passed over this way takes its remembered value, others
// become Null. Without the setting the other fields become unseen.
void TRulesReadData::markFieldsSeen(TVornData &data, int current)
{
    TVornRecord &record = data.Records->Items.back();
    for (int i = 0; i < int(FieldInfos.Items.size()); ++i) {
        if (i == current)
            continue;
        TAddFieldInfo &info = FieldInfos.Items[std::size_t(i)];
        if (FieldInfos.FieldsOrdered && i < current) {
            info.Seen = true;
            if (info.IsThrough) {
                // The descriptor gets the value too, because finishRecord reads it from there once
                // Seen is set.
                info.Field->Value = info.ThroughValue;
                if (std::size_t(i) < record.Values.size())
                    record.Values[std::size_t(i)] = info.ThroughValue;
            } else {
                info.Field->Value = Null();
            }
        } else {
            info.Seen = false;
        }
    }
}

// By order a record is stored when its last field has been read, so one that breaks off earlier is
// not stored. By name a record starts with its first known field and ends when a field comes a
// second time: a=1 b=2 a=3 gives (1, 2) and (3, Null).
bool TRulesReadData::ReadRecords(TVornData &data)
{
    const int count = Fields ? Fields->Count() : 0;
    const auto length = std::int64_t(Data.size());
    if (ByOrder) {
        CurField = 0;
    } else {
        // Values left in the descriptors from earlier use must not reach the first record.
        for (TAddFieldInfo &info : FieldInfos.Items) {
            info.Seen = false;
            info.Field->Value = Null();
            if (FieldInfos.AnyThrough)
                info.ThroughValue = Null();
        }
    }
    ErrKind = etNone;
    // Top 0 reads nothing and succeeds; a negative Top sets no limit, since the checks below ask
    // for Top > 0.
    if (Top == 0)
        return true;
    if (ByOrder && count == 0) {
        ErrKind = etOther;
        return false;
    }
    bool started = false;
    for (;;) {
        const std::int64_t before = Pos;
        const int fieldBefore = CurField;
        if (!ReadCell()) {
            if (m_dataHasFollower && (ErrKind == etOther || ErrKind == etCutCell)) {
                // The records end where the parts after the data begin; those decide.
                Pos = before;
                ErrKind = etNone;
                CutFlag = false;
            }
            break;
        }
        if (Pos == before) {
            // A cell that takes no byte would match here for ever.
            Pos = before;
            // ReadCell had already moved on to the next field, and a cell without bytes does not
            // count as read.
            CurField = fieldBefore;
            ErrKind = m_dataHasFollower || Pos >= length ? etNone : etOther;
            break;
        }
        if (ByOrder) {
            // ReadCell has moved CurField on, so reaching count means the last field of the record
            // was just read.
            if (CurField >= count) {
                data.AppendCurrent();
                CurField = 0;
                // The count covers the whole store, so records that were there before count
                // towards Top.
                if (Top > 0 && data.StoredRecordCount() >= Top) {
                    ErrKind = etNone;
                    return true;
                }
            }
        } else if (CurField >= 0 && CurField < count) {
            TAddFieldInfo &info = FieldInfos.Items[std::size_t(CurField)];
            bool restarted = false;
            if (!started) {
                data.AppendNullRecord();
                started = true;
            } else if (info.Seen) {
                bool dropped = false;
                finishRecord(data, dropped);
                // A dropped record does not count, so the reading goes on until Top records are
                // kept.
                if (!dropped && Top > 0 && data.StoredRecordCount() >= Top) {
                    ErrKind = etNone;
                    return true;
                }
                data.AppendNullRecord();
                restarted = true;
            }
            // The value sits in the descriptor and is copied now, before a later cell overwrites
            // it.
            data.StoreFieldValue(data.Records->Items.back(), CurField);
            info.Seen = true;
            if (restarted)
                markFieldsSeen(data, CurField);
        }
        // The data ended with this cell: its value has been taken, but nothing more can follow.
        if (CutFlag)
            break;
    }
    // No repeated field announces the end of the last record, so it is finished here.
    if (!ByOrder && started) {
        bool dropped = false;
        finishRecord(data, dropped);
    }
    return ErrKind == etNone;
}

// Names the field by CurField, counted from 0, and gives its name, the number of records stored so
// far and the byte position; the converter's own message follows. The name stays empty when no
// field is selected.
AnsiString TRulesReadData::badValueText(const AnsiString &message) const
{
    const int count = Fields ? Fields->Count() : 0;
    const QString name = CurField >= 0 && CurField < count
        ? fromAnsi(rfDoubledQuotes(Fields->GetItem(CurField)->FieldName))
        : QString();
    const int records = DataSet ? DataSet->StoredRecordCount() : -1;
    const QString text
        = QStringLiteral("Ошибка при чтении значения поля №%1 \"%2\", в записи №%3, порядковый "
                         "номер байта: %4\r\n\r\nС сообщением: ")
              .arg(CurField)
              .arg(name)
              .arg(records)
              .arg(Pos);
    return toAnsi(text) + message;
}

TReadFileErrType TRulesReadData::ReadFile(TRF *run, TVornData &data)
{
    // The file is loaded as a whole and ReadBytes does the rest. If loading raises, ErrKind and
    // ErrorText are filled here in the way ReadBytes fills them, so callers look in one place.
    AnsiString bytes;
    try {
        // A file that cannot be opened reads as empty data: reports read optional files.
        LoadFileToString(bytes, FileName);
    } catch (const Exception &) {
        Run = run;
        DataSet = &data;
        ErrKind = etOther;
        ErrorText = ReadFileErrorText(etOther);
        return etOther;
    }
    return ReadBytes(run, data, std::move(bytes));
}

TReadFileErrType TRulesReadData::ReadBytes(TRF *run, TVornData &data, AnsiString bytes)
{
    Run = run;
    DataSet = &data;
    ErrorText.clear();
    TReadFileErrType result = etNone;
    // A bad format noted by the keys stops the reading before a byte is looked at. Otherwise the
    // file format is matched once, with the records read from inside its DATA part. Empty data
    // leaves etNone, so an empty file is a success without records.
    if (ErrKind == etBadFormat) {
        result = etBadFormat;
    } else {
        ErrKind = etNone;
        Data = std::move(bytes);
        Pos = 0;
        m_dataRead = false;
        try {
            BindCellParts(FileFormat, nullptr, false);
            m_dataHasFollower = false;
            if (FileFormat) {
                // If parts follow DATA, the records may stop at the first cell that does not fit,
                // because those parts check what is left. The first DATA part decides, as the
                // records are read once.
                const auto &items = FileFormat->Items;
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (items[i].PartType == cptFileData) {
                        m_dataHasFollower = i + 1 < items.size();
                        break;
                    }
                }
            }
            if (MatchParts(FileFormat)) {
                result = etNone;
            } else {
                result = ErrKind;
                // SOMESPACE at the end of the file format allows a last cell that breaks off.
                if (result == etCutCell && FileFormat && FileFormat->Count() > 0
                    && FileFormat->Items.back().PartType == cptSomeSpace)
                    result = etNone;
            }
        } catch (const Exception &error) {
            const AnsiString message = rfDoubledQuotes(toAnsi(error.message()));
            // ErrKind still holds etBadValue if a conversion in valueTest raised. Other exceptions
            // end as etOther with the fixed text below.
            if (ErrKind == etBadValue) {
                result = etBadValue;
                ErrorText = badValueText(message);
            } else {
                result = etOther;
            }
        }
    }
    if (result == etOther || result == etCutCell || result == etBadFormat)
        ErrorText = ReadFileErrorText(result);
    ErrKind = result;
    return result;
}

// ---- READFILE and its sub-keys ----------------------------------------------------------------

namespace {

// Null unless a READFILE key is under way that rfStartReadFile made rules for.
TRulesReadData *rfCurrentRules(TRF *run)
{
    return BuildRun(*run).ReadRules.get();
}

// The rules, or none after the key's arguments were passed over.
TRulesReadData *rfRulesOrSkip(TRF *run, int argCount)
{
    // Skipping keeps the run's argument position right for the next key, so argCount has to equal
    // the number of arguments the handler would have read.
    TRulesReadData *rules = rfCurrentRules(run);
    if (!rules)
        run->SkipArgs(argCount);
    return rules;
}

AnsiString rfNextArg(TRF *run)
{
    return run->NextArgExpanded();
}

// The file name is read and checked in either case, since the argument has to be consumed. Rules
// are made for a record store that is not reused; for a query or a reused table there are none, so
// the sub-keys skip their arguments and the end of the key does nothing.
void rfStartReadFile(TRF *run)
{
    TBuildRun &build = BuildRun(*run);
    const TDataKeyContext &ctx = DataKeys(*run);
    const AnsiString fileName = rfNextArg(run);
    CheckArgFileName(*run, fileName);
    build.ReadRules.reset();
    if (ctx.CurData && ctx.CurData->Kind == rdtHandle && !ctx.CurDataReused) {
        build.ReadRules = std::make_shared<TRulesReadData>();
        build.ReadRules->FileName = fileName;
    }
}

// Takes the rules out of the run before reading, so they are gone even if something raises.
// LastErrText is emptied first and filled on failure, so a report can test it after the key;
// without rules or a table it is left as it was.
void rfEndReadFile(TRF *run)
{
    TBuildRun &build = BuildRun(*run);
    TVornData *table = DataKeys(*run).CurData;
    const std::shared_ptr<TRulesReadData> rules = std::move(build.ReadRules);
    build.ReadRules.reset();
    if (!rules || !table)
        return;
    run->Pars->Defs.SetVar("LastErrText", "", vkSystem, true);
    if (rules->ReadFile(run, *table) != etNone)
        run->Pars->Defs.SetVar("LastErrText", rules->ErrorText, vkSystem, true);
}

// A bad format raises nothing here; it is kept in ErrKind, where ReadBytes finds it.
void rfStartFileFormat(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1)) {
        if (!ParseCellParts(rules->FileFormat, rfNextArg(run)))
            rules->ErrKind = etBadFormat;
    }
}

// Kept as text until PrepareFieldInfos matches it against the field names; the must fields work
// the same way.
void rfStartThroughFields(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1))
        rules->ThroughFields = rfNextArg(run);
}

void rfStartMustFields(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1))
        rules->MustFields = rfNextArg(run);
}

void rfStartFieldsOrdered(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1))
        rules->FieldInfos.FieldsOrdered = ParseBool(rfNextArg(run));
}

void rfStartTop(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1))
        rules->Top = StrToInt(fromAnsi(rfNextArg(run)));
}

// An unknown word means reading by order. PrepareFieldInfos uses the choice later, so this key may
// stand before or after the cell keys.
void rfStartRelation(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1)) {
        const AnsiString word = StrUpper(TrimText(rfNextArg(run)));
        rules->Cells.Relation = word == "BYNAME" ? crkByName
            : word == "BYNAMESENSITIVE"          ? crkByNameSensitive
                                                 : crkByOrder;
    }
}

// The three arguments are read before the word is checked, so an unknown word still leaves the
// argument position right.
void rfStartReplaceIn(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 3)) {
        const AnsiString what = StrUpper(TrimText(rfNextArg(run)));
        const AnsiString from = rfNextArg(run);
        const AnsiString to = rfNextArg(run);
        if (what == "NAME") {
            rules->ReplaceInName = true;
            rules->ReplaceFrom = from;
            rules->ReplaceTo = to;
        }
    }
}

// The level-3 keys with a list and a value: the key keeps them, its end applies them with the
// FOR state its sub-keys left.
void rfStartListKey(TRF *run)
{
    // The FOR state is set back, so a key without FOR applies to nullable and other fields alike,
    // whatever the key before it had.
    if (TRulesReadData *rules = rfRulesOrSkip(run, 2)) {
        rules->KeyList = rfNextArg(run);
        rules->KeyText = rfNextArg(run);
        rules->KeyNullAble = naAll;
        rules->KeyFilter.clear();
    }
}

// Runs at the end of the key, when a FOR sub-key has already changed KeyNullAble and KeyFilter.
// Kind tells whether KeyList holds field names or types.
template<TCellFieldKind Kind> void rfEndFormat(TRF *run)
{
    if (TRulesReadData *rules = rfCurrentRules(run)) {
        if (!SetCellFormat(rules->Cells.Props, Kind, rules->KeyList, rules->KeyText,
                rules->KeyNullAble, rules->KeyFilter))
            rules->ErrKind = etBadFormat;
    }
}

template<TCellFieldKind Kind> void rfEndNullFormat(TRF *run)
{
    if (TRulesReadData *rules = rfCurrentRules(run)) {
        if (!SetCellNullFormat(rules->Cells.Props, Kind, rules->KeyList, rules->KeyText,
                rules->KeyNullAble, rules->KeyFilter))
            rules->ErrKind = etBadFormat;
    }
}

// The number is converted here and not at the start of the key, so text that is no number raises
// at the key's end.
template<TCellFieldKind Kind> void rfEndLenBytes(TRF *run)
{
    if (TRulesReadData *rules = rfCurrentRules(run)) {
        SetCellLenBytes(rules->Cells.Props, Kind, rules->KeyList,
            StrToInt(fromAnsi(rules->KeyText)), rules->KeyNullAble, rules->KeyFilter);
    }
}

template<TCellFieldKind Kind> void rfEndValueLen(TRF *run)
{
    if (TRulesReadData *rules = rfCurrentRules(run)) {
        SetCellValueLength(rules->Cells.Props, Kind, rules->KeyList,
            StrToInt(fromAnsi(rules->KeyText)), rules->KeyNullAble, rules->KeyFilter);
    }
}

// Stores the list and the word without applying them, see ApplyPendingEncoding. EncodingList stays
// set afterwards, because the sub-keys use it as their own list.
template<bool ByName> void rfStartDataEncoding(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 2)) {
        rules->PropByName = ByName;
        rules->EncodingList = rfNextArg(run);
        rules->EncodingWord = rfNextArg(run);
        rules->EncodingPending = true;
        rules->KeyNullAble = naAll;
        rules->KeyFilter.clear();
    }
}

// Matters for a key with no sub-keys or with FOR alone; after another sub-key the encoding has
// already been applied.
void rfEndDataEncoding(TRF *run)
{
    if (TRulesReadData *rules = rfCurrentRules(run))
        rules->ApplyPendingEncoding();
}

// One FOR changes either the nullability or the filter, so two of them can be combined; an unknown
// word changes nothing. FILTER:abc is raised to upper case and leaves ABC, the form Matches
// expects.
void rfStartFor(TRF *run)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1)) {
        const AnsiString word = StrUpper(TrimText(rfNextArg(run)));
        if (word == "NULLABLE")
            rules->KeyNullAble = naNullAble;
        else if (word == "NOTNULLABLE")
            rules->KeyNullAble = naNotNullAble;
        else if (word == "ALL")
            rules->KeyNullAble = naAll;
        else if (word.compare(0, 7, "FILTER:") == 0)
            rules->KeyFilter = word.substr(7);
    }
}

// A level-4 key below DATAENCODING(BYTYPE): its argument, after the pending encoding went.
template<typename Apply> void rfEncodingSubKey(TRF *run, Apply apply)
{
    if (TRulesReadData *rules = rfRulesOrSkip(run, 1)) {
        const AnsiString text = rfNextArg(run);
        // The encoding goes into the properties before the settings of its sub-keys and with the
        // same FOR state.
        rules->ApplyPendingEncoding();
        apply(*rules, rules->PropByName ? cfkField : cfkType, text);
    }
}

// Uses the first character of the argument; an empty argument leaves the separator unset.
void rfStartSeparatorDecimal(TRF *run)
{
    rfEncodingSubKey(run, [](TRulesReadData &r, TCellFieldKind kind, const AnsiString &text) {
        if (!text.empty())
            SetCellDecimalSeparator(
                r.Cells.Props, kind, r.EncodingList, text[0], r.KeyNullAble, r.KeyFilter);
    });
}

// With a list of types this adds a property of its own, which rfApplyCellProp later merges with
// that of the encoding.
void rfStartSeparatorDate(TRF *run)
{
    rfEncodingSubKey(run, [](TRulesReadData &r, TCellFieldKind kind, const AnsiString &text) {
        if (!text.empty())
            SetCellDateSeparator(
                r.Cells.Props, kind, r.EncodingList, text[0], r.KeyNullAble, r.KeyFilter);
    });
}

void rfStartSeparatorTime(TRF *run)
{
    rfEncodingSubKey(run, [](TRulesReadData &r, TCellFieldKind kind, const AnsiString &text) {
        if (!text.empty())
            SetCellTimeSeparator(
                r.Cells.Props, kind, r.EncodingList, text[0], r.KeyNullAble, r.KeyFilter);
    });
}

// Words other than DATE and TIME mean date and time together.
void rfStartDateType(TRF *run)
{
    rfEncodingSubKey(run, [](TRulesReadData &r, TCellFieldKind kind, const AnsiString &text) {
        const AnsiString word = StrUpper(TrimText(text));
        const TDateType type = word == "DATE" ? dtDate : word == "TIME" ? dtTime : dtDateTime;
        SetCellDateType(r.Cells.Props, kind, r.EncodingList, type, r.KeyNullAble, r.KeyFilter);
    });
}

void rfStartDateFormat(TRF *run)
{
    rfEncodingSubKey(run, [](TRulesReadData &r, TCellFieldKind kind, const AnsiString &text) {
        SetCellDateFormat(r.Cells.Props, kind, r.EncodingList, text, r.KeyNullAble, r.KeyFilter);
    });
}

// The base date is written in the engine's own format, whatever date format the file uses, and is
// kept as a number of days.
void rfStartDateZero(TRF *run)
{
    rfEncodingSubKey(run, [](TRulesReadData &r, TCellFieldKind kind, const AnsiString &text) {
        const double zero = StrToDateTime(fromAnsi(text), EngineDateTimeFormat());
        SetCellDateZero(r.Cells.Props, kind, r.EncodingList, zero, r.KeyNullAble, r.KeyFilter);
    });
}

// Words other than DAYSEC300 select dbfFloat8.
void rfStartDateBinaryFormat(TRF *run)
{
    rfEncodingSubKey(run, [](TRulesReadData &r, TCellFieldKind kind, const AnsiString &text) {
        const TDateBinaryFormat format
            = StrUpper(TrimText(text)) == "DAYSEC300" ? dbfDaysSecs300 : dbfFloat8;
        SetCellDateBinaryFormat(
            r.Cells.Props, kind, r.EncodingList, format, r.KeyNullAble, r.KeyFilter);
    });
}

// Names the rows that RegisterDataReadKeys fills, so a new key has to be entered in both places.
constexpr int kRfDataReadRows[] = {int(parRQRF), int(parRQRFFileFormat), int(parRQRFThroughFields),
    int(parRQRFMustFields), int(parRQRFFieldsOrdered), int(parRQRFCellsFormat),
    int(parRQRFCellsFormatFor), int(parRQRFCellsFormatByType), int(parRQRFCellsFormatByTypeFor),
    int(parRQRFCellsNullFormat), int(parRQRFCellsNullFormatFor), int(parRQRFCellsNullFormatByType),
    int(parRQRFCellsNullFormatByTypeFor), int(parRQRFCellsRelation), int(parRQRFCellsReplaceIn),
    int(parRQRFCellsLenBytes), int(parRQRFCellsLenBytesFor), int(parRQRFCellsLenBytesByType),
    int(parRQRFCellsLenBytesByTypeFor), int(parRQRFCellsValueLen), int(parRQRFCellsValueLenFor),
    int(parRQRFCellsValueLenByType), int(parRQRFCellsValueLenByTypeFor),
    int(parRQRFCellsDataEncoding), int(parRQRFCellsDataEncodingFor),
    int(parRQRFCellsDataEncodingSeparatorDecimal), int(parRQRFCellsDataEncodingSeparatorDate),
    int(parRQRFCellsDataEncodingSeparatorTime), int(parRQRFCellsDataEncodingDateType),
    int(parRQRFCellsDataEncodingDateFormat), int(parRQRFCellsDataEncodingDateZero),
    int(parRQRFCellsDataEncodingDateBinaryFormat), int(parRQRFCellsDataEncodingByType),
    int(parRQRFTop)};

} // namespace

// Keys that take effect at once have a Start alone. Those that FOR can narrow also have an end
// handler, which does the work after the sub-keys have run. The by-name and by-type rows share
// their handlers and differ in the template argument.
void RegisterDataReadKeys(TKeyProcArray &procs)
{
    procs[parRQRF] = {rfStartReadFile, rfEndReadFile};
    procs[parRQRFFileFormat].Start = rfStartFileFormat;
    procs[parRQRFThroughFields].Start = rfStartThroughFields;
    procs[parRQRFMustFields].Start = rfStartMustFields;
    procs[parRQRFFieldsOrdered].Start = rfStartFieldsOrdered;
    procs[parRQRFTop].Start = rfStartTop;
    procs[parRQRFCellsRelation].Start = rfStartRelation;
    procs[parRQRFCellsReplaceIn].Start = rfStartReplaceIn;
    procs[parRQRFCellsFormat] = {rfStartListKey, rfEndFormat<cfkField>};
    procs[parRQRFCellsFormatByType] = {rfStartListKey, rfEndFormat<cfkType>};
    procs[parRQRFCellsNullFormat] = {rfStartListKey, rfEndNullFormat<cfkField>};
    procs[parRQRFCellsNullFormatByType] = {rfStartListKey, rfEndNullFormat<cfkType>};
    procs[parRQRFCellsLenBytes] = {rfStartListKey, rfEndLenBytes<cfkField>};
    procs[parRQRFCellsLenBytesByType] = {rfStartListKey, rfEndLenBytes<cfkType>};
    procs[parRQRFCellsValueLen] = {rfStartListKey, rfEndValueLen<cfkField>};
    procs[parRQRFCellsValueLenByType] = {rfStartListKey, rfEndValueLen<cfkType>};
    procs[parRQRFCellsDataEncoding] = {rfStartDataEncoding<true>, rfEndDataEncoding};
    procs[parRQRFCellsDataEncodingByType] = {rfStartDataEncoding<false>, rfEndDataEncoding};
    // These rows share one handler, since a FOR acts on the same KeyNullAble and KeyFilter
    // whichever key it stands under.
    for (const int row :
        {parRQRFCellsFormatFor, parRQRFCellsFormatByTypeFor, parRQRFCellsNullFormatFor,
            parRQRFCellsNullFormatByTypeFor, parRQRFCellsLenBytesFor, parRQRFCellsLenBytesByTypeFor,
            parRQRFCellsValueLenFor, parRQRFCellsValueLenByTypeFor, parRQRFCellsDataEncodingFor})
        procs[std::size_t(row)].Start = rfStartFor;
    procs[parRQRFCellsDataEncodingSeparatorDecimal].Start = rfStartSeparatorDecimal;
    procs[parRQRFCellsDataEncodingSeparatorDate].Start = rfStartSeparatorDate;
    procs[parRQRFCellsDataEncodingSeparatorTime].Start = rfStartSeparatorTime;
    procs[parRQRFCellsDataEncodingDateType].Start = rfStartDateType;
    procs[parRQRFCellsDataEncodingDateFormat].Start = rfStartDateFormat;
    procs[parRQRFCellsDataEncodingDateZero].Start = rfStartDateZero;
    procs[parRQRFCellsDataEncodingDateBinaryFormat].Start = rfStartDateBinaryFormat;
}

// The span points at a constant table, so it stays valid as long as the program runs.
std::span<const int> DataReadKeyRows()
{
    return kRfDataReadRows;
}

// Has to run before the READFILE key starts, because rfStartReadFile looks at both values to
// decide whether there is anything to read into. With reused true the table keeps its present
// content.
void SetReadFileTable(TRF &run, TVornData *table, bool reused)
{
    TDataKeyContext &ctx = DataKeys(run);
    ctx.CurData = table;
    ctx.CurDataReused = reused;
}

} // namespace kiv
