/*
 * Carries out the data keys of a report: it defines, fills, opens and caches data sets, runs
 * statements and copies records into database tables. REPQ and OPEN clear a shared key context and
 * store the alias and SQL; nested keys add to it, and the end of the block defines the data set if
 * no field key has done so, then opens it. REPQ data sets live in the part's list, OPEN ones in
 * the run's list. Lookups by name go through a global build state, which BindDataState must first
 * point at these lists.
 */
#include "reports/build/kivvornparquery.h"

#include "foundation/kivdbintf.h"
#include "platform/classes/supports.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/formatsettings.h"
#include "platform/core/numbertext.h"
#include "platform/db/sqlparamparser.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/sql/tzabstractrodataset.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_fieldrefs.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeyargs.h"
#include "reports/language/kivvornlib.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornpathcheck.h"
#include "reports/output/kivvornformatstring.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace kiv {

TDataKeyContext::TDataKeyContext() = default;
TDataKeyContext::~TDataKeyContext() = default;

// Forgets the block, not its data: CurData is just a pointer into a list that owns the data set.
// RefreshFormats is left alone because data sets keep raw pointers to the formats in it. InPart is
// left too, so REPQ and OPEN set it themselves after this call.
void TDataKeyContext::ClearBlock()
{
    CurAlias.clear();
    CurSQLRaw.clear();
    CurSQL.clear();
    CurFieldsSpec.clear();
    FieldsGiven = false;
    CurData = nullptr;
    CurDataReused = false;
    CurSaveFile.clear();
    CurSkipFormula.clear();
    CurRefreshLevel = -2;
    CashFields.clear();
    OrderedField.clear();
    OrderedDesc = false;
    FieldsFromAlias.clear();
    FieldsFromPending = false;
    NameFormat.clear();
    TypeFormat.clear();
    NullableFormat.clear();
    ValueLenFormat.clear();
    FilterFormat.clear();
    InsertSource.clear();
    InsertTable.clear();
    DestFields.clear();
    SourceFields.clear();
    InsertFormats.clear();
    ExecText.clear();
}

namespace {

constexpr std::string_view kLastErrText = "LastErrText";
const AnsiString kCrLf = "\r\n";

void setLastErr(TRF &run, const AnsiString &text)
{
    // Without a variable table the text is dropped, so callers need no check of their own.
    if (run.Pars)
        run.Pars->Defs.SetVar(kLastErrText, text, vkSystem, true);
}

AnsiString getVar(TRF &run, std::string_view name)
{
    return run.Pars ? run.Pars->Defs.GetVar(name) : AnsiString();
}

// Doubles apostrophes so that the text can stand between quotes: d'Or becomes d''Or.
AnsiString doubledQuotes(std::string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    for (const char c : text) {
        result += c;
        if (c == '\'')
            result += '\'';
    }
    return result;
}

// A name or value shown in "LastErrText", which may later go through format-string expansion.
AnsiString shownName(std::string_view text)
{
    return EscapeLikeBrackets(doubledQuotes(text), '\\');
}

// The platform's own exceptions carry a Unicode message that has to be converted; the text of
// other exceptions is taken as it comes.
AnsiString messageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return toAnsi(own->message());
    return AnsiString(e.what());
}

std::vector<AnsiString> splitList(std::string_view text, bool trim)
{
    std::vector<AnsiString> items;
    if (text.empty())
        return items;
    // The position counts from 1, and NextItemEsc moves it past the item it has read; the loop
    // ends once it lies beyond the length.
    int pos = 1;
    const int length = int(text.size());
    while (pos <= length) {
        AnsiString item;
        NextItemEsc(item, text, pos, ',');
        items.push_back(trim ? TrimText(item) : item);
    }
    return items;
}

// The data set freed when the step ends, however it ends.
struct FreedDataSet
{
    // May still be null at the end: InsertIntoTable declares the holder before the try block that
    // creates the query.
    TDataSet *dataSet = nullptr;
    ~FreedDataSet()
    {
        if (dataSet)
            dataSet->Free();
    }
};

// A guarded step on PostgreSQL: inside an open transaction a failed statement dooms the whole
// transaction, so the step runs under its own savepoint and a failure returns to it.
class GuardedStep
{
public:
    explicit GuardedStep(TDataSet *dataSet, const char *name)
        : m_name(QString::fromLatin1(name))
    {
        auto *sql = dynamic_cast<TZAbstractRODataset *>(dataSet);
        TZAbstractConnection *connection = sql ? sql->Connection() : nullptr;
        // Without a live connection and an open transaction no savepoint is set, m_connection
        // stays null, and both Keep and Undo do nothing.
        if (connection && connection->Connected() && connection->InTransaction()) {
            connection->Savepoint(m_name);
            m_connection = connection;
        }
    }
    // Leaving the scope without Keep rolls back, which covers the paths that rethrow.
    ~GuardedStep() { Undo(); }
    GuardedStep(const GuardedStep &) = delete;
    GuardedStep &operator=(const GuardedStep &) = delete;

    void Keep()
    {
        // The pointer is cleared by the exchange, so the destructor's Undo finds nothing left to
        // roll back.
        if (auto *connection = std::exchange(m_connection, nullptr))
            connection->ReleaseSavepoint(m_name);
    }
    void Undo()
    {
        // Also runs from the destructor, so exceptions must not leave it. Rolling back to a
        // savepoint keeps it defined on the server, which is why it is released afterwards.
        if (auto *connection = std::exchange(m_connection, nullptr)) {
            try {
                connection->RollbackToSavepoint(m_name);
                connection->ReleaseSavepoint(m_name);
            } catch (const std::exception &) {
                // the connection went; nothing is left to return to
            }
        }
    }

private:
    QString m_name;
    // Set while a savepoint is open and null otherwise.
    TZAbstractConnection *m_connection = nullptr;
};

void saveText(const AnsiString &fileName, const QString &text)
{
    QFile file(fromAnsi(fileName));
    // Overwrites an existing file. A file that cannot be opened is passed over, and the report
    // goes on.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(toAnsi(text).c_str());
}

