#include "controls/kivdbgrid.h"
#include "controls/kivdbgrids.h"
#include "controls/kivpanel.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "demologinrun.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/controls/tbitbtn.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/kivcardfr.h"
#include "shell/kivmcarddm.h"
#include "shell/kivobjdm.h"
#include "shell/kivtreedm.h"
#include "shell/kivwizf.h"
#include "shell/kivwizmcardf.h"
#include "shell/noticeletter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QTemporaryDir>

#include <functional>

namespace kiv::docflowcard_db_test {
using namespace Qt::StringLiterals;

// The document card on the logged-in program over the demo's flow, with the read
// acknowledgement switched on ("Confirm"/"OpenCardEvent" = 1 in the settings file).
class DbDocFlowCard : public shelltest::DemoLoginRun
{
protected:
    // Runs the steps logged in; an exception the steps raise fails the test with its text.
    void runCard(const std::function<void()> &steps)
    {
        runLoggedIn([&](TBrowForm *) {
            try {
                steps();
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        });
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile settings(folder.filePath(u"KIV.INI"_s));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Confirm]\nOpenCardEvent=1\n");
        settings.close();
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // The flow's document list in an "ObjDM" of the last root, on document `id`.
    static OwnedPtr<TObjDM> document(int id)
    {
        TKIVRoot *root = KIVAppIfAny() ? KIVAppIfAny()->LastRoot() : nullptr;
        if (!root)
            return OwnedPtr<TObjDM> {};
        OwnedPtr<TObjDM> module {TObjDM::Create(root)};
        SetDataSetListID(module->ObjTable(), u"фп_документы"_s);
        SetProcParamsOf(module->ObjTable(), u":FILTER, :ORDER"_s);
        module->ObjTable()->Open();
        if (!module->ObjTable()->Locate(u"ID"_s, id, {}))
            return OwnedPtr<TObjDM> {};
        return module;
    }

    // The shown card on its resolutions tab.
    static void showOnResolutions(TWizCardForm *card)
    {
        card->CardPageControl->SetActivePage(card->EventsTabSheet);
        card->CardPageControlChange(card->CardPageControl);
    }

    // Chooses a resolution type and posts it, as the grid's lookup does.
    static void choose(TWizCardForm *card, int type)
    {
        TDataSet *events = card->EventsTable();
        ASSERT_NE(events, nullptr) << "the card found no resolutions";
        events->Edit();
        events->FieldByName(u"ETYPEID"_s)->SetAsInteger(type);
        events->Post();
    }

    std::vector<std::string> rows(const std::string &sql)
    {
        const kivtest::PgResult result = watcher.query(sql);
        std::vector<std::string> values;
        for (std::size_t row = 0; row < result.rows.size(); ++row)
            values.push_back(result.text(row, result.columns.front()));
        return values;
    }

    QTemporaryDir folder;
    QString previous;
};

// Document 1 is unread: the card asks, stores the acknowledgement; on the resolutions tab the
// choice "Направить на исполнение" asks to move on to "На исполнении"; Yes inserts the state,
// clears the document's next state, writes the letters of the recipients with an e-mail for the
// new state and closes the card; another connection sees all of it.
TEST_F(DbDocFlowCard, aTransitionInsertsTheStateWritesTheLettersAndClosesTheCard)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QStringList questions;
    bool collapsedAtFirst = false;
    bool openAfterTab = false;
    bool closed = false;
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(1);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TMCardDM> dm {TMCardDM::Create(nullptr)};
        OwnedPtr<TWizMCardForm> card {TWizMCardForm::Create(nullptr)};
        ASSERT_EQ(card->EventsDBGrid->GetDataSource(), dm->EventDS);
        ASSERT_EQ(card->NextEventsDBGrid->GetDataSource(), dm->NextEventsDS);
        ASSERT_EQ(card->LinksDBGrid->GetDataSource(), dm->LinkDS);
        ASSERT_EQ(card->StateDatesDBGrid->GetDataSource(), dm->StateDatesDS);
        card->Show();
        collapsedAtFirst = card->GridsCollapsed();
        card->CardPageControl->SetActivePage(card->EventsTabSheet);
        card->CardPageControlChange(card->CardPageControl);
        openAfterTab = !card->GridsCollapsed() && card->EventsTable()
            && card->EventsTable()->Active() && card->NextEventsTable()->Active();
        ASSERT_TRUE(openAfterTab);
        EXPECT_TRUE(card->RecipientsSelectable());
        EXPECT_EQ(card->DocumentTable(), doc->ObjTable());
        choose(card.get(), 101);
        closed = !card->Visible();
        for (const auto &request : presenter.requests)
            questions.append(request.text);
        card.reset();
        dm.reset();
        doc.reset();
    });
    EXPECT_TRUE(collapsedAtFirst);
    ASSERT_EQ(questions.size(), 2) << qPrintable(questions.join(u'\n'));
    EXPECT_EQ(questions[0], u"Известить об ознакомлении с документом?"_s);
    EXPECT_EQ(
        questions[1], u"Сохранить изменения и перейти в следующее состояние?\r(На исполнении)"_s);
    EXPECT_TRUE(closed);
    EXPECT_EQ(rows("select viewflag::text from flow_views where docid = 1"),
        std::vector<std::string> {"true"});
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 1 order by created, id"),
        (std::vector<std::string> {"11", "12"}));
    EXPECT_EQ(rows("select coalesce(nextstate::text, 'null') from flow_documents where id = 1"),
        std::vector<std::string> {"null"});
    EXPECT_EQ(rows("select etypeid::text from flow_events where stateid = 101"),
        std::vector<std::string> {"101"});
    EXPECT_EQ(rows("select recipient from flow_letters order by recipient"),
        (std::vector<std::string> {"operator@example.test", "petrova@example.test"}));
    const std::vector<std::string> letter
        = rows("select lettertext from flow_letters where recipient = 'petrova@example.test'");
    ASSERT_EQ(letter.size(), 1u);
    const QString text = QString::fromStdString(letter.front());
    const QString link = u"http://"_s + NoticeHost() + u":8077/KIV/1/EVT/201/201"_s;
    EXPECT_TRUE(text.contains(u"<a href=\""_s + link + u"\">Исполнить поручение</a>"_s))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(u"Петрова Ирина Сергеевна"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"/KIV/1/1/R\">№ ВХ-1 от "_s)) << qPrintable(text);
    EXPECT_FALSE(text.contains(u'~')) << qPrintable(text);
}

