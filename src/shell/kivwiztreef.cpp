#include "shell/kivwiztreef.h"

#include "controls/kivctrls.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classbuilder.h"
#include "platform/forms/controls/ttreenodes.h"
#include "shell/kivtreedm.h"

using namespace Qt::StringLiterals;

namespace kiv {

void TWizTreeForm::describe(ClassBuilder<TWizTreeForm> &c)
{
    c.method<&TWizTreeForm::FormShow>(u"FormShow"_s);
    c.method<&TWizTreeForm::DBTreeViewChange>(u"DBTreeViewChange"_s);
    c.method<&TWizTreeForm::DBTreeViewCustomDrawItem>(u"DBTreeViewCustomDrawItem"_s);
    c.field(u"DBTreeView"_s, &TWizTreeForm::DBTreeView);
    c.field(u"WizTreeSplitter"_s, &TWizTreeForm::WizTreeSplitter);
}

void TWizTreeForm::AfterConstruction()
{
    TWizForm::AfterConstruction();
    SetSelectRootOnTrees(true);
    // The sources are the tree data module's, which lives outside the form's text.
    BindTree(TreeDM());
}

void TWizTreeForm::BindTree(TTreeDM *module)
{
    if (!DBTreeView || !module)
        return;
    DBTreeView->SetRootSource(module->RootDS);
    DBTreeView->SetDataSetSource(module->PathDS);
    DBTreeView->SetNodeDataSource(module->NodesDS);
    DBTreeView->SetDataSource(module->ObjDS);
}

void TWizTreeForm::Notification(TComponent *component, TOperation operation)
{
    TWizForm::Notification(component, operation);
    if (operation == opRemove && component == m_treeModule)
        m_treeModule = nullptr;
}

void TWizTreeForm::FormShow(TObject *sender)
{
    TWizForm::FormShow(sender);
    if (!DBTreeView)
        return;
    if (TTreeNode *node = DBTreeView->Selected(); node && !node->Parent())
        node->Expand(false);
}

void TWizTreeForm::DBTreeViewChange(TObject *, TTreeNode *node)
{
    if (!m_moduleTaken) {
        m_moduleTaken = true;
        m_treeModule = TreeDM();
        if (m_treeModule)
            m_treeModule->FreeNotification(this);
    }
    if (!m_treeModule || !node)
        return;
    if (!node->Parent() && Visible())
        node->Expand(false);
    // A tree that only follows the module's own position (its binding, a move of the work
    // window) moves nothing: sending it back would rebuild the client that may hold this very
    // scenario while the tree is still inside its change.
    if (DBTreeView && DBTreeView->Synchronizing())
        return;
    m_treeModule->GotoNode(DBTreeNodeKey(node), false);
}

void TWizTreeForm::DBTreeViewCustomDrawItem(
    TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &defaultDraw)
{
    ApplyTreeNodeStyle(sender, node, state, defaultDraw);
}

} // namespace kiv
