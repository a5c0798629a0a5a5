// The work window keeps one list frame for the nodes of one panel script ("Документы", "Архив
// документов" and "Прошлые годы" on the demo): each node shows its own columns and its own kept
// set-up.
#include "data/descriptors/tgridsetup.h"
#include "demologinrun.h"
#include "gridframetesting.h"
#include "platform/forms/actions/tmenuitem.h"
#include "shell/frames/kivclnfr.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivgridownsetup.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivbasef.h"
#include "shell/windows/kivmainf.h"
#include "support/userregistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace kiv::sharedlistframe_db_test {
using namespace Qt::StringLiterals;

class SharedListFrame : public shelltest::DemoLoginRun
{
protected:
    // The shown fields' names upper case: the server names the list's own columns in lower case.
    static QString shownOf(TGridFrame *frame)
    {
        return shelltest::GridFrameShownOf(frame).toUpper();
    }
    static int setupOf(TGridFrame *frame)
    {
        TGridSetup *setup = frame->DBGrid->GridSetup();
        return setup ? setup->SetupID() : 0;
    }

    QTemporaryDir storeDir;
    // The user's own set-ups go to a file of the test's own.
    kivtest::ScopedUserRegistry ownSetups {storeDir.filePath(u"registry.xml"_s)};
};

TEST_F(SharedListFrame, eachNodeShowsItsOwnColumnsAndItsOwnKeptSetup)
{
    runLoggedIn([](TBrowForm *) {
        QCoreApplication::processEvents();
        // "Документы": the list's own columns; "Кол-во" hidden there and not kept.
        TGridFrame *documents = listFrameFor(3);
        ASSERT_NE(documents, nullptr);
        const QString own = shownOf(documents);
        ASSERT_TRUE(own.startsWith(u"DOCDATE;DOCNO;CONTRNAME;UNITCODE;QTY;AMOUNT"_s))
            << own.toStdString();
        documents->HideFields({u"QTY"_s});
        ASSERT_FALSE(shownOf(documents).contains(u"QTY"_s));

        // "Архив документов": the same frame, stored set-up 1; "Дата" hidden and kept there.
        TGridFrame *archive = listFrameFor(4);
        ASSERT_EQ(archive, documents) << "the frame is no longer shared; the test shows nothing";
        EXPECT_EQ(setupOf(archive), 1);
        EXPECT_EQ(shownOf(archive), u"DOCNO;DOCDATE;CONTRNAME;STATENAME;AMOUNT"_s);
        archive->HideFields({u"DOCDATE"_s});
        archive->SaveSetupMI->Click();
        const QString archiveKey = archive->OwnSetupKey();
        EXPECT_TRUE(archiveKey.endsWith(u"|4"_s)) << archiveKey.toStdString();
        const QString kept = u"DOCNO;CONTRNAME;STATENAME;AMOUNT"_s;
        ASSERT_EQ(shownOf(archive), kept);

        // Each node afterwards, and the archive again: what that node has of its own.
        const struct
        {
            int node;
            int setup;
            QString shown;
            bool ownSetup;
        } steps[] {
            {3, 0, own, false},
            {5, 2, u"DOCDATE;DOCNO;AMOUNT;STATENAME"_s, false},
            {4, 1, kept, true},
            {3, 0, own, false},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.node);
            TGridFrame *frame = listFrameFor(step.node);
            ASSERT_EQ(frame, documents);
            EXPECT_EQ(shownOf(frame), step.shown);
            EXPECT_EQ(frame->DBGrid->OwnGridSetup() != nullptr, step.ownSetup);
            EXPECT_EQ(frame->OwnSetupKey() == archiveKey, step.ownSetup);
            if (!step.ownSetup) {
                EXPECT_EQ(setupOf(frame), step.setup);
            }
        }
    });
}

// A set-up kept before set-ups were kept per node (under the frame's key alone) still serves
// the nodes that have none of their own, and "Настройки по умолчанию" removes it as well.
TEST_F(SharedListFrame, aSetupKeptForTheWholeFrameServesItsNodesUntilDefaultsAreAsked)
{
    runLoggedIn([](TBrowForm *) {
        QCoreApplication::processEvents();
        TGridFrame *archive = listFrameFor(4);
        ASSERT_NE(archive, nullptr);
        archive->HideFields({u"DOCDATE"_s});
        archive->SaveSetupMI->Click();
        const QString nodeKey = archive->OwnSetupKey();
        ASSERT_TRUE(nodeKey.endsWith(u"|4"_s)) << nodeKey.toStdString();
        const QString frameKey = nodeKey.chopped(2);
        const std::optional<TOwnGridSetup> kept = ReadOwnGridSetup(nodeKey);
        ASSERT_TRUE(kept.has_value());
        ASSERT_TRUE(WriteOwnGridSetup(frameKey, *kept));
        DeleteOwnGridSetup(nodeKey);

        const QString shown = u"DOCNO;CONTRNAME;STATENAME;AMOUNT"_s;
        listFrameFor(3);
        TGridFrame *frame = listFrameFor(4);
        ASSERT_EQ(frame, archive);
        EXPECT_EQ(shownOf(frame), shown);
        EXPECT_NE(frame->DBGrid->OwnGridSetup(), nullptr);

        frame->RestoreDefaultSetupMI->Click();
        EXPECT_FALSE(ReadOwnGridSetup(frameKey).has_value());
        EXPECT_EQ(frame->DBGrid->OwnGridSetup(), nullptr);
        listFrameFor(3);
        frame = listFrameFor(4);
        EXPECT_EQ(setupOf(frame), 1);
        EXPECT_EQ(shownOf(frame), u"DOCNO;DOCDATE;CONTRNAME;STATENAME;AMOUNT"_s);
    });
}

} // namespace kiv::sharedlistframe_db_test
