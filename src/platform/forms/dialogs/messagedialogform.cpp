/*
 * Builds a message dialog from this layer's form, label and button controls. The text is placed
 * first, because the window's size and the row of buttons are worked out from the label's measured
 * width and height. The asked buttons are then gathered in enum order, the ones for Enter and
 * Escape are picked, and the row is centred under the text.
 */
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

// Used at the edges once, and between text and buttons twice.
constexpr int kDialogMargin = 8;
constexpr int kDialogButtonWidth = 75;
constexpr int kDialogButtonHeight = 25;
constexpr int kDialogButtonGap = 6;
// Longer lines wrap, so that the dialog stays narrower than the screen.
constexpr int kDialogMaxTextWidth = 480;

// Indexed by TMsgDlgBtn: the names scripts find the buttons by.
constexpr const char *kDialogButtonNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry",
    "Ignore", "All", "NoToAll", "YesToAll", "Help", "Close"};

// The order of the list is the priority. The fallback is returned without a look whether the set
// contains it.
TMsgDlgBtn pickButton(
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
        message->SetLeft(kDialogMargin);
        message->SetTop(kDialogMargin);
        // Measured after the caption is set: a width of 600 becomes 480 with wrapping, one of 300
        // stays.
        if (message->Width() > kDialogMaxTextWidth) {
            message->SetWidth(kDialogMaxTextWidth);
            message->SetWordWrap(true);
        }

        std::vector<TMsgDlgBtn> members;
        // The set is not empty by now, so members.front() below has an element.
        for (int i = 0; i <= int(mbClose); ++i) {
            if (buttons.contains(TMsgDlgBtn(i)))
                members.push_back(TMsgDlgBtn(i));
        }
        const TMsgDlgBtn preferred = pickButton(buttons, {mbYes, mbOK}, members.front());
        // Without "Отмена", "Нет" and "ОК" the choice is mbClose; if that was not asked for
        // either, no button gets the Cancel mark below.
        const TMsgDlgBtn escape = pickButton(buttons, {mbCancel, mbNo, mbOK}, mbClose);
        // Three buttons take 3 * 75 + 2 * 6 = 237.
        const int buttonsWidth
            = int(members.size()) * kDialogButtonWidth + int(members.size() - 1) * kDialogButtonGap;
        // With a text 100 wide and those three buttons: 237 + 16 = 253, and the row starts at (253
        // - 237) / 2 = 8. A text 400 wide gives 416 and a start of 89.
        const int clientWidth = std::max(message->Width(), buttonsWidth) + 2 * kDialogMargin;
        const int buttonsTop = message->Top() + message->Height() + 2 * kDialogMargin;
        form->SetClientWidth(clientWidth);
        form->SetClientHeight(buttonsTop + kDialogButtonHeight + kDialogMargin);

        int left = (clientWidth - buttonsWidth) / 2;
        for (TMsgDlgBtn member : members) {
            TButton *button = TButton::Create(form);
            // The enum value is the index, so the name table has to keep the order of TMsgDlgBtn.
            button->SetName(QString::fromLatin1(kDialogButtonNames[int(member)]));
            button->SetParent(form);
            button->SetCaption(messageButtonCaption(member));
            button->SetModalResult(messageButtonResult(member));
            button->SetBounds(left, buttonsTop, kDialogButtonWidth, kDialogButtonHeight);
            button->SetDefault(member == preferred);
            button->SetCancel(member == escape);
            left += kDialogButtonWidth + kDialogButtonGap;
        }
    } catch (...) {
        // The label and the buttons have the form as owner and go with it.
        form->Free();
        throw;
    }
    return form;
}

} // namespace kiv
