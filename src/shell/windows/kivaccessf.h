#pragma once

#include "platform/forms/kernel/formstypes.h"
#include "shell/windows/kivbasef.h"

namespace kiv {

class TCheckBox;
class TDataSet;
class TDBTreeView;
class TGridFrame;
class TGridVector;
class TKIVDataSource;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSplitter;
class TTreeNode;
class Variant;

// "Настройка доступа": the object tree on the left; on the right the users, the chosen user's
// operations at the chosen node (or an element of its form) and where the current operation's
// setting comes from. What the lists answer, and whether a change is stored, the database
// decides.
class TAccessForm : public TBaseForm
{
    KIV_CLASS(TAccessForm, TBaseForm)

public:
    static void describe(ClassBuilder<TAccessForm> &c);

    TDataSet *RootQ() const { return m_rootQ; }
    TDataSet *PathQ() const { return m_pathQ; }
    TDataSet *NodesQ() const { return m_nodesQ; }
    TDataSet *UserTable() const { return m_userTable; }
    TDataSet *OperTable() const { return m_operTable; }
    TDataSet *OneOperTable() const { return m_oneOperTable; }

    void FormShow(TObject *sender) override;
    void DBTreeViewAfterChange(TDBTreeView *sender, const Variant &key);
    void UserTableADOAfterScroll(TDataSet *dataSet);
    void OperTableADOAfterScroll(TDataSet *dataSet);
    // For stored forms: the same, and the sources of the setting follow.
    void OperTableClientAfterScroll(TDataSet *dataSet);
    void GridFrameTypeAccessDBGridCellClick(TGridVector *column);
    // Right-button drag inside the tree: a drop on another existing node opens the tree's menu.
    void DBTreeViewMouseMove(TObject *sender, TShiftState shift, int x, int y);
    void DBTreeViewDragOver(
        TObject *sender, TObject *source, int x, int y, TDragState state, bool &accept);
    void DBTreeViewDragDrop(TObject *sender, TObject *source, int x, int y);
    void DBTreeViewEndDrag(TObject *sender, TObject *target, int x, int y);
    // A row of the tree's list with BASEID the dragged node and PARENTID the drop target.
    void TreeLinkMIClick(TObject *sender);
    TTreeNode *DragNode() const { return m_dragNode; }
    TTreeNode *DropNode() const { return m_dropNode; }
    void TreeReCreateMIClick(TObject *sender);
    void NoActionClick(TObject *sender);

    TDBTreeView *DBTreeView = nullptr;
    TSplitter *Splitter1 = nullptr;
    TPanel *RightPanel = nullptr;
    TGridFrame *GridFrameUsers = nullptr;
    TGridFrame *GridFrameTypeAccess = nullptr;
    TPanel *ChildPanel = nullptr;
    TCheckBox *ChildCheckBox = nullptr;
    TGridFrame *GridFrameAccessUsers = nullptr;
    TPopupMenu *TreeDragDropMenu = nullptr;
    TMenuItem *TreeCancelMI = nullptr;
    TMenuItem *TreeMoveMI = nullptr;
    TMenuItem *TreeLinkMI = nullptr;
    TMenuItem *TreeDivMI = nullptr;
    TMenuItem *TreeReCreateMI = nullptr;
    TKIVDataSource *RootDS = nullptr;
    TKIVDataSource *PathDS = nullptr;
    TKIVDataSource *NodesDS = nullptr;
    TKIVDataSource *UserDS = nullptr;
    TKIVDataSource *OperDS = nullptr;
    TKIVDataSource *OneOperDS = nullptr;

protected:
    using TBaseForm::TBaseForm;

    void Init() override;
    // Escape that no control takes closes the window: it has no Cancel button.
    bool DialogKey(TWinControl *control, Word key, TShiftState shift) override;

private:
    void buildControls();
    void makeDataSets();
    void rerunSources();

    TDataSet *m_rootQ = nullptr;
    TDataSet *m_pathQ = nullptr;
    TDataSet *m_nodesQ = nullptr;
    TDataSet *m_userTable = nullptr;
    TDataSet *m_operTable = nullptr;
    TDataSet *m_oneOperTable = nullptr;
    TTreeNode *m_dragNode = nullptr;
    TTreeNode *m_dropNode = nullptr;
    bool m_dragging = false;
    bool m_dropped = false;
};

} // namespace kiv
