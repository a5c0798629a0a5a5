/*
 * Inspects live objects: a tree of components and collections on one side, three grids of the
 * selected object's properties on the other. The tree is filled one level ahead of what is open,
 * limited by m_budget, and refilled on expanding. Selecting a node makes a TPropValue for each
 * property, whose displayed text decides its grid; Enter in the property grid writes the typed
 * text back through ApplyPropEditText. Nodes hold their objects weakly, and removals, activation
 * or a dead node met on the way post one message that prunes the tree. Grid rows point at the
 * values, so the grids are reset before the values are cleared.
 */
#include "shell/windows/kivdsgnf.h"

#include "foundation/kivsys.h"
#include "foundation/tnamedcollection.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/rtti.h"
#include "platform/classes/tcollection.h"
#include "platform/classes/tcollectionitem.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/floattext.h"
#include "platform/core/numbertext.h"
#include "platform/core/strutils.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/controls/tcustommemo.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/grids/tdrawgrid.h"
#include "shell/shellmessages.h"
#include "shell/windows/escapeclose.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivdsgnf {

// Returned by reference, so SetInspectorClass assigns through it. Being local to the function, it
// is ready at first use, whatever the order of static initialization.
const ClassInfo *&inspectorClass()
{
    static const ClassInfo *cls = nullptr;
    return cls;
}

bool isString(TTypeKind kind)
{
    return kind == tkSString || kind == tkLString || kind == tkAString || kind == tkWString
        || kind == tkUString;
}

bool isChar(TTypeKind kind)
{
    return kind == tkChar || kind == tkWChar || kind == tkUChar;
}

// Enumerations are kept out because they are displayed by name; the editing functions add them
// back and treat them as numbers.
bool isInteger(TTypeKind kind)
{
    return kind == tkInteger || kind == tkBool || kind == tkInt64 || kind == tkQWord;
}

QString typeText(const PropInfo *prop)
{
    return u"("_s + prop->typeInfo()->name() + u")"_s;
}

// Ordinals travel as signed 64-bit values. An unsigned one with its top bit set would print as
// negative: a stored -1 has to read 18446744073709551615.
QString ordinalText(const PropInfo *prop, std::int64_t value)
{
    if (prop->kind() == tkQWord)
        return QString::number(static_cast<std::uint64_t>(value));
    return QString::number(value);
}

// The first character of the result matters beyond display: KIVAppTreeViewChange sends texts that
// start with "(" to the method and reference grids and the others to the property grid. A new kind
// of text has to be chosen with that in mind.
QString valueText(TObject *object, const PropInfo *prop)
{
    if (!prop->isReadable())
        return u"Write Only !!! "_s + typeText(prop);
    const TTypeKind kind = prop->kind();
    if (isInteger(kind))
        return ordinalText(prop, GetOrdProp(object, prop));
    if (isChar(kind))
        return QString(QChar(char16_t(GetOrdProp(object, prop))));
    if (kind == tkEnumeration)
        return GetEnumProp(object, prop);
    // For display only, with two decimals: 1234.567 loses its third one here, while PropEditText
    // hands the editor the value through FloatToStr.
    if (kind == tkFloat)
        return FormatFloat(u",0.00"_s, GetFloatProp(object, prop));
    // The quotes also keep a string such as "(none)" in the property grid, as its text then starts
    // with a quote and not with a bracket.
    if (isString(kind))
        return u"'"_s + GetStrProp(object, prop) + u"'"_s;
    // A method value has a code half and a data half, and a half-set one is told apart from nil:
    // code without data reads ".Data = nil", data without code ".Code = nil".
    if (kind == tkMethod) {
        const TMethod method = GetMethodProp(object, prop);
        const bool code = method.Code != nullptr;
        const bool data = method.Data != nullptr;
        const QString state = code && data ? u" <> nil"_s
            : code                         ? u".Data = nil"_s
            : data                         ? u".Code = nil"_s
                                           : u" = nil"_s;
        return typeText(prop) + state;
    }
    if (kind == tkClass)
        return typeText(prop) + (GetObjectProp(object, prop) ? u" <> nil"_s : u" = nil"_s);
    return typeText(prop);
}

