/*
 * Supplies the forms that tests of modal showing work with. readProbeForm turns one of the two
 * form texts into a TModalProbeForm, and the handler names stored in the text lead through
 * describe to methods that call whatever the test put in onShow and onClick. runLater queues an
 * action before a modal loop starts, so the action runs while the call that started the loop is
 * still blocked.
 */
#pragma once

#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/core/streamstring.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/messagebox.h"

#include <QTimer>

#include <functional>

namespace kiv {

// A form whose stored handlers run what a test gives them.
class TModalProbeForm : public TForm
{
    KIV_CLASS(TModalProbeForm, TForm)
public:
    static void describe(ClassBuilder<TModalProbeForm> &c)
    {
        // These strings must match the handler names in the form text, OnShow = FormShow and
        // OnClick = ButtonClick.
        c.method<&TModalProbeForm::FormShow>(QStringLiteral("FormShow"));
        c.method<&TModalProbeForm::ButtonClick>(QStringLiteral("ButtonClick"));
    }
    void FormShow(TObject *)
    {
        // Calling an empty std::function throws, and a test may leave the callback unset.
        if (onShow)
            onShow();
    }
    void ButtonClick(TObject *)
    {
        if (onClick)
            onClick();
    }

    std::function<void()> onShow;
    std::function<void()> onClick;

protected:
    using TForm::TForm;
};

// A caller with two edits, and a modal form whose button ends it with mrOk.
inline const char16_t kCallerFormText[] = uR"(object CallerForm: TModalProbeForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  Caption = 'Список'
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    TabOrder = 0
  end
  object Edit2: TEdit
    Left = 8
    Top = 40
    Width = 120
    Height = 21
    TabOrder = 1
  end
end
)";
inline const char16_t kModalFormText[] = uR"(object ModalForm: TModalProbeForm
  Left = 320
  Top = 0
  Width = 200
  Height = 100
  Caption = 'Карточка'
  OnShow = FormShow
  object CloseButton: TButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Caption = 'ОК'
    ModalResult = 1
    OnClick = ButtonClick
  end
end
)";

inline OwnedPtr<TModalProbeForm> readProbeForm(const char16_t *text)
{
    // The text names its root class, so the class is registered before reading. The cast below
    // holds only for texts whose root is a TModalProbeForm.
    RegisterClasses<TModalProbeForm>();
    TStringStream input(QString::fromUtf16(text));
    TReader reader(&input);
    return OwnedPtr<TModalProbeForm>(
        static_cast<TModalProbeForm *>(reader.ReadRootComponent(nullptr)));
}

// Runs the action from the event loop that is about to start.
inline void runLater(std::function<void()> action)
{
    QTimer::singleShot(0, std::move(action));
}

} // namespace kiv
