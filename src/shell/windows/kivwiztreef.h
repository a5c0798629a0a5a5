#pragma once

#include "platform/forms/controls/ttreeview.h"
#include "shell/windows/kivwizf.h"

namespace kiv {

class TDBTreeView;
class TKIVSplitter;
class TTreeDM;
class TTreeNode;

// A step that chooses a node of the navigation tree: the tree on the left moves the tree data
// module to the chosen node.
class TWizTreeForm : public TWizForm
{
    KIV_CLASS(TWizTreeForm, TWizForm)

public:
    static void describe(ClassBuilder<TWizTreeForm> &c);

    // The tree data module the tree drives: taken at the first change, nil once freed.
    TTreeDM *TreeModule() const { return m_treeModule; }
    // Binds the tree to the module's roots, path, children and object table (nil: unbinds);
    // done when the step is shown and undone when it is hidden.
    void BindTree(TTreeDM *module);

    void FormShow(TObject *sender) override;
    void DBTreeViewChange(TObject *sender, TTreeNode *node);
    void DBTreeViewCustomDrawItem(
        TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &defaultDraw);

    TDBTreeView *DBTreeView = nullptr;
    TKIVSplitter *WizTreeSplitter = nullptr;

protected:
    using TWizForm::TWizForm;

    void AfterConstruction() override;
    void DoShow() override;
    void DoHide() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    TTreeDM *m_treeModule = nullptr;
    bool m_moduleTaken = false;
};

} // namespace kiv
