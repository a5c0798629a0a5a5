/*
 * Turns a node chosen in the tree into a move of the tree data module. The module is found through
 * the tree's data source at the first change that can reach it, then kept in a weak reference.
 */
#include "shell/frames/kivtreefr.h"

#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/controls/ttreenodes.h"
#include "shell/modules/kivtreedm.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TTreeFrame::describe(ClassBuilder<TTreeFrame> &c)
{
    c.method<&TTreeFrame::DBTreeViewChange>(u"DBTreeViewChange"_s);
    c.method<&TTreeFrame::DBTreeViewCustomDrawItem>(u"DBTreeViewCustomDrawItem"_s);
    c.field(u"DBTreeView"_s, &TTreeFrame::DBTreeView);
}

void TTreeFrame::DBTreeViewChange(TObject *, TTreeNode *node)
{
    // Looked up again while the reference is empty, so a freed module, or an owner of another
    // type, is retried at the next change.
    if (!m_treeDM && DBTreeView && DBTreeView->DataSource())
        m_treeDM = dynamic_cast<TTreeDM *>(DBTreeView->DataSource()->Owner());
    TTreeDM *module = m_treeDM.get();
    if (!module || !node)
        return;
    if (!node->Parent())
        node->Expand(false);
    module->GotoNode(DBTreeNodeKey(node), false);
}

void TTreeFrame::DBTreeViewCustomDrawItem(
    TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &defaultDraw)
{
    ApplyTreeNodeStyle(sender, node, state, defaultDraw);
}

} // namespace kiv