// The ordinal typed for an integer-like property, kept inside the type's range so that an
// enumeration never holds a member it does not have.
std::int64_t typedOrdinal(const PropInfo *prop, const QString &text)
{
    const std::int64_t value = StrToInt64(text.trimmed());
    const TypeInfo *type = prop->typeInfo();
    const TTypeKind kind = prop->kind();
    // 64-bit kinds are not checked against a range, and neither is a type whose minimum is not
    // below its maximum. For an enumeration with members 0 to 2 a typed 3 raises the error and the
    // property is left unset.
    const bool ranged = kind == tkEnumeration || kind == tkBool || kind == tkInteger;
    if (ranged && type->minValue() < type->maxValue()
        && (value < type->minValue() || value > type->maxValue())) {
        throw ERangeError(
            u"Значение %1 вне допустимого диапазона %2..%3"_s.arg(QString::number(value),
                QString::number(type->minValue()), QString::number(type->maxValue())));
    }
    return value;
}

// A component's name typed into the inspector: refused with a Russian message before the setter
// would refuse it with the class library's own text.
void checkComponentName(TObject *object, const PropInfo *prop, const QString &name)
{
    if (prop->name() != u"Name"_s || !object->InheritsFrom(TComponent::classInfo()))
        return;
    auto *component = static_cast<TComponent *>(object);
    // An empty or unchanged name is not judged here and goes on to the setter.
    if (name.isEmpty() || name == component->Name())
        return;
    if (!IsValidIdent(name)) {
        throw EComponentError(QString::fromUtf16(shellmsg::kInspectorBadName).arg(name));
    }
    // Names have to be unique within one owner, so a component without an owner cannot clash.
    // Finding the component itself is no clash either, as happens when just the letter case
    // changes and the lookup ignores case.
    const TComponent *owner = component->Owner();
    const TComponent *namesake = owner ? owner->FindComponent(name) : nullptr;
    if (namesake && namesake != component)
        throw EComponentError(
            QString::fromUtf16(shellmsg::kInspectorNameTaken)
                .arg(name, owner->Name().isEmpty() ? owner->ClassName() : owner->Name()));
}

} // namespace kivdsgnf

// A getter that raises becomes a "[message]" text, so one failing property does not stop the
// listing of the others. The square bracket puts such a row in the property grid.
QString PropValueText(TObject *object, const PropInfo *prop)
{
    if (!object || !prop)
        return {};
    try {
        return kivdsgnf::valueText(object, prop);
    } catch (const Exception &e) {
        return u"["_s + e.message() + u"]"_s;
    } catch (const std::exception &e) {
        return u"["_s + QString::fromLocal8Bit(e.what()) + u"]"_s;
    }
}

// Gives the form ApplyPropEditText reads back: strings without quotes, and enumerations as
// numbers, so a row that displays a member's name opens with its ordinal, such as 2. Kinds that
// cannot be edited as text give an empty one.
QString PropEditText(TObject *object, const PropInfo *prop)
{
    if (!object || !prop || !prop->isReadable())
        return {};
    const TTypeKind kind = prop->kind();
    if (kivdsgnf::isInteger(kind) || kind == tkEnumeration)
        return kivdsgnf::ordinalText(prop, GetOrdProp(object, prop));
    if (kivdsgnf::isChar(kind))
        return QString(QChar(char16_t(GetOrdProp(object, prop))));
    if (kind == tkFloat)
        return FloatToStr(GetFloatProp(object, prop));
    if (kivdsgnf::isString(kind))
        return GetStrProp(object, prop);
    return {};
}

