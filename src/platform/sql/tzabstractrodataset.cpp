/*
 * Binds a data set's SQL text and parameters, runs the statements on its connection and fills the
 * record store with the rows that come back. Open and refresh share one path: connect, apply the
 * master values, bind, then fetch as one unit, with the last statement's rows going straight into
 * the store. ExecSQL prepares in the same order but keeps only a row count. Beside this, changes
 * posted while a transaction is open are remembered by row key; if that work ends unsaved, later
 * posts and deletes use the memory to learn what the server really has. The connection must be
 * ready before the parameters are bound or that memory is asked.
 */
#include "platform/sql/tzabstractrodataset.h"

#include "platform/classes/tstringlist.h"
#include "platform/db/dbmessages.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/db/tparams.h"
#include "platform/sql/sqlbinding.h"
#include "platform/sql/sqllog.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/sqlrowsink.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/tzabstractconnection.h"

#include <QByteArray>
#include <QRegularExpression>

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kiv {
namespace {

// Keeps the latest row set of the statements before the last one, in case the last returns none.
class HeldRows : public SqlRowSink
{
public:
    void beginRows(std::span<const SqlColumn> columns) override
    {
        // A later row set replaces an earlier one entirely, so replay gives one statement's rows
        // and never a mixture.
        m_columns.assign(columns.begin(), columns.end());
        m_rows.clear();
        m_held = true;
    }
    void addRow(std::span<const SqlValue> values) override
    {
        std::vector<std::optional<QByteArray>> row;
        row.reserve(values.size());
        // The bytes are copied because a value carries only a pointer and a size. NULL is kept as
        // nullopt, apart from an empty text.
        for (const SqlValue &v : values)
            row.push_back(
                v.isNull() ? std::nullopt : std::optional(QByteArray(v.data, qsizetype(v.size))));
        m_rows.push_back(std::move(row));
    }

    bool held() const { return m_held; }
    void replay(SqlRowSink &sink) const
    {
        sink.beginRows(m_columns);
        std::vector<SqlValue> values;
        for (const auto &row : m_rows) {
            // The values built here point into m_rows, so they are good only as long as this
            // object lives and takes no new row set.
            values.clear();
            for (const std::optional<QByteArray> &v : row)
                values.push_back(
                    v ? SqlValue {v->isEmpty() ? "" : v->constData(), v->size()} : SqlValue());
            sink.addRow(values);
        }
    }

private:
    // Separate from m_rows being empty: a statement that returned columns but no rows still counts
    // as a row set and is replayed as one.
    bool m_held = false;
    std::vector<SqlColumn> m_columns;
    std::vector<std::vector<std::optional<QByteArray>>> m_rows;
};

// The field-definition size of a column: characters, bytes, or decimals.
int definitionSize(const SqlColumn &column)
{
    switch (column.fieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftBytes:
    case ftVarBytes:
        return column.size;
    case ftBCD:
    case ftFMTBcd:
        // For decimals the size is the number of decimals: precision 10 with scale 2 gives size 2,
        // and beginRows sets the 10 separately.
        return column.scale;
    default:
        return 0;
    }
}

} // namespace

// Receives the rows of the opened statement straight into the data set's record store, one typed
// value at a time. On Open it defines the fields from the columns; on Refresh it checks that the
// columns are still those of the fields and drops the old rows only when the new ones begin to
// arrive, so that a statement that fails at once leaves them.
class TZAbstractRODataset::RowLoader : public SqlRowSink
{
public:
    enum class Mode { Open, Refresh };

    RowLoader(TZAbstractRODataset &dataSet, Mode mode)
        : m_dataSet(dataSet)
        , m_mode(mode)
    { }

    // Becomes true once beginRows has got through, when the store no longer holds the old rows.
    // InternalRefresh uses it after a failure to tell whether there are old rows left to keep.
    bool started() const { return m_started; }

    void beginRows(std::span<const SqlColumn> columns) override
    {
        TFieldDefs *defs = m_dataSet.FieldDefs();
        if (m_mode == Mode::Open) {
            for (const SqlColumn &column : columns)
                defs->Add(uniqueName(defs, column.name), column.fieldType, definitionSize(column))
                    ->SetPrecision(column.precision);
            m_dataSet.prepareStore();
        } else {
            // Columns are compared by position, count and type; names and sizes are not looked at.
            // The check must come before resetRows, so that a mismatch throws while the old rows
            // are still there.
            bool same = defs->Count() == int(columns.size());
            for (std::size_t i = 0; same && i < columns.size(); ++i)
                same = defs->Items(int(i))->DataType() == columns[i].fieldType;
            if (!same)
                throw EDatabaseError(QString::fromUtf16(sqlmsg::kColumnsChanged));
            m_dataSet.resetRows();
        }
        m_dataSet.beginLoadedRows();
        m_started = true;
        m_slots.clear();
        // The layout is read only after the store has been prepared or emptied above, and the
        // slots are worked out once here so that addRow need not look up fields for each row.
        const TRecordLayout &layout = m_dataSet.recordStore().layout();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // For a column without a field the kind is a mere filler: addRow skips slots with a
            // negative column before looking at the kind.
            const int column = m_dataSet.storeColumnOfFieldDef(int(i));
            m_slots.push_back({column, column < 0 ? TStoreKind::Bool : layout.kind(column),
                columns[i].fieldType});
        }
    }

    void addRow(std::span<const SqlValue> values) override
    {
        TRowWriter row = m_dataSet.recordStore().writer(m_dataSet.appendLoadedRow());
        // Values and slots advance in step, so a row must bring at least as many values as
        // beginRows announced columns.
        const SqlValue *value = values.data();
        for (const Slot &slot : m_slots) {
            // A NULL is not written at all; its slot stays as the newly appended row has it.
            if (!value->isNull() && slot.column >= 0) {
                // Texts, the most of most rows, straight to their writer.
                if (value->isTyped())
                    writeTyped(row, slot, *value);
                else if (slot.kind == TStoreKind::Text)
                    writeText(row, slot.column, *value);
                else
                    write(row, slot, *value);
            }
            // Moves on for skipped values too, otherwise every later value would land in the wrong
            // field.
            ++value;
        }
    }

    // Numbers, dates and Booleans already converted by the driver are written as they come.
    bool takesTypedValues() const override { return true; }
    bool wantsWholeResult() const override { return m_dataSet.m_wholeResult; }

private:
    struct Slot
    {
        int column; // -1: no field keeps the column
        TStoreKind kind;
        TFieldType type;
    };

    // Field names must differ, column names need not: three columns named sum become sum, sum_1
    // and sum_2. The search ends because only finitely many definitions exist.
    static QString uniqueName(const TFieldDefs *defs, const QString &name)
    {
        if (defs->IndexOf(name) < 0)
            return name;
        for (int n = 1;; ++n) {
            const QString candidate = name + u'_' + QString::number(n);
            if (defs->IndexOf(candidate) < 0)
                return candidate;
        }
    }

    // Compares in 64 bits before any narrowing, which holds for types narrower than that: 40000
    // fits an unsigned 16-bit slot but not a signed one.
    template<class T> static bool fits(std::int64_t value)
    {
        return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
    }

    // Lets writeTyped tell a value of the wrong kind from a number out of range, as writeInteger
    // answers false to both.
    static bool isIntegerKind(TStoreKind kind)
    {
        return kind == TStoreKind::Int64 || kind == TStoreKind::Int32 || kind == TStoreKind::Int16
            || kind == TStoreKind::UInt16;
    }

    // An integer into an integer slot; false when the slot's type cannot hold it.
    static bool writeInteger(TRowWriter &row, const Slot &slot, std::int64_t n)
    {
        switch (slot.kind) {
        case TStoreKind::Int64:
            row.setInt64(slot.column, n);
            return true;
        case TStoreKind::Int32:
            if (!fits<std::int32_t>(n))
                return false;
            row.setInt32(slot.column, std::int32_t(n));
            return true;
        case TStoreKind::Int16:
            // Checked before the cast, which would quietly turn 70000 into 4464. On false nothing
            // is written and the caller raises the error.
            if (!fits<std::int16_t>(n))
                return false;
            row.setInt16(slot.column, std::int16_t(n));
            return true;
        case TStoreKind::UInt16:
            if (!fits<std::uint16_t>(n))
                return false;
            row.setUInt16(slot.column, std::uint16_t(n));
            return true;
        default:
            return false;
        }
    }

    static void writeText(TRowWriter &row, int column, const SqlValue &value)
    {
        row.setTextUtf8(column, value.data, qsizetype(value.size));
    }

    // Parses a non-null text into the kind of its slot. Each case writes only after a successful
    // parse; a failure falls through to the one throw at the end, which names the text and the
    // field type.
    void write(TRowWriter &row, const Slot &slot, const SqlValue &value)
    {
        const std::string_view text = value.view();
        bool ok = true;
        switch (slot.kind) {
        case TStoreKind::Bool: {
            bool b = false;
            if ((ok = parseSqlBoolean(text, b)))
                row.setBool(slot.column, b);
            break;
        }
        case TStoreKind::Int16:
        case TStoreKind::UInt16:
        case TStoreKind::Int32:
        case TStoreKind::Int64: {
            std::int64_t n = 0;
            // A number that parses but is too large for the slot ends in the same error as a text
            // that is no number.
            ok = parseSqlInteger(text, n) && writeInteger(row, slot, n);
            break;
        }
        case TStoreKind::Double: {
            double d = 0;
            if ((ok = parseSqlFloat(text, d)))
                row.setDouble(slot.column, d);
            break;
        }
        case TStoreKind::Currency: {
            Currency c;
            if ((ok = parseSqlCurrency(text, c)))
                row.setCurrency(slot.column, c);
            break;
        }
        case TStoreKind::DateTime: {
            TDateTime t = 0;
            // Dates, times and timestamps share one store kind, so the field type has to choose
            // the parser.
            const SqlDateText read = slot.type == ftDate ? parseSqlDate(text, t)
                : slot.type == ftTime                    ? parseSqlTime(text, t)
                                                         : parseSqlDateTime(text, t);
            // There are more than two outcomes: Invalid is an error, Value is written, and any
            // other result leaves the slot unwritten without an error.
            ok = read != SqlDateText::Invalid;
            if (read == SqlDateText::Value)
                row.setDateTime(slot.column, t);
            break;
        }
        case TStoreKind::Text:
            writeText(row, slot.column, value);
            break;
        case TStoreKind::Bytes:
            row.setBytes(slot.column, QByteArrayView(value.data, qsizetype(value.size)));
            break;
        case TStoreKind::Variant:
            row.setVariant(slot.column, sqlValueToVariant(slot.type, value));
            break;
        }
        if (!ok)
            throw EDatabaseError(QString::fromUtf16(sqlmsg::kBadValueText)
                                     .arg(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                         fieldTypeName(slot.type)));
    }

    // A typed value (see SqlValue) into the slot its column's type gives.
    static void writeTyped(TRowWriter &row, const Slot &slot, const SqlValue &value)
    {
        // Value and slot must agree in kind; nothing is converted, so a double for a currency slot
        // is refused. Such a mismatch is a programming error and throws logic_error, while an
        // integer out of range is a matter of data and throws EDatabaseError.
        const SqlValue::Kind kind = value.kind();
        if (kind == SqlValue::kInt64) {
            const std::int64_t n = value.asInt64();
            if (!isIntegerKind(slot.kind))
                throw std::logic_error("a typed value for another kind of field");
            if (!writeInteger(row, slot, n))
                throw EDatabaseError(QString::fromUtf16(sqlmsg::kBadValueText)
                                         .arg(QString::number(n), fieldTypeName(slot.type)));
        } else if (kind == SqlValue::kDouble && slot.kind == TStoreKind::Double) {
            row.setDouble(slot.column, value.asDouble());
        } else if (kind == SqlValue::kDateTime && slot.kind == TStoreKind::DateTime) {
            row.setDateTime(slot.column, value.asDouble());
        } else if (kind == SqlValue::kBoolean && slot.kind == TStoreKind::Bool) {
            row.setBool(slot.column, value.asBoolean());
        } else if (kind == SqlValue::kCurrency && slot.kind == TStoreKind::Currency) {
            // The integer is the currency's raw representation, not a whole amount, so it must go
            // through fromRaw.
            row.setCurrency(slot.column, Currency::fromRaw(value.asInt64()));
        } else {
            throw std::logic_error("a typed value for another kind of field");
        }
    }

    TZAbstractRODataset &m_dataSet;
    Mode m_mode;
    bool m_started = false;
    // One slot per column in column order, including columns without a field, so that positions
    // match the values of a row.
    std::vector<Slot> m_slots;
};

