#pragma once

#include "foundation/tcoobject.h"
#include "foundation/tobjectstringlist.h"
#include "platform/classes/weakref.h"

namespace kiv {

class TDataSet;
class TStrings;

// One script source: the rows of a data set with the fields "ROOTID" (the script's name) and
// "SCRIPT" (its text). The data set is held weakly; a source whose data set is gone has no
// scripts.
class TScriptDataSet : public TCoObject
{
    KIV_CLASS(TScriptDataSet, TCoObject)

public:
    TDataSet *DataSet() const { return m_dataSet.get(); }
    // Reads the rows while the data set is closed, or once when it was open from the start: an
    // open one is not read again.
    void LoadScripts();
    // The lines filed under the name (case-insensitive), or nil.
    TStrings *FindScript(const QString &name);
    // The lines joined, or empty.
    QString ScriptText(const QString &name);
    int ScriptCount() const { return m_scripts.Count(); }
    // The loaded scripts in their sorted name order (case-insensitive).
    QString ScriptName(int index) const { return m_scripts.Get(index); }
    TStrings *ScriptAt(int index) const;

protected:
    explicit TScriptDataSet(TDataSet *dataSet);

private:
    WeakRef<TDataSet> m_dataSet;
    TObjectStringList m_scripts;
    bool m_read = false;
};

} // namespace kiv
