#pragma once

#include <QString>

namespace kiv {

// The question a posted resolution leads to.
enum class CardQuestion {
    None, // nothing is asked: lists closed, re-entered, or no next state
    MoveOn, // "Сохранить изменения и перейти в следующее состояние?"
    ToAdmin, // "Передать администратору документооборота ..."
};

struct CardPosted
{
    bool listsOpen = false; // all four lists of the card
    bool reentered = false; // the form itself is posting
    int nextState = 0; // the resolution's "NEXTSTATE"
    bool gotoAdmin = false; // the state's "GOTOADMIN" is "T"
};

CardQuestion CardQuestionOf(const CardPosted &posted);
// The question's text with the next state's name on a line of its own; empty for None.
QString CardQuestionText(CardQuestion question, const QString &nextStateName);

// What a transition does.
enum class CardMove {
    Nothing, // a list is closed
    RefreshAndClose, // handed to the administrator: the stored resolution tells what to do
    InsertState, // the new state is inserted and the document's next state cleared
};

CardMove CardMoveOf(bool listsOpen, bool gotoAdmin, bool docAdminForm);

// "Добавить получателей по умолчанию" and "Копировать" of the recipients' pop-up.
struct CardPopup
{
    bool copyRecEnabled = false;
    bool addSendersVisible = false;
};
CardPopup CardPopupOf(bool recipientsGridActive, int recipientId, bool atEnd);

// The statements made from ids: integers formatted here, never field text.
QString SetViewFlagStatement(int documentId);
QString CardEventsCreateStatement(int documentId, int stateTypeId, int docTypeId);

} // namespace kiv
