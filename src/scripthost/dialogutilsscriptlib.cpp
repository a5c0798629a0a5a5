/*
 * Adds general routines to scripts: file and yes/no dialogs, dates, text pieces, sums in words,
 * MD5 and code page conversion, plus properties that reach a data set's field by name. The
 * wrappers convert script values to the types the application's functions take, call them and
 * convert the answer back. The field properties share one lookup, fieldOf. They extend TDataSet,
 * so the data-set library has to be registered before RegisterDialogUtilsScriptLib is called.
 */
#include "scripthost/dialogutilsscriptlib.h"

#include "data/datasets/kivdshelpers.h"
#include "env/iclsroot.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/tkiverror.h"
#include "platform/core/codepage.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/ui/messagebox.h"
#include "scripthost/routinerow.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// The open-file dialog through the presenter, as SelectFileName and SelectFileNames show it:
// one chosen name as it is, several one per line; cancelled: "".
QString selectFiles(const QString &filter, TOpenOptions options)
{
    FileDialogRequest request;
    request.filters = parseFileFilter(filter);
    request.options = options;
    FileDialogAnswer answer;
    // An accepted dialog without names is treated like a cancelled one, which also makes the calls
    // to first() below valid.
    if (!messagePresenter().fileDialog(request, answer) || answer.names.isEmpty())
        return {};
    // Changes the current directory of the whole process: after /data/in/a.txt is chosen, relative
    // paths resolve in /data/in. A cancelled dialog has returned by now and leaves it alone.
    QDir::setCurrent(QFileInfo(answer.names.first()).absolutePath());
    if (answer.names.size() == 1)
        return answer.names.first();
    QString text;
    // Every name gets a line break, the last included: a and b give "a\nb\n", while a single name
    // has returned above without one. The as_const keeps the loop from detaching the shared Qt
    // list.
    for (const QString &name : std::as_const(answer.names))
        text += name + u'\n';
    return text;
}

QString selectFile(const QString &filter)
{
    return selectFiles(filter, {ofHideReadOnly, ofEnableSizing});
}

QString selectFileList(const QString &filter)
{
    return selectFiles(filter, {ofAllowMultiSelect});
}

bool checkNameList(const QString &name, const QString &list)
{
    return InList(name, list);
}

bool checkFieldNameList(const Variant &field, const QString &list)
{
    // An object of another class gives nil here and so the answer false, where refreshLookups
    // below insists on a TField through CheckClass.
    auto *found = AsClassOrNil<TField>(VariantToObject(field));
    return found && InList(found->FieldName(), list);
}

Variant workDate()
{
    // Wrapped as a date Variant, so the script receives a date and not a bare number.
    return Variant::fromDateTime(WorkDate());
}

void setWorkDate(const Variant &date)
{
    SetWorkDate(date.toDateTime());
}

// The date function is a template argument, so one body serves all five boundary routines;
// BeginOfYear, for example, is this wrapper around FirstDayOfYear.
template<TDateTime (*Boundary)(TDateTime)> Variant boundary(const Variant &date)
{
    return Variant::fromDateTime(Boundary(date.toDateTime()));
}

double power(double value, double exponent)
{
    return double(FloatPower(value, exponent));
}

QString monthYear(const Variant &date)
{
    return MonthYearText(date.toDateTime());
}

QString dateInWords(const Variant &date)
{
    return DateInWords(date.toDateTime());
}

QString shortName(const QString &fullName)
{
    return ShortPersonName(fullName);
}

QString piece(const QString &text, const QString &separator, std::int32_t number)
{
    return ExtractPiece(text, separator, number);
}

void refreshLookups(const Variant &field)
{
    RecalcDependentLookups(CheckClass<TField>(VariantToObject(field)));
}

// The script passes the sum first and the flag second, the library function wants them the other
// way round. A double and a bool convert to each other silently, so a mix-up here would still
// compile. The same holds for amountInFigures.
QString amountInWords(double sum, bool shortForm)
{
    return AmountToWords(shortForm, sum);
}

QString amountInFigures(double sum, bool flag)
{
    return AmountToFigures(flag, sum);
}

QString md5(const QString &text)
{
    return MD5HexOf(text);
}