// False means that nothing was set: no object, a property that cannot be written, an empty
// character or a kind without a text form, such as a class or method. A text that does not parse
// or a setter that refuses raises instead, and the caller has to deal with it.
bool ApplyPropEditText(TObject *object, const PropInfo *prop, const QString &text)
{
    if (!object || !prop || !prop->isWritable())
        return false;
    const TTypeKind kind = prop->kind();
    if (kind == tkFloat) {
        SetFloatProp(object, prop, StrToFloat(text.trimmed()));
        return true;
    }
    if (kivdsgnf::isString(kind)) {
        kivdsgnf::checkComponentName(object, prop, text);
        SetStrProp(object, prop, text);
        return true;
    }
    if (kivdsgnf::isChar(kind)) {
        // An empty text leaves the character as it is.
        if (text.isEmpty())
            return false;
        // Just the first UTF-16 unit of the text is taken; the rest is ignored.
        SetOrdProp(object, prop, text.at(0).unicode());
        return true;
    }
    if (kivdsgnf::isInteger(kind) || kind == tkEnumeration) {
        SetOrdProp(object, prop, kivdsgnf::typedOrdinal(prop, text));
        return true;
    }
    return false;
}

// Property value

TPropValue::TPropValue(TCollection *collection, TObject *object, const PropInfo *prop)
    : TNamedCollectionItem(collection)
    , m_object(object)
    , m_prop(prop)
{ }

// Name and text are ready as soon as Create returns; KIVAppTreeViewChange relies on it, as it
// picks the grid by the text straight away.
void TPropValue::AfterConstruction()
{
    inherited::AfterConstruction();
    if (m_prop)
        SetName(m_prop->name());
    Refresh();
}

QString TPropValue::EditText() const
{
    TObject *object = Object();
    if (!object)
        return {};
    try {
        return PropEditText(object, m_prop);
    } catch (const Exception &) {
        // A failing getter starts the editor empty; its message is the row's text already.
        return {};
    }
}

bool TPropValue::Apply(const QString &text)
{
    TObject *object = Object();
    return object && ApplyPropEditText(object, m_prop, text);
}

// The text is a snapshot. A change made elsewhere shows after the next Refresh, whereas EditText
// asks the property afresh.
void TPropValue::Refresh()
{
    TObject *object = Object();
    m_text = object ? PropValueText(object, m_prop) : QString();
}

// Inspector form

void TKIVSysDesignerForm::describe(ClassBuilder<TKIVSysDesignerForm> &c)
{
    c.method<&TKIVSysDesignerForm::FormCreate>(u"FormCreate"_s);
    c.method<&TKIVSysDesignerForm::FormShow>(u"FormShow"_s);
    c.method<&TKIVSysDesignerForm::FormClose>(u"FormClose"_s);
    c.method<&TKIVSysDesignerForm::FormDestroy>(u"FormDestroy"_s);
    c.method<&TKIVSysDesignerForm::KIVAppTreeViewChange>(u"KIVAppTreeViewChange"_s);
    c.method<&TKIVSysDesignerForm::KIVAppTreeViewExpanding>(u"KIVAppTreeViewExpanding"_s);
    c.method<&TKIVSysDesignerForm::KIVAppTreeViewCollapsing>(u"KIVAppTreeViewCollapsing"_s);
    c.method<&TKIVSysDesignerForm::PropGridGetEditText>(u"PropGridGetEditText"_s);
    c.method<&TKIVSysDesignerForm::PropGridSetEditText>(u"PropGridSetEditText"_s);
    c.method<&TKIVSysDesignerForm::PropGridKeyPress>(u"PropGridKeyPress"_s);
    c.method<&TKIVSysDesignerForm::UnknownGridDblClick>(u"UnknownGridDblClick"_s);
    c.method<&TKIVSysDesignerForm::UnknownGridKeyPress>(u"UnknownGridKeyPress"_s);
    c.message<&TKIVSysDesignerForm::AMPruneFreedMessage>(AMPruneFreed);
    c.field(u"KIVAppTreeView"_s, &TKIVSysDesignerForm::KIVAppTreeView);
    c.field(u"Splitter1"_s, &TKIVSysDesignerForm::Splitter1);
    c.field(u"PageControl3"_s, &TKIVSysDesignerForm::PageControl3);
    c.field(u"TabSheet2"_s, &TKIVSysDesignerForm::TabSheet2);
    c.field(u"PropGrid"_s, &TKIVSysDesignerForm::PropGrid);
    c.field(u"TabSheet4"_s, &TKIVSysDesignerForm::TabSheet4);
    c.field(u"MethodGrid"_s, &TKIVSysDesignerForm::MethodGrid);
    c.field(u"TabSheet5"_s, &TKIVSysDesignerForm::TabSheet5);
    c.field(u"UnknownGrid"_s, &TKIVSysDesignerForm::UnknownGrid);
    c.field(u"TabSheet6"_s, &TKIVSysDesignerForm::TabSheet6);
    c.field(u"ScriptMemo"_s, &TKIVSysDesignerForm::ScriptMemo);
    c.field(u"Panel2"_s, &TKIVSysDesignerForm::Panel2);
    c.field(u"KIVAppPath"_s, &TKIVSysDesignerForm::KIVAppPath);
}

