#include "data/datasets/tkivzeossplist.h"

#include "data/bindings/tkivzeoscontrol.h"
#include "data/bindings/tlistcontrol.h"
#include "data/datamessages.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivsearchobject.h"
#include "env/databasekind.h"
#include "foundation/kivlib.h"
#include "foundation/kivlog.h"
#include "foundation/kivsys.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tstrings.h"
#include "platform/core/floattext.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/sql/sqlrowsink.h"
#include "platform/sql/sqlvaluetext.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/sql/tzupdatesql.h"

#include <QElapsedTimer>
#include <QStringList>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Texts of the list's own refusals.
constexpr char16_t kNoStatement[]
    = u"Список \"%1\": изменения нельзя сохранить, у списка нет оператора %2";
constexpr const char16_t *kStatementNames[] = {u"изменения", u"добавления", u"удаления"};

bool isOtherServerKind()
{
    return DatabaseKind().Kind == TDatabaseKind::Other;
}

// The values of a key as a list: one value, or the elements of an array.
std::vector<Variant> keyElements(const Variant &values)
{
    if (!values.isArray())
        return {values};
    std::vector<Variant> elements;
    for (int i = VarArrayLowBound(values, 1); i <= VarArrayHighBound(values, 1); ++i)
        elements.push_back(VarArrayGet(values, i));
    return elements;
}

Variant keyValueOf(const std::vector<Variant> &elements)
{
    if (elements.size() == 1)
        return elements.front();
    return VarArrayOf(std::span<const Variant>(elements));
}

bool sameKeyValues(const Variant &a, const Variant &b)
{
    const std::vector<Variant> left = keyElements(a);
    const std::vector<Variant> right = keyElements(b);
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].isNull() != right[i].isNull() || !VarValuesEqual(left[i], right[i]))
            return false;
    }
    return true;
}

// The answer of a write's statements: the columns and first row of the last row set, and how
// many rows it had.
class WriteAnswer : public SqlRowSink
{
public:
    void beginRows(std::span<const SqlColumn> columns) override
    {
        m_columns.assign(columns.begin(), columns.end());
        m_values.clear();
        m_rows = 0;
    }
    void addRow(std::span<const SqlValue> values) override
    {
        if (m_rows++ > 0)
            return;
        for (std::size_t i = 0; i < values.size() && i < m_columns.size(); ++i)
            m_values.push_back(sqlValueToVariant(m_columns[i].fieldType, values[i]));
    }

    // The fields of the row in edit that the single answered row names take its values. A field
    // read only for the user is written all the same: the value is the server's.
    void giveTo(TDataSet &dataSet) const
    {
        if (m_rows != 1)
            return;
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            TField *field = dataSet.FindField(m_columns[i].name);
            if (!field || field->FieldKind() != fkData)
                continue;
            const Variant current = field->Value();
            const Variant &value = m_values[i];
            if (current.isNull() == value.isNull()
                && (value.isNull() || VarValuesEqual(current, value)))
                continue;
            const bool readOnly = field->ReadOnly();
            field->SetReadOnly(false);
            try {
                field->SetValue(value);
            } catch (...) {
                field->SetReadOnly(readOnly);
                throw;
            }
            field->SetReadOnly(readOnly);
        }
    }

private:
    std::vector<SqlColumn> m_columns;
    std::vector<Variant> m_values;
    std::int64_t m_rows = 0;
};

} // namespace

