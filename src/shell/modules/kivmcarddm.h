#pragma once

#include "shell/modules/kivlcarddm.h"

namespace kiv {

// The card module with the deadlines of the document's states and the procedure that
// recalculates them.
class TMCardDM : public TLCardDM
{
    KIV_CLASS(TMCardDM, TLCardDM)

public:
    static void describe(ClassBuilder<TMCardDM> &c);

    TKIVDataSource *StateDatesDS = nullptr;
    TDataSet *StateDatesTable() const { return m_stateDatesTable; }
    TDataSet *SPCalcReglTable() const { return m_calcReglTable; }

protected:
    using TLCardDM::TLCardDM;

    void Init() override;
    void forget(TComponent *component) override;

private:
    TDataSet *m_stateDatesTable = nullptr;
    TDataSet *m_calcReglTable = nullptr;
};

} // namespace kiv