// Nil means either an unknown node or an object freed since. Objects are to be fetched through
// here and not from the node's own data pointer, which is not cleared when the object goes.
TObject *TKIVSysDesignerForm::NodeObject(const TTreeNode *node) const
{
    const auto found = m_nodeObjects.find(node);
    return found == m_nodeObjects.end() ? nullptr : found->second.get();
}

void TKIVSysDesignerForm::FormCreate(TObject *)
{
    if (!m_values)
        m_values = TNamedCollection::Create(TPropValue::classInfo());
}

void TKIVSysDesignerForm::FormShow(TObject *)
{
    if (!KIVAppTreeView)
        return;
    TTreeNodes *items = KIVAppTreeView->Items();
    items->BeginUpdate();
    // Ends the update even when filling the tree raises; otherwise the tree would stay locked
    // against painting.
    struct EndUpdate
    {
        TTreeNodes *items;
        ~EndUpdate() { items->EndUpdate(); }
    } endUpdate {items};
    items->Clear();
    m_nodeObjects.clear();
    for (TStringGrid *grid : {PropGrid, MethodGrid, UnknownGrid})
        resetGrid(grid, nullptr);
    if (m_values)
        m_values->Clear();
    // One level of children below each root; fillChildren spends the budget and gives it back, so
    // each root added by AddRoots starts with 1 again.
    m_budget = 1;
    // m_hasRoot is asked and not the pointer: a given root that is gone leaves the tree empty
    // instead of turning the window into an inspector of the application.
    if (m_hasRoot)
        AddObjectNode(nullptr, m_root.get());
    else
        AddRoots();
}

void TKIVSysDesignerForm::FormClose(TObject *, TCloseAction &action)
{
    action = caFree;
}

// The form's own handling goes first, so Escape closes the window only when nothing there has used
// the key.
bool TKIVSysDesignerForm::DialogKey(TWinControl *control, Word key, TShiftState shift)
{
    return TForm::DialogKey(control, key, shift) || CloseOnEscape(this, key, shift);
}

void TKIVSysDesignerForm::FormDestroy(TObject *)
{
    if (m_values) {
        // The grids' rows point at the values: they go with them.
        for (TStringGrid *grid : {PropGrid, MethodGrid, UnknownGrid})
            resetGrid(grid, nullptr);
        m_values->Free();
        m_values = nullptr;
    }
}

void TKIVSysDesignerForm::AddRoots()
{
    AddObjectNode(nullptr, Application());
}

// The object must not be nil. Components are asked to report their removal to this form;
// collections and their items cannot, so their nodes are found dead later, by a prune on
// activation or when one is opened or selected.
TTreeNode *TKIVSysDesignerForm::addNode(TTreeNode *parent, TObject *object, const QString &text)
{
    TTreeNode *node = KIVAppTreeView->Items()->AddChildObject(parent, text, object);
    m_nodeObjects[node] = WeakRef<TObject>(object);
    if (object != this && object->InheritsFrom(TComponent::classInfo()))
        static_cast<TComponent *>(object)->FreeNotification(this);
    return node;
}

// The component is still being destroyed at this point, so the tree is left alone and the pruning
// is posted for later.
void TKIVSysDesignerForm::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && !m_nodeObjects.empty())
        schedulePrune();
}

void TKIVSysDesignerForm::Activate()
{
    inherited::Activate();
    schedulePrune();
}

