/*
 * Gathers the services the report units build on: the format table, length conversion, measuring
 * of marked-up texts, script formulas and run data sets. Lengths go from text to number to the
 * wanted unit, with twips as the common measure. A formula text is wrapped into a script
 * statement, compiled into a TCompileCode that owns the entry, and run through Execute; compile
 * errors are turned into VornError calls here. Data sets come from the root environment's factory
 * and pass through one shared preparation before the query or table settings are applied.
 */
#include "reports/language/kivvorncore.h"

#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdataset.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornformulaerrors.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornvalues.h"
#include "script/compiler/ecompilererror.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/trootcls.h"

#include <climits>
#include <cmath>

namespace kiv {

using namespace std::string_view_literals;

// clang-format off
constinit const std::array<TPropRepType, kRepTypeCount> kRepTypes {{
    {u"",        false, "NONE",    "",     "",     rtNone,    ""},
    {u"Excel",   true,  "EXCEL",   "XLS",  "HTM",  rtHExcel,  "HEXCEL"},
    {u"Vorn",    false, "VORN",    "VORN", "VORN", rtNone,    ""},
    {u"Текст",   false, "TEXT",    "TXT",  "TXT",  rtText,    "TEXT"},
    {u"HTML",    false, "HTML",    "HTML", "HTML", rtHTML,    "HTML"},
    {u"Word",    false, "RTF",     "RTF",  "RTF",  rtRTF,     "RTF"},
    {u"Excel",   true,  "HEXCEL",  "XLS",  "HTM",  rtHExcel,  "HEXCEL"},
    {u"FlatODS", true,  "FLATODS", "FODS", "FODS", rtFlatODS, "FlatODS"},
}};
// clang-format on

int RepTypeByName(std::string_view name)
{
    for (int i = 0; i < kRepTypeCount; ++i)
        if (kRepTypes[std::size_t(i)].Name == name)
            return i;
    return -1;
}

AnsiString VornVersionText()
{
    // 4.0101 with four decimals, a second "." before the last two digits.
    AnsiString text = toAnsi(QString::number(kEngineVersion, 'f', 4));
    text.insert(text.size() - 2, 1, '.');
    return text;
}

namespace {

constexpr std::array<std::string_view, kMeasUnitCount> kUnitNames {
    "CH", "TW", "PT", "MM", "CM", "IN"};
// Twips per unit; a character has no fixed size.
constexpr std::array<double, kMeasUnitCount> kUnitTwips {0, 1, 20, 1440 / 25.4, 1440 / 2.54, 1440};

constexpr std::array<std::array<double, kMeasUnitCount>, kMeasUnitCount> unitFactors()
{
    std::array<std::array<double, kMeasUnitCount>, kMeasUnitCount> table {};
    // Starting at 1 leaves the character's row and column at zero and keeps its zero size out of
    // the division. Inch to point, for instance, is 1440 / 20 = 72.
    for (std::size_t from = 1; from < kMeasUnitCount; ++from)
        for (std::size_t to = 1; to < kMeasUnitCount; ++to)
            table[from][to] = kUnitTwips[from] / kUnitTwips[to];
    return table;
}
constexpr auto kUnitFactors = unitFactors();

bool lineEndBlank(char c)
{
    // Without the cast, bytes above 127, Cyrillic letters among them, would be negative where char
    // is signed and be trimmed as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

double trimmedWidth(const TCharMetrics &sizes, std::string_view line)
{
    while (!line.empty() && lineEndBlank(line.back()))
        line.remove_suffix(1);
    return TextRangeWidth(sizes, line);
}

bool isRtfWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\\';
}

// Only the text is folded to upper case, so the sought word must be given in upper case or its
// letters never match.
std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from)
{
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < what.size() && same; ++k) {
            char c = text[i + k];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            same = c == what[k];
        }
        if (same)
            return i;
    }
    return std::string_view::npos;
}

