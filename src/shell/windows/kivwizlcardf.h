#pragma once

#include "shell/windows/kivwizcardf.h"

namespace kiv {

// The card with the tab "Основания": the base documents this document refers to.
class TWizLCardForm : public TWizCardForm
{
    KIV_CLASS(TWizLCardForm, TWizCardForm)

public:
    static void describe(ClassBuilder<TWizLCardForm> &c);

    void OpenActivePageLists() override;

    TTabSheet *LinksTabSheet = nullptr;
    TPanel *LinksPanel = nullptr;
    TKIVFilterGroupBox *LinksGroupBox = nullptr;
    TKIVDBGrid *LinksDBGrid = nullptr;

protected:
    using TWizCardForm::TWizCardForm;

    void Init() override;
    void BindGrids() override;
    void ShowActivePanel() override;
    QList<TDataSource *> LinkedSources() const override;
};

} // namespace kiv
