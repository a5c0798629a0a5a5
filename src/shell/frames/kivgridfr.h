#pragma once

#include "controls/grids/kivgrid.h"
#include "platform/classes/weakref.h"
#include "shell/frames/kivdbgbfr.h"
#include "shell/frames/kivgridownsetup.h"
#include "shell/windows/kivbasef.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kiv {

class TDataSet;
class TDataSource;
class TField;
class TKIVDBGrid;
class TMenuItem;
class TPopupMenu;
class TTreeNode;
struct TMessage;

// The name the data set's list reports: its caption, else its name; "" without a list.
QString GetDataSetListName(TDataSet *dataSet);
// The data source "<module>.ObjDS" of the application's last root: the root's own module of that
// name (or, renamed as a second module of the name is, of that class); nil without one.
TDataSource *LastRootModuleSource(const QString &moduleName);
// The form script the frame's client form reports; "" without one.
QString FrameClientScriptName(const TActionFrame *frame);
// The main window's settings panel shows the set-up of the data set's list (by its name, else its
// identifier), or the script; nothing without a data set or script name.
void ShowDataSetListSetup(TDataSet *dataSet);
void ShowScriptSetup(const QString &script);

// The list frame of stored forms: a group box "Перечень" around one list grid, with a pop-up
// menu for the clipboard, the columns, the set-ups, rounding and multi-selection. A node of a
// navigation tree dropped on the grid becomes a new row when DropFieldName names its field.
class TGridFrame : public TDBGroupBoxFrame
{
    KIV_CLASS(TGridFrame, TDBGroupBoxFrame)

public:
    static void describe(ClassBuilder<TGridFrame> &c);

    const QString &DropFieldName() const { return m_dropFieldName; }
    void SetDropFieldName(const QString &name) { m_dropFieldName = name; }
    const QString &ActionsScript() const { return m_actionsScript; }
    void SetActionsScript(const QString &text) { m_actionsScript = text; }
    // Kept for stored forms: reads nil, takes nothing.
    TDataSource *MemoryDataSource() const { return nullptr; }
    void SetMemoryDataSource(TDataSource *) { }
    TKIVDBGridOptions Options() const;
    void SetOptions(TKIVDBGridOptions options);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    // The group box's and the grid's.
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);

    // The pop-up's steps for a point of the grid (client coordinates); the menu's OnPopup takes
    // the pointer's place.
    void PreparePopupAt(int x, int y);
    // The vector position under the last pop-up; -1 for none.
    int PopupColumn() const { return m_popupColumn; }

    void DBGridPopupMenuPopup(TObject *sender);
    void CopyCellMIClick(TObject *sender);
    void CopyTGridMIClick(TObject *sender);
    void CopyGridMIClick(TObject *sender);
    void PasteMIClick(TObject *sender);
    void PasteAllMIClick(TObject *sender);
    void MIMSClick(TObject *sender);
    void OkruglDataMI1Click(TObject *sender);
    void GoSetupClick(TObject *sender);
    void GoScriptClick(TObject *sender);
    // "Обновить (F9)": the data set read again, on the same row by its key while it is there; a
    // row being edited is posted first (an error the server gives stops it, the row kept).
    void RefreshGridMIClick(TObject *sender);
    // "Скрыть": the column of the last pop-up, or every column of the group its Tag names.
    void HideGridColumnMIClick(TObject *sender);
    // An item of "Показать" shows the property of its Tag again; "Показать все" every property
    // offered in its menu.
    void ShowGridColumnMIClick(TObject *sender);
    void ShowAllGridColumnsMIClick(TObject *sender);
    // Keeps the grid's columns (order, shown or not, widths) and frozen columns as the user's own
    // set-up of this list here, in the user's settings store, and says what was kept. For the
    // built-in privileged user the settings panel shows the list's set-up instead.
    void SaveSetupMIClick(TObject *sender);
    // Forgets the user's own set-up and gives the grid back its columns as they were before the
    // user hid or showed any; a stored set-up marked as a user's gives way to the list's own.
    void RestoreDefaultSetupMIClick(TObject *sender);
    // The key of the user's own set-up of this frame's list, by the database, the user, the list
    // and the frame's place as it opened, in a work window with the node shown; empty before a
    // login or without a list.
    QString OwnSetupKey() const;
    // The set-up the grid shows now, as the user's own would keep it.
    TOwnGridSetup CurrentOwnSetup() const;
    // The user's own set-up, when one is kept, becomes the grid's; a broken one is passed over.
    void ApplyOwnSetup();
    // The grid's set-up choice begins. A work window keeps one list frame for the nodes of one
    // panel script: shown for another node, the grid takes back its columns as they were before
    // the user's changes and that node's own set-up.
    void DBGridSetupChoice(TObject *sender);
    // "Сумма": the floating-point column's total over the rows shown, in an information box.
    void SumColumnMIClick(TObject *sender);
    // The commands without behaviour of their own ("Создать", "Отменить").
    void NoEffectClick(TObject *sender);

    // The grid stops or starts showing the fields' columns at once; the data stay as they are.
    // The last column shown is never hidden.
    void HideFields(const QStringList &fields);
    void ShowFields(const QStringList &fields);
    // The total of the field over the data set's rows (its filter applies), or over the chosen
    // rows alone when given; the row stays.
    static double ColumnSum(TField *field, TKIVBookmarkList *chosen = nullptr);
    virtual void DBGridDblClick(TObject *sender);
    void DBGridDragOver(
        TObject *sender, TObject *source, int x, int y, TDragState state, bool &accept);
    void DBGridDragDrop(TObject *sender, TObject *source, int x, int y);
    // Inserts a row for the node's key (see DropFieldName) and stands on it.
    void DropNode(TTreeNode *node, TDataSet *treeDataSet);

    TKIVDBGrid *DBGrid = nullptr;
    TPopupMenu *DBGridPopupMenu = nullptr;
    TMenuItem *CancelN1 = nullptr;
    TMenuItem *GridCreateItemMI = nullptr;
    TMenuItem *RefreshGridMI = nullptr;
    TMenuItem *CopyCellMI = nullptr;
    TMenuItem *CopyTGridMI = nullptr;
    TMenuItem *CopyGridMI = nullptr;
    TMenuItem *PasteMI = nullptr;
    TMenuItem *PasteAllMI = nullptr;
    TMenuItem *HideGridColumnMI = nullptr;
    TMenuItem *ShowGridColumnsMI = nullptr;
    TMenuItem *SaveSetupMI = nullptr;
    TMenuItem *RestoreDefaultSetupMI = nullptr;
    TMenuItem *SumColumnMI = nullptr;
    TMenuItem *OkruglDataMI = nullptr;
    TMenuItem *MIMSAll = nullptr;
    TMenuItem *MIMSClear = nullptr;
    TMenuItem *MIMSInv = nullptr;
    TMenuItem *GoSetup = nullptr;
    TMenuItem *GoScript = nullptr;
    TMenuItem *ActionsGridMI = nullptr;

