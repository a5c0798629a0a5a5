/*
 * Registers the login panel's handlers and controls by name and gives the handlers their default
 * behaviour. Cancel closes the form, while the others do nothing. A derived form supplies the
 * actual login by overriding the virtual handlers.
 */
#include "shell/login/kivpassf.h"

#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/graphics/timage.h"
#include "platform/forms/graphics/tshape.h"

namespace kiv {

void TPassForm::describe(ClassBuilder<TPassForm> &c)
{
    // The first three handlers are virtual, so a call through these member pointers reaches a
    // derived form's override without a new registration.
    c.method<&TPassForm::CancelBtnClick>(QStringLiteral("CancelBtnClick"));
    c.method<&TPassForm::OKBtnClick>(QStringLiteral("OKBtnClick"));
    c.method<&TPassForm::FormClose>(QStringLiteral("FormClose"));
    // This handler and Shape1ChangeBounds are not virtual: a method of the same name in a derived
    // form only hides them, and must be registered there to be called by name.
    c.method<&TPassForm::FormCreate>(QStringLiteral("FormCreate"));
    c.method<&TPassForm::Shape1ChangeBounds>(QStringLiteral("Shape1ChangeBounds"));
    c.field(QStringLiteral("FormPanel"), &TPassForm::FormPanel);
    c.field(QStringLiteral("TopPanel"), &TPassForm::TopPanel);
    c.field(QStringLiteral("Image1"), &TPassForm::Image1);
    c.field(QStringLiteral("Label3"), &TPassForm::Label3);
    c.field(QStringLiteral("Label4"), &TPassForm::Label4);
    c.field(QStringLiteral("Label2"), &TPassForm::Label2);
    c.field(QStringLiteral("UserNameComboBox"), &TPassForm::UserNameComboBox);
    c.field(QStringLiteral("Label1"), &TPassForm::Label1);
    c.field(QStringLiteral("PasswordEdit"), &TPassForm::PasswordEdit);
    c.field(QStringLiteral("ChangePassword"), &TPassForm::ChangePassword);
    c.field(QStringLiteral("BottomPanel"), &TPassForm::BottomPanel);
    c.field(QStringLiteral("OKBtn"), &TPassForm::OKBtn);
    c.field(QStringLiteral("CancelBtn"), &TPassForm::CancelBtn);
    c.field(QStringLiteral("Shape1"), &TPassForm::Shape1);
    c.field(QStringLiteral("Shape2"), &TPassForm::Shape2);
    c.field(QStringLiteral("Shape3"), &TPassForm::Shape3);
    c.field(QStringLiteral("Shape4"), &TPassForm::Shape4);
    c.field(QStringLiteral("Shape5"), &TPassForm::Shape5);
    c.field(QStringLiteral("Shape6"), &TPassForm::Shape6);
}

void TPassForm::CancelBtnClick(TObject *)
{
    // Goes through Close; an override that does not call this one must close the form itself if it
    // should still close.
    Close();
}

// Hooks for the main window.
void TPassForm::OKBtnClick(TObject *) { }
// The close action is left as the caller set it.
void TPassForm::FormClose(TObject *, TCloseAction &) { }
void TPassForm::FormCreate(TObject *) { }
void TPassForm::Shape1ChangeBounds(TObject *) { }

} // namespace kiv