// Expects an upper-case letter. An unknown one yields the string type with known set to false, so
// a caller can either report it, as the field list does, or accept a string field, as FIELDSFROM
// does.
TFieldType typeOfLetter(char letter, bool &known)
{
    known = true;
    switch (letter) {
    case 'S':
        return ftString;
    case 'I':
        return ftInteger;
    case 'F':
        return ftFloat;
    case 'B':
        return ftBoolean;
    case 'D':
        return ftDateTime;
    default:
        known = false;
        return ftString;
    }
}

void defineListFields(TRF &run, TVornData &data, const AnsiString &spec)
{
    for (const AnsiString &item : splitList(spec, false)) {
        AnsiString name = item;
        char letter = 'S';
        // A single character after the last blank is the type letter: "PRICE F" is a float field
        // PRICE. In "FULL NAME" the last word is longer, so the whole item is the name of a string
        // field.
        const std::size_t blank = item.find_last_of(' ');
        if (blank != AnsiString::npos && item.size() - blank - 1 == 1) {
            letter = StrUpper(item.substr(blank + 1))[0];
            name = item.substr(0, blank);
        }
        name = TrimText(name);
        bool known = false;
        const TFieldType type = typeOfLetter(letter, known);
        if (!known)
            VornError(&run, recBadTypeForField, {name, AnsiString(1, letter)});
        // The third argument is the length of the name, at least 1, so an empty name does not pass
        // 0.
        data.Fields.AddHField(name, type, std::max<int>(1, int(name.size())));
    }
}

void defineTableFields(TRF &run, TVornData &data, const AnsiString &table)
{
    // The table is opened just to read its field definitions; no record is copied, and the query
    // is freed when the function ends.
    FreedDataSet source {NewProcQuery(&run, table)};
    source.dataSet->Open();
    for (int i = 0; i < source.dataSet->FieldCount(); ++i) {
        TField *field = source.dataSet->Fields(i);
        data.Fields.AddHField(toAnsi(field->FieldName()), NormaliseFieldType(field->DataType()),
            field->DisplayWidth());
    }
}

bool falseWord(const AnsiString &text)
{
    const AnsiString word = StrUpper(TrimText(text));
    // Whatever is not one of these words counts as true, the empty string included, so a field
    // without a nullable format stays nullable.
    return word == "0" || word == "FALSE" || word == "NO" || word == "N" || word == "OFF";
}

// Reads another data set as a list of field definitions: one field is added per record, its
// properties coming from the five formats evaluated on that record. DefineCurData has bound the
// data state before this lookup.
void defineFieldsFrom(TRF &run, TVornData &data, const TDataKeyContext &ctx)
{
    TVornData *source = nullptr;
    FindDataByName(StrUpper(ctx.FieldsFromAlias), source);
    // A missing source, or the data set being defined itself, adds no fields.
    if (!source || source == &data)
        return;
    const auto compile
        = [&run](const AnsiString &text) { return CompileFormatString(text, &run, false); };
    // The order here fixes the numbers passed to apply below: 0 name, 1 type, 2 nullable, 3
    // length, 4 filter. Compiling ahead of the loop avoids doing it again for each record.
    const std::array<std::unique_ptr<TFormatCommands>, 5> formats {compile(ctx.NameFormat),
        compile(ctx.TypeFormat), compile(ctx.NullableFormat), compile(ctx.ValueLenFormat),
        compile(ctx.FilterFormat)};
    const auto apply = [&formats](int index) {
        AnsiString result;
        // A format without compiled commands yields an empty string.
        if (formats[std::size_t(index)])
            formats[std::size_t(index)]->Apply(result, 10, 10, 10, false, -1);
        return result;
    };
    for (source->First(); !source->Eof(); source->Next()) {
        const AnsiString name = apply(0);
        const AnsiString letter = StrUpper(TrimText(apply(1)));
        bool known = false;
        // Only a single letter can name a type. A word such as INTEGER is replaced by '?', which
        // is unknown, so the field becomes a string.
        const TFieldType type = typeOfLetter(letter.size() == 1 ? letter[0] : '?', known);
        TVornHField *field = data.Fields.AddHField(name, known ? type : ftString, 1);
        field->Nullable = !falseWord(apply(2));
        bool ok = false;
        const int length = fromAnsi(TrimText(apply(3))).toInt(&ok);
        // A length that is no whole number counts as 0.
        field->ValueLength = ok ? length : 0;
        field->Filter = apply(4);
    }
}

// The formats of FIELDSFROM come after its start, so the definition waits until they are read. It
// is triggered by the key's end, by VALS or by the end of the block, whichever comes first.
void completeFieldsFrom(TRF &run)
{
    TDataKeyContext &ctx = DataKeys(run);
    if (!ctx.FieldsFromPending)
        return;
    // Cleared before the work, so that later triggers do not define the data set a second time.
    ctx.FieldsFromPending = false;
    DefineCurData(run, DataKeys(run).InPart, TDataFieldsMode::From);
}

void addValues(TRF &run, TVornData *data)
{
    if (data && data->Kind == rdtHandle)
        data->AddRecordText(run.NextArgExpanded());
    else
        run.SkipArgs(1);
}

// CASH: the fields named by the list, in the table's order; the ordered field when cached.
void cacheTable(TDataKeyContext &ctx, TVornData &data)
{
    std::vector<AnsiString> names;
    const AnsiString ordered = StrUpper(TrimText(ctx.OrderedField));
    bool orderedCached = false;
    for (int i = 0; i < data.Fields.Count(); ++i) {
        const AnsiString name = data.Fields.GetItem(i)->FieldName;
        // Items name the table's fields alone (taken as "A.") or with its alias.
        bool included = false;
        if (FindInFieldList(0, 0, StrUpper(ctx.CurAlias), name, ctx.CashFields, included) <= 0)
            FindInFieldList(0, 0, "A", name, ctx.CashFields, included);
        if (included) {
            names.push_back(StrUpper(name));
            // Both names are in upper case here, so the spelling used in ORDERED does not matter.
            orderedCached = orderedCached || names.back() == ordered;
        }
    }
    // An ordering field that is not among the cached ones is passed as an empty name. The last
    // argument is true for ascending order.
    data.BuildCache(names, orderedCached ? ordered : AnsiString(), !ctx.OrderedDesc);
}