std::size_t countOf(std::string_view text, std::string_view what, bool ignoreCase)
{
    std::size_t count = 0;
    for (std::size_t at = 0;; at += what.size()) {
        at = ignoreCase ? findNoCase(text, what, at) : text.find(what, at);
        if (at == std::string_view::npos)
            return count;
        ++count;
    }
}

double rotatedWidth(const TCharMetrics &sizes, std::size_t breaks)
{
    // Breaks plus one is the number of lines, and 20 turns points into twips: two breaks at a
    // height of 10 give 3 x 10 x 20 = 600.
    return double(breaks + 1) * sizes.FontHeight() * 20;
}

void decodeXmlQuotes(AnsiString &text)
{
    for (const auto &[entity, plain] : {std::pair {"&apos;"sv, "'"sv}, {"&quot;"sv, "\""sv}})
        for (std::size_t at = text.find(entity); at != AnsiString::npos;
             at = text.find(entity, at + plain.size()))
            text.replace(at, entity.size(), plain);
}

} // namespace

std::string_view MeasUnitName(TMeasUnit unit)
{
    return int(unit) >= 0 && int(unit) < kMeasUnitCount ? kUnitNames[std::size_t(unit)] : ""sv;
}

double MeasUnitFactor(TMeasUnit from, TMeasUnit to)
{
    if (int(from) < 0 || int(from) >= kMeasUnitCount || int(to) < 0 || int(to) >= kMeasUnitCount)
        return 0;
    return kUnitFactors[std::size_t(from)][std::size_t(to)];
}

double ConvertLength(double value, TMeasUnit from, TMeasUnit to, double charWidth)
{
    // Equal units return before charWidth is used, so characters to characters needs no valid
    // width.
    if (from == to)
        return value;
    // Characters go through twips: 10 characters of 120 twips are 1200 twips, or 60 points.
    if (from == muChar)
        return value * charWidth * MeasUnitFactor(muTwip, to);
    if (to == muChar)
        return value * MeasUnitFactor(from, muTwip) / charWidth;
    return value * MeasUnitFactor(from, to);
}

double LengthToUnits(
    std::string_view text, TMeasUnit defaultUnit, TMeasUnit wanted, double charWidth)
{
    TMeasUnit unit = defaultUnit;
    // The size check keeps size() - 2 from wrapping around on shorter texts. With "2.5cm" the
    // suffix CM replaces the default unit and is cut off, leaving 2.5, which is 25 in millimetres.
    if (text.size() >= 2) {
        const AnsiString suffix = StrUpper(text.substr(text.size() - 2));
        for (int i = 0; i < kMeasUnitCount; ++i)
            if (suffix == kUnitNames[std::size_t(i)]) {
                unit = TMeasUnit(i);
                text.remove_suffix(2);
                break;
            }
    }
    return ConvertLength(StrToFloatPoint(AnsiString(text)), unit, wanted, charWidth);
}

int LengthToWholeUnits(
    std::string_view text, TMeasUnit defaultUnit, TMeasUnit wanted, double charWidth)
{
    const double units = std::trunc(LengthToUnits(text, defaultUnit, wanted, charWidth));
    // The negated test also catches NaN, which fails both comparisons; converting it, or a value
    // out of range, to int would be undefined.
    if (!(units >= INT_MIN && units <= INT_MAX)) {
        throw EConvertError(
            QStringLiteral("Длина \"%1\" вне допустимого диапазона").arg(fromAnsi(text)));
    }
    return int(units);
}

double TextRangeWidth(const TCharMetrics &sizes, std::string_view text)
{
    double width = 0;
    for (const char c : text)
        width += sizes.CharWidth(static_cast<unsigned char>(c));
    return width;
}

