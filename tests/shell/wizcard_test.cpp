/*
 * Runs the card form against a card module whose lists are in-memory tables, so no database is
 * needed. The fixture chains the tables: the document drives the states through documentSource,
 * and the current state drives the resolutions and recipients through the module's StateDS. The
 * tests create the card with no reference to the module, yet expect its grids to be bound to the
 * module's sources. Most interaction is done by calling the form's own event handlers directly, in
 * the order a user's actions would raise them. Results are read back from the form's public
 * controls and from the tables.
 */
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivctrls.h"
#include "controls/kivpanel.h"
#include "data/forms/tkivdatasource.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tsplitter.h"
#include "shell/modules/kivcarddm.h"
#include "shell/windows/kivwizmcardf.h"
#include "shelltesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace kiv::wizcard_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The deadline card over a card module whose lists are in memory: the document, its states and
// the resolutions and recipients of the current state.
class WizCard : public ShellTest
{
protected:
    WizCard()
    {
        // Sources and tables are wired before anything is opened. Only the document gets
        // CreateDataSet here; the other three have just their field definitions, and the tests
        // later check that the form has opened them.
        documentSource->SetDataSet(document.get());
        define(document.get(), {u"ID"_s, u"NEXTSTATE"_s});
        define(states.get(), {u"ID"_s, u"BASEID"_s, u"TYPEID"_s});
        // These three are text flags one character wide, so they are added by hand: define() makes
        // integer fields only.
        states->FieldDefs()->Add(u"SELRECEIV"_s, ftString, 1);
        states->FieldDefs()->Add(u"GOTOADMIN"_s, ftString, 1);
        states->FieldDefs()->Add(u"NOTIFYMAIL"_s, ftString, 1);
        states->SetMasterSource(documentSource.get());
        define(events.get(),
            {u"ID"_s, u"SENDER"_s, u"TYPEID"_s, u"ETYPEID"_s, u"EVTID"_s, u"NEXTSTATE"_s});
        // Both detail tables hang from StateDS, not from the states table itself. StateDS is given
        // its table a few lines below, so the link is made while the source is still empty.
        events->SetMasterSource(dm->StateDS);
        define(recipients.get(), {u"ID"_s, u"SENDER"_s, u"TYPEID"_s});
        recipients->SetMasterSource(dm->StateDS);
        dm->StateDS->SetDataSet(states.get());
        dm->EventDS->SetDataSet(events.get());
        dm->NextEventsDS->SetDataSet(recipients.get());
        document->CreateDataSet();
        document->Append();
        // This single document with ID 1 is the master row. A state belongs to it when its BASEID
        // is 1, as in the transition test.
        document->FieldByName(u"ID"_s)->SetAsInteger(1);
        document->Post();
    }

    static void define(TMemDataSet *data, std::initializer_list<QString> names)
    {
        for (const QString &name : names)
            data->FieldDefs()->Add(name, ftInteger);
    }

    // Members are destroyed in reverse order, so the module goes last and its sources outlive the
    // tables linked to them. A card is a local of its test and is gone before any of these.
    OwnedPtr<TCardDM> dm {TCardDM::Create(nullptr)};
    OwnedPtr<TMemDataSet> document {TMemDataSet::Create(nullptr)};
    OwnedPtr<TDataSource> documentSource {TDataSource::Create(nullptr)};
    OwnedPtr<TMemDataSet> states {TMemDataSet::Create(nullptr)};
    OwnedPtr<TMemDataSet> events {TMemDataSet::Create(nullptr)};
    OwnedPtr<TMemDataSet> recipients {TMemDataSet::Create(nullptr)};
};

// What the card is made of, as its users see it.
TEST_F(WizCard, theCardsComponentsAndTabs)
{
    OwnedPtr<TWizMCardForm> card {TWizMCardForm::Create(nullptr)};
    EXPECT_EQ(card->Caption(), u"WizCardForm"_s);
    EXPECT_EQ(card->NextStateBtn->Caption(), u"Переход"_s);
    EXPECT_EQ(card->NextStateBtn->Hint(), u"Переход в следующее состояние"_s);
    // Checked on a card that has only been created and never shown.
    EXPECT_FALSE(card->NextStateBtn->Visible());
    EXPECT_EQ(card->NextStatePanel->Hint(), u"Следующее состояние"_s);
    // The same 160 is expected again when the collapsed area is re-opened in the next test.
    EXPECT_EQ(card->OperPanel->Height(), 160);
    EXPECT_EQ(card->CardPageControl->Height(), 26);
    EXPECT_EQ(card->EventsDBGrid->GetDataSource(), dm->EventDS);
    EXPECT_EQ(card->NextEventsDBGrid->GetDataSource(), dm->NextEventsDS);
    EXPECT_EQ(card->ChildDBGrid->GetDataSource(), dm->ChildDS);
    EXPECT_EQ(card->NextEventsDBGrid->Color(), TColor(0xD7FFD7));
    EXPECT_EQ(card->NextEventsDBGrid->Hint(), u"Перечень получателей резолюций"_s);
    EXPECT_TRUE(card->ChildDBGrid->ReadOnly());
    EXPECT_EQ(card->EventsDBGrid->HiddenFields(), u"SENDER_NAME"_s);
    EXPECT_EQ(card->EventsDBGrid->ReadOnlyFields(), u"*;EVENT_NAME;SENDER_NAME"_s);
    EXPECT_EQ(card->StateDatesDBGrid->ReadOnlyFields(), u"STATENAME"_s);
    EXPECT_EQ(card->LinksDBGrid->ReadOnlyFields(), u"INCDATE;INDOCNAME"_s);
    EXPECT_EQ(card->AddSendersMI->Caption(), u"Добавить получателей по умолчанию"_s);
    struct Tab
    {
        TTabSheet *sheet;
        QString caption;
        int image;
    };
    // The order of the entries is part of the expectation: entry i must be page i of the control.
    const Tab tabs[] = {{card->EventsTabSheet, u"Резолюции"_s, 501},
        {card->BasedTabSheet, u"Приложения"_s, 558}, {card->LinksTabSheet, u"Основания"_s, 559},
        {card->StateDatesTabSheet, u"Сроки"_s, 197}};
    // An assertion that stops the test, because the loop below asks for pages 0 to 3 and must not
    // run with fewer.
    ASSERT_EQ(card->CardPageControl->PageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(card->CardPageControl->Pages(i), tabs[i].sheet);
        EXPECT_EQ(tabs[i].sheet->Caption(), tabs[i].caption);
        EXPECT_EQ(tabs[i].sheet->ImageIndex(), tabs[i].image);
    }
}