void TKIVZeosSPList::describe(ClassBuilder<TKIVZeosSPList> &c)
{
    c.implements<IBatchUpdateControl>();
    c.implements<IPrimaryKeyControl>();
    c.implements<ISortedDataSet>();
    c.implements<ILookupDataSet>();
    c.prop(u"Parameters"_s, &TKIVZeosSPList::Parameters, &TKIVZeosSPList::SetParameters);
    c.prop(u"UniqueKeyFields"_s, &TKIVZeosSPList::UniqueKeyFields,
        &TKIVZeosSPList::SetUniqueKeyFields);
    c.prop(
        u"GroupByColumns"_s, &TKIVZeosSPList::GroupByColumns, &TKIVZeosSPList::SetGroupByColumns);
    c.prop(u"MasterDataSetUpdate"_s, &TKIVZeosSPList::MasterDataSetUpdate,
        &TKIVZeosSPList::SetMasterDataSetUpdate);
    c.prop(u"AfterBatchUpdate"_s, &TKIVZeosSPList::AfterBatchUpdate);
}

void TKIVZeosSPList::runDestruction()
{
    m_lookupCache.reset();
    m_lookupKeyCache.reset();
    inherited::runDestruction();
}

TListControl *TKIVZeosSPList::listControl() const
{
    return ListControl();
}

TKIVDataListDesc *TKIVZeosSPList::calcComponent()
{
    TKIVZeosControl *control = ListControl();
    TObjectDesc *desc = control ? control->Desc() : nullptr;
    // Only a live descriptor can vouch for the list kept: once it is freed the key reads nil,
    // as it does for a control that never had one.
    if (m_calcComponentKnown && desc && m_calcDescKey.get() == desc) {
        const TCoItemComponent *item = m_calcList ? m_calcList->itemComponentIfAny() : nullptr;
        if (m_calcItemKey.get() == item)
            return m_calcComponent;
    }
    m_calcList = control ? control->ListDesc() : nullptr;
    TCoItemComponent *item = m_calcList ? m_calcList->itemComponentIfAny() : nullptr;
    m_calcComponent = AsClassOrNil<TKIVDataListDesc>(item);
    m_calcDescKey = desc;
    m_calcItemKey = item;
    m_calcComponentKnown = true;
    return m_calcComponent;
}

// The list control answers for the data set with the scopes of its connection descriptor.
ITransactionControl *TKIVZeosSPList::transactionScope() const
{
    return QueryObjectInterface<ITransactionControl>(const_cast<TKIVZeosSPList *>(this));
}

// ---- Key fields -------------------------------------------------------------------------------

QString TKIVZeosSPList::UniqueKeyFields() const
{
    return m_uniqueKeyFields.isEmpty() ? DefaultKeyFields() : m_uniqueKeyFields;
}

QString TKIVZeosSPList::DefaultKeyFields() const
{
    const QString id = u"ID"_s;
    // Only a list already bound: reading the key never makes the control choose one (and
    // refresh the data set on the way).
    if (TListControl *control = listControl(); control && GetListDesc())
        return control->DefaultKeyFields(id);
    if (!Active() || FindField(id) || FieldCount() == 0)
        return id;
    return Fields(0)->FieldName();
}

QString TKIVZeosSPList::effectiveKeyFields() const
{
    if (!m_uniqueKeyFields.isEmpty())
        return m_uniqueKeyFields;
    const QString keys = DefaultKeyFields();
    if (Active()) {
        for (const QString &name : keys.split(u';')) {
            if (!FindField(name.trimmed()))
                return {};
        }
    }
    return keys;
}

QString TKIVZeosSPList::refreshKeyFields() const
{
    const QString keys = effectiveKeyFields();
    return keys.isEmpty() ? inherited::refreshKeyFields() : keys;
}

Variant TKIVZeosSPList::GetKeyValue()
{
    const QString keys = effectiveKeyFields();
    if (keys.isEmpty() || !Active())
        return Null();
    return FieldValues(keys);
}

// ---- Opening ----------------------------------------------------------------------------------