protected:
    using TDBGroupBoxFrame::TDBGroupBoxFrame;

    void Init() override;
    void Loaded() override;
    void AMGotoObjectMessage(TMessage &message);

    // The grid's data set; nil without one.
    TDataSet *gridDataSet() const;

private:
    void applyFormats();
    void bindToLastRoot();
    void prepareGoItems();
    void prepareColumnItems(int x, int y);
    void buildShowItems();
    // The names of the fields whose columns show, in their order.
    QStringList shownFields() const;
    // The fields of the list's properties at the indexes; a header stands for its group.
    QStringList fieldsOfProperties(const std::vector<int> &indexes) const;
    // The grid's lists and column widths are kept before the first change.
    void keepDefaults();
    void applyLists(const QString &visible, const QString &hidden);
    // A grid with columns of its own: the fields' columns shown or not.
    void setOwnColumnsVisible(const QStringList &fields, bool visible);
    // The grid's columns and frozen ones as before the user's first change, without its own
    // set-up.
    void restoreDefaults();
    // The script and the frame's place, the key's context without the node.
    QString ownSetupPlace() const;
    // The user's own set-up key, with the node shown (the key used now) or without (the older one).
    QString ownSetupKeyOf(bool node) const;
    // The set-up kept under the key (m_ownSetupKey) becomes the grid's.
    void applyKeptSetup();

    QString m_dropFieldName;
    // The key of the user's own set-up, as the frame opened over its list, and its place.
    QString m_ownSetupKey;
    QString m_ownSetupPlace;
    // The work window's node (its object) the grid's state belongs to; none outside one.
    std::optional<int> m_shownObject;
    QString m_actionsScript;
    int m_popupColumn = -1;
    // What the grid showed before the user's first change.
    struct Defaults
    {
        bool kept = false;
        QString visible;
        QString hidden;
        // A grid with columns of its own: those shown.
        QStringList shown;
        // The frozen columns before the user's own set-up froze others.
        std::optional<int> frozen;
    } m_defaults;
};

} // namespace kiv
