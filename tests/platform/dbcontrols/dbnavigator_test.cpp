/*
 * Tests the navigator bar against a three-record in-memory data set supplied by the fixture.
 * Buttons are driven through BtnClick or the button widget, and the effect is read from the data
 * set's state, record number and count, from a probe that logs the events, and from a presenter
 * that answers the delete question. Tests that loop over rows rebuild the fixture for each row,
 * because a row changes the data set. The navigators belong to m_form and go away when it is
 * reset.
 */
#include "dbformfixture.h"
#include "platform/classes/tstrings.h"
#include "platform/dbcontrols/tdbnavigator.h"
#include "platform/forms/controls/tspeedbutton.h"
#include "support/answeringpresenter.h"

#include <functional>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Logs the navigator's events: "before 4", "click 4".
class TNavProbe : public TComponent
{
    KIV_CLASS(TNavProbe, TComponent)
public:
    QStringList log;
    // The number is the enum's ordinal, so the expected logs depend on the order of TNavigateBtn:
    // nbNext gives "before 2".
    void before(TObject *, TNavigateBtn button) { log << u"before %1"_s.arg(int(button)); }
    void clicked(TObject *, TNavigateBtn button) { log << u"click %1"_s.arg(int(button)); }

protected:
    using TComponent::TComponent;
};

// A navigator whose data source forbids inserting.
class TNoInsertNavigator : public TDBNavigator
{
    KIV_CLASS(TNoInsertNavigator, TDBNavigator)
public:
    // The buttons ButtonAllowed was called for, in call order, so a test can also see that it was
    // not called.
    QList<TNavigateBtn> asked;

protected:
    using TDBNavigator::TDBNavigator;
    // Notes the button before answering, so a refused one is in the list too: clicking nbInsert
    // and then nbEdit leaves both there.
    bool ButtonAllowed(TNavigateBtn button) override
    {
        asked << button;
        return button != nbInsert;
    }
};

class DBNavigator : public DBFormTest
{
protected:
    // Makes a navigator of the given class on the form and binds it to the fixture's data source.
    // The form is its owner, so the pointer is dead once m_form is reset.
    template<class T = TDBNavigator> T *navigator()
    {
        T *made = T::Create(m_form.get());
        made->SetName(u"Navigator"_s);
        made->SetParent(m_form.get());
        made->SetDataSource(source);
        return made;
    }
    // The enabled buttons as "FPNL IDE PCR" letters, "-" for a disabled one.
    static QString enabled(const TDBNavigator *nav)
    {
        // Indexed by the ordinal of TNavigateBtn, so the letters must stay in the enum's order and
        // there must be one for each of the ButtonKinds.
        static const char letters[] = "FPNLIDEPCR";
        QString result;
        for (int i = 0; i < TDBNavigator::ButtonKinds; ++i) {
            // The spaces before buttons 4 and 7 split the ten letters into groups of four, three
            // and three, the shape of the expected strings such as "FPNL IDE --R".
            if (i == 4 || i == 7)
                result += u' ';
            result += nav->ButtonEnabled(TNavigateBtn(i)) ? QChar(letters[i]) : u'-';
        }
        return result;
    }
};