void TKIVZeosSPList::DoBeforeOpen()
{
    switchOnCommentedSelect();
    QElapsedTimer timer;
    timer.start();
    DebugHook(u"before "_s + Name() + u".DoBeforeOpen: "_s + SQL()->Text());
    ClearDataCaches();
    // A list that is only read (a lookup list) serves its lookups from the caches as well.
    if (TListDesc *list = GetListDesc())
        switchLookupCaches(list->ModifySQL());
    inherited::DoBeforeOpen();
    QString filter;
    QString order;
    scanFilterAndOrder(filter, order);
    uncommentSecondLine();
    if (IsOracle())
        openResultTable(filter, order);
    if (GetListDesc()) {
        if (IsOracle() && UniqueKeyFields() == u"UID"_s)
            m_uniqueKeyFields = u"UIDT"_s;
        if (ComponentState().contains(csDesigning))
            return;
        applyCurrentSearch(filter);
    }
    if (IsOracle())
        appendOracleFilterAndOrder(filter, order);
    // Nothing to send: the server's "no row set" would name neither the list nor the cause.
    if (TListDesc *list = GetListDesc();
        list && list->TableName().isEmpty() && SQL()->Text().trimmed().isEmpty())
        throw EDatabaseError(QString::fromUtf16(datamsg::kListWithoutObject).arg(list->GetName()));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    DebugHook(u"before "_s + Name() + u".DoBeforeOpen: "_s + SQL()->Text() + u"( duration = "_s
        + FormatFloat(u"0.000"_s, seconds) + u"s)"_s);
    // Read whole before this list's rows begin to arrive on the connection.
    if (TListControl *control = listControl())
        control->OpenLookupDataSets();
}

// A text of several lines whose first line is "-- SELECT ..." runs that select, terminated.
void TKIVZeosSPList::switchOnCommentedSelect()
{
    TStrings *lines = SQL();
    if (lines->Count() > 1 && lines->Strings(0).startsWith(u"-- SELECT "_s))
        lines->SetStrings(0, lines->Strings(0).mid(3) + u";"_s);
}

void TKIVZeosSPList::scanFilterAndOrder(QString &filter, QString &order)
{
    TListDesc *list = GetListDesc();
    if (TParam *param = Params()->FindParam(u"FILTER"_s)) {
        filter = param->AsString();
        if (param->ParamType() == ptUnknown && list)
            param->SetParamType(list->FilterParamType());
    }
    if (TParam *param = Params()->FindParam(u"ORDER"_s)) {
        order = param->AsString();
        if (param->ParamType() == ptUnknown && list)
            param->SetParamType(list->OrderParamType());
    }
}

void TKIVZeosSPList::uncommentSecondLine()
{
    TStrings *lines = SQL();
    if (lines->Count() > 1 && lines->Strings(1).startsWith(u"-- ; "_s))
        lines->SetStrings(1, QString(lines->Strings(1)).remove(u"-- "_s));
}

// Oracle-type server, a list with a result table: the procedure fills the table, the data set
// reads it.
void TKIVZeosSPList::openResultTable(QString &filter, QString &order)
{
    TListDesc *list = GetListDesc();
    const QString table = list ? list->GetTempTableName(0) : QString();
    if (table.isEmpty())
        return;
    TParam *orderParam = Params()->FindParam(u"ORDER"_s);
    const bool orderReturned = orderParam && orderParam->ParamType() == ptInputOutput;
    if (orderReturned && orderParam->Size() == 0)
        orderParam->SetSize(999);
    Execute();
    if (orderReturned)
        order = orderParam->AsString();
    QString text = u"SELECT * FROM "_s + table + u" RES"_s;
    if (!filter.isEmpty())
        text += u" where "_s + filter;
    SQL()->SetText(text);
    if (order.isEmpty())
        order = list->OrderBy();
}

void TKIVZeosSPList::applyCurrentSearch(QString &filter)
{
    TListControl *control = listControl();
    TKIVSearchObject *search = control ? control->CurrentSearch() : nullptr;
    if (!search)
        return;
    filter = search->FilterText();
    if (TParam *param = Params()->FindParam(u"FILTER"_s)) {
        if (param->IsNull() || param->AsString() != filter)
            param->SetAsString(filter);
        SetFiltered(false);
    } else {
        SetFilter(filter);
        SetFiltered(true);
    }
}