void TZAbstractRODataset::describe(ClassBuilder<TZAbstractRODataset> &c)
{
    c.prop(QStringLiteral("Connection"), &TZAbstractRODataset::Connection,
        &TZAbstractRODataset::SetConnection);
    c.prop(QStringLiteral("SQL"), &TZAbstractRODataset::SQL, &TZAbstractRODataset::SetSQL);
    c.prop(QStringLiteral("ParamCheck"), &TZAbstractRODataset::ParamCheck,
         &TZAbstractRODataset::SetParamCheck)
        .defaultValue(true);
    c.prop(QStringLiteral("Params"), &TZAbstractRODataset::Params, &TZAbstractRODataset::SetParams);
    c.prop(QStringLiteral("DataSource"), &TZAbstractRODataset::GetDataSource,
        &TZAbstractRODataset::SetDataSource);
    c.prop(QStringLiteral("IndexFieldNames"), &TZAbstractRODataset::IndexFieldNames,
        &TZAbstractRODataset::SetIndexFieldNames);
}

// The detail link receives the raw pointer of m_params, so m_params has to be initialised before
// it, and members are initialised in the order the class declares them.
TZAbstractRODataset::TZAbstractRODataset(TComponent *owner)
    : TDataSet(owner)
    , m_sql(TStringList::Create())
    , m_params(TParams::Create(this))
    , m_detailLink(this, m_params.get())
{
    m_sql->OnChange = MakeMethod<&TZAbstractRODataset::sqlChanged>(this);
}