// At most one prune message waits at a time, so freeing a form with a hundred components costs one
// walk of the tree and not a hundred.
void TKIVSysDesignerForm::schedulePrune()
{
    if (!IsMessagePending(this, AMPruneFreed))
        PostMessage(this, AMPruneFreed);
}

void TKIVSysDesignerForm::AMPruneFreedMessage(TMessage &)
{
    pruneFreed();
}

void TKIVSysDesignerForm::pruneFreed()
{
    if (!KIVAppTreeView)
        return;
    // The topmost nodes of freed objects: their subtrees go with them.
    std::vector<TTreeNode *> dead;
    // The walk stops at a dead node, so no collected node lies below another and none is deleted
    // twice. Deleting waits until the walk is over, as it would shift the indexes being counted.
    const std::function<void(TTreeNode *)> visit = [this, &dead, &visit](TTreeNode *node) {
        if (!NodeObject(node)) {
            dead.push_back(node);
            return;
        }
        for (int i = 0; i < node->Count(); ++i)
            visit(node->Items(i));
    };
    TTreeNodes *items = KIVAppTreeView->Items();
    for (int i = 0; i < items->TopLvlCount(); ++i)
        visit(items->TopLvlItems(i));
    // The children's map entries go first, while the nodes can still be walked, then the node's
    // own entry, then the node.
    for (TTreeNode *node : dead) {
        dropChildren(node);
        m_nodeObjects.erase(node);
        node->Delete();
    }
    // An object was on show and its weak reference is now empty: the grids are rebuilt for the
    // node selected now, which removes the rows of the freed object.
    if (m_showsObject && !m_shown)
        KIVAppTreeViewChange(KIVAppTreeView, KIVAppTreeView->Selected());
}

// Calls itself through fillChildren, with m_budget as the limit on depth. A nil object adds
// nothing, so callers may pass roots that might be absent.
TTreeNode *TKIVSysDesignerForm::AddObjectNode(
    TTreeNode *parent, TObject *object, const QString &text)
{
    if (!object || !KIVAppTreeView)
        return nullptr;
    TTreeNode *node
        = addNode(parent, object, text.isEmpty() ? DescribeComponent({}, {}, object) : text);
    fillChildren(node);
    return node;
}

// Adds each non-empty collection found in a readable class property, named after the property,
// with its items below. It spends no budget and goes no deeper than the items; a getter that
// raises just loses its branch.
void TKIVSysDesignerForm::addCollections(TTreeNode *node, TObject *object)
{
    for (const PropInfo *prop : GetPropInfos(object->ClassType())) {
        if (prop->kind() != tkClass || !prop->isReadable())
            continue;
        TObject *value = nullptr;
        try {
            value = GetObjectProp(object, prop);
        } catch (const Exception &) {
            continue;
        }
        if (!value || !value->InheritsFrom(TCollection::classInfo()))
            continue;
        auto *collection = static_cast<TCollection *>(value);
        if (collection->Count() == 0)
            continue;
        TTreeNode *collectionNode = addNode(node, collection, prop->name());
        for (int i = 0; i < collection->Count(); ++i) {
            TCollectionItem *item = collection->Items(i);
            addNode(collectionNode, item, item->DisplayName());
        }
    }
}

