/*
 * Publishes a control's connection state as properties and commits a group of controls in two
 * passes: one commits and collects the controls that lost work, the next settles their marks and
 * raises a single error.
 */
#include "data/connections/tconnectioncontrol.h"

#include "data/connections/tconnectioncontrols.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TConnectionControl::describe(ClassBuilder<TConnectionControl> &c)
{
    c.prop(u"Connected"_s, &TConnectionControl::GetConnected).stored(false);
    c.prop(u"DataSetCount"_s, &TConnectionControl::GetDataSetCount).stored(false);
}

TConnectionControl *TConnectionControls::GetControl(int index) const
{
    return static_cast<TConnectionControl *>(TObjectControls::GetControl(index));
}

void CommitControls(const std::vector<TConnectionControl *> &controls, LostWorkMark mark)
{
    std::vector<TConnectionControl *> lost;
    for (TConnectionControl *control : controls) {
        auto *trn = QueryObjectInterface<ITrnControl>(control);
        if (!trn)
            continue;
        // A Commit that raises ends the loop: later controls stay uncommitted and the losses
        // collected so far keep their marks.
        if (trn->InTransaction())
            trn->Commit();
        // Asked after Commit, so that a loss found while committing counts too.
        if (control->LostWork())
            lost.push_back(control);
    }
    if (lost.empty())
        return;
    for (TConnectionControl *control : lost) {
        control->LossTold();
        if (mark == LostWorkMark::Forgotten)
            control->ForgetLostWork();
    }
    throw EDatabaseError(QString::fromUtf16(kLostWork));
}

} // namespace kiv