TZAbstractRODataset::~TZAbstractRODataset() = default;

// Cuts the ties to the data source, the connection and the SQL list before the base class tears
// down, so that none of them can call back into a half-destroyed data set.
void TZAbstractRODataset::runDestruction()
{
    m_detailLink.SetDataSource(nullptr);
    if (m_connection)
        m_connection->detachDataSet(this);
    m_connection = nullptr;
    m_sql->OnChange = {};
    TDataSet::runDestruction();
}

// The data set closes while the old connection is still set, then leaves it and joins the new one.
// The parameters are parsed again last, if the new dialect differs.
void TZAbstractRODataset::SetConnection(TZAbstractConnection *connection)
{
    if (connection == m_connection)
        return;
    Close();
    if (m_connection)
        m_connection->detachDataSet(this);
    m_connection = connection;
    if (m_connection)
        m_connection->attachDataSet(this);
    followConnectionDialect();
}

// Hands out the live list: editing its lines has the same effect as SetSQL, since both reach
// sqlChanged through OnChange.
TStrings *TZAbstractRODataset::SQL() const
{
    return m_sql.get();
}

void TZAbstractRODataset::SetSQL(TStrings *lines)
{
    m_sql->Assign(lines);
}

// Rows and parameters belong to the old text, so a change closes the data set, drops the prepared
// state and parses the parameters anew.
void TZAbstractRODataset::sqlChanged(TObject *)
{
    Close();
    m_prepared = false;
    parseParams();
}