void endDataBlock(TRF &run, bool inPart)
{
    TDataKeyContext &ctx = DataKeys(run);
    // Comes first because it may set CurData; the general definition below must run only when
    // nothing has defined the data set yet.
    completeFieldsFrom(run);
    if (!ctx.CurData)
        DefineCurData(run, inPart, TDataFieldsMode::List);
    TVornData &data = *ctx.CurData;
    // Saved before opening, so the SQL is already in the file when the server refuses it. A data
    // set without a query control has no text to save.
    if (!ctx.CurSaveFile.empty())
        if (IQueryControl *query = data.GetQueryControl())
            saveText(ctx.CurSaveFile, query->GetSQLText());
    data.Open();
    // The cache is built from the opened data set, so this must follow Open. REPQ blocks are not
    // cached.
    if (!inPart && !ctx.CashFields.empty())
        cacheTable(ctx, data);
    if (inPart) {
        // Counts the finished REPQ blocks; DefineCurData uses the number as an index into the
        // part's list, so it must change after this block's definition.
        ++run.ReportQueryCount;
        if (!ctx.CurSkipFormula.empty())
            data.SkipFormula = CompileFormula(&run, ctx.CurSkipFormula);
    }
    // -1 asks for a refresh at each record, 0 and above name a level, and lower values leave the
    // query without one.
    if (ctx.CurRefreshLevel >= -1) {
        // Compiled from the raw text, since CurSQL has its variables already expanded and would
        // give the same query at every refresh.
        std::unique_ptr<TFormatCommands> refresh = CompileFormatString(ctx.CurSQLRaw, &run, false);
        data.RefreshFormat = refresh.get();
        data.RefreshLevel = ctx.CurRefreshLevel;
        // The data set holds a bare pointer, so the context takes ownership and keeps the format
        // beyond the end of the block.
        ctx.RefreshFormats.push_back(std::move(refresh));
    }
}

// --- keys

void startDB(TRF *run)
{
    run->DBName = run->NextArgExpanded();
    run->NextArgExpanded(); // the user and the password name no connection of their own
    run->NextArgExpanded();
}

void startDBQ(TRF *run)
{
    run->DBName = run->NextArgExpanded();
}

void startRepQ(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    TReportPart &part = CurPart(*run);
    // The count is the number of the current query from 1; LINK raises it.
    part.MainQueryCount = std::max(1, part.MainQueryCount);
    if (run->ShowAll)
        run->AddMessage("", true, true);
    ctx.ClearBlock();
    // Set after ClearBlock and used by the field keys to choose between the part's list and the
    // run's list.
    DataKeys(*run).InPart = true;
    // Query 1 gets A, query 3 gets C, and from 26 on the letter stays Z.
    ctx.CurAlias = AnsiString(1, char('A' + std::min(part.MainQueryCount, 26) - 1));
    // The raw text is kept for a later refresh, and the expanded text serves the first opening.
    ctx.CurSQLRaw = run->NextArg();
    ctx.CurSQL = run->ExpandFormat(ctx.CurSQLRaw);
}

void endRepQ(TRF *run)
{
    endDataBlock(*run, true);
}

// Ties the current query to the next one. After the first REPQ the link goes to index 0 and the
// count becomes 2, so the following REPQ gets alias B.
void startLink(TRF *run)
{
    TReportPart &part = CurPart(*run);
    part.MainQueryCount = std::max(1, part.MainQueryCount);
    const auto limited = [](std::vector<AnsiString> items) {
        if (items.size() > std::size_t(TPartLink::kMaxFields))
            items.resize(std::size_t(TPartLink::kMaxFields));
        return items;
    };
    TPartLink link;
    link.Fields1 = limited(splitList(run->NextArg(), true));
    link.Fields2 = limited(splitList(run->NextArg(), true));
    // The count comes from the second list, after it has been cut to kMaxFields.
    link.FieldCount = int(link.Fields2.size());
    // Grows the list when needed, so that the index used next exists even if earlier queries had
    // no link.
    if (part.Links.size() < std::size_t(part.MainQueryCount))
        part.Links.resize(std::size_t(part.MainQueryCount));
    part.Links[std::size_t(part.MainQueryCount - 1)] = std::move(link);
    ++part.MainQueryCount;
}

void startFields(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    ctx.CurFieldsSpec = run->NextArgExpanded();
    ctx.FieldsGiven = true;
    // Defined at once and not at the end of the block, because VALS may follow and needs a data
    // set with fields.
    DefineCurData(*run, DataKeys(*run).InPart, TDataFieldsMode::List);
}

void startFieldsOfTable(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    ctx.CurFieldsSpec = run->NextArgExpanded();
    ctx.FieldsGiven = true;
    DefineCurData(*run, DataKeys(*run).InPart, TDataFieldsMode::Table);
}

void startFieldsFrom(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    ctx.FieldsFromAlias = run->NextArgExpanded();
    // Formats of an earlier FIELDSFROM in the same block must not leak into this one.
    ctx.NameFormat.clear();
    ctx.TypeFormat.clear();
    ctx.NullableFormat.clear();
    ctx.ValueLenFormat.clear();
    ctx.FilterFormat.clear();
    ctx.FieldsFromPending = true;
}

void endFieldsFrom(TRF *run)
{
    completeFieldsFrom(*run);
}

// This format and the four after it are taken unexpanded, because defineFieldsFrom compiles them
// and evaluates them on each source record. Expanding here would fix them to one value.
void startNameFormat(TRF *run)
{
    DataKeys(*run).NameFormat = run->NextArg();
}
void startTypeFormat(TRF *run)
{
    DataKeys(*run).TypeFormat = run->NextArg();
}
void startNullableFormat(TRF *run)
{
    DataKeys(*run).NullableFormat = run->NextArg();
}
void startValueLenFormat(TRF *run)
{
    DataKeys(*run).ValueLenFormat = run->NextArg();
}
void startFilterFormat(TRF *run)
{
    DataKeys(*run).FilterFormat = run->NextArg();
}

void startVals(TRF *run)
{
    // A pending FIELDSFROM must be finished first; until then there may be no data set, or one
    // without the new fields, to receive the record.
    completeFieldsFrom(*run);
    addValues(*run, DataKeys(*run).CurData);
}

