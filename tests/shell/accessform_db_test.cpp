/*
 * Logs in, opens the access-rights window with its key, and checks that the window grants a right
 * and follows the tree. Selecting a tree node sets the parameters of the operations query, and a
 * grid click then changes the right of the current user and operation. The result is checked
 * twice, through the window's own datasets and with a separate SQL query on the stored row. The
 * steps run in one session and each starts from the selection the previous one left, so their
 * order matters.
 */
#include "controls/kivdbgrid.h"
#include "controls/kivdbgrids.h"
#include "controls/kivdbtreeview.h"
#include "data/datasets/kivdshelpers.h"
#include "demologinrun.h"
#include "platform/core/variant.h"
#include "platform/db/tfield.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/kernel/tcustomform.h"
#include "shell/kivaccessf.h"
#include "shell/kivgridfr.h"
#include "shell/kivmdm.h"

#include <QDir>
#include <QImage>

namespace kiv::accessform_db_test {
using namespace Qt::StringLiterals;

class DbAccessForm : public shelltest::DemoLoginRun
{
protected:
    // Returns the two flags joined as the database prints them, so "tf" is granted and not denied,
    // and "none" when no row exists. The formid = 0 condition leaves out rights that belong to a
    // form element.
    std::string rightOf(int node, int user, int type)
    {
        const kivtest::PgResult rows = watcher.query(
            "select granted, denied from access_rights where nodeid = $1 and userid = $2 "
            "and typeid = $3 and formid = 0",
            {std::to_string(node), std::to_string(user), std::to_string(type)});
        return rows.rows.empty() ? "none" : rows.text(0, "granted") + rows.text(0, "denied");
    }

    // Columns of another class are skipped. Without a match the result is null, so the caller has
    // to check it before clicking.
    static TKIVDBVector *vectorOf(TKIVDBGrid *grid, const QString &field)
    {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (auto *vector = dynamic_cast<TKIVDBVector *>(grid->Columns()->Items(i));
                vector && vector->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return vector;
        return nullptr;
    }
};

// Ctrl+Shift+U opens "Настройка доступа"; on "Документы" Петрова's "Изменение" is granted by a
// click, the sources list names her; a form element hides the descendants' check box.
TEST_F(DbAccessForm, theWindowGrantsAnOperationAndFollowsTheTree)
{
    // Declared outside the callback because it is compared after the session ends. A failed ASSERT
    // leaves only the callback, in which case this may still be empty and the last check fails
    // too.
    std::string stored;
    runLoggedIn([&](TBrowForm *form) {
        keys(form, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_NE(MainDM(), nullptr);
        auto *access = dynamic_cast<TAccessForm *>(MainDM()->AccessForm());
        ASSERT_NE(access, nullptr) << qPrintable(shown().join(u'\n'));
        EXPECT_EQ(access->Caption(), u"Настройка доступа"_s);
        EXPECT_EQ(access->Width(), 808);
        EXPECT_EQ(access->Height(), 512);
        EXPECT_TRUE(access->Visible());
        ASSERT_NE(access->DBTreeView->Selected(), nullptr);
        EXPECT_EQ(TreeNodeKey(access->DBTreeView->Selected()).toInt(), -1);

        access->DBTreeView->GotoNodeId(Variant(3));
        ASSERT_NE(access->DBTreeView->Selected(), nullptr);
        EXPECT_EQ(access->DBTreeView->Selected()->Text(), u"Документы"_s);
        EXPECT_EQ(GetParamValue(access->OperTable(), u"TRID"_s).toInt(), 3);
        EXPECT_EQ(GetParamValue(access->OperTable(), u"FORMID"_s).toInt(), 0);
        EXPECT_TRUE(access->ChildPanel->Visible());

        // The click below passes a column and no row, so the user and the operation must both be
        // made current first.
        ASSERT_TRUE(access->UserTable()->Locate(u"NAME"_s, u"Петрова"_s, {}));
        TDataSet *operations = access->OperTable();
        ASSERT_TRUE(operations->Active());
        ASSERT_TRUE(operations->Locate(u"NAME"_s, u"Изменение"_s, {}));
        TKIVDBGrid *grid = access->GridFrameTypeAccess->DBGrid;
        TKIVDBVector *granted = vectorOf(grid, u"GRANTED"_s);
        ASSERT_NE(granted, nullptr);
        grid->DoCellClick(granted);
        EXPECT_TRUE(operations->FieldByName(u"GRANTED"_s)->AsBoolean());
        stored = rightOf(3, 2, -311020);
        TDataSet *sources = access->OneOperTable();
        ASSERT_TRUE(sources->Active());
        EXPECT_TRUE(sources->Locate(u"NAME"_s, u"Петрова"_s, {}));
        EXPECT_EQ(sources->FieldByName(u"NODENAME"_s)->AsString(), u"Документы"_s);

        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        // Saving an image does not create missing folders, so the folder has to exist before the
        // first picture.
        QDir().mkpath(folder);
        EXPECT_TRUE(access->Handle()->grab().toImage().save(folder + u"/accessform.png"_s));

        // A form element of "Документы": rights of node 3 for that element; no check box panel.
        TTreeNode *element = access->DBTreeView->FindNodeByKey(Variant(-300501));
        // The element may not be found until its parent is expanded, so the parent, still selected
        // here, is opened by one level and the search repeated.
        if (!element) {
            access->DBTreeView->Selected()->Expand(false);
            element = access->DBTreeView->FindNodeByKey(Variant(-300501));
        }
        ASSERT_NE(element, nullptr);
        access->DBTreeView->SetSelected(element);
        // The element's own key goes to FORMID while TRID stays at 3, the node that owns it.
        EXPECT_EQ(GetParamValue(access->OperTable(), u"TRID"_s).toInt(), 3);
        EXPECT_EQ(GetParamValue(access->OperTable(), u"FORMID"_s).toInt(), -300501);
        EXPECT_FALSE(access->ChildPanel->Visible());
        EXPECT_TRUE(access->Handle()->grab().toImage().save(folder + u"/accessform-element.png"_s));

        // "Обновить" rebuilds the tree: "Документы" expanded again, the element selected again.
        access->TreeReCreateMIClick(nullptr);
        // Nodes are looked up by key again after the rebuild, and the earlier element pointer is
        // not used any more.
        ASSERT_NE(access->DBTreeView->Selected(), nullptr);
        EXPECT_EQ(TreeNodeKey(access->DBTreeView->Selected()).toInt(), -300501);
        TTreeNode *documents = access->DBTreeView->FindNodeByKey(Variant(3));
        ASSERT_NE(documents, nullptr);
        EXPECT_TRUE(documents->Expanded());
        EXPECT_TRUE(access->DBTreeView->Visible());
    });
    EXPECT_EQ(stored, "tf");
}

} // namespace kiv::accessform_db_test