// Switching the check off leaves the present parameters as they are, because parseParams then does
// nothing; switching it on parses the text at once.
void TZAbstractRODataset::SetParamCheck(bool check)
{
    m_paramCheck = check;
    parseParams();
}

void TZAbstractRODataset::parseParams()
{
    if (m_paramCheck)
        m_params->ParseSQL(m_sql->Text(), true, m_paramsDialect);
}

// Without a connection the text is parsed as PostgreSQL. An unchanged dialect returns early, so
// the parameters are not parsed again on every use of the connection.
void TZAbstractRODataset::followConnectionDialect()
{
    const SqlDialect dialect = m_connection ? m_connection->dialect() : SqlDialect::PostgreSQL;
    if (dialect == m_paramsDialect)
        return;
    m_paramsDialect = dialect;
    parseParams();
}

void TZAbstractRODataset::SetParams(TParams *params)
{
    m_params->Assign(params);
}

TDataSource *TZAbstractRODataset::GetDataSource() const
{
    return m_detailLink.DataSource();
}

// A source that leads back to this data set is refused before the link changes, so the former
// source stays in place.
void TZAbstractRODataset::SetDataSource(TDataSource *source)
{
    if (source && IsLinkedTo(source))
        DatabaseError(DbMessage::CircularLink, {}, this);
    m_detailLink.SetDataSource(source);
}

