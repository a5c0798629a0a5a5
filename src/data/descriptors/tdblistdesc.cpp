/*
 * Builds a database list's table, parameters, statements and default search from one
 * specification, and keeps its alias and table in step. SetupFromSpec stores the statements, then
 * peels markers off the extra text in a fixed order: order-by, Oracle procedure, then all-rows or
 * default filter. Table names are resolved in the current alias, so the alias has to be set before
 * the name. PrepareStatements later turns numbered statement parameters into named ones.
 */
#include "data/descriptors/tdblistdesc.h"

#include "data/connections/tkivaliaslist.h"
#include "env/databasekind.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/core/clock.h"
#include "platform/core/datetimetext.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

const QString setupAliasName = u"  SETUP  "_s;
const QString mainAliasName = u"KIV"_s;
const QString procedureKey = u"ORAPROC=("_s;
// Longest text kept of a procedure's arguments and of the result table names.
constexpr int maxPartLength = 999;
// Day counts beyond this many digits would overflow; they already reach before the first date.
constexpr int maxDayDigits = 7;

// The first comma-separated element, taken off `list` with its comma.
QString takeFirstElement(QString &list)
{
    // "A,B,C" gives "A" and leaves "B,C". Without a comma the whole text is taken and the list
    // becomes empty.
    const qsizetype comma = list.indexOf(u',');
    QString first = comma < 0 ? list : list.left(comma);
    list = comma < 0 ? QString() : list.mid(comma + 1);
    return first;
}

} // namespace

void TDBListDesc::describe(ClassBuilder<TDBListDesc> &c)
{
    c.implements<ISearchObjects>();
    c.prop(u"AliasID"_s, &TDBListDesc::AliasID, &TDBListDesc::SetAliasID);
    c.prop(u"ListKey"_s, &TDBListDesc::ListKey, &TDBListDesc::SetListKey);
    c.prop(u"Params"_s, &TDBListDesc::Params);
    c.prop(u"PrimaryFields"_s, &TDBListDesc::PrimaryFields, &TDBListDesc::SetPrimaryFields);
    c.prop(u"TableName"_s, &TDBListDesc::TableName, &TDBListDesc::SetTableName);
    c.prop(u"DeleteSQL"_s, &TDBListDesc::DeleteSQL, &TDBListDesc::SetDeleteSQL);
    c.prop(u"InsertSQL"_s, &TDBListDesc::InsertSQL, &TDBListDesc::SetInsertSQL);
    c.prop(u"ModifySQL"_s, &TDBListDesc::ModifySQL, &TDBListDesc::SetModifySQL);
    c.prop(u"TempTableNames"_s, &TDBListDesc::TempTableNames, &TDBListDesc::SetTempTableNames);
    c.prop(u"FilterParamType"_s, &TDBListDesc::FilterParamType, &TDBListDesc::SetFilterParamType);
    c.prop(u"OrderParamType"_s, &TDBListDesc::OrderParamType, &TDBListDesc::SetOrderParamType);
    c.prop(u"OrderBy"_s, &TDBListDesc::OrderBy, &TDBListDesc::SetOrderBy);
    c.prop(u"ExecName"_s, &TDBListDesc::ExecName, &TDBListDesc::SetExecName);
}

void TDBListDesc::Init()
{
    TDataSetDesc::Init();
    m_searchObjects.reset(TKIVSearchObjects::Create(this, TKIVSearchObject::classInfo()));
    // No table is set yet, so AliasChanged has none to move here.
    SetAliasID(mainAliasName);
}

void TDBListDesc::runDestruction()
{
    // The search objects were created with this descriptor as owner, so they go before the base
    // teardown.
    m_searchObjects.reset();
    TDataSetDesc::runDestruction();
}

TFieldDescList *TDBListDesc::CreateProps()
{
    return TDBPropDescList::Create(this, TDBPropDesc::classInfo());
}

