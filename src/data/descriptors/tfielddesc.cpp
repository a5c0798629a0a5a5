/*
 * Passes a field descriptor's change on to the active data sets behind its field controls, first
 * gathering them and then sending the event.
 */
#include "data/descriptors/tfielddesc.h"

#include "data/bindings/tfieldcontrol.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/weakref.h"

#include <vector>

namespace kiv {

void TFieldDesc::NotifyControls(FieldNotifyKind kind, std::intptr_t info)
{
    const TDataEvent event
        = kind == FieldNotifyKind::LayoutChange ? deLayoutChange : deDataSetChange;
    // Collected first: a handler of the event may free controls or data sets.
    std::vector<WeakRef<TDataSet>> targets;
    TObjectControls *controls = ObjectControlsIfMade();
    for (int i = 0; controls && i < controls->Count(); ++i) {
        auto *control = AsClassOrNil<TFieldControl>(controls->GetControl(i));
        TDataSet *dataSet = control ? control->GetDataSet() : nullptr;
        if (dataSet && dataSet->Active())
            targets.emplace_back(dataSet);
    }
    // A data set freed by an earlier event reads as nil and is skipped. One bound through two
    // controls is listed twice and gets the event twice.
    for (const WeakRef<TDataSet> &target : targets) {
        if (TDataSet *dataSet = target.get())
            DataSetDataEvent(dataSet, event, info);
    }
}

} // namespace kiv
