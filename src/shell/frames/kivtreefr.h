#pragma once

#include "platform/classes/weakref.h"
#include "platform/forms/controls/ttreeview.h"
#include "shell/frames/kivdbgbfr.h"

namespace kiv {

class TCustomTreeView;
class TDBTreeView;
class TTreeDM;
class TTreeNode;

// A data-aware tree in a group box that drives the tree data module behind its data source: a
// chosen node becomes the module's current object.
class TTreeFrame : public TDBGroupBoxFrame
{
    KIV_CLASS(TTreeFrame, TDBGroupBoxFrame)

public:
    static void describe(ClassBuilder<TTreeFrame> &c);

    // The module the tree drives; nil until a change found one, and once it is freed.
    TTreeDM *TreeDM() const { return m_treeDM.get(); }

    void DBTreeViewChange(TObject *sender, TTreeNode *node);
    void DBTreeViewCustomDrawItem(
        TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &defaultDraw);

    TDBTreeView *DBTreeView = nullptr;

protected:
    using TDBGroupBoxFrame::TDBGroupBoxFrame;

private:
    WeakRef<TTreeDM> m_treeDM;
};

} // namespace kiv