// Must run before boundStatements: the dialect is checked again after connecting, so that the
// parameters are parsed in the same dialect the text is then bound in.
TZAbstractConnection &TZAbstractRODataset::readyConnection()
{
    if (!m_connection)
        DatabaseError(QString::fromUtf16(sqlmsg::kNoConnection), this);
    m_connection->Connect();
    followConnectionDialect();
    return *m_connection;
}

// Every negative number means the connection's own timeout; zero and above are kept as given, so
// -5 becomes kConnectionTimeout and 30 stays 30.
void TZAbstractRODataset::setStatementTimeout(int seconds)
{
    m_statementTimeout = seconds < 0 ? SqlStatement::kConnectionTimeout : seconds;
}

// Reads each parameter's value and type at the time of the call, so master values have to be
// applied beforehand. A text may yield several statements, all of which get the data set's
// timeout.
std::vector<SqlStatement> TZAbstractRODataset::boundStatements(SqlDialect dialect) const
{
    std::vector<SqlStatement> statements = bindSqlText(m_sql->Text(),
        m_paramCheck ? TParamCheck::On : TParamCheck::Off, dialect, [this](const QString &name) {
            const TParam *param = m_params->ParamByName(name);
            return SqlParam {param->Value(), param->DataType()};
        });
    for (SqlStatement &statement : statements)
        statement.timeout = m_statementTimeout;
    return statements;
}

// Runs the statements as one unit and returns the count of the last one that reported any, or -1
// if none did: counts of 3 and then -1 give 3. With an answer sink the statements are opened
// instead, and the count is that of the last row set.
std::int64_t TZAbstractRODataset::executeStatements(
    TZAbstractConnection &connection, std::vector<SqlStatement> statements, SqlRowSink *answer)
{
    // Statements passed in need not come from boundStatements, so the timeout is set here as well.
    for (SqlStatement &statement : statements)
        statement.timeout = m_statementTimeout;
    m_executionMs = 0;
    std::int64_t rows = -1;
    connection.runUnit(this, statements, [&] {
        for (const SqlStatement &statement : statements) {
            if (answer) {
                const SqlOpenResult result = connection.open(statement, *answer, this);
                m_executionMs += result.elapsedMs;
                if (result.hasRowSet)
                    rows = result.rowCount;
                continue;
            }
            const SqlExecResult result = connection.execute(statement, this);
            m_executionMs += result.elapsedMs;
            if (result.rowsAffected >= 0)
                rows = result.rowsAffected;
        }
    });
    return rows;
}