void startSaveToFile(TRF *run)
{
    const AnsiString name = run->NextArgExpanded();
    // Checked before it is stored, so a name for which the check throws never reaches saveText.
    CheckArgFileName(*run, name);
    DataKeys(*run).CurSaveFile = name;
}

void startSkipRecords(TRF *run)
{
    // Compiled at the end of a REPQ block, once the data set has been opened.
    DataKeys(*run).CurSkipFormula = run->NextArgExpanded();
}

void startRefreshBy(TRF *run)
{
    const AnsiString word = TrimText(run->NextArgExpanded());
    TDataKeyContext &ctx = DataKeys(*run);
    if (StrUpper(word) == "EACHREC") {
        ctx.CurRefreshLevel = -1;
        return;
    }
    bool ok = false;
    const int level = fromAnsi(word).toInt(&ok);
    // A word that is neither EACHREC nor a number gives -2, which endDataBlock takes as no
    // refresh.
    ctx.CurRefreshLevel = ok ? level : -2;
}

void startOpen(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    ctx.ClearBlock();
    // Sends the definitions of this block to the run's list, which the parts share.
    DataKeys(*run).InPart = false;
    ctx.CurAlias = run->NextArgExpanded();
    ctx.CurSQLRaw = run->NextArg();
    ctx.CurSQL = run->ExpandFormat(ctx.CurSQLRaw);
}

void endOpen(TRF *run)
{
    endDataBlock(*run, false);
}

void startCash(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    ctx.CashFields = run->NextArgExpanded();
    // ORDERED and DESC belong to the CASH before them, so a new CASH starts without an order.
    ctx.OrderedField.clear();
    ctx.OrderedDesc = false;
}

void startOrdered(TRF *run)
{
    DataKeys(*run).OrderedField = run->NextArgExpanded();
}

void startDesc(TRF *run)
{
    DataKeys(*run).OrderedDesc = true;
}

void startClose(TRF *run)
{
    const AnsiString alias = run->NextArgExpanded();
    TVornDatas &datas = RunDatas(*run);
    TDataKeyContext &ctx = DataKeys(*run);
    // Drops the current pointer before the data set it points to is deleted; otherwise a later
    // VALS would use freed memory. The comparison has to come before the deletion for the same
    // reason.
    if (ctx.CurData && ctx.CurData == datas.FindByAliasNoCase(alias))
        ctx.CurData = nullptr;
    datas.DeleteByAlias(alias);
}

void startExec(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    // EXEC does not clear the whole context, so a file name from an earlier block would otherwise
    // be written again.
    ctx.CurSaveFile.clear();
    ctx.ExecText = run->NextArgExpanded();
}

void endExec(TRF *run)
{
    const TDataKeyContext &ctx = DataKeys(*run);
    ExecSQL(*run, ctx.ExecText, false, ctx.CurSaveFile);
}

// Differs from endExec in the flag alone: a failure is left in "LastErrText" and the report goes
// on.
void endTryExec(TRF *run)
{
    const TDataKeyContext &ctx = DataKeys(*run);
    ExecSQL(*run, ctx.ExecText, true, ctx.CurSaveFile);
}

void startRec(TRF *run)
{
    const AnsiString alias = StrUpper(run->NextArgExpanded());
    // Both arguments are read before the lookup, so an unknown alias leaves the cursor in the
    // right place.
    const int move = KeyArgValueIndex(keyRec, 1, TrimText(run->NextArgExpanded()));
    BindDataState(*run);
    TVornData *data = nullptr;
    FindDataByName(alias, data);
    if (!data)
        return;
    // Position 1 in the key's value list moves on by one record, position 2 returns to the first,
    // and other values leave the data set where it is.
    if (move == 1)
        data->Next();
    else if (move == 2)
        data->First();
}

void startSqlTimeout(TRF *run)
{
    bool ok = false;
    // A value that is no whole number leaves the earlier timeout in force.
    const int seconds = fromAnsi(TrimText(run->NextArgExpanded())).toInt(&ok);
    if (ok)
        run->SQLTimeout = seconds;
}

void startInsert(TRF *run)
{
    const AnsiString alias = StrUpper(run->NextArgExpanded());
    BindDataState(*run);
    TVornData *data = nullptr;
    FindDataByName(alias, data);
    if (!data) {
        run->SkipArgs(1);
        return;
    }
    DataKeys(*run).CurData = data;
    // Both states are taken before the record is added, because adding changes them. A data set
    // that was empty and closed is then opened, while one that was already open is left as it is.
    const bool wasEmpty = data->StoredRecordCount() <= 0;
    const bool wasOpen = data->Active();
    addValues(*run, data);
    if (wasEmpty && !wasOpen)
        data->Open();
}

void startInsertIntoTable(TRF *run)
{
    TDataKeyContext &ctx = DataKeys(*run);
    ctx.InsertSource = run->NextArgExpanded();
    ctx.InsertTable = run->NextArgExpanded();
    // Lists and formats from an earlier INSERTINTOTABLE would otherwise be applied to this one.
    ctx.DestFields.clear();
    ctx.SourceFields.clear();
    ctx.InsertFormats.clear();
}

void endInsertIntoTable(TRF *run)
{
    InsertIntoTable(*run);
}

void startDestFields(TRF *run)
{
    DataKeys(*run).DestFields = run->NextArgExpanded();
}

void startSourceFields(TRF *run)
{
    DataKeys(*run).SourceFields = run->NextArgExpanded();
}

void startInsertFormat(TRF *run)
{
    // Two separate statements keep the script order; as arguments of one call the reads could
    // happen in either order.
    AnsiString field = run->NextArgExpanded();
    AnsiString format = run->NextArg();
    DataKeys(*run).InsertFormats.emplace_back(std::move(field), std::move(format));
}