void TKIVZeosSPList::appendOracleFilterAndOrder(const QString &filter, const QString &order)
{
    QString text = SQL()->Text().trimmed();
    if (!filter.isEmpty()) {
        const qsizetype where = text.indexOf(u" where "_s);
        if (where >= 0)
            text.truncate(where);
        text += u" where "_s + filter;
        SetSQLIfChanged(this, text);
    }
    if (!order.isEmpty())
        SQL()->SetText(SQL()->Text().trimmed() + u" order by "_s + order);
}

void TKIVZeosSPList::CreateFields()
{
    inherited::CreateFields();
    if (!isOtherServerKind()) {
        for (TField *field : *Fields())
            field->SetReadOnly(false);
    }
    if (TListControl *control = listControl())
        control->CreateCustomFields();
}

void TKIVZeosSPList::CloseCursor()
{
    ClearDataCaches();
    inherited::CloseCursor();
}

bool TKIVZeosSPList::GetCanModify() const
{
    return inherited::GetCanModify() || UpdateObject();
}

// ---- The update object ------------------------------------------------------------------------

void TKIVZeosSPList::DataEvent(TDataEvent event, std::intptr_t info)
{
    // The bound list announces a change with itself as the argument.
    if (event == dePropertyChange && info && m_preparedFor
        && reinterpret_cast<TObject *>(info) == m_preparedFor.get())
        m_preparedFor.reset();
    inherited::DataEvent(event, info);
}

void TKIVZeosSPList::PrepareUpdateObject()
{
    TListDesc *list = GetListDesc();
    if (!list || m_preparedFor.get() == list)
        return;
    m_preparedFor = list;
    const bool all = !list->InsertSQL().isEmpty() && !list->ModifySQL().isEmpty()
        && !list->DeleteSQL().isEmpty();
    if (all) {
        if (!UpdateObject())
            SetUpdateObject(TZUpdateSQL::Create(this));
        list->PrepareStatements();
        const std::pair<TStrings *, QString> texts[] = {
            {UpdateObject()->InsertSQL(), list->InsertSQL()},
            {UpdateObject()->ModifySQL(), list->ModifySQL()},
            {UpdateObject()->DeleteSQL(), list->DeleteSQL()},
        };
        for (const auto &[lines, statement] : texts) {
            const QString fitted = FitExecTextToServer(statement);
            if (lines->Text().trimmed() != fitted.trimmed())
                lines->SetText(fitted);
        }
        switchLookupCaches(list->ModifySQL());
    } else if (!list->InsertSQL().isEmpty() && !list->Params().isEmpty() && SPExec()) {
        SPExec()->SetParams(list->Params());
    }
}

// A modify statement beginning with a blank keeps lookups in caches (not on Oracle-type servers).
void TKIVZeosSPList::switchLookupCaches(const QString &modifySQL)
{
    if (modifySQL.startsWith(u' ') && !IsOracle()) {
        const QString keys = UniqueKeyFields();
        for (auto *cache : {&m_lookupCache, &m_lookupKeyCache}) {
            if (*cache)
                (*cache)->Clear();
            else
                *cache = std::make_unique<TKIVCacheList>(keys);
        }
    } else {
        m_lookupCache.reset();
        m_lookupKeyCache.reset();
    }
}

// ---- Editing ----------------------------------------------------------------------------------

void TKIVZeosSPList::DoBeforeEdit()
{
    inherited::DoBeforeEdit();
    PrepareUpdateObject();
}

void TKIVZeosSPList::DoBeforeInsert()
{
    inherited::DoBeforeInsert();
    PrepareUpdateObject();
    ListControl()->BeginCopyRecord();
}

void TKIVZeosSPList::DoBeforePost()
{
    inherited::DoBeforePost();
    PrepareUpdateObject();
}

