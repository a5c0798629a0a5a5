#pragma once

#include "foundation/tnamedcollectionitem.h"
#include "platform/classes/tobject.h"
#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tcustomform.h"

#include <cstdint>
#include <unordered_map>

namespace kiv {

class PropInfo;
class TLabel;
class TMemo;
class TNamedCollection;
class TPageControl;
class TPanel;
class TSplitter;
class TStringGrid;
class TTabSheet;
class TTreeNode;
class TTreeView;

// Posted to the inspector when an object it shows may have gone.
inline constexpr std::uint32_t AMPruneFreed = 0x2B61;

// The text the inspector shows for a published property of a live object: decimal ordinals,
// the character, the enumeration's identifier, floats as ",0.00", strings quoted, events and
// objects as "(type)" with whether they are set, anything else "(type)". A property without a
// getter reads "Write Only !!! (type)". A getter that raises shows its message in brackets.
QString PropValueText(TObject *object, const PropInfo *prop);
// What the in-place editor starts with: ordinals (enumerations as their ordinal) in decimal, the
// character, the float's plain text, the raw string; empty for every other kind.
QString PropEditText(TObject *object, const PropInfo *prop);
// Writes typed text into a property with a setter: floats and integers converted (a text that
// does not convert raises EConvertError, an ordinal outside its type's range ERangeError), a
// string as typed (a component's name refused in Russian when it is no identifier or another
// component of the owner has it: EComponentError), a character as its first one. Sets, events,
// objects, variants and other kinds are left alone. Answers whether the property was written.
bool ApplyPropEditText(TObject *object, const PropInfo *prop, const QString &text);

// One published property of the object being inspected, with its value text of the moment.
class TPropValue : public TNamedCollectionItem
{
    KIV_CLASS(TPropValue, TNamedCollectionItem)

public:
    // Made by Create(values, object, prop): named after the property, its text read at once.

    // Nil once the object is freed.
    TObject *Object() const { return m_object.get(); }
    const PropInfo *Prop() const { return m_prop; }
    const QString &Text() const { return m_text; }
    QString EditText() const;
    // ApplyPropEditText on the live object (nothing once it is gone).
    bool Apply(const QString &text);
    // Reads the value text again.
    void Refresh();

protected:
    explicit TPropValue(TCollection *collection)
        : TNamedCollectionItem(collection)
    { }
    TPropValue(TCollection *collection, TObject *object, const PropInfo *prop);

    void AfterConstruction() override;

private:
    WeakRef<TObject> m_object;
    const PropInfo *m_prop = nullptr;
    QString m_text;
};

// The run-time inspector "Дизайнер": the tree of live objects on the left, the published
// properties, events and other members of the selected one on the tabs at the right; simple
// properties are edited in place and act on the live object only. The tree grows one level ahead
// of what is open; every node holds its object weakly, so a node whose object was freed shows
// nothing and grows no further.
class TKIVSysDesignerForm : public TForm
{
    KIV_CLASS(TKIVSysDesignerForm, TForm)

public:
    static void describe(ClassBuilder<TKIVSysDesignerForm> &c);

    // The object to show; nil shows the default roots (AddRoots).
    TObject *RootObject() const { return m_root.get(); }
    void SetRootObject(TObject *root)
    {
        m_root = root;
        m_hasRoot = root != nullptr;
    }
    TNamedCollection *PropValues() const { return m_values; }
    const QString &EditText() const { return m_editText; }
    // The live object a node stands for; nil for a node of a freed object.
    TObject *NodeObject(const TTreeNode *node) const;
    // The node of an object under `parent` (nil: top level), its text by DescribeComponent
    // unless one is given, with its collections and, while the budget lasts, its children.
    TTreeNode *AddObjectNode(TTreeNode *parent, TObject *object, const QString &text = {});

    void FormCreate(TObject *sender);
    void FormShow(TObject *sender);
    void FormClose(TObject *sender, TCloseAction &action);
    void FormDestroy(TObject *sender);
    void KIVAppTreeViewChange(TObject *sender, TTreeNode *node);
    void KIVAppTreeViewExpanding(TObject *sender, TTreeNode *node, bool &allowExpansion);
    void KIVAppTreeViewCollapsing(TObject *sender, TTreeNode *node, bool &allowCollapse);
    void PropGridGetEditText(TObject *sender, int col, int row, QString &value);
    void PropGridSetEditText(TObject *sender, int col, int row, const QString &value);
    void PropGridKeyPress(TObject *sender, QChar &key);
    void UnknownGridDblClick(TObject *sender);
    void UnknownGridKeyPress(TObject *sender, QChar &key);
    void AMPruneFreedMessage(TMessage &message);

    TTreeView *KIVAppTreeView = nullptr;
    TSplitter *Splitter1 = nullptr;
    TPageControl *PageControl3 = nullptr;
    TTabSheet *TabSheet2 = nullptr;
    TStringGrid *PropGrid = nullptr;
    TTabSheet *TabSheet4 = nullptr;
    TStringGrid *MethodGrid = nullptr;
    TTabSheet *TabSheet5 = nullptr;
    TStringGrid *UnknownGrid = nullptr;
    TTabSheet *TabSheet6 = nullptr;
    TMemo *ScriptMemo = nullptr;
    TPanel *Panel2 = nullptr;
    TLabel *KIVAppPath = nullptr;

protected:
    using TForm::TForm;

    // The default roots: the application object.
    virtual void AddRoots();
    // Escape that no control takes closes the window: it has no Cancel button.
    bool DialogKey(TWinControl *control, Word key, TShiftState shift) override;
    // A component shown in the tree that is freed has its node deleted soon after.
    void Notification(TComponent *component, TOperation operation) override;
    // Coming back to the window drops what went away meanwhile (collection items tell nobody).
    void Activate() override;

private:
    void fillChildren(TTreeNode *node);
    void addCollections(TTreeNode *node, TObject *object);
    TTreeNode *addNode(TTreeNode *parent, TObject *object, const QString &text);
    // Deletes the node's children, forgetting their objects.
    void dropChildren(TTreeNode *node);
    void resetGrid(TStringGrid *grid, TObject *object);
    void addRow(TStringGrid *grid, TPropValue *value, TObject *reference);
    TPropValue *rowValue(TStringGrid *grid, int row) const;
    void openRowObject();
    void schedulePrune();
    // Deletes the nodes whose objects were freed; when the shown object went with them, the
    // grids show the selection as it now is.
    void pruneFreed();

    QString m_editText;
    int m_budget = 0;
    TNamedCollection *m_values = nullptr;
    WeakRef<TObject> m_root;
    // A root freed before the showing leaves the tree empty rather than showing the defaults.
    bool m_hasRoot = false;
    std::unordered_map<const TTreeNode *, WeakRef<TObject>> m_nodeObjects;
    // The object the grids show, and whether they show one.
    WeakRef<TObject> m_shown;
    bool m_showsObject = false;
};

// The class ShowInspector and ShowInspectorAt create (TKIVSysDesignerForm until another is set;
// nil restores it).
void SetInspectorClass(const ClassInfo *cls);
const ClassInfo *InspectorClass();
// A maximised modal inspector of `root` (nil: the default roots), owned by the application and
// freed when closed. The caption replaces "Дизайнер" only when one is given.
void ShowInspector(TObject *root, const QString &caption = {});
// The same shown without waiting at the screen's top-left corner; it frees itself when closed.
TCustomForm *ShowInspectorAt(TObject *root, const QString &caption = {});

} // namespace kiv