// Holds the same rows that RegisterDataKeys fills, nested keys included, so both need the same
// change when a key is added.
constexpr int kDataRows[] = {keyDB, keyDBQ, keyREPQ, parRepQFields, parRepQVals,
    parRepQFieldsOfTable, parRepQFieldsFrom, parRepQFieldsFromName, parRepQFieldsFromType,
    parRepQFieldsFromNullAble, parRepQFieldsFromValueLen, parRepQFieldsFromFilter, parRepQSaveTo,
    parRepQSkipRecs, parRepQRefreshBy, keyOPEN, parOpenCash, parOpenOrdered, parOpenOrderedDesc,
    keyClose, keyEXEC, parExecSaveTo, keyTRYEXEC, parTryExecSaveTo, keyRec, keySQLTimeOut, keyLINK,
    keyInsert, keyInsertIntoTable, parInsertIntoTableDestFields, parInsertIntoTableSourceFields,
    parInsertIntoTableFormat};

} // namespace

// Created at first use and owned by the build run, so the keys of one run share a single context.
TDataKeyContext &DataKeys(TRF &run)
{
    TBuildRun &state = BuildRun(run);
    if (!state.DataKeys)
        state.DataKeys = std::make_unique<TDataKeyContext>();
    return *state.DataKeys;
}

TVornDatas &RunDatas(TRF &run)
{
    TBuildRun &state = BuildRun(run);
    if (!state.Datas)
        state.Datas = std::make_unique<TVornDatas>();
    return *state.Datas;
}

TVornDatas &PartDatas(TReportPart &part)
{
    if (auto *datas = part.List<TVornDatas>(TPartList::Datas))
        return *datas;
    auto held = std::make_unique<TPartHeld<TVornDatas>>();
    // The reference stays valid after the move below, because the move passes on ownership and
    // leaves the held object at its address.
    TVornDatas &datas = held->Value;
    part.Lists[std::size_t(TPartList::Datas)] = std::move(held);
    return datas;
}

// Points the global state at this run's list and the current part's list, creating them if needed.
// The state owns neither, so its pointers must be cleared before the lists go.
void BindDataState(TRF &run)
{
    TVornBuildState &state = VornBuildState();
    state.ReportDatas = &RunDatas(run);
    state.PartDatas = &PartDatas(CurPart(run));
}

void ForgetDataState(TRF &run)
{
    // Looks at the extension directly, since RunDatas and PartDatas would create lists merely to
    // forget them.
    auto *extension = dynamic_cast<TBuildRun *>(run.Extension());
    if (!extension)
        return;
    TVornBuildState &state = VornBuildState();
    // Clears a pointer only when it leads into this run, so that the binding of another run
    // survives.
    if (extension->Datas && state.ReportDatas == extension->Datas.get())
        state.ReportDatas = nullptr;
    for (int i = 0; i < extension->Parts.Count(); ++i)
        if (state.PartDatas
            && state.PartDatas == extension->Parts.GetItem(i)->List<TVornDatas>(TPartList::Datas))
            state.PartDatas = nullptr;
}

// Gives the current block its data set and is the one place where its kind is chosen. It may run
// more than once in a block; the latest call decides the kind, fields and query.
void DefineCurData(TRF &run, bool inPart, TDataFieldsMode mode)
{
    TDataKeyContext &ctx = DataKeys(run);
    BindDataState(run);
    const bool handleQuery = StrUpper(getVar(run, "HandleQuery")) == "TRUE";
    // A block without SQL is a table filled by hand. With SQL it becomes one only if fields are
    // given and "HandleQuery" is TRUE; otherwise it is a query and the given fields are not used.
    const TVornDataType kind
        = (ctx.FieldsGiven && handleQuery) || ctx.CurSQL.empty() ? rdtHandle : rdtQuery;
    // A second definition in the same block (FIELDSFROM and then FIELDS) redefines its data set.
    TVornData *data = ctx.CurData;
    if (data) {
        if (!data->KeepOpen)
            data->Close();
    } else if (inPart) {
        TVornDatas &datas = PartDatas(CurPart(run));
        if (run.ReportQueryCount < datas.Count() - 1) {
            data = datas.GetItem(run.ReportQueryCount);
            ctx.CurDataReused = data != nullptr; // READFILE leaves a kept table as it is
        }
        if (data && !data->KeepOpen)
            data->Close();
        if (!data)
            data = datas.AddNew(ctx.CurAlias, kind, false);
    } else {
        data = RunDatas(run).GetOrAdd(ctx.CurAlias, kind, false);
    }
    // The query of an earlier definition goes with it (a shared one stays with its owner).
    if (TDataSet *old = data->DataSet(); old && !data->KeepOpen)
        old->Free();
    // Follows the freeing above, because the old query is reached through the data set. The
    // formula and refresh settings of the earlier definition go as well; endDataBlock puts the new
    // ones in.
    data->Reset(kind, nullptr);
    data->Fields.Clear();
    data->SkipFormula.reset();
    data->RefreshFormat = nullptr;
    data->RefreshLevel = -2;
    ctx.CurData = data;
    // Tables filled by hand end here: they get their fields now and their records from VALS or
    // INSERT, and no query is created.
    if (kind == rdtHandle) {
        switch (mode) {
        case TDataFieldsMode::List:
            defineListFields(run, *data, ctx.FieldsGiven ? ctx.CurFieldsSpec : AnsiString());
            break;
        case TDataFieldsMode::Table:
            defineTableFields(run, *data, ctx.CurFieldsSpec);
            break;
        case TDataFieldsMode::From:
            defineFieldsFrom(run, *data, ctx);
            break;
        }
        return;
    }
    TDataSet *query = NewQuery(&run);
    data->SetDataSet(query);
    if (data->GetQueryControl()) {
        // A text in SqlText replaces the SQL in the message, not in the query.
        if (!run.DoingText.empty() && run.ShowAll)
            run.AddMessage(
                run.DoingText + (run.SqlText.empty() ? ctx.CurSQL : run.SqlText), true, true);
        PrepareQuery(&run, query);
        SetReportQueryText(run, query, ctx.CurSQL);
    }
}

