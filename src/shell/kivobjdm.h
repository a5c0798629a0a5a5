#pragma once

#include <QString>

namespace kiv {

class TDataSet;
class TField;

// What an object window is built from: the current object's list, its panel script and its
// form script, read from the object table's row.
struct TObjIdentifiers
{
    QString ListID;
    QString PanelScriptID;
    QString ScriptID;

    bool operator==(const TObjIdentifiers &) const = default;
};

// The parent of the rows that stand for the access-rights elements.
inline constexpr int kAccessElementsParentID = -300000;

// "OBJLISTID", "PANELSCRIPTID" and "SCRIPTID" of the current row; a missing column reads empty,
// and the list only when `withList` (the content is shown, or a hold is on).
TObjIdentifiers ReadObjIdentifiers(TDataSet *dataSet, bool withList);
// What the window remembers for the row: the read identifiers, except under the access-rights
// parent ("PARENTID" -300000; a value that is no integer reads 0), which always shows the
// elements' list and panel without a form script.
TObjIdentifiers RememberedObjIdentifiers(TDataSet *dataSet, const TObjIdentifiers &read);

// A panel script name with exactly one leading "." opens the object in a window of its own; two
// dots are an ordinary name.
bool OpensOwnWindow(const QString &panelScriptID);
// What a row builds: its form (list and form script) and its panel (list and panel script).
struct TObjBuild
{
    bool HasForm = false;
    bool HasPanel = false;
};
TObjBuild ObjBuildOf(const TObjIdentifiers &ids);
// Only the tables of these data modules rebuild their window: "CardsDM", "CardAttrsDM", and
// "TreeDM" when a root owns it.
bool RebuildsWindow(const QString &ownerName, bool ownerOwnedByRoot);

// The permission column of that name ("DA", "EA", "IA") in the data set or, when absent there,
// in its masters up the chain; nil when none has it.
TField *FindPermissionField(TDataSet *dataSet, const QString &name);
// An action is visible when its permission is true; without a column it is.
bool PermissionAllows(TField *field);

} // namespace kiv
