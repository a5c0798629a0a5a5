#pragma once

#include "shell/windows/kivbasef.h"

namespace kiv {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TImage;
class TLabel;
class TPanel;
class TShape;

// The user identification panel: user name, password, OK and Cancel. Its handlers are hooks
// the main window fills in; here Cancel only closes the form.
class TPassForm : public TBaseForm
{
    KIV_CLASS(TPassForm, TBaseForm)

public:
    static void describe(ClassBuilder<TPassForm> &c);

    virtual void CancelBtnClick(TObject *sender);
    virtual void OKBtnClick(TObject *sender);
    virtual void FormClose(TObject *sender, TCloseAction &action);
    void FormCreate(TObject *sender);
    void Shape1ChangeBounds(TObject *sender);

    TPanel *FormPanel = nullptr;
    TPanel *TopPanel = nullptr;
    TImage *Image1 = nullptr;
    TLabel *Label3 = nullptr;
    TLabel *Label4 = nullptr;
    TLabel *Label2 = nullptr;
    TComboBox *UserNameComboBox = nullptr;
    TLabel *Label1 = nullptr;
    TEdit *PasswordEdit = nullptr;
    TCheckBox *ChangePassword = nullptr;
    TPanel *BottomPanel = nullptr;
    TButton *OKBtn = nullptr;
    TButton *CancelBtn = nullptr;
    TShape *Shape1 = nullptr;
    TShape *Shape2 = nullptr;
    TShape *Shape3 = nullptr;
    TShape *Shape4 = nullptr;
    TShape *Shape5 = nullptr;
    TShape *Shape6 = nullptr;

protected:
    using TBaseForm::TBaseForm;
};

} // namespace kiv