void SetReportQueryText(TRF &run, TDataSet *dataSet, const AnsiString &sql)
{
    IQueryControl *control = Supports<IQueryControl>(dataSet);
    if (!control)
        return;
    const QString text = fromAnsi(sql);
    const TDefs *defs = run.Pars ? &run.Pars->Defs : nullptr;
    auto *query = dynamic_cast<TZAbstractRODataset *>(dataSet);
    std::vector<TSqlParamMarker> markers;
    // The list stays empty without variables or a query of this type, and none_of on an empty list
    // is true, so the text then takes the plain path below. That is also why the lambda can use
    // defs without a check.
    if (defs && query)
        markers = ParseSQLParams(text);
    const auto named = [defs](const TSqlParamMarker &marker) {
        return defs->FindVar(toAnsi(marker.name)) != nullptr;
    };
    // Without a marker naming a variable the text is the author's SQL as before: a ":" in it
    // may be anything the server reads.
    if (std::none_of(markers.begin(), markers.end(), named)) {
        // With checking off, the query does not search the text for parameters, and colons reach
        // the server as written.
        control->SetParamCheck(false);
        control->SetSQLText(text);
        return;
    }
    // Once one marker names a variable, the others must too: with :A and :B where only A is a
    // variable, B is reported as an error.
    for (const TSqlParamMarker &marker : markers)
        if (!named(marker))
            VornError(&run, recGeneralError,
                {toAnsi(u"в запросе параметр :") + toAnsi(marker.name)
                    + toAnsi(u" не назван переменной отчета")});
    // Checking must be on before the text is set, because setting the text is what fills the
    // parameter list read below.
    control->SetParamCheck(true);
    control->SetSQLText(text);
    TParams *params = query->Params();
    for (int i = 0; i < params->Count(); ++i)
        BindRunVariable(*params->Items(i), *defs->FindVar(toAnsi(params->Items(i)->Name())));
}

// Binds a variable's text as the type it was declared with. Text that does not parse as that type
// is bound as a string, so "12abc" declared as an integer reaches the query unchanged.
void BindRunVariable(TParam &param, const TDef &def)
{
    const QString text = fromAnsi(def.Value);
    const QString trimmed = text.trimmed();
    // Types 0 and 1 keep an empty text as an empty string; for the others it becomes Null.
    if (def.DlgValueType != 0 && def.DlgValueType != 1 && trimmed.isEmpty()) {
        param.Clear(); // an empty number or date is no value
        return;
    }
    // A copy, so changing the separator does not touch the settings of the program.
    TFormatSettings point = formatSettings();
    point.DecimalSeparator = u'.';
    std::int64_t number = 0;
    double real = 0;
    TDateTime moment = 0;
    switch (def.DlgValueType) {
    case 3:
        if (TryStrToInt64(trimmed, number))
            return param.SetAsLargeInt(number);
        break;
    case 6:
        // The local separator is tried first, then the point: where the comma is local, both "1,5"
        // and "1.5" give 1.5.
        if (TryStrToFloat(trimmed, real) || TryStrToFloat(trimmed, real, point))
            return param.SetAsFloat(real);
        break;
    case 9:
        if (TryStrToDate(trimmed, moment))
            return param.SetAsDate(moment);
        break;
    case 10:
        if (TryStrToTime(trimmed, moment))
            return param.SetAsTime(moment);
        break;
    case 11:
        if (TryStrToDateTime(trimmed, moment))
            return param.SetAsDateTime(moment);
        break;
    default:
        break;
    }
    // Uses the text with its blanks, unlike the attempts above, which work on the trimmed one.
    param.SetAsString(text);
}

// Runs one statement for EXEC and TRYEXEC and records the outcome in "LastErrText", which is empty
// after success.
void ExecSQL(TRF &run, const AnsiString &text, bool tryOnly, const AnsiString &saveFile)
{
    FreedDataSet query {NewQuery(&run)};
    IQueryControl *control = Supports<IQueryControl>(query.dataSet);
    if (control)
        SetReportQueryText(run, query.dataSet, text);
    // Read back from the query, so the message and the saved file show the text that was set
    // there.
    const QString sql = control ? control->GetSQLText() : fromAnsi(text);
    const AnsiString shown = run.SqlText.empty() ? toAnsi(sql) : run.SqlText + kCrLf;
    if (!run.DoingText.empty() && run.ShowAll)
        run.AddMessage(run.DoingText + shown, true, true);
    // Written before execution, so the file exists even if the statement fails.
    if (!saveFile.empty())
        saveText(saveFile, sql);
    setLastErr(run, "");
    AnsiString failure;
    bool failed = false;
    try {
        // Thrown inside the try block, so a data set that cannot run statements is handled like a
        // failure on the server.
        if (!control)
            throw EDatabaseError(QStringLiteral("the data set runs no statements"));
        // One statement runs under the data layer's own statement savepoint inside an open
        // transaction; a savepoint of ours would break statements that end the transaction.
        control->Execute();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        failure = messageOf(e);
        failed = true;
    }
    if (!failed)
        return;
    // Recorded before the error is reported, so the variable is set for EXEC as well as TRYEXEC.
    setLastErr(run, doubledQuotes(failure) + " ");
    if (!tryOnly)
        VornError(&run, recGeneralError, {failure});
    if (!run.TryExecText.empty() && run.ShowAll)
        run.AddMessage(run.TryExecText, true, true);
}