void TKIVZeosSPList::DoBeforeDelete()
{
    inherited::DoBeforeDelete();
    PrepareUpdateObject();
}

void TKIVZeosSPList::DoAfterPost()
{
    readTotalsAgain();
    inherited::DoAfterPost();
}

void TKIVZeosSPList::DoAfterDelete()
{
    readTotalsAgain();
    inherited::DoAfterDelete();
}

bool TKIVZeosSPList::carriesTotals() const
{
    TListDesc *list = GetListDesc();
    if (!list || !list->HasSumTitle())
        return false;
    for (int i = 0; i < Fields()->Count(); ++i) {
        const QString name = Fields()->Fields(i)->FieldName();
        if (name.size() > 1 && name.endsWith(u'_') && FindField(name.chopped(1)))
            return true;
    }
    return false;
}

void TKIVZeosSPList::readTotalsAgain()
{
    if (m_batchUpdate || State() != dsBrowse || !carriesTotals())
        return;
    Refresh();
}

void TKIVZeosSPList::checkStatementOf(TUpdateKind kind) const
{
    TZUpdateSQL *update = UpdateObject();
    if (update && !update->SQL(kind)->Text().trimmed().isEmpty())
        return;
    const QString list = GetListDesc() ? GetListDesc()->GetName() : Name();
    throw EDatabaseError(
        QString::fromUtf16(kNoStatement).arg(list, QString::fromUtf16(kStatementNames[int(kind)])));
}

void TKIVZeosSPList::writeUpdate(TUpdateKind kind)
{
    checkStatementOf(kind);
    // The rows change: earlier answers of lookups go.
    clearLookupCaches();
    ITransactionControl *scope = transactionScope();
    if (!scope) {
        sendUpdate(kind);
        return;
    }
    scope->BeginScope();
    try {
        sendUpdate(kind);
    } catch (...) {
        // The statement's own failure is the one to report; the scope is gone either way.
        try {
            scope->CancelScope();
        } catch (...) { }
        throw;
    }
    scope->EndScope();
    if (m_batchUpdate)
        ++m_batchWrites;
}

// A deletion, and any write on another server, goes as before: its answer is not read.
void TKIVZeosSPList::sendUpdate(TUpdateKind kind)
{
    TZAbstractConnection &connection = readyConnection();
    if (kind == ukDelete || connection.dialect() != SqlDialect::PostgreSQL || !UpdateObject()) {
        inherited::writeUpdate(kind);
        return;
    }
    WriteAnswer answer;
    executeStatements(
        connection, UpdateObject()->boundStatements(kind, connection.dialect()), &answer);
    answer.giveTo(*this);
}

void TKIVZeosSPList::DoOnNewRecord()
{
    ListControl()->NewRecordFill();
}

void TKIVZeosSPList::DoOnCalcFields()
{
    if (TListControl *control = listControl())
        control->CalcFields(this);
    inherited::DoOnCalcFields();
    if (TKIVDataListDesc *component = calcComponent())
        component->DoCalcFields(this);
}

// ---- Keeping the row --------------------------------------------------------------------------

void TKIVZeosSPList::RememberCurrentKey()
{
    for (TField *field : *Fields()) {
        TPropDesc *prop = PropDescOf(field);
        if (prop && prop->GetHidden()) {
            prop->SetHidden(false);
            field->SetVisible(true);
        }
    }
    m_rememberedKey = GetKeyValue();
}

void TKIVZeosSPList::clearLookupCaches()
{
    if (m_lookupCache)
        m_lookupCache->Clear();
    if (m_lookupKeyCache)
        m_lookupKeyCache->Clear();
}

void TKIVZeosSPList::ClearDataCaches()
{
    clearLookupCaches();
    if (TListControl *control = listControl())
        control->ClearLookupCache();
}

// The key is taken before the rows are read again: afterwards the current row may be another.
void TKIVZeosSPList::DoBeforeRefresh()
{
    inherited::DoBeforeRefresh();
    m_refreshKey = GetKeyValue();
}

