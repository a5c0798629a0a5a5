/*
 * Carries argument and result arrays between dialogs through one static pointer that owns what it
 * holds. A form moves the array into its own member on show, empties the slot on OK and frees its
 * member on destruction.
 */
#include "shell/dialogs/kivutilf.h"

#include "platform/forms/containers/tcustompanel.h"
#include "script/args/tya.h"

namespace kiv {

namespace kivutilf {

TYA *&slot()
{
    static TYA *args = nullptr;
    return args;
}

} // namespace kivutilf

TYA *PendingDialogArgs()
{
    return kivutilf::slot();
}

void SetPendingDialogArgs(TYA *args)
{
    TYA *old = kivutilf::slot();
    kivutilf::slot() = args;
    // Putting in the array already held must not free it, or the slot would keep a dead pointer.
    if (old && old != args)
        old->Free();
}

TYA *TakePendingDialogArgs()
{
    TYA *args = kivutilf::slot();
    kivutilf::slot() = nullptr;
    return args;
}

void DiscardPendingDialogArgs()
{
    SetPendingDialogArgs(nullptr);
}

void TUtilForm::describe(ClassBuilder<TUtilForm> &c)
{
    c.method<&TUtilForm::OkBtnClick>(QStringLiteral("OkBtnClick"));
    c.field(QStringLiteral("ClientPanel"), &TUtilForm::ClientPanel);
    c.field(QStringLiteral("ButtomPanel"), &TUtilForm::ButtomPanel);
}

void TUtilForm::BeforeDestruction()
{
    FreeAndNil(m_args);
    inherited::BeforeDestruction();
}

void TUtilForm::FormShow(TObject *sender)
{
    inherited::FormShow(sender);
    // A second showing frees the first one's arguments, so a pointer kept from Args() ends here.
    FreeAndNil(m_args);
    m_args = TakePendingDialogArgs();
    if (!m_args)
        m_args = TYA::Create();
}

void TUtilForm::OkBtnClick(TObject *)
{
    DiscardPendingDialogArgs();
}

} // namespace kiv
