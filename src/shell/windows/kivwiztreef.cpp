#include "shell/windows/kivwiztreef.h"

#include "controls/kivctrls.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/weakref.h"
#include "platform/core/deferredwork.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/ui/exceptionboundary.h"
#include "shell/modules/kivtreedm.h"

#include <QCoreApplication>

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
}

void TWizTreeForm::BindTree(TTreeDM *module)
{
    if (!DBTreeView)
        return;
    DBTreeView->SetRootSource(module ? module->RootDS : nullptr);
    DBTreeView->SetDataSetSource(module ? module->PathDS : nullptr);
    DBTreeView->SetNodeDataSource(module ? module->NodesDS : nullptr);
    DBTreeView->SetDataSource(module ? module->ObjDS : nullptr);
}

void TWizTreeForm::DoShow()
{
    // The sources are the tree data module's, which lives outside the form's text. Bound only
    // while shown: a hidden step's tree would follow every move of the work window and re-run
    // the module's lists under it, and a folder that includes the scenario makes a new step at
    // each rebuild, which moved the window again.
    BindTree(TreeDM());
    TWizForm::DoShow();
}

void TWizTreeForm::DoHide()
{
    TWizForm::DoHide();
    BindTree(nullptr);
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
    // Nor does a hidden step's tree (the first roots chosen after a run): the window would leave
    // the folder the scenario ran from and free the scenario inside this very change.
    if (!Visible())
        return;
    // Moved once the tree's change is over: the move may leave the folder whose panel holds this
    // scenario, and its rebuild frees this step with its tree.
    const WeakRef<TWizTreeForm> self(this);
    const WeakRef<TTreeDM> module(m_treeModule);
    const Variant key = DBTreeNodeKey(node);
    postDeferredCall(QCoreApplication::instance(), [self, module, key] {
        guardEntryPoint([&] {
            if (self && self->Visible() && module)
                module->GotoNode(key, false);
        });
    });
}

void TWizTreeForm::DBTreeViewCustomDrawItem(
    TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &defaultDraw)
{
    ApplyTreeNodeStyle(sender, node, state, defaultDraw);
}

} // namespace kiv