// With a budget of 1 the node gets its collections and children; the children are filled with 0
// left and get their collections alone. Their own components appear when this node is expanded and
// they are filled with a fresh budget of 1.
void TKIVSysDesignerForm::fillChildren(TTreeNode *node)
{
    TObject *object = NodeObject(node);
    if (!object)
        return;
    const bool collection = object->InheritsFrom(TCollection::classInfo());
    // A collection reached through a property has its items already.
    const bool itemsShown = collection && node->Count() > 0;
    if (!itemsShown)
        addCollections(node, object);
    if (m_budget <= 0)
        return;
    --m_budget;
    if (collection && !itemsShown) {
        auto *items = static_cast<TCollection *>(object);
        // Collected first: growing the tree runs no code of the collection, but stay safe.
        std::vector<WeakRef<TObject>> members;
        for (int i = 0; i < items->Count(); ++i)
            members.emplace_back(items->Items(i));
        for (const WeakRef<TObject> &member : members) {
            if (TObject *item = member.get())
                AddObjectNode(node, item, static_cast<TCollectionItem *>(item)->DisplayName());
        }
    } else if (object->InheritsFrom(TComponent::classInfo())) {
        // A component is listed under its visual parent, not its owner. A button owned by a form
        // but placed on a panel is skipped in the form's list, having another parent, and is found
        // for the panel by the search through the owner's components. Owned components without a
        // parent stay under their owner.
        auto *component = static_cast<TComponent *>(object);
        std::vector<WeakRef<TObject>> children;
        for (int i = 0; i < component->ComponentCount(); ++i) {
            TComponent *owned = component->Components(i);
            TComponent *parent = owned->GetParentComponent();
            if (!parent || parent == component)
                children.emplace_back(owned);
        }
        if (TComponent *owner = component->Owner()) {
            for (int i = 0; i < owner->ComponentCount(); ++i) {
                TComponent *sibling = owner->Components(i);
                if (sibling != component && sibling->GetParentComponent() == component)
                    children.emplace_back(sibling);
            }
        }
        // Held weakly because adding a node reads property getters, and code run by one child's
        // getters may free another.
        for (const WeakRef<TObject> &child : children) {
            if (TObject *alive = child.get())
                AddObjectNode(node, alive);
        }
    }
    // Given back so that the next sibling is filled to the same depth.
    ++m_budget;
}

// Map entries are keyed by node address, so they are erased before the nodes go; a leftover entry
// would outlive its node. The node itself and its entry stay.
void TKIVSysDesignerForm::dropChildren(TTreeNode *node)
{
    const std::function<void(TTreeNode *)> forget = [this, &forget](TTreeNode *parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            forget(parent->Items(i));
            m_nodeObjects.erase(parent->Items(i));
        }
    };
    forget(node);
    node->DeleteChildren();
}

void TKIVSysDesignerForm::KIVAppTreeViewExpanding(TObject *, TTreeNode *node, bool &)
{
    // The node is in use by the tree during this event, so a dead one is left for the posted
    // prune.
    if (node && !NodeObject(node))
        schedulePrune();
    // Opening a node rebuilds what lies below each child, so every child that has something inside
    // can be opened in turn and the branch reflects the objects as they are now.
    for (int i = 0; node && i < node->Count(); ++i) {
        dropChildren(node->Items(i));
        m_budget = 1;
        fillChildren(node->Items(i));
    }
}

// The direct children stay, which keeps the node expandable; everything below them is dropped and
// read again on the next expanding.
void TKIVSysDesignerForm::KIVAppTreeViewCollapsing(TObject *, TTreeNode *node, bool &)
{
    for (int i = 0; node && i < node->Count(); ++i)
        dropChildren(node->Items(i));
}

void TKIVSysDesignerForm::resetGrid(TStringGrid *grid, TObject *object)
{
    if (!grid)
        return;
    // An edit of the inspector's own grid may have taken its value column away.
    if (grid->ColCount() < 2)
        grid->SetColCount(2);
    // No fixed rows before the cut to one row, since a grid needs at least one row that is not
    // fixed. For the same reason addRow fixes the heading only after adding its row.
    grid->SetFixedRows(0);
    grid->SetRowCount(1);
    QString name;
    if (object && object->InheritsFrom(TComponent::classInfo()))
        name = static_cast<TComponent *>(object)->Name();
    grid->SetCells(0, 0, name);
    grid->SetCells(1, 0, object ? u"("_s + object->ClassName() + u")"_s : QString());
    grid->SetObjects(0, 0, nullptr);
    grid->SetObjects(1, 0, nullptr);
    grid->SetColWidths(1, 2 * grid->ColWidths(0));
}