namespace {

// One value to set: its source field or its format (compiled once), and where it goes.
struct InsertEntry
{
    // Null for a value appended by a format whose field was in no list; such an entry has
    // HasFormat set, so the field is not read.
    TVornField *Source = nullptr;
    AnsiString FormatText;
    std::unique_ptr<TFormatCommands> Format;
    // Kept apart from Format, which may be null after compiling; the value is then an empty string
    // and not the source field.
    bool HasFormat = false;
};

class InsertFailure : public std::runtime_error
{
public:
    InsertFailure()
        : std::runtime_error("insert")
    { }
};

// The fields of INSERTINTOTABLE matched; false when "LastErrText" names what is wrong.
bool matchInsertFields(TRF &run, TDataKeyContext &ctx, TVornData &source, TDataSet &table,
    std::vector<TField *> &dest, std::vector<InsertEntry> &entries)
{
    // Builds two parallel lists: the value described by entries[i] goes to dest[i]. Whatever is
    // added to one must be added to the other before the function returns true. The small
    // functions below write the message and return false, so a caller can return their result
    // directly.
    const AnsiString quotedTable = "\"" + shownName(ctx.InsertTable) + "\"";
    const AnsiString quotedAlias = "\"" + shownName(ctx.InsertSource) + "\"";
    const auto missingDest = [&](const AnsiString &field) {
        setLastErr(run,
            toAnsi(u"В таблице ") + quotedTable + toAnsi(u" не найдено поле \"") + shownName(field)
                + "\"");
        return false;
    };
    const auto missingSource = [&](const AnsiString &field) {
        setLastErr(run,
            toAnsi(u"В таблице ") + quotedAlias + toAnsi(u" не найдено поле \"") + shownName(field)
                + "\"");
        return false;
    };
    const auto countMismatch = [&](int destCount, int sourceCount) {
        setLastErr(run,
            toAnsi(u"Не соответствие количества полей. В таблице ") + quotedTable + " - "
                + std::to_string(destCount) + toAnsi(u", в ") + quotedAlias + " - "
                + std::to_string(sourceCount));
        return false;
    };
    const auto tableField
        = [&table](const AnsiString &name) { return table.FindField(fromAnsi(name)); };
    const bool destGiven = !TrimText(ctx.DestFields).empty();
    const bool sourceGiven = !TrimText(ctx.SourceFields).empty();
    if (destGiven)
        for (const AnsiString &name : splitList(ctx.DestFields, true)) {
            TField *field = tableField(name);
            if (!field)
                return missingDest(name);
            dest.push_back(field);
        }
    if (sourceGiven)
        for (const AnsiString &name : splitList(ctx.SourceFields, true)) {
            TVornField *field = source.FieldByName(name);
            if (!field)
                return missingSource(name);
            entries.push_back({field, {}, nullptr, false});
        }
    const int sourceCount = source.Fields.Count();
    const int tableCount = table.FieldCount();
    // With both lists given, fields pair by position: destinations A,B and sources X,Y put X in A
    // and Y in B, whatever their names.
    if (destGiven && sourceGiven) {
        if (dest.size() != entries.size())
            return countMismatch(int(dest.size()), int(entries.size()));
    } else if (!destGiven && !sourceGiven) {
        // Without lists each source field needs a table field of the same name. The table may have
        // more fields, but not fewer.
        if (tableCount < sourceCount)
            return countMismatch(tableCount, sourceCount);
        for (int i = 0; i < sourceCount; ++i)
            entries.push_back({source.Fields.GetItem(i), {}, nullptr, false});
    } else if (sourceGiven) {
        if (tableCount < int(entries.size()))
            return countMismatch(tableCount, int(entries.size()));
    } else if (int(dest.size()) > sourceCount) {
        return countMismatch(int(dest.size()), sourceCount);
    }
    // Destinations follow from the names of the chosen source fields, in the same order, which
    // keeps the lists parallel.
    if (!destGiven)
        for (const InsertEntry &entry : entries) {
            TField *field = tableField(entry.Source->FieldName);
            if (!field)
                return missingDest(entry.Source->FieldName);
            dest.push_back(field);
        }
    // The reverse case: the listed table fields look for source fields of their own name.
    if (!sourceGiven && destGiven)
        for (TField *field : dest) {
            TVornField *from = source.FieldByName(toAnsi(field->FieldName()));
            if (!from)
                return missingSource(toAnsi(field->FieldName()));
            entries.push_back({from, {}, nullptr, false});
        }
    // A format replaces the source of a field already in the list. For another table field it adds
    // a pair, so formats can fill fields that the source does not have.
    for (const auto &[name, text] : ctx.InsertFormats) {
        const QString wanted = fromAnsi(TrimText(name));
        auto found = std::find_if(dest.begin(), dest.end(), [&wanted](TField *field) {
            return field->FieldName().compare(wanted, Qt::CaseInsensitive) == 0;
        });
        std::size_t index = std::size_t(found - dest.begin());
        if (found == dest.end()) {
            TField *field = tableField(TrimText(name));
            if (!field)
                return missingDest(TrimText(name));
            dest.push_back(field);
            entries.push_back({nullptr, {}, nullptr, false});
            // The position found above was one past the old end; after the addition it is the last
            // element.
            index = dest.size() - 1;
        }
        InsertEntry &entry = entries[index];
        entry.FormatText = text;
        entry.Format = CompileFormatString(text, &run, false);
        entry.HasFormat = true;
    }
    return true;
}

} // namespace

