#pragma once

#include "shell/windows/kivwizlcardf.h"

namespace kiv {

class TKIVDataSource;

// The card with the tab "Сроки": the deadlines of the document's states, recalculated when the
// scenario moves on.
class TWizMCardForm : public TWizLCardForm
{
    KIV_CLASS(TWizMCardForm, TWizLCardForm)

public:
    static void describe(ClassBuilder<TWizMCardForm> &c);

    void OpenActivePageLists() override;
    void WizNextMIClick(TObject *sender);

    TTabSheet *StateDatesTabSheet = nullptr;
    TPanel *StateDatesPanel = nullptr;
    TKIVDBGrid *StateDatesDBGrid = nullptr;
    TKIVDataSource *SPCalcReglDS = nullptr;

protected:
    using TWizLCardForm::TWizLCardForm;

    void Init() override;
    void BindGrids() override;
    void ShowActivePanel() override;
    QList<TDataSource *> LinkedSources() const override;
};

} // namespace kiv