void TKIVZeosSPList::DoAfterRefresh()
{
    // The rows were read again; what was looked up in the old ones may have changed.
    clearLookupCaches();
    if (!m_inAfterRefresh && !effectiveKeyFields().isEmpty()) {
        const IInterfacePtr controlsOff = DisableControlsGuard(this, true);
        m_inAfterRefresh = true;
        try {
            reopenKeepingKey();
        } catch (...) {
            m_inAfterRefresh = false;
            throw;
        }
        m_inAfterRefresh = false;
    }
    inherited::DoAfterRefresh();
}

void TKIVZeosSPList::reopenKeepingKey()
{
    const Variant key = m_refreshKey;
    Apply();
    ClearDataCaches();
    Close();
    Open();
    RememberCurrentKey();
    m_rememberedKey = key;
    locateRemembered();
}

// On the remembered key; failing that, without the last key field: by the first value alone
// when one field remains, else by all values.
bool TKIVZeosSPList::locateRemembered()
{
    const QString keys = effectiveKeyFields();
    if (inherited::Locate(keys, m_rememberedKey, {}))
        return true;
    const qsizetype last = keys.lastIndexOf(u';');
    if (last < 0)
        return false;
    const QString fewer = keys.left(last);
    const std::vector<Variant> values = keyElements(m_rememberedKey);
    const Variant wanted = fewer.contains(u';') ? m_rememberedKey : values.front();
    return inherited::Locate(fewer, wanted, {});
}

void TKIVZeosSPList::RefreshPosition()
{
    ClearDataCaches();
    const IInterfacePtr controlsOff = DisableControlsGuard(this, true);
    Requery();
    RememberCurrentKey();
}

void TKIVZeosSPList::RelinkMaster()
{
    TDataSource *master = GetDataSource();
    Close();
    SetDataSource(nullptr);
    Open();
    SetDataSource(master);
}

// ---- Locating ---------------------------------------------------------------------------------

bool TKIVZeosSPList::Locate(
    const QString &keyFields, const Variant &keyValues, TLocateOptions options)
{
    if (VarArrayIsBlank(keyValues))
        return false;
    const QString keys = effectiveKeyFields();
    const bool onKey = !keys.isEmpty() && keyFields.compare(keys, Qt::CaseInsensitive) == 0;
    if (onKey && Active() && !IsEmpty() && currentKeyMatches(keys, keyValues, {}))
        return true;
    bool found = false;
    try {
        found = inherited::Locate(keyFields, keyValues, options);
    } catch (const Exception &) {
        found = false;
    }
    if (!onKey)
        return found;
    if (found && currentKeyMatches(keys, keyValues, options))
        return true;
    return scanForKey(keys, keyValues);
}

// The current row's key equals the values; with the partial option a single text key may
// begin with the wanted text, ignoring case.
bool TKIVZeosSPList::currentKeyMatches(
    const QString &keys, const Variant &keyValues, TLocateOptions options) const
{
    const Variant current = FieldValues(keys);
    if (sameKeyValues(current, keyValues))
        return true;
    if (!options.contains(loPartialKey) || keys.contains(u';') || !keyValues.isText()
        || current.isNull())
        return false;
    return current.toString().startsWith(keyValues.toString(), Qt::CaseInsensitive);
}

// From the first row on, for an exact match; none leaves the data set on its first row.
bool TKIVZeosSPList::scanForKey(const QString &keys, const Variant &keyValues)
{
    const IInterfacePtr controlsOff = DisableControlsGuard(this, true);
    First();
    for (; !Eof(); Next()) {
        if (sameKeyValues(FieldValues(keys), keyValues))
            return true;
    }
    First();
    return false;
}