// Document 2 waits in "На исполнении", moved on by the flow's administrator. No to the question
// takes the choice back; Yes on a normal card only hands the document over; the administrator's
// card moves it, without letters (the state left sends none).
TEST_F(DbDocFlowCard, theAdministratorMovesAndANoTakesTheChoiceBack)
{
    presenter.addAnswer(IDNO);
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QStringList questions;
    std::vector<std::string> afterNo;
    std::vector<std::string> statesAfterHandOver;
    bool normalClosed = false;
    bool buttonShown = false;
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(2);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TMCardDM> dm {TMCardDM::Create(nullptr)};
        {
            OwnedPtr<TWizMCardForm> card {TWizMCardForm::Create(nullptr)};
            card->Show();
            showOnResolutions(card.get());
            choose(card.get(), 201);
            TDataSet *events = card->EventsTable();
            EXPECT_EQ(events->FieldByName(u"ETYPEID"_s)->AsInteger(), 200);
            EXPECT_TRUE(events->FieldByName(u"ADATE"_s)->IsNull());
            afterNo = rows("select etypeid || '/' || coalesce(adate::text, 'null') "
                           "from flow_events where stateid = 103");
            choose(card.get(), 201);
            normalClosed = !card->Visible();
            statesAfterHandOver = rows("select typeid::text from flow_states where baseid = 2");
        }
        OwnedPtr<TWizMCardForm> admin {TWizMCardForm::Create(nullptr)};
        admin->SetDocAdminForm(true);
        admin->Show();
        showOnResolutions(admin.get());
        buttonShown = admin->NextStateBtn->Visible();
        EXPECT_EQ(admin->NextStatePanel->Caption(), u"Исполнено"_s);
        EXPECT_TRUE(admin->EventsDBGrid->ReadOnly());
        admin->NextStateBtnClick(admin->NextStateBtn);
        for (const auto &request : presenter.requests)
            questions.append(request.text);
        admin.reset();
        dm.reset();
        doc.reset();
    });
    ASSERT_EQ(questions.size(), 3) << qPrintable(questions.join(u'\n'));
    const QString toAdmin
        = u"Передать администратору документооборота для перевода в следующее состояние?\r(Исполнено)"_s;
    EXPECT_EQ(questions[0], toAdmin);
    EXPECT_EQ(questions[1], toAdmin);
    EXPECT_EQ(questions[2], u"Сохранить изменения и перейти в следующее состояние?\r(Исполнено)"_s);
    EXPECT_EQ(afterNo, std::vector<std::string> {"200/null"});
    EXPECT_TRUE(normalClosed);
    EXPECT_EQ(statesAfterHandOver, (std::vector<std::string> {"11", "12"}));
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 2 order by created, id"),
        (std::vector<std::string> {"11", "12", "13"}));
    EXPECT_EQ(rows("select coalesce(nextstate::text, 'null') from flow_documents where id = 2"),
        std::vector<std::string> {"null"});
    EXPECT_TRUE(rows("select id::text from flow_letters").empty());
}

// The first component of that name owned by `owner` or, below it, by what it owns.
TComponent *findOwned(TComponent *owner, const QString &name)
{
    if (!owner)
        return nullptr;
    if (TComponent *found = owner->FindComponent(name))
        return found;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (TComponent *found = findOwned(owner->Components(i), name))
            return found;
    return nullptr;
}

// Acts on the card once it shows as the scenario's modal step, from the program's own modal loop.
struct CardStepDriver : std::enable_shared_from_this<CardStepDriver>
{
    WeakRef<TWiz> wiz;
    std::function<void(TWizMCardForm *)> act;
    bool done = false;

