/*
 * Decides a document card's next steps from plain values, without touching a form or a data set,
 * and builds the text of two statements. The functions keep no state; the question found by the
 * first is meant to be worded by the second.
 */
#include "shell/frames/cardrules.h"

namespace kiv {

using namespace Qt::StringLiterals;

CardQuestion CardQuestionOf(const CardPosted &posted)
{
    if (!posted.listsOpen || posted.reentered || posted.nextState == 0)
        return CardQuestion::None;
    return posted.gotoAdmin ? CardQuestion::ToAdmin : CardQuestion::MoveOn;
}

QString CardQuestionText(CardQuestion question, const QString &nextStateName)
{
    QString text;
    switch (question) {
    case CardQuestion::None:
        // Returns before the state name is added, so no empty parentheses appear.
        return text;
    case CardQuestion::MoveOn:
        text = u"Сохранить изменения и перейти в следующее состояние?"_s;
        break;
    case CardQuestion::ToAdmin:
        text = u"Передать администратору документооборота для перевода в следующее состояние?"_s;
        break;
    }
    return text + u"\r("_s + nextStateName + u')';
}

CardMove CardMoveOf(bool listsOpen, bool gotoAdmin, bool docAdminForm)
{
    if (!listsOpen)
        return CardMove::Nothing;
    // With gotoAdmin set, docAdminForm decides: true inserts the state, false refreshes and
    // closes.
    return gotoAdmin && !docAdminForm ? CardMove::RefreshAndClose : CardMove::InsertState;
}

CardPopup CardPopupOf(bool recipientsGridActive, int recipientId, bool atEnd)
{
    // On the active grid, recipient 7 gives {true, false}, 0 before the end {false, true}, 0 at
    // the end {false, false}.
    return {recipientsGridActive && recipientId != 0,
        recipientsGridActive && recipientId == 0 && !atEnd};
}

QString SetViewFlagStatement(int documentId)
{
    return u"EXEC FP_SETVIEWFLAG "_s + QString::number(documentId);
}

QString CardEventsCreateStatement(int documentId, int stateTypeId, int docTypeId)
{
    return u"EXEC FP_CARDEVENTS_CREATE "_s + QString::number(documentId) + u','
        + QString::number(stateTypeId) + u',' + QString::number(docTypeId);
}

} // namespace kiv