void TZAbstractRODataset::ExecSQL()
{
    TZAbstractConnection &connection = readyConnection();
    m_detailLink.applyMasterValues();
    const std::int64_t rows = executeStatements(connection, boundStatements(connection.dialect()));
    // The 64-bit count is capped, not wrapped: 3000000000 becomes 2147483647. A count of -1 passes
    // through unchanged.
    m_rowsAffected
        = rows > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(rows);
}

void TZAbstractRODataset::fetch(TZAbstractConnection &connection,
    const std::vector<SqlStatement> &statements, RowLoader &loader)
{
    m_executionMs = 0;
    // Lives until the function returns, so the bulk load covers the whole unit and also ends when
    // a statement throws.
    const TRecordStore::BulkLoad bulk(recordStore());
    connection.runUnit(this, statements, [&] {
        // Declared inside the callable, so that each run of it starts with nothing held.
        HeldRows earlier;
        bool opened = false;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const bool last = i + 1 == statements.size();
            // Only the last statement writes to the store directly. The others are held back,
            // since it is not yet known whether their rows will be needed.
            SqlRowSink &sink = last ? static_cast<SqlRowSink &>(loader) : earlier;
            const SqlOpenResult result = connection.open(statements[i], sink, this);
            m_executionMs += result.elapsedMs;
            opened = last && result.hasRowSet;
        }
        // For a select followed by an update the last statement has no row set, so the select's
        // rows are replayed into the loader. If no statement gave a row set, there is nothing to
        // open and the call fails.
        if (opened)
            return;
        if (!earlier.held())
            throw EDatabaseError(QString::fromUtf16(sqlmsg::kNoRowSet));
        earlier.replay(loader);
    });
}

void TZAbstractRODataset::InternalOpen()
{
    // The coming read brings everything up to date, so a pending reread and the notes on unsaved
    // rows are dropped.
    m_readAgain = false;
    m_unsavedRows.clear();
    TZAbstractConnection &connection = readyConnection();
    m_detailLink.applyMasterValues();
    const std::vector<SqlStatement> statements = boundStatements(connection.dialect());
    // The loader adds definitions to this list. With the old ones still in it, uniqueName would
    // find id taken and name the new field id_1.
    FieldDefs()->Clear();
    RowLoader loader(*this, RowLoader::Mode::Open);
    fetch(connection, statements, loader);
}

// The base class finishes first, because the reread may replace the rows it works on. Cancel and
// delete keep the same order.
void TZAbstractRODataset::DoAfterPost()
{
    TDataSet::DoAfterPost();
    readAgainWhenBrowsing();
}

void TZAbstractRODataset::DoAfterCancel()
{
    TDataSet::DoAfterCancel();
    readAgainWhenBrowsing();
}

void TZAbstractRODataset::DoAfterDelete()
{
    TDataSet::DoAfterDelete();
    readAgainWhenBrowsing();
}

// Nobody waits for this read (the post or the queued call is over): a failure is logged and told
// once the action is over, and the rows stay as they were until the data set is read again.
void TZAbstractRODataset::readAgainWhenBrowsing()
{
    // If the data set is not browsing, the flag stays set and the next post, cancel or delete
    // tries again.
    if (!m_readAgain || State() != dsBrowse)
        return;
    // Cleared before the read, so that a failing read is reported once and not repeated after each
    // later action.
    m_readAgain = false;
    try {
        Refresh();
    } catch (const Exception &e) {
        qCWarning(lcSql).noquote()
            << "reading" << Name() << "again after the lost transaction failed:" << e.message();
        TZAbstractConnection::tellReadAgainFailed(e.message());
    }
}

