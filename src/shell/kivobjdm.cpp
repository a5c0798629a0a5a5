/*
 * Holds the rules that decide what an object row shows: its identifiers, what is built from them,
 * which window opens or rebuilds, and which permission applies. The functions keep no state, and
 * each works only from its arguments.
 */
#include "shell/kivobjdm.h"

#include "foundation/kivlib.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

QString columnText(TDataSet *dataSet, const QString &name)
{
    // A nil data set, a missing column and a null value all give the same empty text.
    TField *field = dataSet ? dataSet->FindField(name) : nullptr;
    return field && !field->IsNull() ? field->AsString() : QString();
}

} // namespace

TObjIdentifiers ReadObjIdentifiers(TDataSet *dataSet, bool withList)
{
    TObjIdentifiers ids;
    if (withList)
        ids.ListID = columnText(dataSet, u"OBJLISTID"_s);
    ids.PanelScriptID = columnText(dataSet, u"PANELSCRIPTID"_s);
    ids.ScriptID = columnText(dataSet, u"SCRIPTID"_s);
    return ids;
}

TObjIdentifiers RememberedObjIdentifiers(TDataSet *dataSet, const TObjIdentifiers &read)
{
    bool isNumber = false;
    // Empty or non-numeric text fails the conversion, so such a row keeps its read identifiers.
    const int parentID = columnText(dataSet, u"PARENTID"_s).trimmed().toInt(&isNumber);
    if (!isNumber || parentID != kAccessElementsParentID)
        return read;
    // The empty form script makes ObjBuildOf answer panel only, and the two leading dots keep
    // OpensOwnWindow false.
    return {u"фп_справочник"_s, u"..ЭлементыДоступа"_s, QString()};
}

bool OpensOwnWindow(const QString &panelScriptID)
{
    return panelScriptID.startsWith(u'.') && !panelScriptID.startsWith(u".."_s);
}

TObjBuild ObjBuildOf(const TObjIdentifiers &ids)
{
    // Both parts need the list: a row with both scripts but no list builds nothing.
    return {!ids.ListID.isEmpty() && !ids.ScriptID.isEmpty(),
        !ids.ListID.isEmpty() && !ids.PanelScriptID.isEmpty()};
}

bool RebuildsWindow(const QString &ownerName, bool ownerOwnedByRoot)
{
    // Component names match in any letter case.
    const auto is = [&ownerName](const QString &name) {
        return ownerName.compare(name, Qt::CaseInsensitive) == 0;
    };
    if (is(u"CardsDM"_s) || is(u"CardAttrsDM"_s))
        return true;
    return is(u"TreeDM"_s) && ownerOwnedByRoot;
}

TField *FindPermissionField(TDataSet *dataSet, const QString &name)
{
    // Data sources refuse to be linked in a ring, so the chain ends.
    for (TDataSet *at = dataSet; at;) {
        // The nearest data set wins: a column found here hides one of the same name in a master,
        // even when its value is null.
        if (TField *field = at->FindField(name))
            return field;
        TDataSource *master = at->DataSource();
        at = master ? master->DataSet() : nullptr;
    }
    return nullptr;
}

bool PermissionAllows(TField *field)
{
    return FieldAsBool(field, true);
}

} // namespace kiv