// On the caches' key: a key answered before is answered again without reading the rows, a key
// no row held is Null at once. The answers are those of the saved rows and stay until the rows
// change (open, refresh, close, a write of this data set) or the caches are cleared.
Variant TKIVZeosSPList::Lookup(
    const QString &keyFields, const Variant &keyValues, const QString &resultFields)
{
    if (!m_lookupCache || !m_lookupKeyCache || VarArrayIsBlank(keyValues)
        || keyFields.compare(m_lookupCache->KeyFields(), Qt::CaseInsensitive) != 0)
        return inherited::Lookup(keyFields, keyValues, resultFields);
    if (m_lookupKeyCache->FindRecord(keyValues))
        return Null();
    const int slot = m_lookupCache->AddField(resultFields);
    LookupRecord *record = m_lookupCache->FindRecord(keyValues);
    if (record) {
        const Variant cached = VarArrayGet(record->Value, slot);
        if (!cached.isEmpty())
            return cached;
    }
    // The key comes with the result, so that a row whose result is Null is told from no row.
    const Variant row = inherited::Lookup(keyFields, keyValues, keyFields + u';' + resultFields);
    // A row being edited answers with values that are not saved and may be cancelled.
    const bool keep = State() != dsEdit && State() != dsInsert;
    if (row.isNull()) {
        if (keep)
            m_lookupKeyCache->AddValue(keyValues);
        return Null();
    }
    const std::vector<Variant> elements = keyElements(row);
    const Variant value = keyValueOf(
        std::vector<Variant>(elements.begin() + m_lookupCache->KeyCount(), elements.end()));
    if (!keep)
        return value;
    if (!record) {
        record = m_lookupCache->AddValue(keyValues);
        record->Value
            = VarArrayOf(std::vector<Variant>(std::size_t(m_lookupCache->FieldNames()->Count())));
    }
    VarArrayPut(record->Value, value, slot);
    return value;
}

bool TKIVZeosSPList::LookupLocate(QString &keyFields, Variant &keyValues, TLocateOptions)
{
    return setLookupParams(keyFields, keyValues) > 0;
}

int TKIVZeosSPList::setLookupParams(QString &keyFields, Variant &keyValues)
{
    const QStringList names = keyFields.split(u';');
    const std::vector<Variant> values = keyElements(keyValues);
    const qsizetype available = std::min(names.size(), qsizetype(values.size()));
    qsizetype used = 0;
    while (Params()->Count() > 0 && used < available) {
        TParam *param = Params()->FindParam(names[used].trimmed());
        if (!param)
            break;
        const Variant &value = values[std::size_t(used)];
        const TFieldType type = ValueFieldType(value, ftUnknown);
        if (type != ftUnknown && param->DataType() != ftUnknown && param->DataType() != type)
            param->SetDataType(type);
        param->SetValue(value);
        ++used;
    }
    keyFields = names.mid(used).join(u';');
    if (!keyValues.isArray() || used == 0)
        return int(used);
    const std::vector<Variant> usedValues(values.begin(), values.begin() + used);
    const std::vector<Variant> rest(values.begin() + used, values.end());
    keyValues = rest.empty() ? Variant() : keyValueOf(rest);
    const Variant current = VarArrayOf(std::span<const Variant>(usedValues));
    if (!m_lookupParamValues.isEmpty() && sameKeyValues(current, m_lookupParamValues))
        return int(used);
    m_lookupParamValues = current;
    if (TListDesc *list = GetListDesc(); list && list->LookupCache())
        list->LookupCache()->Clear();
    ClearDataCaches();
    if (Active()) {
        Close();
        Open();
    }
    return int(used);
}

// ---- Batch updates ----------------------------------------------------------------------------

void TKIVZeosSPList::SetBatchUpdate(bool batchUpdate)
{
    const bool was = m_batchUpdate;
    m_batchUpdate = batchUpdate;
    if (batchUpdate)
        return;
    m_batchWrites = 0;
    if (was && AfterBatchUpdate)
        AfterBatchUpdate(this);
    Requery();
}

} // namespace kiv