double RtfTextWidth(const TCharMetrics &sizes, int angle, std::string_view text)
{
    static constexpr std::string_view kPar = "\\par";
    if (angle == 90 || angle == -90)
        return rotatedWidth(sizes, countOf(text, kPar, false));
    double widest = 0;
    std::size_t i = 0;
    for (;;) {
        // Control words at the line's start, each with its delimiter; "\\" is a backslash.
        while (
            i < text.size() && text[i] == '\\' && !(i + 1 < text.size() && text[i + 1] == '\\')) {
            std::size_t j = i + 1;
            while (j < text.size() && isRtfWordChar(text[j]))
                ++j;
            // Steps over the delimiter too. In "\b Total\par Sum" the first word moves i to 3, the
            // line found is "Total", and the next one starts at 13 with "Sum".
            i = j + 1;
        }
        // A control word that ends the text leaves i one past its end, where substr would throw.
        if (i > text.size())
            i = text.size();
        const std::size_t end = text.find(kPar, i);
        // When no break is left, end - i is a huge count that substr limits to the rest of the
        // text.
        widest = std::max(widest, trimmedWidth(sizes, text.substr(i, end - i)));
        if (end == std::string_view::npos)
            return widest;
        i = end + kPar.size() + 1;
        if (i > text.size())
            return widest;
    }
}

double HtmlTextWidth(const TCharMetrics &sizes, int angle, std::string_view text)
{
    static constexpr std::string_view kBreak = "<BR>";
    if (angle == 90 || angle == -90)
        return rotatedWidth(sizes, countOf(text, kBreak, true));
    double widest = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && text[i] == '<') {
            bool quoted = false;
            std::size_t j = i + 1;
            // A ">" inside double quotes belongs to an attribute value and does not end the tag.
            while (j < text.size() && (quoted || text[j] != '>')) {
                if (text[j] == '"')
                    quoted = !quoted;
                ++j;
            }
            i = std::min(j + 1, text.size());
        }
        const std::size_t end = findNoCase(text, kBreak, i);
        widest = std::max(widest, trimmedWidth(sizes, text.substr(i, end - i)));
        if (end == std::string_view::npos)
            return widest;
        i = end + kBreak.size();
    }
}

TCompileCode::TCompileCode(TEntryItem *code)
    : m_code(code)
{ }

TCompileCode::~TCompileCode()
{
    // The object owns the entry and releases it here; copying is deleted because two owners would
    // release it twice.
    if (m_code)
        m_code->Free();
}

Variant TCompileCode::Execute() const
{
    if (!m_code)
        return {};
    // Instance (none) and Result.
    Variant args[2] = {ObjectToVariant(nullptr), Variant()};
    Variant ignored;
    m_code->Call(ignored, nullptr, args, 1);
    return std::move(args[1]);
}

AnsiString WrapFormula(std::string_view formula)
{
    // The word is sought anywhere in the text, so a formula that assigns Result itself, perhaps
    // inside a condition, gets only the closing semicolon.
    if (StrUpper(formula).find("RESULT") == AnsiString::npos)
        return "Result := " + AnsiString(formula) + ";";
    return AnsiString(formula) + ";";
}

namespace {

TEntryItem *compileWrapped(const AnsiString &text)
{
    TRootCls *root = RootCls();
    if (!root)
        throw Exception(QStringLiteral("no script engine"));
    return root->CompileFormula(nullptr, fromAnsi(text));
}

AnsiString formulaErrorText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return toAnsi(own->message());
    return toAnsi(QString::fromUtf8(e.what()));
}

} // namespace

std::unique_ptr<TCompileCode> CompileFormula(TRF *run, std::string_view formula)
{
    AnsiString text(formula);
    if (run && run->XmlText)
        decodeXmlQuotes(text);
    // Handlers are tried in order, so the specific ones must stand before the general
    // std::exception.
    try {
        return std::make_unique<TCompileCode>(compileWrapped(WrapFormula(text)));
    } catch (const EAbort &) {
        return std::make_unique<TCompileCode>();
    } catch (const ECompilerError &e) {
        VornError(run, recErrInFormula, {FormulaCompileErrorText(e, text)});
    } catch (const std::exception &e) {
        VornError(run, recErrInFormula, {formulaErrorText(e)});
    }
    // Reached when VornError returns; every return here gives an object, so callers need not test
    // for null.
    return std::make_unique<TCompileCode>();
}

