#pragma once

#include "shell/kivcbf.h"

namespace kiv {

// The one browser window of the program, its main form.
class TBrowForm : public TCustomBrowForm
{
    KIV_CLASS(TBrowForm, TCustomBrowForm)

public:
    static void describe(ClassBuilder<TBrowForm> &c);

    void CloseActionExecute(TObject *sender);

    TAction *CloseAction = nullptr;

protected:
    using TCustomBrowForm::TCustomBrowForm;

    void Init() override;
    void BeforeDestruction() override;
};

// The browser window of the run; nil outside its life.
TBrowForm *BrowForm();

} // namespace kiv