TAliasDesc *TDBListDesc::AliasDesc() const
{
    // An alias of another class reads as none, so callers need only the null check.
    TDBAliasDesc *alias = TDataSetDesc::AliasDesc();
    return alias && alias->InheritsFrom(TAliasDesc::classInfo()) ? static_cast<TAliasDesc *>(alias)
                                                                 : nullptr;
}

QString TDBListDesc::AliasID() const
{
    TAliasDesc *alias = AliasDesc();
    return alias ? alias->GetName() : QString();
}

void TDBListDesc::SetAliasID(const QString &name)
{
    TKIVAliasList *list = AliasListOf(nullptr);
    // An empty name and the setup name both stand for the first alias of the list.
    if (name.isEmpty() || name == setupAliasName)
        SetAlias(list->AliasAt(0));
    else
        SetAlias(list->FindAlias(name));
}

void TDBListDesc::SetAlias(TAliasDesc *alias)
{
    SetAliasDesc(alias);
    AliasChanged();
}

// Carries the table over by name: the new alias is asked for a table called the same. Without an
// alias only the table is cleared, through the base setter.
void TDBListDesc::AliasChanged()
{
    TAliasDesc *alias = AliasDesc();
    if (!alias)
        TDataSetDesc::SetTableDesc(nullptr);
    else if (TTableDesc *table = TableDesc())
        SetTableDesc(alias->Tables()->ForceTable(table->GetName()));
}

TTableDesc *TDBListDesc::TableDesc() const
{
    TDBObjectDesc *table = TDataSetDesc::TableDesc();
    return table && table->InheritsFrom(TTableDesc::classInfo()) ? static_cast<TTableDesc *>(table)
                                                                 : nullptr;
}

void TDBListDesc::SetTableDesc(TTableDesc *table)
{
    TDataSetDesc::SetTableDesc(table);
    // The alias follows the table, so a null table clears the alias too.
    SetAliasDesc(table ? table->GetAliasDesc() : nullptr);
}

QString TDBListDesc::TableName() const
{
    TTableDesc *table = TableDesc();
    return table ? table->GetName() : QString();
}

void TDBListDesc::SetTableName(const QString &name)
{
    TAliasDesc *alias = AliasDesc();
    // The base setter is used so that an empty name clears the table but keeps the alias.
    TDataSetDesc::SetTableDesc(
        alias && !name.isEmpty() ? alias->Tables()->ForceTable(name) : nullptr);
}

QStringList TDBListDesc::Indexes() const
{
    QStringList names;
    if (TTableDesc *table = TableDesc()) {
        for (int i = 0; i < table->Indexes()->Count(); ++i)
            names << static_cast<TNamedCollectionItem *>(table->Indexes()->Items(i))->GetName();
    }
    return names;
}

void TDBListDesc::SetPrimaryFields(const QString &text)
{
    // An empty text does not wipe fields already set. The index is looked up only when a table is
    // present, so set the table first.
    if (text.isEmpty() && !m_primaryFields.isEmpty())
        return;
    m_primaryFields = text;
    TTableDesc *table = TableDesc();
    if (table && !text.isEmpty())
        m_primaryIndex = table->Indexes()->ForceItem(text);
}

