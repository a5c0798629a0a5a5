/*
 * Turns short row descriptions into in-memory tables, loads the list registry from them and builds
 * data sets that carry a list control. Lists and field properties each pass through a temporary
 * table in the column layout declared at the top, with omitted property columns filled from
 * defaults. A data set made here comes back closed and its control unbound, so a test calls
 * SetDescByName before opening it.
 */
#include "data/listcontrolfixture.h"

#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"

#include <set>

namespace kiv::listctltest {

namespace {

// loadLists fills its rows by position, so a change of the order here must be repeated there.
const std::vector<Column> kListColumns {{u"ROOTID"_s, ftString}, {u"NAME"_s, ftString},
    {u"COMPONENTNAME"_s, ftString}, {u"TABLENAME"_s, ftString}, {u"ALIASID"_s, ftString}};

// The columns the property reader needs, with the value a row has when it names none.
const std::vector<std::pair<Column, Variant>> kPropColumns {{{u"ROOTID"_s, ftString}, Variant()},
    {{u"FIELDNAME"_s, ftString}, Variant()}, {{u"LINKLISTID"_s, ftString}, Variant()},
    {{u"LINKID"_s, ftString}, Variant()}, {{u"SEARCH"_s, ftBoolean}, false},
    {{u"DISPLAYFORMAT"_s, ftString}, Variant()}, {{u"EDITFORMAT"_s, ftString}, Variant()},
    {{u"VISIBLE"_s, ftBoolean}, true}, {{u"PROPERTYVISIBLE"_s, ftBoolean}, Variant()},
    {{u"DISPLAYWIDTH"_s, ftInteger}, 0}, {{u"NAME"_s, ftString}, Variant()},
    {{u"DISPLAYLABEL"_s, ftString}, Variant()}, {{u"HINT"_s, ftString}, Variant()},
    {{u"SELFFIELDNAME"_s, ftString}, Variant()}, {{u"PARENTFIELDNAME"_s, ftString}, Variant()},
    {{u"PARAMNAME"_s, ftString}, Variant()}, {{u"DEFAULTVALUE"_s, ftString}, Variant()},
    {{u"REQUIRED"_s, ftBoolean}, false}, {{u"INDEX"_s, ftInteger}, Variant()},
    {{u"TAG"_s, ftInteger}, Variant()}, {{u"LISTIDFIELDNAME"_s, ftString}, Variant()},
    {{u"NEXTFIELDNAME"_s, ftString}, Variant()}, {{u"KEYFIELDS"_s, ftString}, Variant()},
    {{u"LOOKUPKEYFIELDS"_s, ftString}, Variant()}, {{u"CUSTOMFIELD"_s, ftBoolean}, Variant()}};

} // namespace

KivListControls::KivListControls()
{
    // Member initialisers run before this body, so lookups already exists.
    RootEnv()->SetDataSets(lookups);
}

KivListControls::~KivListControls()
{
    // The data sets go before the registry, so that no list control outlives its data set's
    // owner by accident of order.
    m_owner.reset();
}

void KivListControls::loadLists(const std::vector<std::pair<QString, QString>> &names)
{
    std::vector<std::vector<Variant>> rows;
    // The name serves as both ROOTID and TABLENAME: DOCS gives DOCS, its caption, an empty
    // component name, DOCS and MAIN.
    for (const auto &[name, caption] : names)
        rows.push_back({name, caption, Variant(), name, u"MAIN"_s});
    // The counter is shared with loadProps, which keeps table names distinct: Lists1, then
    // Fields2.
    DescLists()->LoadListsFrom(table(u"Lists%1"_s.arg(++m_tables), kListColumns, rows));
}

void KivListControls::loadProps(const std::vector<PropRow> &rows)
{
    std::vector<Column> columns;
    for (const auto &[column, value] : kPropColumns)
        columns.push_back(column);
    std::vector<std::vector<Variant>> values;
    for (const PropRow &row : rows) {
        std::vector<Variant> line;
        for (const auto &[column, value] : kPropColumns) {
            // Names are looked up exactly as spelled in kPropColumns; a key in row.values that
            // matches no column there is silently dropped. ROOTID and FIELDNAME come from the
            // row's own members, whatever the map says.
            const auto given = row.values.find(column.name);
            if (column.name == u"ROOTID"_s)
                line.push_back(row.list);
            else if (column.name == u"FIELDNAME"_s)
                line.push_back(row.field);
            else
                line.push_back(given != row.values.end() ? given->second : value);
        }
        values.push_back(line);
    }
    DescLists()->LoadPropsFrom(table(u"Fields%1"_s.arg(++m_tables), columns, values));
    // Runs after the rows are loaded, since links are resolved from them.
    DescLists()->ResolveLinks();
}

TListDataSet *KivListControls::listDataSet(
    const QString &name, const std::vector<Column> &columns, const QString &suffix)
{
    TListDataSet *dataSet = TListDataSet::Create(owner());
    dataSet->SetName(name);
    for (const Column &column : columns)
        dataSet->FieldDefs()->Add(column.name, column.type, column.type == ftString ? 40 : 0);
    dataSet->listControl = track(TTestListControl::Create(dataSet, suffix));
    return dataSet;
}

void KivListControls::addRow(TDataSet *dataSet, const std::vector<Variant> &values)
{
    // By the definitions' order: the list's properties may have moved the fields.
    dataSet->Append();
    for (size_t i = 0; i < values.size(); ++i) {
        // A skipped value leaves the field as Append filled it, so a null passed here does not
        // erase a default. The list must not be longer than the field definitions.
        if (!values[i].isEmpty() && !values[i].isNull())
            dataSet->FieldByName(dataSet->FieldDefs()->Items(int(i))->Name())->SetValue(values[i]);
    }
    dataSet->Post();
}

} // namespace kiv::listctltest