Variant dispatchOf(const Variant &object)
{
    // The environment and its host can each be missing; either case ends in the same TKIVError
    // before the object is looked at.
    TRootEnv *env = RootEnv();
    IClsRoot *host = env ? env->Host() : nullptr;
    if (!host)
        throw TKIVError(u"dsp: no script host"_s);
    return Variant::fromDispatch(host->DispatchOf(VariantToObject(object)));
}

// The text's bytes as characters U+0000-U+00FF, and back.
QString bytesAsText(const std::string &bytes)
{
    // The length is passed explicitly so that zero bytes inside the data do not cut the text
    // short.
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string textAsBytes(const QString &text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    // Each UTF-16 unit yields exactly one byte, so the length is kept; a unit above U+00FF has no
    // byte of its own and becomes kUnmappedByte.
    for (const QChar c : text)
        bytes.push_back(c.unicode() <= 0xFF ? char(c.unicode()) : kUnmappedByte);
    return bytes;
}

QString toOem(const QString &text)
{
    // The result is not readable text but CP866 bytes, one per character: the Cyrillic capital А
    // is 0xC0 in CP1251 and 0x80 in CP866, so it comes out as U+0080.
    return bytesAsText(CP1251ToCP866(toAnsi(text)));
}

QString fromOem(const QString &text)
{
    // Runs the same steps backwards: U+0080 becomes byte 0x80, then 0xC0, then А again. Ordinary
    // Cyrillic text lies above U+00FF, so its letters would all turn into kUnmappedByte.
    return fromAnsi(CP866ToCP1251(textAsBytes(text)));
}

// The accessors below use the result at once without testing it, so they rely on the lookup never
// answering nil.
TField *fieldOf(TDataSet *dataSet, const QString &name)
{
    return DataSetFieldByName(dataSet, name);
}

Variant fieldValue(TDataSet *dataSet, const QString &name)
{
    return fieldOf(dataSet, name)->Value();
}
void setFieldValue(TDataSet *dataSet, const QString &name, const Variant &value)
{
    // Like the other setters here, this one calls neither Edit nor Post; the data set's state is
    // left to the script.
    fieldOf(dataSet, name)->SetValue(value);
}
double fieldFloat(TDataSet *dataSet, const QString &name)
{
    return fieldOf(dataSet, name)->AsFloat();
}
// A value within 1E-12 of zero stores null.
void setFieldFloat(TDataSet *dataSet, const QString &name, double value)
{
    TField *field = fieldOf(dataSet, name);
    // 0 and 5E-13 both clear the field, while 0.01 is stored. The rule applies to TDataSet.AsFloat
    // alone: writing 0 through TDataSet.F stores what SetValue makes of it.
    if (std::fabs(value) <= 1e-12)
        field->Clear();
    else
        field->SetAsFloat(value);
}
QString fieldString(TDataSet *dataSet, const QString &name)
{
    return fieldOf(dataSet, name)->AsString();
}
void setFieldString(TDataSet *dataSet, const QString &name, const QString &value)
{
    fieldOf(dataSet, name)->SetAsString(value);
}
std::int32_t fieldInteger(TDataSet *dataSet, const QString &name)
{
    // Always the 32-bit value, whatever the field's type; TFIELD.ASINTEGER is the one that
    // switches to 64 bits for ftLargeint.
    return fieldOf(dataSet, name)->AsInteger();
}
void setFieldInteger(TDataSet *dataSet, const QString &name, std::int32_t value)
{
    fieldOf(dataSet, name)->SetAsInteger(value);
}
bool fieldBoolean(TDataSet *dataSet, const QString &name)
{
    return fieldOf(dataSet, name)->AsBoolean();
}
void setFieldBoolean(TDataSet *dataSet, const QString &name, bool value)
{
    fieldOf(dataSet, name)->SetAsBoolean(value);
}
TDateTime fieldDateTime(TDataSet *dataSet, const QString &name)
{
    return fieldOf(dataSet, name)->AsDateTime();
}
void setFieldDateTime(TDataSet *dataSet, const QString &name, TDateTime value)
{
    fieldOf(dataSet, name)->SetAsDateTime(value);
}

TBindingTable dialogUtilsTable()
{
    // The text given to withHelp describes the routine to script writers. The names on the left
    // are what scripts call, so renaming one breaks existing scripts, while the C++ functions can
    // be renamed freely. The TDataSet rows take the accessor's first parameter as the instance and
    // its second as the index, so a script names the field in the brackets.
    return {
        RoutineFuncRow<&ConfirmYesNo>(u"DlgYN"_s).withHelp(u"Запрос в виде Yes/No"_s),
        RoutineFuncRow<&selectFile>(u"SelectFile"_s).withHelp(u"Выбор файла по расширению"_s),
        RoutineFuncRow<&selectFileList>(u"SelectFiles"_s).withHelp(u"Выбор файла по расширению"_s),
        RoutineFuncRow<&checkNameList>(u"CheckNameList"_s)
            .withHelp(u"Проверка содержания имени в списке имен"_s),
        RoutineFuncRow<&checkFieldNameList>(u"CheckFieldNameList"_s)
            .withHelp(u"Проверка содержания поля в списке имен полей"_s),
        RoutineFuncRow<&workDate>(u"KIVDefaultDate"_s).withHelp(u"Дата по умолчанию"_s),
        RoutineFuncRow<&setWorkDate>(u"SetKIVDefaultDate"_s).withHelp(u"Дата по умолчанию"_s),
        RoutineFuncRow<&boundary<&FirstDayOfYear>>(u"BeginOfYear"_s).withHelp(u"Начало года"_s),
        RoutineFuncRow<&boundary<&FirstDayOfMonth>>(u"BeginOfMonth"_s).withHelp(u"Начало месяца"_s),
        RoutineFuncRow<&boundary<&FirstDayOfNextMonth>>(u"BeginOfNextMonth"_s)
            .withHelp(u"Начало следующего месяца"_s),
        RoutineFuncRow<&boundary<&LastDayOfMonth>>(u"EndOfMonth"_s).withHelp(u"Конец месяца"_s),
        RoutineFuncRow<&boundary<&LastDayOfPrevMonth>>(u"EndOfPrevMonth"_s)
            .withHelp(u"Конец предыдущего месяца"_s),
        RoutineFuncRow<&power>(u"SqrPow"_s)
            .withHelp(u"Число в любой степени (Result := Exp(Ln(Value) * Pow))"_s),
        RoutineFuncRow<&monthYear>(u"GetMonthStr"_s)
            .withHelp(u"Дата в виде строки \"месяц ГГГГ\""_s),
        RoutineFuncRow<&dateInWords>(u"BuildDateString"_s)
            .withHelp(u"Дата в виде строки \"ДД месяца ГГГГ г.\""_s),
        RoutineFuncRow<&shortName>(u"fname2name"_s).withHelp(u"Формирование инициалов"_s),
        RoutineFuncRow<&piece>(u"GetWord"_s).withHelp(u"Возвращает I-е слово"_s),
        RoutineProcRow<&refreshLookups>(u"RefreshLookups"_s)
            .withHelp(u"Обновляет Lookup-поля, связанные с заданным"_s),
        RoutineFuncRow<&amountInWords>(u"BuildCurrencyString"_s).withHelp(u"Сумма прописью"_s),
        RoutineFuncRow<&amountInFigures>(u"BuildCurrencyNumString"_s)
            .withHelp(u"Сумма со знаком = вместо копеек"_s),
        RoutineFuncRow<&md5>(u"str2md5"_s).withHelp(u"Вычисляет 128-битный хеш MD5"_s),
        RoutineFuncRow<&dispatchOf>(u"dsp"_s).withHelp(
            u"Возвражает IDispatch для заданного объекта"_s),
        RoutineFuncRow<&toOem>(u"tooem"_s),
        RoutineFuncRow<&fromOem>(u"fromoem"_s),

        IndexedPropRow<&fieldValue, &setFieldValue>(u"TDataSet.F"_s),
        IndexedPropRow<&fieldFloat, &setFieldFloat>(u"TDataSet.AsFloat"_s),
        IndexedPropRow<&fieldString, &setFieldString>(u"TDataSet.AsString"_s),
        IndexedPropRow<&fieldInteger, &setFieldInteger>(u"TDataSet.AsInteger"_s),
        IndexedPropRow<&fieldBoolean, &setFieldBoolean>(u"TDataSet.AsBoolean"_s),
        IndexedPropRow<&fieldDateTime, &setFieldDateTime, TAsDate>(u"TDataSet.AsDateTime"_s),
    };
}

} // namespace

void RegisterDialogUtilsScriptLib()
{
    // The table is built afresh for this call and passed as a temporary; unlike the class and
    // data-set libraries, no accessor keeps it for others.
    RegisterBindingTable(dialogUtilsTable());
}

} // namespace kiv