// The values of refreshKeyFields as one text, from the row before its edit or as typed.
QString TZAbstractRODataset::workRowKey(bool old) const
{
    QString key;
    for (const QString &name : refreshKeyFields().split(u';', Qt::SkipEmptyParts)) {
        const TField *field = FindField(name.trimmed());
        const Variant value = !field ? Variant() : old ? field->OldValue() : field->Value();
        // NULL gets a character of its own to differ from an empty text, and the separator after
        // each value keeps a, bc apart from ab, c. A field that is not found counts as NULL.
        key += value.isNull() ? QString(QChar(1)) : value.toString();
        key += u'\x1f';
    }
    return key;
}

// Has to precede each post: it forgets the previous post's findings, so that resolvePostBase looks
// up the present row.
void TZAbstractRODataset::beginPost()
{
    m_postBase.reset();
    m_postInsertsAgain = false;
    m_postBaseResolved = false;
}

// Resolved once the post's action has connected: a connect that replaces a connection lost with
// its work is what turns the row's work rows into unsaved ones.
void TZAbstractRODataset::resolvePostBase()
{
    if (m_postBaseResolved || State() != dsEdit)
        return;
    m_postBaseResolved = true;
    // Looked up by the values before the edit, because entries are filed under the key the row had
    // after its last posted change.
    const auto unsaved = m_unsavedRows.find(workRowKey(true));
    if (unsaved == m_unsavedRows.end())
        return;
    // If the lost work changed a to b, the server still has a, and the stored values supply it. An
    // entry without values is a row the lost work inserted: the server has none, so it must be
    // inserted again.
    if (unsaved->second)
        m_postBase = *unsaved->second;
    else
        m_postInsertsAgain = true;
}

// The pointer leads into m_postBase and is good until beginPost or changePosted resets it. Null
// means that the row's own old values apply.
const std::vector<Variant> *TZAbstractRODataset::postBase()
{
    resolvePostBase();
    return m_postBase ? &*m_postBase : nullptr;
}

bool TZAbstractRODataset::postInsertsAgain()
{
    if (State() != dsEdit || !keepsWorkRows())
        return false;
    // Connecting comes before the lookup, since it may be what reveals that the earlier work was
    // lost.
    readyConnection();
    resolvePostBase();
    return m_postInsertsAgain;
}

bool TZAbstractRODataset::deletesRowNotOnServer()
{
    if (!keepsWorkRows())
        return false;
    readyConnection();
    const auto unsaved = m_unsavedRows.find(workRowKey(true));
    // An entry with values is a row that exists on the server and needs a real delete; only one
    // without values was never saved there.
    if (unsaved == m_unsavedRows.end() || unsaved->second)
        return false;
    // The entry is used up with the answer, so asking again for the same row returns false.
    m_unsavedRows.erase(unsaved);
    return true;
}

// Gives the value the server is expected to hold: if the row shows b from lost work that had
// changed it from a, this returns a. Fields that are not data fields, or lie beyond the stored
// values, fall back to their own old value.
Variant TZAbstractRODataset::updateOldValue(const TField *field)
{
    const std::vector<Variant> *base = postBase();
    const int index = field->Index();
    if (base && field->FieldKind() == fkData && index >= 0 && std::size_t(index) < base->size())
        return (*base)[std::size_t(index)];
    return field->OldValue();
}

