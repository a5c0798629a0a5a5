#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "demologinrun.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/controls/ttreenodes.h"
#include "shell/kivtreedm.h"
#include "shell/kivwiztreef.h"

namespace kiv::wizard_db_test {
using namespace Qt::StringLiterals;

class DbWizardTree : public shelltest::DemoLoginRun
{ };

// The tree step over the demo's navigation tree: choosing a folder moves the tree module, and the
// end of a run puts the tree back on its root.
TEST_F(DbWizardTree, theTreeStepMovesTheTreeModuleToTheChosenFolder)
{
    runLoggedIn([](TBrowForm *) {
        try {
            OwnedPtr<TTreeDM> dm {TTreeDM::Create(nullptr)};
            dm->SetRootIdent(-1);
            OwnedPtr<TWiz> wiz {TWiz::Create(nullptr)};
            wiz->SetCaption(u"Новый контрагент"_s);
            auto *form = static_cast<TWizTreeForm *>(TWizTreeForm::Create(wiz.get()));
            form->SetWizCaption(u"Папка"_s);
            TDBTreeView *tree = form->DBTreeView;
            EXPECT_EQ(tree->RootSource(), dm->RootDS);
            EXPECT_EQ(tree->NodeDataSource(), dm->NodesDS);
            tree->HandleNeeded();
            tree->GotoNodeId(Variant(0));
            ASSERT_EQ(tree->Items()->TopLvlCount(), 1);
            TTreeNode *root = tree->Items()->GetFirstNode();
            EXPECT_EQ(root->Text(), u"Демонстрационная база"_s);
            root->Expand(false);
            TTreeNode *folder = nullptr;
            for (TTreeNode *node = root->GetNext(); node && !folder; node = node->GetNext())
                if (node->Text() == u"Контрагенты"_s)
                    folder = node;
            ASSERT_NE(folder, nullptr);
            tree->SetSelected(folder);
            EXPECT_EQ(form->TreeModule(), dm.get());
            EXPECT_EQ(dm->ObjTable()->FieldByName(u"OBJLISTID"_s)->AsString(), u"контрагенты"_s);

            // A finished run leaves every tree of a tree step on its first root.
            SelectFirstTreeRoots(form);
            EXPECT_EQ(tree->Selected(), root);
            dm.reset();
            EXPECT_EQ(form->TreeModule(), nullptr);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

} // namespace kiv::wizard_db_test
