/*
 * Caches the scripts of a data set by name. FindScript, and through it ScriptText, calls
 * LoadScripts first, which opens a closed data set and rebuilds the list; while the data set stays
 * open, later calls use the cache. ScriptAt does not load by itself.
 */
#include "script/hosting/tscriptdataset.h"

#include "platform/classes/tstringlist.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

using namespace Qt::StringLiterals;

namespace kiv {

TScriptDataSet::TScriptDataSet(TDataSet *dataSet)
    : m_dataSet(dataSet)
{
    m_scripts.SetOwnsObjects(true);
    m_scripts.SetCaseSensitive(false);
    m_scripts.SetSorted(true);
}

void TScriptDataSet::LoadScripts()
{
    TDataSet *dataSet = m_dataSet.get();
    // A data set registered while open is read once as it stands.
    if (!dataSet || (dataSet->Active() && m_read))
        return;
    // The list owns its line lists, so pointers that FindScript gave out earlier end here.
    m_scripts.Clear();
    if (!dataSet->Active())
        dataSet->Open();
    // Set before the field check, so an open data set without the fields is not tried again.
    m_read = true;
    TField *name = dataSet->FindField(u"ROOTID"_s);
    TField *text = dataSet->FindField(u"SCRIPT"_s);
    if (!name || !text)
        return;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        // The first row of a name stays.
        int index = 0;
        // Names compare without case: of the rows "Main" and "MAIN" the second is skipped.
        if (m_scripts.Find(name->AsString(), index))
            continue;
        TStringList *lines = TStringList::Create();
        m_scripts.AddObject(name->AsString(), lines);
        lines->SetText(text->AsString());
    }
}

TStrings *TScriptDataSet::FindScript(const QString &name)
{
    LoadScripts();
    return static_cast<TStrings *>(m_scripts.FindObject(name));
}

TStrings *TScriptDataSet::ScriptAt(int index) const
{
    return static_cast<TStrings *>(m_scripts.Objects(index));
}

QString TScriptDataSet::ScriptText(const QString &name)
{
    TStrings *lines = FindScript(name);
    return lines ? lines->Text() : QString();
}

} // namespace kiv