// The spec "ORDERS :FILTER,:ORDER" gives the table ORDERS and the parameters ":FILTER,:ORDER";
// without a blank the parameters are cleared. Each step below cuts its own piece out of
// m_extraParams, and the later tests look at what is left, so their order matters.
void TDBListDesc::SetupFromSpec(const QString &spec, const QString &insertSQL,
    const QString &modifySQL, const QString &deleteSQL, const QString &paramText)
{
    const qsizetype blank = spec.indexOf(u' ');
    if (blank < 0) {
        SetTableName(spec.trimmed());
        m_params.clear();
    } else {
        SetTableName(spec.left(blank).trimmed());
        m_params = spec.mid(blank).trimmed();
    }
    if (TableName() == GetName() && AliasID().isEmpty())
        SetAliasID(mainAliasName);
    m_insertSQL = insertSQL;
    m_modifySQL = modifySQL;
    m_deleteSQL = deleteSQL;
    m_extraParams = paramText;
    // "ORD=(*NAME)" gives the order NAME and an input-output order parameter; without the star the
    // parameter type stays as it was.
    if (ExtractParenParam(u"ORD=("_s, m_extraParams, m_orderBy) && m_orderBy.startsWith(u'*')) {
        m_orderBy.remove(0, 1);
        m_orderParamType = ptInputOutput;
    }
    m_execName.clear();
    // Has to come after the table name and the three statements are stored, because it rewrites
    // them in place.
    if (IsOracle() && m_extraParams.contains(procedureKey))
        applyOracleProcedure();
    // A leading star discards the rest of the text, so a "~" filter behind it is not read.
    if (m_extraParams.startsWith(u'*')) {
        m_allRowsMarker = true;
        m_extraParams.clear();
    } else if (const qsizetype open = m_extraParams.indexOf(u'~'); open >= 0) {
        // "~A=1;note~" gives the filter "A=1" and the extra text "note". Without a closing "~" the
        // filter runs to the end.
        const qsizetype close = m_extraParams.indexOf(u'~', open + 1);
        const QString filter = close < 0 ? m_extraParams.mid(open + 1)
                                         : m_extraParams.mid(open + 1, close - open - 1);
        m_extraParams.remove(open, close < 0 ? m_extraParams.size() - open : close - open + 1);
        const qsizetype semicolon = filter.indexOf(u';');
        m_defaultFilter = semicolon < 0 ? filter : filter.left(semicolon);
        m_defaultFilterExtra = semicolon < 0 ? QString() : filter.mid(semicolon + 1);
        AddDefaultSearch(m_defaultFilter, m_defaultFilterExtra);
    }
}

// Precondition: the key is present, as the caller has checked. With the table ORDERS,
// "ORAPROC=(SCH/T1,S1,S2,S3)" gives the table SCH.ORDERS and the result table T1, then S1, S2 and
// S3 go to the insert, modify and delete statements in that order.
void TDBListDesc::applyOracleProcedure()
{
    const qsizetype start = m_extraParams.indexOf(procedureKey);
    const qsizetype inside = start + procedureKey.size();
    // The first ")" ends the argument; without one it runs to the end of the text.
    qsizetype close = m_extraParams.indexOf(u')', inside);
    if (close < 0)
        close = m_extraParams.size();
    QString rest = m_extraParams.mid(inside, close - inside);
    m_extraParams.remove(start, std::min(close + 1, m_extraParams.size()) - start);

    QString first = takeFirstElement(rest);
    if (!first.isEmpty()) {
        if (const qsizetype slash = first.indexOf(u'/'); slash >= 0) {
            m_tempTableNames = first.mid(slash + 1).left(maxPartLength);
            first.truncate(slash);
        }
        // "S" is put before the current table name, ".T" gives T alone, and "S.T" replaces the
        // name.
        if (!first.contains(u'.'))
            SetTableName(first + u'.' + TableName());
        else if (first.startsWith(u'.'))
            SetTableName(first.mid(1));
        else
            SetTableName(first);
    }
    const bool plainSchema = !first.isEmpty() && !first.contains(u'.');
    // `rest` shrinks with each call and is tested anew each time. With "SCH,S1" the insert takes
    // S1, and the later statements fall back to SCH. With neither a schema left nor a plain first
    // one, the statement stays as it is.
    auto convert = [&](QString &statement) {
        if (!rest.isEmpty()) {
            ConvertExecToCall(statement, rest);
        } else if (plainSchema) {
            // A copy, because ConvertExecToCall uses up its schema list and the next statement may
            // need the same one.
            QString only = first;
            ConvertExecToCall(statement, only);
        }
    };
    convert(m_insertSQL);
    convert(m_modifySQL);
    // The new name already has a qualifier, so this branch skips the fall back to the first
    // schema. With `rest` empty the name is kept: "EXEC FP_ITEM_D :1" becomes "CALL ITEM.FP_D
    // (:1)".
    if (m_deleteSQL.contains(u" FP_ITEM_D "_s)) {
        m_deleteSQL.replace(u" FP_ITEM_D "_s, u" ITEM.FP_D "_s);
        ConvertExecToCall(m_deleteSQL, rest);
    } else {
        convert(m_deleteSQL);
    }
}