// The first showing collapses the grids to the tab row; a click on the current tab re-opens and
// collapses again, a change of tab shows that tab's panel and re-opens, the splitter's double
// click collapses.
TEST_F(WizCard, theGridsAreaCollapsesAndReopens)
{
    OwnedPtr<TWizMCardForm> card {TWizMCardForm::Create(nullptr)};
    // The creation and showing handlers are called by hand, so the first-showing logic runs
    // without the test calling Show.
    card->FormCreate(card.get());
    card->FormShow(card.get());
    EXPECT_TRUE(card->GridsCollapsed());
    EXPECT_EQ(card->OperPanel->Height(), kCollapsedGridsHeight);
    EXPECT_FALSE(card->EventsSplitter->Enabled());
    // While collapsed no tab is current, so the row of tabs shows none as selected.
    EXPECT_EQ(card->CardPageControl->ActivePage(), nullptr);

    // A click is a press and a release at the same point. Both halves are needed, because the last
    // case below changes the tab between them and expects another outcome.
    const auto click = [&card] {
        card->CardPageControlMouseDown(card->CardPageControl, mbLeft, {}, 5, 5);
        card->CardPageControlMouseUp(card->CardPageControl, mbLeft, {}, 5, 5);
    };
    click();
    EXPECT_FALSE(card->GridsCollapsed());
    EXPECT_EQ(card->OperPanel->Height(), 160);
    EXPECT_TRUE(card->EventsSplitter->Enabled());
    click();
    EXPECT_TRUE(card->GridsCollapsed());

    // A click that changes the tab only changes it.
    card->CardPageControlMouseDown(card->CardPageControl, mbLeft, {}, 5, 5);
    // The area is collapsed at this point. The tab changes after the press and before the release,
    // and the change re-opens the area. If the release then counted as a click on the current tab,
    // it would collapse the area again and the next check would fail.
    card->CardPageControl->SetActivePage(card->BasedTabSheet);
    card->CardPageControlChange(card->CardPageControl);
    card->CardPageControlMouseUp(card->CardPageControl, mbLeft, {}, 5, 5);
    EXPECT_FALSE(card->GridsCollapsed());
    EXPECT_TRUE(card->BasedPanel->Visible());
    EXPECT_FALSE(card->EventsPanel->Visible());
    EXPECT_FALSE(card->StateDatesPanel->Visible());

    // No mouse events this time: the area is already open, so only the swap of panels is under
    // test.
    card->CardPageControl->SetActivePage(card->EventsTabSheet);
    card->CardPageControlChange(card->CardPageControl);
    EXPECT_TRUE(card->EventsPanel->Visible());
    EXPECT_FALSE(card->BasedPanel->Visible());
    // The resolutions tab opens the resolutions and their recipients.
    EXPECT_TRUE(events->Active());
    EXPECT_TRUE(recipients->Active());

    // A picture of the open card for a person to look at.
    const QString folder
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
    // Creates missing parent folders too and succeeds if the folder exists. Its result is not
    // checked, since a missing folder makes the save below fail.
    QDir().mkpath(folder);
    card->SetWidth(800);
    card->SetHeight(480);
    // grab() renders the widget into a pixmap even if it is not on screen, and save() returns
    // false when the file can't be written. The picture is taken before the splitter collapses the
    // area, so the grids are in it.
    EXPECT_TRUE(card->Handle()->grab().save(folder + u"/wizcard-resolutions.png"_s));

    card->EventsSplitterDblClick(card->EventsSplitter);
    EXPECT_TRUE(card->GridsCollapsed());
    EXPECT_EQ(card->OperPanel->Height(), kCollapsedGridsHeight);
}

// With the recipients closed a transition does nothing: no state is inserted and the card stays.
TEST_F(WizCard, noTransitionWhileAListIsClosed)
{
    OwnedPtr<TWizMCardForm> card {TWizMCardForm::Create(nullptr)};
    card->Show();
    // Both lists must be open first, so that the recipients closed below are the only closed list
    // and the transition is stopped by that alone.
    ASSERT_TRUE(states->Active());
    ASSERT_TRUE(events->Active());
    recipients->Close();
    states->Append();
    states->FieldByName(u"ID"_s)->SetAsInteger(101);
    // Ties state 101 to the document with ID 1, which makes it a state of the current document.
    states->FieldByName(u"BASEID"_s)->SetAsInteger(1);
    states->FieldByName(u"NOTIFYMAIL"_s)->SetAsString(u"T"_s);
    states->Post();
    card->MoveToNextState();
    // The handler is called directly with the resolutions table, as a second way in that must
    // leave the states alone too.
    card->ResolutionAfterPost(events.get());
    // The one record is state 101 appended above; a transition would have made it two.
    EXPECT_EQ(states->RecordCount(), 1);
    EXPECT_TRUE(card->Visible());
}

} // namespace kiv::wizcard_test
