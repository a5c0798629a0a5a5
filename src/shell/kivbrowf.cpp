/*
 * Keeps one process-wide pointer to the browser window, claimed in Init, handed out by BrowForm
 * and cleared before destruction.
 */
#include "shell/kivbrowf.h"

#include "platform/forms/actions/tcustomaction.h"
#include "platform/ui/messagebox.h"

namespace kiv {

namespace kivbrowf {

TBrowForm *g_browForm = nullptr;

} // namespace kivbrowf

TBrowForm *BrowForm()
{
    return kivbrowf::g_browForm;
}

void TBrowForm::describe(ClassBuilder<TBrowForm> &c)
{
    c.method<&TBrowForm::CloseActionExecute>(QStringLiteral("CloseActionExecute"));
    c.field(QStringLiteral("CloseAction"), &TBrowForm::CloseAction);
}

void TBrowForm::Init()
{
    // The first form keeps the pointer; another one made during its life leaves it alone.
    if (!kivbrowf::g_browForm)
        kivbrowf::g_browForm = this;
    inherited::Init();
}

void TBrowForm::BeforeDestruction()
{
    // Destroying a form that never claimed the pointer must not clear it.
    if (kivbrowf::g_browForm == this)
        kivbrowf::g_browForm = nullptr;
    inherited::BeforeDestruction();
}

void TBrowForm::CloseActionExecute(TObject *)
{
    SetModalResult(mrCancel);
    Close();
}

} // namespace kiv
