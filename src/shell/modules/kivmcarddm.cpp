/*
 * Adds two data sets under the inherited document source: a list tied to its own data source and a
 * procedure list created directly on the module. In the designer neither is made. Both pointers
 * are cleared in forget when their component goes away.
 */
#include "shell/modules/kivmcarddm.h"

#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TMCardDM::describe(ClassBuilder<TMCardDM> &c)
{
    c.field(u"StateDatesDS"_s, &TMCardDM::StateDatesDS);
    c.prop(u"StateDatesTable"_s, &TMCardDM::StateDatesTable);
    c.prop(u"SPCalcReglTable"_s, &TMCardDM::SPCalcReglTable);
}

void TMCardDM::Init()
{
    inherited::Init();
    if (ComponentState().contains(csDesigning))
        return;
    m_stateDatesTable = makeList(StateDatesDS, u"StateDatesTable"_s, u"фп_сост_окончания"_s,
        u":BASEID, :FILTER, :ORDER"_s, u"ID"_s, m_document);
    m_calcReglTable = CreateProcList(
        this, u"SPCalcReglTable"_s, u"фп_расч_регламент"_s, u":BASEID"_s, QString(), m_document);
    // This set does not come from makeList, so its removal notice is asked for here.
    if (m_calcReglTable)
        m_calcReglTable->FreeNotification(this);
}

void TMCardDM::forget(TComponent *component)
{
    inherited::forget(component);
    if (component == m_stateDatesTable)
        m_stateDatesTable = nullptr;
    if (component == m_calcReglTable)
        m_calcReglTable = nullptr;
    if (component == StateDatesDS)
        StateDatesDS = nullptr;
}

} // namespace kiv
