#pragma once

#include "shell/modules/kivcarddm.h"

namespace kiv {

// The card module with the base documents this document refers to.
class TLCardDM : public TCardDM
{
    KIV_CLASS(TLCardDM, TCardDM)

public:
    static void describe(ClassBuilder<TLCardDM> &c);

    TKIVDataSource *LinkDS = nullptr;
    TDataSet *LinksTable() const { return m_linksTable; }

protected:
    using TCardDM::TCardDM;

    void Init() override;
    void forget(TComponent *component) override;

private:
    TDataSet *m_linksTable = nullptr;
};

} // namespace kiv
