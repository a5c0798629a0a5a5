/*
 * Checks the rules of a document card as plain functions: which question follows a post and how it
 * reads, what a transition does, which pop-up items are offered, and how two statements are
 * spelled. The results depend on the arguments alone, so no form or database is needed, and most
 * tests walk a table of named cases.
 */
#include "shell/frames/cardrules.h"

#include <gtest/gtest.h>

namespace kiv::cardrules_test {
using namespace Qt::StringLiterals;

struct QuestionCase
{
    const char *name;
    CardPosted posted;
    CardQuestion expected;
};

// As the case names tell, the four values say whether the list is open, whether the form itself
// posted, the id of the next state with 0 for none, and whether the move goes through the
// administrator. A question needs an open list, a post not made by the form and an id other than
// 0; the last value then chooses between the two questions.
const QuestionCase kQuestions[] = {
    {"noNextStateAsksNothing", {true, false, 0, false}, CardQuestion::None},
    {"noNextStateEvenForTheAdministrator", {true, false, 0, true}, CardQuestion::None},
    {"aClosedListAsksNothing", {false, false, 12, false}, CardQuestion::None},
    {"theFormsOwnPostAsksNothing", {true, true, 12, false}, CardQuestion::None},
    {"aNextStateAsksToMoveOn", {true, false, 12, false}, CardQuestion::MoveOn},
    {"throughTheAdministrator", {true, false, 13, true}, CardQuestion::ToAdmin},
};

TEST(CardRules, theQuestionOfAPostedResolution)
{
    for (const QuestionCase &c : kQuestions) {
        // The cases share one check, so the name is what tells a failing one apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardQuestionOf(c.posted), c.expected);
    }
}

TEST(CardRules, questionTextsNameTheNextStateOnALineOfItsOwn)
{
    // A carriage return parts the question from the state's name, which stands in parentheses.
    EXPECT_EQ(CardQuestionText(CardQuestion::MoveOn, u"На исполнении"_s),
        u"Сохранить изменения и перейти в следующее состояние?\r(На исполнении)"_s);
    EXPECT_EQ(CardQuestionText(CardQuestion::ToAdmin, u"Исполнено"_s),
        u"Передать администратору документооборота для перевода в следующее "
        u"состояние?\r(Исполнено)"_s);
    // No question gives no text, even though a state name is passed.
    EXPECT_TRUE(CardQuestionText(CardQuestion::None, u"Исполнено"_s).isEmpty());
}

struct MoveCase
{
    const char *name;
    bool listsOpen;
    bool gotoAdmin;
    bool docAdmin;
    CardMove expected;
};

// A closed list wins over both flags. With an open one the card is refreshed and closed only when
// the move goes to the administrator and the card is not the administrator's own; the other cases
// insert the state.
const MoveCase kMoves[] = {
    {"aClosedListDoesNothing", false, false, false, CardMove::Nothing},
    {"aClosedListDoesNothingForTheAdministrator", false, true, true, CardMove::Nothing},
    {"anOrdinaryMoveInsertsTheState", true, false, false, CardMove::InsertState},
    {"aNormalCardHandsOverToTheAdministrator", true, true, false, CardMove::RefreshAndClose},
    {"theAdministratorsCardMovesTheState", true, true, true, CardMove::InsertState},
    {"theAdministratorsCardMovesAnOrdinaryState", true, false, true, CardMove::InsertState},
};

TEST(CardRules, whatATransitionDoes)
{
    for (const MoveCase &c : kMoves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardMoveOf(c.listsOpen, c.gotoAdmin, c.docAdmin), c.expected);
    }
}

struct PopupCase
{
    const char *name;
    bool gridActive;
    int id;
    bool atEnd;
    bool copy;
    bool addSenders;
};

// Copying needs the active grid and an id other than 0. Adding the defaults needs the active grid,
// id 0 and a position that is not at the end, so 5 allows the copy and 0 the defaults, never both.
const PopupCase kPopups[] = {
    {"storedRecipientMayBeCopied", true, 5, false, true, false},
    {"offeredJobOffersTheDefaults", true, 0, false, false, true},
    {"offeredJobAtTheEndOffersNothing", true, 0, true, false, false},
    {"anotherGridOffersNeither", false, 0, false, false, false},
    {"anotherGridStoredRow", false, 5, false, false, false},
};

TEST(CardRules, theRecipientsPopUp)
{
    for (const PopupCase &c : kPopups) {
        SCOPED_TRACE(c.name);
        const CardPopup popup = CardPopupOf(c.gridActive, c.id, c.atEnd);
        EXPECT_EQ(popup.copyRecEnabled, c.copy);
        EXPECT_EQ(popup.addSendersVisible, c.addSenders);
    }
}

// Ids become digits only: nothing of a field's text reaches the statement.
TEST(CardRules, statementsFromIdsAreFormattedIntegers)
{
    EXPECT_EQ(SetViewFlagStatement(12), u"EXEC FP_SETVIEWFLAG 12"_s);
    // The sign is kept as part of the number.
    EXPECT_EQ(SetViewFlagStatement(-7), u"EXEC FP_SETVIEWFLAG -7"_s);
    EXPECT_EQ(CardEventsCreateStatement(12, 11, 1), u"EXEC FP_CARDEVENTS_CREATE 12,11,1"_s);
}

} // namespace kiv::cardrules_test
