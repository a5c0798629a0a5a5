#include "platform/forms/dialogs/messagedialogform.h"

#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"

#include <algorithm>
#include <vector>

namespace kiv {

namespace {

constexpr int messagedialogform_kMargin = 8;
constexpr int messagedialogform_kButtonWidth = 75;
constexpr int messagedialogform_kButtonHeight = 25;
constexpr int messagedialogform_kButtonGap = 6;
// Longer lines wrap, so that the dialog stays narrower than the screen.
constexpr int messagedialogform_kMaxTextWidth = 480;

// Indexed by TMsgDlgBtn: the names scripts find the buttons by.
constexpr const char *messagedialogform_kButtonNames[] = {"Yes", "No", "OK", "Cancel", "Abort",
    "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help", "Close"};

TMsgDlgBtn messagedialogform_pick(
    TMsgDlgButtons buttons, std::initializer_list<TMsgDlgBtn> order, TMsgDlgBtn fallback)
{
    for (TMsgDlgBtn member : order) {
        if (buttons.contains(member))
            return member;
    }
    return fallback;
}

} // namespace

TForm *CreateMessageDialog(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // A dialog without buttons could not be closed but through the title bar.
    if (buttons.isEmpty())
        buttons.include(mbOK);
    TForm *form = TCustomForm::CreateNew<TForm>(Application());
    try {
        form->SetBorderStyle(TFormBorderStyle::bsDialog);
        form->SetPosition(poScreenCenter);
        form->SetCaption(messageDialogCaption(type));

        TLabel *message = TLabel::Create(form);
        message->SetName(QStringLiteral("Message"));
        message->SetParent(form);
        message->SetCaption(text);
        message->SetLeft(messagedialogform_kMargin);
        message->SetTop(messagedialogform_kMargin);
        if (message->Width() > messagedialogform_kMaxTextWidth) {
            message->SetWidth(messagedialogform_kMaxTextWidth);
            message->SetWordWrap(true);
        }

        std::vector<TMsgDlgBtn> members;
        for (int i = 0; i <= int(mbClose); ++i) {
            if (buttons.contains(TMsgDlgBtn(i)))
                members.push_back(TMsgDlgBtn(i));
        }
        const TMsgDlgBtn preferred
            = messagedialogform_pick(buttons, {mbYes, mbOK}, members.front());
        const TMsgDlgBtn escape = messagedialogform_pick(buttons, {mbCancel, mbNo, mbOK}, mbClose);
        const int buttonsWidth = int(members.size()) * messagedialogform_kButtonWidth
            + int(members.size() - 1) * messagedialogform_kButtonGap;
        const int clientWidth
            = std::max(message->Width(), buttonsWidth) + 2 * messagedialogform_kMargin;
        const int buttonsTop = message->Top() + message->Height() + 2 * messagedialogform_kMargin;
        form->SetClientWidth(clientWidth);
        form->SetClientHeight(
            buttonsTop + messagedialogform_kButtonHeight + messagedialogform_kMargin);

        int left = (clientWidth - buttonsWidth) / 2;
        for (TMsgDlgBtn member : members) {
            TButton *button = TButton::Create(form);
            button->SetName(QString::fromLatin1(messagedialogform_kButtonNames[int(member)]));
            button->SetParent(form);
            button->SetCaption(messageButtonCaption(member));
            button->SetModalResult(messageButtonResult(member));
            button->SetBounds(
                left, buttonsTop, messagedialogform_kButtonWidth, messagedialogform_kButtonHeight);
            button->SetDefault(member == preferred);
            button->SetCancel(member == escape);
            left += messagedialogform_kButtonWidth + messagedialogform_kButtonGap;
        }
    } catch (...) {
        form->Free();
        throw;
    }
    return form;
}

} // namespace kiv
