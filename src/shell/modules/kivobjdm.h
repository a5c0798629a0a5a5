#pragma once

#include "platform/classes/weakref.h"
#include "shell/modules/kivadm.h"
#include "shell/windows/kivmainf.h"

#include <QString>

#include <cstdint>

namespace kiv {

class IrApp;
class IrAppRoot;
class TAction;
class TCustomForm;
class TDataSet;
class TField;
class TKIVDataSource;
class TWinControl;

// What an object window is built from: the current object's list, its panel script and its
// form script, read from the object table's row.
struct TObjIdentifiers
{
    QString ListID;
    QString PanelScriptID;
    QString ScriptID;

    bool operator==(const TObjIdentifiers &) const = default;
};

// The parent of the rows that stand for the access-rights elements.
inline constexpr int kAccessElementsParentID = -300000;

// "OBJLISTID", "PANELSCRIPTID" and "SCRIPTID" of the current row; a missing column reads empty,
// and the list only when `withList` (the content is shown, or a hold is on).
TObjIdentifiers ReadObjIdentifiers(TDataSet *dataSet, bool withList);

// Posts every data set owned below `owner` that is editing or inserting (an untouched new row is
// cancelled), before what owns them goes. A refusal raises and leaves the rest as it was.
void PostTypedRows(TComponent *owner);
// Whether a data set owned below `owner` is editing or inserting (Changed: an inserted row only
// once a value was put in it).
enum class TTypedRows { Any, Changed };
bool HasTypedRows(TComponent *owner, TTypedRows kind = TTypedRows::Any);

// What the window remembers for the row: the read identifiers, except under the access-rights
// parent ("PARENTID" -300000; a value that is no integer reads 0), which always shows the
// elements' list and panel without a form script.
TObjIdentifiers RememberedObjIdentifiers(TDataSet *dataSet, const TObjIdentifiers &read);

// A panel script name with exactly one leading "." opens the object in a window of its own; two
// dots are an ordinary name.
bool OpensOwnWindow(const QString &panelScriptID);
// What a row builds: its form (list and form script) and its panel (list and panel script).
struct TObjBuild
{
    bool HasForm = false;
    bool HasPanel = false;
};
TObjBuild ObjBuildOf(const TObjIdentifiers &ids);
// Only the tables of these data modules rebuild their window: "CardsDM", "CardAttrsDM", and
// "TreeDM" when a root owns it.
bool RebuildsWindow(const QString &ownerName, bool ownerOwnedByRoot);

// The permission column of that name ("DA", "EA", "IA") in the data set or, when absent there,
// in its masters up the chain; nil when none has it.
TField *FindPermissionField(TDataSet *dataSet, const QString &name);
// An action is visible when its permission is true; without a column it is.
bool PermissionAllows(TField *field);

// The stored forms built around every panel script, before and after it.
inline constexpr char16_t kPanelBeforeScript[] = u"..ПанельПеред";
inline constexpr char16_t kPanelAfterScript[] = u"..ПанельПосле";
inline constexpr char16_t kPanelLoadError[] = u"Ошибка загрузки панели:";
inline constexpr char16_t kFormLoadError[] = u"Ошибка загрузки формы:";
// What a node's panel lacks, told to the user, the rest of the window built; %1: the node's
// caption, %2: the list's or the stored form's name (the build's own box gave the line).
inline constexpr char16_t kNodeListMissing[] = u"Узел «%1»: список «%2» не описан.";
inline constexpr char16_t kNodePanelMissing[]
    = u"Узел «%1»: сохранённая форма панели «%2» не найдена или пуста.";
inline constexpr char16_t kNodePanelFailed[]
    = u"Узел «%1»: панель построена с ошибкой (сохранённая форма «%2»).";
// Performed on the main form after an object opened in a window of its own; nothing handles it.
inline constexpr std::uint32_t AMObjectWindowOpened = 0x5770;

// The data module behind an object window: it holds the object table and, whenever the table's
// current object changes, rebuilds the window (its client) around the object from the stored
// panel and form scripts. Its delete, edit and insert actions follow the rows' permissions.
class TObjDM : public TActionDM, public IUpdateClient
{
    KIV_CLASS(TObjDM, TActionDM)

public:
    static void describe(ClassBuilder<TObjDM> &c);

    TAction *ObjDA = nullptr;
    TAction *ObjEA = nullptr;
    TAction *ObjIA = nullptr;
    TAction *ViewClientAction = nullptr;
    TKIVDataSource *ObjDS = nullptr;
    // Nil without a data-set factory.
    TDataSet *ObjTable() const { return m_objTable; }

    // The window control the module builds into: its parent, or its owner when that is one.
    TWinControl *Client() const { return m_client; }
    void SetClient(TWinControl *client);
    // The form that owns the client; nil without a client.
    TCustomForm *ClientForm();
    // The panel the panel scripts are built into; nil until the first rebuild with a panel.
    TWinControl *ContentPanel() const { return m_contentPanel; }
    const TObjIdentifiers &Remembered() const { return m_ids; }

    // Rebuilds the window around the data set's current object (only the answer without
    // `build`); true when it opens or would open something.
    bool UpdateClient(TDataSet *dataSet, bool build) override;
    // UpdateClient for the last owned data set that scrolls as the object table does; false
    // without one.
    bool RebuildFromObjectTable(bool build);

    // Wizards keep the object's list while they run, even with the content hidden.
    void BeginHold();
    void EndHold();
    int HoldCount() const { return m_holdCount; }
    // While busy no rebuild runs.
    void BeginBusy() { ++m_busyCount; }
    void EndBusy() { --m_busyCount; }

    void ViewClientActionExecute(TObject *sender);
    void ObjTableAfterOpen(TDataSet *dataSet);
    void ObjDAUpdate(TObject *sender);
    void ObjEAUpdate(TObject *sender);
    void ObjIAUpdate(TObject *sender);
    // The data source runs these actions; they do nothing themselves.
    void ObjDAExecute(TObject *sender);
    void ObjEAExecute(TObject *sender);
    void ObjIAExecute(TObject *sender);

    // Enables the data set's controls once when they are off (not for the navigation tree).
    virtual void EnsureControls(TDataSet *dataSet);

    void SetParentComponent(TComponent *parent) override;

protected:
    using TActionDM::TActionDM;

    void Init() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    // A permission column once looked up: the field, or that none was found.
    struct TPermission
    {
        TDataSet *from = nullptr;
        TField *field = nullptr;
        bool looked = false;
    };

    bool busy() const;
    bool showContent() const;
    TObjIdentifiers identifiersOf(TDataSet *dataSet) const;
    void updatePermission(
        TAction *action, TPermission &cache, TDataSet *from, const char16_t *name);
    void rebuild(IrApp *app, IrAppRoot *root, const TObjIdentifiers &ids, TObjBuild what,
        const QString &caption);
    void buildPanel(IrApp *app, const QString &caption);
    TWinControl *ensureContentPanel();
    bool clientIsSplitter() const;
    void reportLoadMessages(IrApp *app, const QString &caption);

    TDataSet *m_objTable = nullptr;
    TWinControl *m_client = nullptr;
    TCustomForm *m_clientForm = nullptr;
    TWinControl *m_contentPanel = nullptr;
    TObjIdentifiers m_ids;
    TPermission m_da;
    TPermission m_ea;
    TPermission m_ia;
    int m_holdCount = 0;
    int m_busyCount = 0;
};

} // namespace kiv