void CalcFormula(Variant &result, TRF *run, std::string_view formula)
{
    // Unlike CompileFormula, this runs the code inside the try as well, so run-time errors are
    // reported too, and XML quotes are not decoded. The assignment comes last, so a failed formula
    // leaves result untouched.
    try {
        const TCompileCode code(compileWrapped(WrapFormula(formula)));
        result = code.Execute();
    } catch (const EAbort &) {
    } catch (const ECompilerError &e) {
        VornError(run, recErrInFormula, {FormulaCompileErrorText(e, formula)});
    } catch (const std::exception &e) {
        VornError(run, recErrInFormula, {formulaErrorText(e)});
    }
}

bool VornBoolean(TRF *run, const Variant &value)
{
    if (value.isEmpty() || value.isNull())
        return false;
    // Texts other than the two words, "1" and blank ones included, are not tried as numbers but
    // fall through to the error below.
    if (value.isText()) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    } else if (value.type() != varDate) {
        // Dates skip this conversion and end in the error; a failed conversion is swallowed so
        // that the common message below reports it.
        try {
            return value.toBool();
        } catch (const std::exception &) { }
    }
    QString shown;
    // Building the message must not raise an error of its own, so a value that cannot be turned
    // into text is shown as a question mark.
    try {
        shown = value.toString();
    } catch (const std::exception &) {
        shown = QStringLiteral("?");
    }
    VornError(run, recErrInFormula,
        {toAnsi(QStringLiteral("значение \"") + shown
            + QStringLiteral("\" нельзя преобразовать в логическое"))});
    return false;
}

namespace {

TDataSet *createRunDataSet(TRF *run, int kind)
{
    IrDataSets *factory = RootEnv() ? RootEnv()->service<IrDataSets>() : nullptr;
    if (!factory)
        throw EDatabaseError(QStringLiteral("no data-set factory"));
    return factory->CreateDataSet(TDataSetKind(kind), nullptr, run ? run->DataSetOwner : nullptr);
}

void prepareRunDataSet(TRF *run, TDataSet *dataSet)
{
    dataSet->Close();
    dataSet->SetAutoCalcFields(false);
    // Only one of the two interfaces is used: a data set with ILocationControl gets the fixed list
    // ID, and the run's DBName matters only for the others.
    if (ILocationControl *location = Supports<ILocationControl>(dataSet))
        location->SetListID(QStringLiteral("KIV"));
    else if (IConnName *connection = Supports<IConnName>(dataSet))
        connection->SetConnectionName(fromAnsi(run ? run->DBName : AnsiString("KIV")));
}

} // namespace

TDataSet *NewQuery(TRF *run)
{
    TDataSet *dataSet = createRunDataSet(run, 3);
    PrepareQuery(run, dataSet);
    return dataSet;
}

void PrepareQuery(TRF *run, TDataSet *dataSet)
{
    prepareRunDataSet(run, dataSet);
    // Without a run the general report timeout applies; a data set lacking IQueryControl gets no
    // timeout here.
    if (IQueryControl *query = Supports<IQueryControl>(dataSet))
        query->SetTimeout(run ? run->SQLTimeout : ReportSQLTimeout());
}

TDataSet *NewProcQuery(TRF *run, std::string_view tableName)
{
    TDataSet *dataSet = createRunDataSet(run, 1);
    PrepareProcQuery(run, tableName, dataSet);
    return dataSet;
}

void PrepareProcQuery(TRF *run, std::string_view tableName, TDataSet *dataSet)
{
    prepareRunDataSet(run, dataSet);
    // The name is set after the shared preparation, so the data set is already closed and bound to
    // its connection.
    if (IDataSetControl *control = Supports<IDataSetControl>(dataSet))
        control->SetObjectName(fromAnsi(AnsiString(tableName)));
}

} // namespace kiv