// The object in column 0 is the value rowValue looks up; the one in column 1 marks a row that
// openRowObject may open.
void TKIVSysDesignerForm::addRow(TStringGrid *grid, TPropValue *value, TObject *reference)
{
    const int row = grid->RowCount();
    grid->SetRowCount(row + 1);
    grid->SetCells(0, row, value->GetName());
    grid->SetCells(1, row, value->Text());
    grid->SetObjects(0, row, value);
    grid->SetObjects(1, row, reference);
    grid->SetFixedRows(1);
}

void TKIVSysDesignerForm::KIVAppTreeViewChange(TObject *, TTreeNode *node)
{
    if (!m_values)
        return;
    // The rows let go of the values before Clear frees them.
    for (TStringGrid *grid : {PropGrid, MethodGrid, UnknownGrid})
        resetGrid(grid, nullptr);
    m_values->Clear();
    QStringList path;
    // Climbs from the node to its root, putting each text in front, so the caption reads root ...
    // child ... node.
    for (const TTreeNode *level = node; level; level = level->Parent())
        path.prepend(level->Text());
    if (KIVAppPath)
        KIVAppPath->SetCaption(path.join(u" ... "_s));
    TObject *object = node ? NodeObject(node) : nullptr;
    // Both are needed by pruneFreed: the weak reference turns nil when the object is freed, and
    // the flag tells that from a selection that had no object.
    m_shown = object;
    m_showsObject = object != nullptr;
    for (TStringGrid *grid : {PropGrid, MethodGrid, UnknownGrid})
        resetGrid(grid, object);
    if (!object) {
        if (node)
            schedulePrune();
        return;
    }
    for (const PropInfo *prop : GetPropInfos(object->ClassType())) {
        TPropValue *value = TPropValue::Create(m_values, object, prop);
        // "(TNotifyEvent) = nil" goes to the method grid and "(TFont) <> nil" to the last one,
        // while names, numbers, quoted strings, "[error]" and write-only texts stay in the
        // editable property grid.
        if (!value->Text().startsWith(u'(')) {
            if (PropGrid)
                addRow(PropGrid, value, nullptr);
        } else if (prop->kind() == tkMethod) {
            if (MethodGrid)
                addRow(MethodGrid, value, nullptr);
        } else if (UnknownGrid) {
            // A getter that raises leaves the reference nil: the row is listed but cannot be
            // opened.
            TObject *reference = nullptr;
            if (prop->kind() == tkClass) {
                try {
                    reference = GetObjectProp(object, prop);
                } catch (const Exception &) {
                    reference = nullptr;
                }
            }
            addRow(UnknownGrid, value, reference);
        }
    }
}

// Row 0 is the heading with the object's name and class, so values start at row 1; any other row
// gives nil.
TPropValue *TKIVSysDesignerForm::rowValue(TStringGrid *grid, int row) const
{
    if (!grid || row < 1 || row >= grid->RowCount())
        return nullptr;
    TObject *value = grid->Objects(0, row);
    return value && value->InheritsFrom(TPropValue::classInfo()) ? static_cast<TPropValue *>(value)
                                                                 : nullptr;
}

// The editor opens with the editable text instead of the cell's, for example a string without its
// quotes. Keeping it in m_editText too means that Enter without typing applies this value and not
// one left from another row.
void TKIVSysDesignerForm::PropGridGetEditText(TObject *, int, int row, QString &value)
{
    if (TPropValue *propValue = rowValue(PropGrid, row))
        value = propValue->EditText();
    m_editText = value;
}

// Typing is just remembered; the property is set when PropGridKeyPress sees Enter.
void TKIVSysDesignerForm::PropGridSetEditText(TObject *, int, int, const QString &value)
{
    m_editText = value;
}