// Copies the records of a report data set into a database table. Failures other than an abort end
// up in "LastErrText" and do not stop the report, so the script has to read that variable to learn
// of them.
void InsertIntoTable(TRF &run)
{
    TDataKeyContext &ctx = DataKeys(run);
    setLastErr(run, "");
    BindDataState(run);
    TVornData *source = nullptr;
    FindDataByName(StrUpper(ctx.InsertSource), source);
    // A missing source is no error; the cursor stays on the next key.
    if (!source) {
        ctx.ClearBlock();
        return;
    }
    const AnsiString quotedTable = "\"" + shownName(ctx.InsertTable) + "\"";
    const AnsiString withMessage = kCrLf + kCrLf + toAnsi(u"С сообщением: ");
    FreedDataSet table;
    try {
        // Created inside the try block, so a failure to create the query is reported like a
        // failure to open it.
        table.dataSet = NewProcQuery(&run, ctx.InsertTable);
        table.dataSet->Open();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        setLastErr(run,
            toAnsi(u"Ошибка при открытии таблицы ") + quotedTable + withMessage
                + doubledQuotes(messageOf(e)));
        ctx.ClearBlock();
        return;
    }
    std::vector<TField *> dest;
    std::vector<InsertEntry> entries;
    try {
        if (!matchInsertFields(run, ctx, *source, *table.dataSet, dest, entries)) {
            ctx.ClearBlock();
            return;
        }
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        setLastErr(run,
            toAnsi(u"Ошибка при подготовки полей") + withMessage + doubledQuotes(messageOf(e)));
        ctx.ClearBlock();
        return;
    }
    // One savepoint covers the whole copy, so a bad third record also takes back the first two. It
    // is declared after the table holder and therefore ends before the data set is freed.
    GuardedStep step(table.dataSet, "kiv_report_insert");
    // Counts from 1 for the message and moves on together with the source.
    int record = 1;
    AnsiString ending;
    bool inStep = false; // inserting, setting or posting a record
    try {
        for (source->First(); !source->Eof(); source->Next(), ++record) {
            inStep = true;
            // Set ahead of each action, so the handler at the end can tell which one was under
            // way.
            ending = kCrLf + toAnsi(u"при выполнении Insert");
            table.dataSet->Append();
            for (std::size_t i = 0; i < dest.size(); ++i) {
                InsertEntry &entry = entries[i];
                ending = kCrLf + toAnsi(u"при задании значения поля №") + std::to_string(i + 1)
                    + " " + shownName(entry.HasFormat ? entry.FormatText : entry.Source->FieldName)
                    + " --> " + shownName(toAnsi(dest[i]->FieldName()));
                Variant value;
                AnsiString valueText;
                // Tells a failure to obtain the value from a failure to store it: the handler here
                // adds a note and passes the error on to the outer one.
                try {
                    if (entry.HasFormat) {
                        AnsiString text;
                        if (entry.Format)
                            entry.Format->Apply(text, 10, 10, 10, false, -1);
                        value = Variant(fromAnsi(text));
                        valueText = toAnsi(u"значение: '") + shownName(text) + "'";
                    } else {
                        entry.Source->GetValue(value);
                        valueText = entry.Source->IsNull()
                            ? AnsiString(toAnsi(u"значение: Null"))
                            : toAnsi(u"значение: ") + shownName(entry.Source->AsString());
                    }
                } catch (const EAbort &) {
                    throw;
                } catch (const std::exception &) {
                    ending += kCrLf + "("
                        + (entry.HasFormat ? toAnsi(u"ошибка при получении форматированной строки")
                                           : toAnsi(u"ошибка при получении значения поля"))
                        + ")";
                    throw;
                }
                // Added before the value is set, so a refused value appears in the message.
                ending += kCrLf + "(" + valueText + ")";
                dest[i]->SetValue(value);
            }
            ending = kCrLf + toAnsi(u"при выполнении Post");
            table.dataSet->Post();
            // From here until the next record a failure comes from moving the source or releasing
            // the savepoint, and gets the message without a record number.
            inStep = false;
        }
        step.Keep();
    } catch (const EAbort &) {
        // The rollback follows from the destructor of step when the exception leaves the function.
        table.dataSet->Cancel();
        throw;
    } catch (const std::exception &e) {
        // A failing Cancel must not replace the error that is about to be reported.
        try {
            table.dataSet->Cancel();
        } catch (const std::exception &) { }
        // Follows Cancel, so the unfinished record is dropped before the posted ones are rolled
        // back.
        step.Undo();
        if (inStep)
            setLastErr(run,
                toAnsi(u"Ошибка вставки в ") + quotedTable + toAnsi(u" записи номер ")
                    + std::to_string(record) + ending + withMessage + doubledQuotes(messageOf(e)));
        else
            setLastErr(run,
                toAnsi(u"Ошибка вставки записей из таблицы \"") + shownName(ctx.InsertSource)
                    + toAnsi(u"\" в ") + quotedTable + withMessage + doubledQuotes(messageOf(e)));
    }
    ctx.ClearBlock();
}

void ReleasePartDatas(TRF &run, TReportPart &part)
{
    (void)run;
    // Back to 0, so the next REPQ starts again with alias A and its links from index 0.
    part.MainQueryCount = 0;
    part.Links.clear();
    part.Lists[std::size_t(TPartList::Datas)].reset();
    TVornBuildState &state = VornBuildState();
    // The list is gone, so the global pointer must not outlast it. BindDataState sets it again at
    // the next lookup.
    state.PartDatas = nullptr;
}

// Fills the key table. Keys that read alike share a procedure: EXEC and TRYEXEC have the same
// start and differ at the end, and the three file keys all use startSaveToFile.
void RegisterDataKeys(TKeyProcArray &procs)
{
    const auto start = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].Start = fn; };
    const auto end = [&procs](int row, TKeyProcFn fn) { procs[std::size_t(row)].End = fn; };
    start(keyDB, startDB);
    start(keyDBQ, startDBQ);
    start(keyREPQ, startRepQ);
    end(keyREPQ, endRepQ);
    start(parRepQFields, startFields);
    start(parRepQVals, startVals);
    start(parRepQFieldsOfTable, startFieldsOfTable);
    start(parRepQFieldsFrom, startFieldsFrom);
    end(parRepQFieldsFrom, endFieldsFrom);
    start(parRepQFieldsFromName, startNameFormat);
    start(parRepQFieldsFromType, startTypeFormat);
    start(parRepQFieldsFromNullAble, startNullableFormat);
    start(parRepQFieldsFromValueLen, startValueLenFormat);
    start(parRepQFieldsFromFilter, startFilterFormat);
    start(parRepQSaveTo, startSaveToFile);
    start(parRepQSkipRecs, startSkipRecords);
    start(parRepQRefreshBy, startRefreshBy);
    start(keyOPEN, startOpen);
    end(keyOPEN, endOpen);
    start(parOpenCash, startCash);
    start(parOpenOrdered, startOrdered);
    start(parOpenOrderedDesc, startDesc);
    start(keyClose, startClose);
    start(keyEXEC, startExec);
    end(keyEXEC, endExec);
    start(parExecSaveTo, startSaveToFile);
    start(keyTRYEXEC, startExec);
    end(keyTRYEXEC, endTryExec);
    start(parTryExecSaveTo, startSaveToFile);
    start(keyRec, startRec);
    start(keySQLTimeOut, startSqlTimeout);
    start(keyLINK, startLink);
    start(keyInsert, startInsert);
    start(keyInsertIntoTable, startInsertIntoTable);
    end(keyInsertIntoTable, endInsertIntoTable);
    start(parInsertIntoTableDestFields, startDestFields);
    start(parInsertIntoTableSourceFields, startSourceFields);
    start(parInsertIntoTableFormat, startInsertFormat);
}

std::span<const int> DataKeyRows()
{
    // A view of a constant with static storage, so the caller may keep it.
    return kDataRows;
}

} // namespace kiv