// After a post's statements went through, before the row takes the typed values. Inside a
// transaction the row's values before it are kept (from its first change in that work; none for
// a row the work inserted) under the key it has now, for the case that the work ends unsaved.
void TZAbstractRODataset::changePosted(TUpdateKind kind)
{
    const bool edit = State() == dsEdit;
    // Has to be fetched before the erase below, as resolving the base reads the very entry that is
    // erased.
    const std::vector<Variant> *base = kind == ukModify ? postBase() : nullptr;
    const QString oldKey = edit ? workRowKey(true) : QString();
    if (edit)
        m_unsavedRows.erase(oldKey);
    // Without open work there is nothing that could still end unsaved, so no earlier values are
    // kept.
    if (!m_connection || !m_connection->workOpen()) {
        m_postBase.reset();
        return;
    }
    WorkRowBase before;
    if (kind == ukModify) {
        // The first change in the work decides: after a to b and b to c, the entry still says a,
        // which is what the server returns to. It is taken out because the key may have changed.
        auto kept = m_workRows.extract(oldKey);
        if (!kept.empty())
            before = std::move(kept.mapped());
        else if (base)
            before = *base;
        else {
            // Fields without data get an empty value instead of being left out, so that positions
            // stay equal to the field index updateOldValue uses.
            before.emplace();
            for (const TField *field : *Fields())
                before->push_back(field->FieldKind() == fkData ? field->OldValue() : Variant());
        }
    } else if (edit) {
        // An edit posted as an insert: before stays empty, marking the row as inserted by this
        // work, and the entry under its former key goes.
        m_workRows.erase(oldKey);
    }
    // Filed under the new key, because the next edit will look for it there: a row whose id went
    // from 5 to 6 is found by 6.
    m_workRows[workRowKey(false)] = std::move(before);
    m_postBase.reset();
}

// Saved work needs no memory. Work that ended unsaved passes its entries on to m_unsavedRows,
// replacing any of the same key, for the next post or delete of those rows.
void TZAbstractRODataset::workEnded(bool saved)
{
    if (!saved) {
        for (auto &[key, values] : m_workRows)
            m_unsavedRows[key] = std::move(values);
    }
    m_workRows.clear();
}

// Takes every data field except blobs. The list serves both to find the current row again after a
// refresh and to build the keys of workRowKey.
QString TZAbstractRODataset::refreshKeyFields() const
{
    QStringList names;
    for (const TField *field : *Fields()) {
        if (field->FieldKind() == fkData && !field->IsBlob())
            names.append(field->FieldName());
    }
    return names.join(u';');
}

// Turns a list such as Name DESC; City into Name descending and City ascending. Commas and
// semicolons both separate, and empty parts are skipped.
std::vector<TDataSet::TIndexKey> TZAbstractRODataset::indexKeys(const QString &names) const
{
    std::vector<TIndexKey> keys;
    for (const QString &part : names.split(QRegularExpression(QStringLiteral("[,;]")))) {
        QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        bool descending = false;
        // A field of that very name wins over a name followed by a direction.
        const qsizetype blank = name.lastIndexOf(u' ');
        if (blank > 0 && !FindField(name)) {
            const QString word = name.mid(blank + 1);
            const bool asc = word.compare(u"ASC", Qt::CaseInsensitive) == 0;
            descending = word.compare(u"DESC", Qt::CaseInsensitive) == 0;
            // Any other last word belongs to the name, so First Name is looked up whole.
            if (asc || descending)
                name = name.left(blank).trimmed();
        }
        keys.push_back({FieldByName(name), descending});
    }
    return keys;
}

void TZAbstractRODataset::InternalRefresh()
{
    TZAbstractConnection &connection = readyConnection();
    m_detailLink.applyMasterValues();
    const std::vector<SqlStatement> statements = boundStatements(connection.dialect());
    const QString keys = refreshKeyFields();
    // The current row's values must be read before the fetch, which replaces the rows they come
    // from.
    const bool keep = !IsEmpty() && !keys.isEmpty();
    const Variant values = keep ? FieldValues(keys) : Variant();
    RowLoader loader(*this, RowLoader::Mode::Refresh);
    try {
        fetch(connection, statements, loader);
    } catch (...) {
        // A failure before the first rows leaves the old ones untouched. After that the old ones
        // are gone, so the partly loaded rows are dropped and the data set is left empty instead
        // of incomplete. The error goes on to the caller either way.
        if (loader.started()) {
            resetRows();
            rowsLoaded();
        }
        throw;
    }
    rowsLoaded();
    // Cleared only after a successful read, when the rows are those of the server; after a failed
    // one the notes are still needed.
    m_unsavedRows.clear();
    if (keep)
        positionOnKey(keys, values);
}

} // namespace kiv