TEST_F(DBNavigator, buttonsAreEnabledByTheDataSetsState)
{
    const struct
    {
        const char *name;
        // Puts the navigator or its data set into the state under test. It takes both because the
        // last row disables the navigator and leaves the data set alone.
        std::function<void(TDBNavigator *, TMemDataSet *)> state;
        const char *want;
    } rows[] = {
        {"inactive", [](TDBNavigator *, TMemDataSet *d) { d->Close(); }, "---- --- ---"},
        {"browse at the first", [](TDBNavigator *, TMemDataSet *d) { d->First(); }, "--NL IDE --R"},
        {"browse in the middle",
            [](TDBNavigator *, TMemDataSet *d) {
                // One step from the first of three records lands on the middle one, where moving
                // is possible both ways.
                d->First();
                d->Next();
            },
            "FPNL IDE --R"},
        {"browse at the last", [](TDBNavigator *, TMemDataSet *d) { d->Last(); }, "FP-- IDE --R"},
        {"empty", [](TDBNavigator *, TMemDataSet *d) { d->EmptyDataSet(); }, "---- I-E --R"},
        {"edit",
            [](TDBNavigator *, TMemDataSet *d) {
                d->First();
                d->Next();
                d->Edit();
            },
            "FPNL ID- PCR"},
        {"insert",
            [](TDBNavigator *, TMemDataSet *d) {
                d->First();
                d->Next();
                d->Insert();
            },
            "FPNL ID- PCR"},
        {"read-only data set",
            [](TDBNavigator *, TMemDataSet *d) {
                // Moving to the middle record enables all four movement buttons, so the dashes
                // that remain come from the read-only setting and not from the position.
                d->SetReadOnly(true);
                d->Next();
            },
            "FPNL --- --R"},
        {"navigator disabled", [](TDBNavigator *n, TMemDataSet *) { n->SetEnabled(false); },
            "---- --- ---"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Run again for each row, so that a data set closed, emptied or left in edit by one row is
        // not what the next row starts from.
        SetUp();
        TDBNavigator *nav = navigator();
        row.state(nav, people);
        EXPECT_EQ(enabled(nav), QString::fromUtf8(row.want));
        // Takes the navigator with it, so nav must not be used past this point; the next SetUp
        // builds a new form.
        m_form.reset();
    }
}

TEST_F(DBNavigator, btnClickActsAsThePressedButtonWithItsEvents)
{
    TDBNavigator *nav = navigator();
    auto *probe = TNavProbe::Create(m_form.get());
    // Both events write to one log, so the order of its entries shows that BeforeAction comes
    // before OnClick.
    nav->BeforeAction = MakeMethod<&TNavProbe::before>(probe);
    nav->OnClick = MakeMethod<&TNavProbe::clicked>(probe);
    nav->BtnClick(nbNext);
    EXPECT_EQ(people->RecNo(), 2);
    EXPECT_EQ(probe->log, (QStringList {u"before 2"_s, u"click 2"_s}));
    nav->BtnClick(nbLast);
    EXPECT_EQ(people->RecNo(), 3);
    nav->BtnClick(nbEdit);
    EXPECT_EQ(people->State(), dsEdit);
    field("NAME")->SetAsString(u"Новый"_s);
    nav->BtnClick(nbPost);
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(field("NAME")->AsString(), u"Новый"_s);
    nav->BtnClick(nbInsert);
    EXPECT_EQ(people->State(), dsInsert);
    // Cancel drops the record being inserted, which is why the count below is still 3.
    nav->BtnClick(nbCancel);
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(people->RecordCount(), 3);
    // A click on the button's widget goes the same way.
    nav->Buttons(nbFirst)->Click();
    EXPECT_EQ(people->RecNo(), 1);
}

TEST_F(DBNavigator, aDescendantRefusingInsertIgnoresTheButtonEntirely)
{
    auto *nav = navigator<TNoInsertNavigator>();
    auto *probe = TNavProbe::Create(m_form.get());
    nav->BeforeAction = MakeMethod<&TNavProbe::before>(probe);
    nav->OnClick = MakeMethod<&TNavProbe::clicked>(probe);
    // The refusal comes before both events: the data set stays in browse and the log stays empty,
    // without even a "before" entry.
    nav->BtnClick(nbInsert);
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(people->RecordCount(), 3);
    EXPECT_EQ(probe->log, QStringList {});
    nav->BtnClick(nbEdit); // allowed
    EXPECT_EQ(people->State(), dsEdit);
    // Two clicks give two entries, so one click asks about its button once.
    EXPECT_EQ(nav->asked, (QList<TNavigateBtn> {nbInsert, nbEdit}));
    // Without an active data set nothing is asked.
    people->Cancel();
    people->Close();
    nav->BtnClick(nbInsert);
    // The size is still 2 because the check for an active data set comes before ButtonAllowed.
    EXPECT_EQ(nav->asked.size(), 2);
}

TEST_F(DBNavigator, deleteAsksFirstAndOnlyYesDeletes)
{
    const struct
    {
        const char *name;
        // Answers handed to the presenter. An empty queue stands for a box closed without a
        // button, which must count as a refusal.
        std::deque<int> answers;
        int wantCount;
    } rows[] = {
        {"answered No", {mrNo}, 3},
        {"closed without a button", {}, 3},
        {"answered Yes", {mrYes}, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        TDBNavigator *nav = navigator();
        // Declared before the object that installs it, so it is still alive when that object goes
        // out of scope.
        AnsweringPresenter presenter(row.answers);
        ScopedMessagePresenter installed(presenter);
        people->First();
        nav->BtnClick(nbDelete);
        EXPECT_EQ(people->RecordCount(), row.wantCount);
        // An assert and not an expectation, because the lines below index the first request.
        ASSERT_EQ(presenter.requests.size(), 1);
        EXPECT_EQ(presenter.requests[0].text, u"Удалить запись?"_s);
        EXPECT_EQ(presenter.requests[0].type, mtConfirmation);
        EXPECT_EQ(presenter.requests[0].buttons, (TMsgDlgButtons {mbYes, mbNo}));
        // A refused delete leaves the cursor on the first record. After a Yes that record is gone,
        // and NAME at the new position reads as empty.
        EXPECT_EQ(field("NAME")->AsString(), row.wantCount == 3 ? u"Иванов"_s : QString());
        m_form.reset();
    }
    SetUp();
    TDBNavigator *nav = navigator();
    nav->SetConfirmDelete(false);
    // Holds no answers: with confirmation off the record goes at once, and the empty request list
    // proves that no question was put.
    AnsweringPresenter presenter;
    ScopedMessagePresenter installed(presenter);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(people->RecordCount(), 2);
    EXPECT_TRUE(presenter.requests.isEmpty());
}

TEST_F(DBNavigator, visibleButtonsShareTheWidthAndHintsFlatReachTheButtons)
{
    TDBNavigator *nav = navigator();
    nav->SetBounds(0, 0, 100, 25);
    // Three visible buttons share 100 pixels: 100 / 3 is 33 with 1 left over, and the first
    // visible button gets the extra pixel. The widths are therefore 34, 33 and 33, and the left
    // edges 0, 34 and 67.
    nav->SetVisibleButtons({nbPrior, nbNext, nbPost});
    EXPECT_FALSE(nav->Buttons(nbFirst)->Visible());
    EXPECT_EQ(nav->Buttons(nbPrior)->Left(), 0);
    EXPECT_EQ(nav->Buttons(nbPrior)->Width(), 34);
    EXPECT_EQ(nav->Buttons(nbNext)->Left(), 34);
    EXPECT_EQ(nav->Buttons(nbPost)->Left(), 67);
    EXPECT_EQ(nav->Buttons(nbPost)->Width(), 33);

    EXPECT_EQ(nav->ButtonHint(nbNext), u"Следующая запись"_s);
    nav->Hints()->SetText(u"\nНазад"_s); // an empty line keeps the built-in hint
    EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), u"Первая запись"_s);
    EXPECT_EQ(nav->Buttons(nbPrior)->Hint(), u"Назад"_s);
    nav->SetFlat(true);
    // nbRefresh is not among the visible buttons, so this also shows that Flat reaches the hidden
    // ones.
    EXPECT_TRUE(nav->Buttons(nbRefresh)->Flat());
}

} // namespace
} // namespace kiv
