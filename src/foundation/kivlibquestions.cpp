// kivlib: the confirmation question, dependent lookups and the application's component hooks.
#include "foundation/kivlib.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/ui/messagebox.h"

namespace kiv {

// Every result other than mrYes counts as a refusal.
bool ConfirmYesNo(const QString &text)
{
    return MessageDlg(text, mtConfirmation, TMsgDlgButtons {mbYes, mbNo}) == mrYes;
}

void RecalcDependentLookups(TField *field)
{
    // A nil field and a field outside any data set both end in the return below.
    TDataSet *dataSet = field ? field->DataSet() : nullptr;
    if (!dataSet)
        return;
    const QString name = field->FieldName();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField *lookup = dataSet->Fields(i);
        // KeyFields is read as a ";"-list, so the name must match a whole item, case ignored: "id"
        // is found in "ID;CODE", not in "IDX".
        if (lookup->FieldKind() == fkLookup && InList(name, lookup->KeyFields()))
            dataSet->RecalcLookupField(lookup);
    }
}

namespace {

// Null while nobody observes; both notifying functions then do nothing.
TComponentNotifyObserver g_notifyObserver = nullptr;

} // namespace

void NotifyComponentAttached(TComponent *component)
{
    if (g_notifyObserver)
        g_notifyObserver(component, true);
}

void NotifyComponentDetached(TComponent *component)
{
    if (g_notifyObserver)
        g_notifyObserver(component, false);
}

void SetComponentNotifyObserver(TComponentNotifyObserver observer)
{
    // There is one slot: a new observer replaces the former one, and null ends the observing.
    g_notifyObserver = observer;
}

} // namespace kiv