void TKIVSysDesignerForm::PropGridKeyPress(TObject *, QChar &key)
{
    if (key != u'\r' || !PropGrid || !PropGrid->EditorMode())
        return;
    const int row = PropGrid->Row();
    TPropValue *value = rowValue(PropGrid, row);
    if (!value)
        return;
    if (!value->Object()) {
        schedulePrune();
        throw EInvalidOperation(
            QString::fromUtf16(shellmsg::kInspectorObjectGone).arg(value->GetName()));
    }
    // The row shows the property as it is, whether the text was taken or refused. The edit may
    // act on this very window (its grid's rows and columns, what it shows): the row is written
    // only where it still holds this value.
    const WeakRef<TStringGrid> grid(PropGrid);
    const WeakRef<TPropValue> kept(value);
    // Writes the row only if grid, value and position still match: an edit that changes the
    // selection or the grid's size leaves nothing to update here.
    const auto showValue = [this, &grid, &kept, row] {
        TStringGrid *shown = grid.get();
        TPropValue *current = kept.get();
        if (!shown || !current || shown->ColCount() < 2 || rowValue(shown, row) != current)
            return;
        current->Refresh();
        shown->SetCells(1, row, current->Text());
        shown->InvalidateGrid();
    };
    try {
        value->Apply(m_editText);
    } catch (...) {
        // The row goes back to the property's actual value, then the same exception goes on to be
        // reported.
        showValue();
        throw;
    }
    showValue();
}

void TKIVSysDesignerForm::openRowObject()
{
    if (!UnknownGrid)
        return;
    const int row = UnknownGrid->Row();
    TPropValue *value = rowValue(UnknownGrid, row);
    // The stored reference serves here only as a sign that there was something to open.
    if (!value || !UnknownGrid->Objects(1, row))
        return;
    // The stored reference may be gone: ask the live owner of the property again.
    TObject *owner = value->Object();
    if (!owner || !value->Prop() || value->Prop()->kind() != tkClass)
        return;
    TObject *target = GetObjectProp(owner, value->Prop());
    // The caption joins both cells, for example "Font(TFont) <> nil".
    if (target)
        ShowInspector(target, UnknownGrid->Cells(0, row) + UnknownGrid->Cells(1, row));
}

void TKIVSysDesignerForm::UnknownGridDblClick(TObject *)
{
    openRowObject();
}

void TKIVSysDesignerForm::UnknownGridKeyPress(TObject *, QChar &key)
{
    if (key == u'\r')
        openRowObject();
}

// Showing

void SetInspectorClass(const ClassInfo *cls)
{
    kivdsgnf::inspectorClass() = cls;
}

// Until a class is set the plain inspector is used, so the answer is not nil.
const ClassInfo *InspectorClass()
{
    const ClassInfo *cls = kivdsgnf::inspectorClass();
    return cls ? cls : TKIVSysDesignerForm::classInfo();
}

namespace kivdsgnf {

// The cast is unchecked, so a class given to SetInspectorClass has to derive from
// TKIVSysDesignerForm. The root is set before the form is shown, because FormShow decides by it
// what the tree holds.
TKIVSysDesignerForm *createInspector(TObject *root, const QString &caption)
{
    auto *form = static_cast<TKIVSysDesignerForm *>(InspectorClass()->create(Application()));
    form->SetRootObject(root);
    if (!caption.isEmpty())
        form->SetCaption(caption);
    return form;
}

} // namespace kivdsgnf

void ShowInspector(TObject *root, const QString &caption)
{
    // Held weakly because FormClose answers caFree, so the form may be gone when ShowModal
    // returns. The guard frees it if it is still there, also when showing raises.
    const WeakRef<TKIVSysDesignerForm> form(kivdsgnf::createInspector(root, caption));
    struct FreeForm
    {
        const WeakRef<TKIVSysDesignerForm> &form;
        ~FreeForm()
        {
            if (TKIVSysDesignerForm *alive = form.get())
                alive->Free();
        }
    } freeForm {form};
    // Centring on the first show would take the maximised state away again.
    form->SetPosition(poDesigned);
    form->SetWindowState(wsMaximized);
    form->ShowModal();
}

// Shows the inspector without waiting. The form frees itself when closed, so the returned pointer
// must not be used after that.
TCustomForm *ShowInspectorAt(TObject *root, const QString &caption)
{
    TKIVSysDesignerForm *form = kivdsgnf::createInspector(root, caption);
    form->Show();
    // Moved to the corner after Show, as the first showing may place the window itself; the size
    // stays as it is.
    form->SetBounds(0, 0, form->Width(), form->Height());
    return form;
}

} // namespace kiv