    void post()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self = shared_from_this()] { self->look(); },
            Qt::QueuedConnection);
    }
    void look()
    {
        if (done || !wiz)
            return;
        for (int i = 0; i < wiz->FormCount(); ++i) {
            auto *card = dynamic_cast<TWizMCardForm *>(wiz->FormAt(i));
            if (card && card->Modal() && card->Visible() && card->ModalResult() == mrNone) {
                done = true;
                act(card);
                // A step the moves did not end is aborted, so the run never waits for a person.
                if (card->ModalResult() == mrNone)
                    card->SetModalResult(mrAbort);
                return;
            }
        }
        post();
    }
};

// The way a person goes: the folder "Документооборот", document "ВХ-1", the scenario "Карточка";
// the card asks about reading (Yes), the resolution "Направить на исполнение" asks to move on to
// "На исполнении" (Yes); the card closes, the frame "Резолюции" shows the new state and the
// letters are stored. Pictures of the card's tabs are left beside the tests.
TEST_F(DbDocFlowCard, theScenarioCardMovesTheChosenDocumentOn)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QString newestState;
    QStringList pictures;
    runCard([&] {
        TKIVApp *app = KIVAppIfAny();
        ASSERT_NE(app, nullptr);
        TKIVRoot *root = app->LastRoot();
        ASSERT_NE(root, nullptr);
        auto *tree = dynamic_cast<TTreeDM *>(root->FindComponent(u"TreeDM"_s));
        ASSERT_NE(tree, nullptr);
        app->ClearLoadMessages();
        tree->GotoNode(9, false);
        QCoreApplication::processEvents();
        EXPECT_TRUE(app->GetLoadMessages().isEmpty())
            << app->GetLoadMessages().join(u'\n').toStdString();
        auto *wiz = dynamic_cast<TWiz *>(findOwned(root, u"Карточка"_s));
        ASSERT_NE(wiz, nullptr);
        ASSERT_NE(wiz->Action(), nullptr);
        auto *frame = dynamic_cast<TCardFrame *>(findOwned(root, u"Резолюции"_s));
        ASSERT_NE(frame, nullptr);
        auto *objects = dynamic_cast<TObjDM *>(wiz->ClientModule());
        ASSERT_NE(objects, nullptr);
        auto *cards = dynamic_cast<TMCardDM *>(findOwned(root, u"MCardDM"_s));
        ASSERT_NE(cards, nullptr);
        EXPECT_EQ(cards->StatesTable()->DataSource(), objects->ObjDS);
        // The document chosen in the folder's list.
        if (!objects->ObjTable()->Active())
            objects->ObjTable()->Open();
        ASSERT_TRUE(objects->ObjTable()->Locate(u"ID"_s, 1, {}));

        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        auto driver = std::make_shared<CardStepDriver>();
        driver->wiz = wiz;
        driver->act = [&](TWizMCardForm *card) {
            TDataSource *source = card->EventsDBGrid->GetDataSource();
            EXPECT_NE(source, nullptr);
            if (source)
                EXPECT_EQ(source->Owner(), cards)
                    << source->Owner()->Name().toStdString() << " "
                    << (source->DataSet() ? "with" : "without") << " data set";
            for (TTabSheet *tab : {card->BasedTabSheet, card->LinksTabSheet,
                     card->StateDatesTabSheet, card->EventsTabSheet}) {
                card->CardPageControl->SetActivePage(tab);
                card->CardPageControlChange(card->CardPageControl);
                const QString file = folder + u"/card-"_s + tab->Name() + u".png"_s;
                if (card->Handle()->grab().toImage().save(file))
                    pictures.append(file);
            }
            choose(card, 101);
        };
        driver->post();
        wiz->Action()->Execute();
        driver->done = true;

        if (frame->Visible())
            frame->ViewCardAction->Execute();
        frame->ViewCardAction->Execute();
        TDataSet *states = frame->StatesDBGrid->GetDataSource()->DataSet();
        ASSERT_TRUE(states->Active());
        states->First();
        newestState = states->FieldByName(u"STATENAME"_s)->AsString();
    });
    EXPECT_EQ(pictures.size(), 4);
    EXPECT_EQ(shown(),
        (QStringList {u"Известить об ознакомлении с документом?"_s,
            u"Сохранить изменения и перейти в следующее состояние?\r(На исполнении)"_s}));
    EXPECT_EQ(newestState, u"На исполнении"_s);
    EXPECT_EQ(rows("select recipient from flow_letters order by recipient"),
        (std::vector<std::string> {"operator@example.test", "petrova@example.test"}));
    // One letter as a file, to be read by a person or an HTML reader.
    const std::vector<std::string> letter
        = rows("select lettertext from flow_letters where recipient = 'petrova@example.test'");
    ASSERT_EQ(letter.size(), 1u);
    QFile file(QCoreApplication::applicationDirPath() + u"/"_s
        + QStringLiteral(KIV_SHELL_TEST_OUTPUT) + u"/letter-petrova.html"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(letter.front().data(), qint64(letter.front().size()));
}

} // namespace kiv::docflowcard_db_test