// The key includes its opening parenthesis, so the depth starts at 1 and nested pairs are counted.
// With the key "ORD=(", the text "ORD=(F(A),B) X" gives "F(A),B" and leaves " X". A missing close
// takes all to the end; a missing key returns false and changes neither string.
bool TDBListDesc::ExtractParenParam(const QString &key, QString &text, QString &value)
{
    const qsizetype start = text.indexOf(key);
    if (start < 0)
        return false;
    const qsizetype inside = start + key.size();
    qsizetype pos = inside;
    for (int depth = 1; pos < text.size(); ++pos) {
        if (text.at(pos) == u'(')
            ++depth;
        else if (text.at(pos) == u')' && --depth == 0)
            break;
    }
    value = text.mid(inside, pos - inside);
    text.remove(start, std::min(pos + 1, text.size()) - start);
    return true;
}

// "EXEC ADD_ITEM :1,:2;" with the schemas "S1,S2" becomes "CALL S1.ADD_ITEM (:1,:2)" and leaves
// "S2" for the next statement. Text from the first semicolon on is dropped, and a call without
// arguments gets no parentheses.
void TDBListDesc::ConvertExecToCall(QString &statement, QString &schemas)
{
    if (const qsizetype semicolon = statement.indexOf(u';'); semicolon >= 0)
        statement.truncate(semicolon);
    const qsizetype exec = statement.indexOf(u"EXEC "_s);
    if (exec < 0) {
        // A statement without EXEC still uses up its schema, so that the statements after it get
        // their own.
        takeFirstElement(schemas);
        return;
    }
    statement.replace(exec, 4, u"CALL"_s);
    // Both words have four letters, so the name starts five characters on, before and after the
    // replacement.
    const qsizetype nameStart = exec + 5;
    qsizetype blanks = nameStart;
    while (blanks < statement.size() && statement.at(blanks) == u' ')
        ++blanks;
    statement.remove(nameStart, blanks - nameStart);
    const qsizetype nameEnd = statement.indexOf(u' ', nameStart);
    const QString name = statement.mid(nameStart, nameEnd < 0 ? -1 : nameEnd - nameStart);
    if (nameEnd >= 0)
        statement = statement.left(nameEnd + 1) + u'('
            + statement.mid(nameEnd + 1).left(maxPartLength) + u')';
    if (schemas.isEmpty())
        return;
    const QString schema = takeFirstElement(schemas);
    // "S" gives S.NAME, ".P" gives P, "S.P" replaces the whole name, and an empty element leaves
    // it.
    QString qualified = name;
    if (!schema.isEmpty() && !schema.contains(u'.'))
        qualified = schema + u'.' + name;
    else if (schema.startsWith(u'.'))
        qualified = schema.mid(1);
    else if (!schema.isEmpty())
        qualified = schema;
    // The parentheses were added behind the name, so its start and length still hold.
    statement.replace(nameStart, name.size(), qualified);
}

// A macro is "@", an optional day count, an optional M, Q or Y, and one separator that is
// swallowed. On 20 May "@7." becomes the quoted date of 13 May and "@M." that of 1 May.
QString TDBListDesc::ExpandDateMacros(const QString &text, TDateTime today)
{
    QString result = text;
    today = DateOf(today);
    // The inserted date contains no "@", so each pass removes one and the loop ends.
    for (qsizetype at = result.indexOf(u'@'); at >= 0; at = result.indexOf(u'@')) {
        qsizetype pos = at + 1;
        int days = 0;
        for (int digits = 0; pos < result.size() && result.at(pos).isDigit(); ++pos) {
            // Digits past the limit are not counted but still skipped, so they do not stay in the
            // text.
            if (++digits <= maxDayDigits)
                days = days * 10 + result.at(pos).digitValue();
        }
        TDateTime date = today - days;
        if (pos < result.size()) {
            const QChar unit = result.at(pos);
            TDateTime start = date;
            if (unit == u'M')
                start = StartOfTheMonth(today);
            else if (unit == u'Q')
                start = StartOfTheQuarter(today);
            else if (unit == u'Y')
                start = StartOfTheYear(today);
            if (unit == u'M' || unit == u'Q' || unit == u'Y') {
                // The earlier date wins: on 20 May "@5M" gives 1 May, not 15 May, while "@30M"
                // gives 20 April.
                date = std::min(date, start);
                ++pos;
            }
        }
        // No date literal before the first day of the calendar.
        date = std::max(date, EncodeDate(1, 1, 1));
        // The separator; a macro that ends the text has none to take.
        if (pos < result.size())
            ++pos;
        result.replace(at, pos - at, u'\'' + FormatDateTime(u"yyyy-mm-dd"_s, date) + u'\'');
    }
    return result;
}

void TDBListDesc::AddDefaultSearch(const QString &filter, const QString &extra)
{
    TKIVSearchObject *search = m_searchObjects->Add();
    m_searchObjects->SetDefaultSearchCount(1);
    // Macros are resolved once, at this call; m_defaultFilter keeps the unexpanded text.
    search->SetFilterText(ExpandDateMacros(filter, Clock::current().now()));
    search->SetDisplayText(extra);
    search->SetCurrent(true);
    search->SetFixed(true);
}

// A field's Tag is its parameter number. Tag 3 on the field PRICE turns ":3," into ":PRICE," and
// ":-3)" into ":OLD_PRICE)". Fields without a component or with a tag of zero or less are skipped.
void TDBListDesc::PrepareStatements()
{
    if (m_statementsPrepared)
        return;
    QString *statements[] = {&m_insertSQL, &m_modifySQL, &m_deleteSQL};
    // Gives a parameter at the very end of a statement a terminator to match; the last loop takes
    // it off again.
    for (QString *statement : statements)
        statement->append(u';');
    TFieldDescList *props = TDataSetDesc::Props();
    for (int i = 0; i < props->Count(); ++i) {
        auto *prop = static_cast<TFieldDesc *>(props->Items(i));
        TCoItemComponent *component = prop->itemComponentIfAny();
        const int tag = component ? int(component->Tag()) : 0;
        if (tag <= 0)
            continue;
        const QString number = QString::number(tag);
        const QString &name = prop->GetName();
        for (QString *statement : statements) {
            // Matching the terminator as well keeps ":1" from hitting the start of ":12".
            for (const QChar terminator : {u';', u',', u' ', u')'}) {
                statement->replace(u':' + number + terminator, u':' + name + terminator);
                statement->replace(u":-"_s + number + terminator, u":OLD_"_s + name + terminator);
            }
        }
    }
    for (QString *statement : statements)
        statement->chop(1);
    m_statementsPrepared = true;
}

// "T1/T2" gives T1 for index 0 and T2 for 1; an index outside the names gives an empty text.
// TZSPExec tests index 0 to choose between a plain call and a select.
QString TDBListDesc::GetTempTableName(int index) const
{
    const QStringList names = m_tempTableNames.split(u'/');
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void TDBListDesc::AssignTo(TPersistent *dest)
{
    // The target's type picks the value: a string field or parameter gets the list's name, an
    // integer one its key. Other types and targets, null included, stay ftUnknown or unmatched and
    // go to the base class.
    TFieldType type = ftUnknown;
    if (dest && dest->InheritsFrom(TField::classInfo()))
        type = static_cast<TField *>(dest)->DataType();
    else if (dest && dest->InheritsFrom(TParam::classInfo()))
        type = static_cast<TParam *>(dest)->DataType();
    if (type == ftString || type == ftInteger) {
        const Variant value = type == ftString ? Variant(GetName()) : Variant(m_listKey);
        if (dest->InheritsFrom(TField::classInfo()))
            static_cast<TField *>(dest)->SetAsVariant(value);
        else
            static_cast<TParam *>(dest)->SetValue(value);
        return;
    }
    TDataSetDesc::AssignTo(dest);
}

} // namespace kiv
