/*
 * Fills a tree on demand from database queries and keeps its selection, open path and companion
 * list in step with one key. Navigation runs through gotoNodeId: it loads the roots into an empty
 * tree, finds the node or walks the path query downwards loading children, marks the path,
 * selects, then prunes. The user's choice arrives through Change, a move of the data source
 * through AMGotoObject. m_currentKey holds the key last reached, m_synchronizing keeps Change from
 * navigating again, and the marks decide what pruning spares. The path query is shared by several
 * methods, so a walk over it must finish before another method reopens it.
 */
#include "controls/kivdbtreeview.h"

#include "controls/kivdbtreelistview.h"
#include "controls/text/ttextformat.h"
#include "controls/text/ttextstyle.h"
#include "controls/text/ttextstyles.h"
#include "data/datasets/kivdshelpers.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/classes/tmessage.h"
#include "platform/classes/tstringlist.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"

#include <QHash>
#include <QTreeWidget>

#include <cstdint>

namespace kiv {

// ---- Links ------------------------------------------------------------------------------------

void TDBTreeDataLink::notifyTree()
{
    // Reaches AMGotoObject through the message registered in describe. A link without a tree stays
    // silent.
    if (m_tree)
        m_tree->Perform(AM_GOTOOBJECT, 0, 0);
}

void TDBTreeDataLink::ActiveChanged()
{
    // Closing the data set is passed over: the tree keeps its place until the set is open again.
    if (Active())
        notifyTree();
}

void TDBTreeDataLink::DataSetChanged()
{
    notifyTree();
}

void TDBTreeDataLink::RecordChanged(TField *)
{
    // An edit that leaves the key alone costs little: GotoNodeId returns at once when the filled
    // tree already stands on that key.
    notifyTree();
}

// ---- Keys -------------------------------------------------------------------------------------

bool TreeKeysEqual(const Variant &a, const Variant &b)
{
    // Integers of any width are equal by value, as their texts are; the common case is spared
    // the general comparison.
    if (IsIntegerValue(a) && IsIntegerValue(b))
        return a.toInt64() == b.toInt64();
    // Two integers of different widths never get here. A 5 against the text "5" does, and so does
    // any array.
    return VarValuesEqual(a, b);
}

namespace {

// A composite key is blank only when every element is: (Null, 7) is a key because of the 7. An
// array without elements counts as blank, since the loop finds nothing to object to.
bool isBlankKey(const Variant &key)
{
    if (VarIsArray(key)) {
        for (int i = VarArrayLowBound(key, 1); i <= VarArrayHighBound(key, 1); ++i) {
            if (!VarIsBlank(VarArrayGet(key, i)))
                return false;
        }
        return true;
    }
    return VarIsBlank(key);
}

// A text per key such that keys equal by VarValuesEqual give the same text (equal values of one
// type print alike, values of different types compare by their texts).
QString keyHashText(const Variant &key)
{
    const int count = VarElementCount(key);
    // The count comes first and a separator stands before each element, so that ("1", "2") and
    // ("12") cannot run together into one text.
    QString text = QString::number(count);
    for (int position = 0; position < count; ++position) {
        text += QChar(0x1F);
        try {
            text += VarToStr(VarElement(key, position));
        } catch (const Exception &) {
            // An element that has no text gets a fixed mark. Such keys share a bucket, and the
            // TreeKeysEqual test in LoadChildren tells them apart.
            text += QChar(0x1E);
        }
    }
    return text;
}

// The children of a node by key, found in constant time. Integer keys (the usual case) go by
// value; any other key by its text, and a text that is an integer's own text joins the integers,
// so that 5, 5.0 and "5", which VarValuesEqual takes as one key, meet in one bucket.
class ChildIndex
{
public:
    // The node in the key's bucket, equal or not (nil for an empty bucket).
    TTreeNode *candidate(const Variant &key) const
    {
        TTreeNode *found = nullptr;
        if (std::int64_t number = 0; integerOf(key, number)) {
            found = m_numbers.value(number, nullptr);
        } else {
            auto it = m_texts.find(keyHashText(key));
            found = it == m_texts.end() ? nullptr : it.value();
        }
        return found;
    }
    void reserve(int count) { m_numbers.reserve(count); }
    void add(const Variant &key, TTreeNode *node)
    {
        // Inserting replaces the node already held under the same number or text, so a bucket
        // names the node added last. That is why candidate is only a hint which the caller has to
        // confirm.
        if (std::int64_t number = 0; integerOf(key, number))
            m_numbers.insert(number, node);
        else
            m_texts.insert(keyHashText(key), node);
    }

private:
    // The text has to survive the round trip. "5" parses to 5 and prints as "5", so it joins the
    // integers; "05" also parses to 5 but prints differently and stays a text. A number too large
    // for 64 bits fails to parse and stays a text as well.
    static bool integerOf(const Variant &key, std::int64_t &number)
    {
        if (IsIntegerValue(key)) {
            number = key.toInt64();
            return true;
        }
        if (VarIsArray(key) || VarIsBlank(key))
            return false;
        QString text;
        try {
            text = VarToStr(key);
        } catch (const Exception &) {
            return false;
        }
        bool ok = false;
        number = text.toLongLong(&ok);
        return ok && QString::number(number) == text;
    }

    QHash<std::int64_t, TTreeNode *> m_numbers;
    QHash<QString, TTreeNode *> m_texts;
};

// The columns of a children query, looked up once per load rather than once per row. The
// conversions are those of ReadIntColumn and ReadBoolColumn.
struct RowColumns
{
    // A column of the query, and whether it is of a plain integer field class: those answer
    // Value with the stored number or Null, so such a column (most of a tree query's) is read
    // straight, without a Variant per row.
    struct Column
    {
        TField *field = nullptr;
        bool plainInteger = false;

        explicit operator bool() const { return field != nullptr; }
        TField *operator->() const { return field; }
    };

    Column name;
    Column enabled;
    Column image;
    Column selected;
    Column state;
    Column count;
    Column textStyle;
    Column typeId;
    std::vector<TField *> ids;
    // The key is the one column of a plain integer field class.
    bool plainIntegerId = false;

    static Column column(TDataSet *dataSet, const QString &name)
    {
        // A column without a name gives an empty Column, and intOf and boolOf then answer their
        // default. A name the query lacks raises in FieldByName.
        if (name.isEmpty())
            return {};
        TField *field = dataSet->FieldByName(name);
        const ClassInfo *type = field->ClassType();
        return {field,
            type == TIntegerField::classInfo() || type == TSmallintField::classInfo()
                || type == TWordField::classInfo()};
    }
    static int intOf(const Column &column, int defaultValue)
    {
        if (!column)
            return defaultValue;
        // The null test has to come first: the int that AsInteger returns cannot say that the
        // field was null, and null must give the default.
        if (column.plainInteger)
            return column->IsNull() ? defaultValue : column->AsInteger();
        return IntColumnValue(column->Value(), defaultValue);
    }
    static bool boolOf(const Column &column, bool defaultValue)
    {
        if (!column)
            return defaultValue;
        if (column.plainInteger)
            return column->IsNull() ? defaultValue : column->AsInteger() != 0;
        return BoolColumnValue(column->Value(), defaultValue);
    }
    // The row's key as an integer, when it is one (read straight from a plain integer column).
    bool integerKey(const Variant &key, std::int64_t &number) const
    {
        // The number is read from the current row, so key must come from that same row. The null
        // test keeps a null key from being taken as a number.
        if (plainIntegerId && !key.isNull()) {
            number = ids.front()->AsInteger();
            return true;
        }
        if (!IsIntegerValue(key))
            return false;
        number = key.toInt64();
        return true;
    }
    Variant key() const
    {
        // One id column gives a plain value, several give an array in the order of FieldIds.
        // ReadNodeKey builds its keys in the same shape, which lets keys from both be compared.
        if (ids.size() == 1)
            return ids.front()->Value();
        std::vector<Variant> values;
        values.reserve(ids.size());
        for (const TField *field : ids)
            values.push_back(field->Value());
        return VarArrayOf(std::span<const Variant>(values));
    }
};

TDBNodeObject *objectOf(TTreeNode *node)
{
    // A null node gives null too, as dynamic_cast passes null through, so callers need to test
    // only the result.
    auto *dbNode = dynamic_cast<TDBTreeNode *>(node);
    return dbNode ? dbNode->NodeObject() : nullptr;
}

bool isMarked(TTreeNode *node)
{
    auto *dbNode = dynamic_cast<TDBTreeNode *>(node);
    return dbNode && dbNode->Marked();
}

} // namespace

// ---- TDBTreeView ------------------------------------------------------------------------------

void TDBTreeView::describe(ClassBuilder<TDBTreeView> &c)
{
    c.prop(QStringLiteral("RootSource"), &TDBTreeView::RootSource, &TDBTreeView::SetRootSource);
    c.prop(QStringLiteral("DataSource"), &TDBTreeView::DataSource, &TDBTreeView::SetDataSource);
    c.prop(QStringLiteral("DataSetSource"), &TDBTreeView::DataSetSource,
        &TDBTreeView::SetDataSetSource);
    c.prop(QStringLiteral("NodeDataSource"), &TDBTreeView::NodeDataSource,
        &TDBTreeView::SetNodeDataSource);
    c.prop(QStringLiteral("ListView"), &TDBTreeView::ListView, &TDBTreeView::SetListView);
    c.prop(QStringLiteral("FieldNames"), &TDBTreeView::FieldNames, &TDBTreeView::SetFieldNames);
    c.prop(QStringLiteral("FieldName"), &TDBTreeView::FieldName, &TDBTreeView::SetFieldName);
    c.prop(
        QStringLiteral("FieldEnabled"), &TDBTreeView::FieldEnabled, &TDBTreeView::SetFieldEnabled);
    c.prop(QStringLiteral("FieldImageIndex"), &TDBTreeView::FieldImageIndex,
        &TDBTreeView::SetFieldImageIndex);
    c.prop(QStringLiteral("FieldSelectedIndex"), &TDBTreeView::FieldSelectedIndex,
        &TDBTreeView::SetFieldSelectedIndex);
    c.prop(QStringLiteral("FieldStateIndex"), &TDBTreeView::FieldStateIndex,
        &TDBTreeView::SetFieldStateIndex);
    c.prop(QStringLiteral("FieldCount"), &TDBTreeView::FieldCount, &TDBTreeView::SetFieldCount);
    c.prop(QStringLiteral("FieldIds"), &TDBTreeView::FieldIds, &TDBTreeView::SetFieldIds);
    c.prop(QStringLiteral("FieldParentIds"), &TDBTreeView::FieldParentIds,
        &TDBTreeView::SetFieldParentIds);
    c.prop(QStringLiteral("FieldTextStyle"), &TDBTreeView::FieldTextStyle,
        &TDBTreeView::SetFieldTextStyle);
    c.prop(QStringLiteral("FieldTypeID"), &TDBTreeView::FieldTypeID, &TDBTreeView::SetFieldTypeID);
    c.prop(QStringLiteral("DataSetIds"), &TDBTreeView::DataSetIds, &TDBTreeView::SetDataSetIds);
    c.prop(QStringLiteral("AutoCollapsed"), &TDBTreeView::AutoCollapsed,
         &TDBTreeView::SetAutoCollapsed)
        .defaultValue(true);
    c.prop(QStringLiteral("AutoMinimized"), &TDBTreeView::AutoMinimized,
         &TDBTreeView::SetAutoMinimized)
        .defaultValue(false);
    c.prop(QStringLiteral("AutoRootMinimized"), &TDBTreeView::AutoRootMinimized,
         &TDBTreeView::SetAutoRootMinimized)
        .defaultValue(true);
    c.prop(
         QStringLiteral("UniqueChilds"), &TDBTreeView::UniqueChilds, &TDBTreeView::SetUniqueChilds)
        .defaultValue(false);
    c.prop(QStringLiteral("RootExpand"), &TDBTreeView::RootExpand, &TDBTreeView::SetRootExpand)
        .defaultValue(false);
    c.prop(QStringLiteral("LevelExpand"), &TDBTreeView::LevelExpand, &TDBTreeView::SetLevelExpand)
        .defaultValue(0);
    c.prop(QStringLiteral("OnNewItem"), &TDBTreeView::OnNewItem);
    c.prop(QStringLiteral("OnAfterChange"), &TDBTreeView::OnAfterChange);
    // Without this entry the message sent by the data link would not reach its handler.
    c.message<&TDBTreeView::AMGotoObject>(AM_GOTOOBJECT);
}

TDBTreeView::TDBTreeView(TComponent *owner)
    : TCustomDBTreeView(owner)
    , m_rootLink(TDBTreeRootLink::Create(this))
    , m_dataLink(TDBTreeDataLink::Create(this))
    , m_fieldIds(TStringList::Create())
    , m_fieldParentIds(TStringList::Create())
{
    // Node texts are read from the name column and nothing here writes them back, so editing them
    // in place is switched off.
    SetReadOnly(true);
    // Needs both column lists, which the initialisers above have created, because it clears and
    // refills them.
    SetFieldNames(defaultFieldNames());
}

TDBTreeView::~TDBTreeView() = default;

void TDBTreeView::runDestruction()
{
    // The list view and the links point back at this tree, so they are cut before the inherited
    // destruction takes it apart.
    detachListView();
    m_rootLink->SetDataSource(nullptr);
    m_dataLink->SetDataSource(nullptr);
    inherited::runDestruction();
}

// Sources

TDataSource *TDBTreeView::RootSource() const
{
    return m_rootLink->DataSource();
}

void TDBTreeView::SetRootSource(TDataSource *source)
{
    m_rootLink->SetDataSource(source);
    // The source may be destroyed before the tree. Notification then empties the link.
    if (source)
        source->FreeNotification(this);
}

TDataSource *TDBTreeView::DataSource() const
{
    return m_dataLink->DataSource();
}

void TDBTreeView::SetDataSource(TDataSource *source)
{
    m_dataLink->SetDataSource(source);
    if (source)
        source->FreeNotification(this);
}

void TDBTreeView::SetDataSetSource(TDataSource *source)
{
    // Kept as a plain pointer, not through a data link: the tree does not follow this data set's
    // record moves but reopens it whenever a path has to be read.
    m_dataSetSource = source;
    if (source)
        source->FreeNotification(this);
}

void TDBTreeView::SetNodeDataSource(TDataSource *source)
{
    // Nothing is loaded here. LoadChildren reads the query behind this source the next time a node
    // needs its children.
    m_nodeDataSource = source;
    if (source)
        source->FreeNotification(this);
}

TDataSet *TDBTreeView::DataSetSourceDataSet() const
{
    return DataSetOf(m_dataSetSource);
}

void TDBTreeView::SetListView(TDBTreeListView *listView)
{
    if (listView == m_listView)
        return;
    // Must run before m_listView changes, since it works on the list held so far.
    detachListView();
    m_listView = listView;
    if (listView) {
        listView->m_tree = this;
        // Tree and list hold raw pointers to each other, so each asks to hear of the other's end.
        listView->FreeNotification(this);
        FreeNotification(listView);
        FillListView();
    }
}

void TDBTreeView::detachListView()
{
    if (!m_listView)
        return;
    // A list that has since been given to another tree already points there, and that link has to
    // stay.
    if (m_listView->m_tree == this)
        m_listView->m_tree = nullptr;
    m_listView = nullptr;
}

void TDBTreeView::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation != opRemove)
        return;
    // One source may serve in several of these places, so each is tested in turn and the first
    // match does not end the search.
    if (component == RootSource())
        m_rootLink->SetDataSource(nullptr);
    if (component == DataSource())
        m_dataLink->SetDataSource(nullptr);
    if (component == m_dataSetSource)
        m_dataSetSource = nullptr;
    if (component == m_nodeDataSource)
        m_nodeDataSource = nullptr;
    if (component == m_listView)
        m_listView = nullptr;
}

// Column names

void TDBTreeView::SetFieldNames(const QString &names)
{
    // The string holds six single columns by position, then the id columns, then as many parent id
    // columns. "NAME;;IMG;;;CNT;ID;PID" sets the name, image and count columns, leaves enabled,
    // selected and state empty, and puts ID and PID into m_fieldIds, from which the last loop
    // moves PID to the parent ids.
    m_fieldNames = names;
    m_fieldIds->Clear();
    m_fieldParentIds->Clear();
    QString *roles[] = {&m_fieldName, &m_fieldEnabled, &m_fieldImageIndex, &m_fieldSelectedIndex,
        &m_fieldStateIndex, &m_fieldCount};
    for (QString *role : roles)
        role->clear();
    int item = 0;
    QString current;
    for (const QChar ch : names) {
        if (ch != QLatin1Char(';')) {
            current += ch;
            continue;
        }
        if (item < 6)
            *roles[item] = current;
        else
            m_fieldIds->Add(current);
        ++item;
        current.clear();
    }
    // An empty rest adds nothing, so a ";" may close the string.
    if (!current.isEmpty())
        m_fieldIds->Add(current);
    // Index half stays fixed because each deletion moves the next name into that place. With A, B,
    // PA, PB half is 2: PA is taken, then PB from the same index, which leaves A and B.
    const int half = m_fieldIds->Count() / 2;
    for (int i = 0; i < half; ++i) {
        m_fieldParentIds->Add(m_fieldIds->Strings(half));
        m_fieldIds->Delete(half);
    }
}

void TDBTreeView::rebuildFieldNames()
{
    // The reverse of SetFieldNames, in the same order. Empty columns keep their places, as the
    // split goes by position. The text style and type columns have no place in the string.
    QStringList parts {m_fieldName, m_fieldEnabled, m_fieldImageIndex, m_fieldSelectedIndex,
        m_fieldStateIndex, m_fieldCount};
    for (int i = 0; i < m_fieldIds->Count(); ++i)
        parts << m_fieldIds->Strings(i);
    for (int i = 0; i < m_fieldParentIds->Count(); ++i)
        parts << m_fieldParentIds->Strings(i);
    m_fieldNames = parts.join(QLatin1Char(';'));
}

void TDBTreeView::SetFieldName(const QString &name)
{
    m_fieldName = name;
    rebuildFieldNames();
}

void TDBTreeView::SetFieldEnabled(const QString &name)
{
    m_fieldEnabled = name;
    rebuildFieldNames();
}

void TDBTreeView::SetFieldImageIndex(const QString &name)
{
    m_fieldImageIndex = name;
    rebuildFieldNames();
}

void TDBTreeView::SetFieldSelectedIndex(const QString &name)
{
    m_fieldSelectedIndex = name;
    rebuildFieldNames();
}

void TDBTreeView::SetFieldStateIndex(const QString &name)
{
    m_fieldStateIndex = name;
    rebuildFieldNames();
}

void TDBTreeView::SetFieldCount(const QString &name)
{
    m_fieldCount = name;
    rebuildFieldNames();
}

TStrings *TDBTreeView::FieldIds() const
{
    return m_fieldIds.get();
}

void TDBTreeView::SetFieldIds(TStrings *names)
{
    m_fieldIds->Assign(names);
    rebuildFieldNames();
}

TStrings *TDBTreeView::FieldParentIds() const
{
    return m_fieldParentIds.get();
}

void TDBTreeView::SetFieldParentIds(TStrings *names)
{
    m_fieldParentIds->Assign(names);
    rebuildFieldNames();
}

void TDBTreeView::checkColumns(TDataSet *dataSet) const
{
    // The fields are looked up only for the error a missing one raises. Callers run this straight
    // after opening a query, so a wrong name stops the load before any node is made from its rows.
    for (const QString *name :
        {&m_fieldName, &m_fieldEnabled, &m_fieldImageIndex, &m_fieldSelectedIndex,
            &m_fieldStateIndex, &m_fieldCount, &m_fieldTextStyle, &m_fieldTypeID}) {
        if (!name->isEmpty())
            dataSet->FieldByName(*name);
    }
    for (int i = 0; i < m_fieldIds->Count(); ++i)
        dataSet->FieldByName(m_fieldIds->Strings(i));
}

// Rows into nodes

Variant TDBTreeView::ReadNodeKey(TDataSet *dataSet, bool fromDataSource) const
{
    const int count = m_fieldIds->Count();
    // Past this branch there is exactly one id column, so Strings(0) exists below. Several columns
    // give an array in the order of FieldIds.
    if (count != 1) {
        std::vector<Variant> values;
        values.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            values.push_back(dataSet->FieldByName(m_fieldIds->Strings(i))->Value());
        return VarArrayOf(std::span<const Variant>(values));
    }
    const QString first = m_fieldIds->Strings(0);
    // A data source's row gives the key in the DataSetIds column, unless that value is the key of
    // the tree's first node; then the row's own id is taken. With first node 0, a row holding 0
    // there and id 17 answers 17, while a row holding 12 there answers 12. In an empty tree the
    // DataSetIds value stands.
    if (fromDataSource && !m_dataSetIds.isEmpty()) {
        const Variant value = dataSet->FieldByName(m_dataSetIds)->Value();
        TTreeNode *firstNode = Items()->GetFirstNode();
        if (firstNode && TreeKeysEqual(value, TreeNodeKey(firstNode)))
            return dataSet->FieldByName(first)->Value();
        return value;
    }
    return dataSet->FieldByName(first)->Value();
}

void TDBTreeView::ApplyNodeValues(TTreeNode *node, TDataSet *dataSet)
{
    // The node must already hang under its parent, whose images serve as defaults: a query without
    // image columns, or a row with null in them, gives children that look like their parent. A
    // root falls back to -1, and to 0 for the state image.
    TTreeNode *parent = node->Parent();
    // Set only what changes: each image change redraws the node's icon.
    const int image = ReadIntColumn(dataSet, m_fieldImageIndex, parent ? parent->ImageIndex() : -1);
    if (node->ImageIndex() != image)
        node->SetImageIndex(image);
    const int selected
        = ReadIntColumn(dataSet, m_fieldSelectedIndex, parent ? parent->SelectedIndex() : -1);
    if (node->SelectedIndex() != selected)
        node->SetSelectedIndex(selected);
    node->SetStateIndex(
        ReadIntColumn(dataSet, m_fieldStateIndex, parent ? parent->StateIndex() : 0));
    if (TDBNodeObject *object = objectOf(node)) {
        object->TextStyle = ReadIntColumn(dataSet, m_fieldTextStyle, 0);
        object->TypeID = ReadIntColumn(dataSet, m_fieldTypeID, 0);
    }
}

QString TDBTreeView::nodeText(TDataSet *dataSet) const
{
    return m_fieldName.isEmpty() ? QString() : dataSet->FieldByName(m_fieldName)->AsString();
}

TDBTreeNode *TDBTreeView::addNode(TTreeNode *parent, TDBNodeObject *object, const QString &text)
{
    // The nodes list creates the node itself, so the object is left where CreateNode will pick it
    // up.
    SetNextNodeObject(object);
    TTreeNode *added = nullptr;
    try {
        added = Items()->AddChild(parent, text);
    } catch (...) {
        // The offer is withdrawn first, or the next node created would take this object. The
        // object is then freed only if no node has linked it, because Free raises on a linked one;
        // a linked object goes with its last node.
        SetNextNodeObject(nullptr);
        if (object->LinkCount() == 0)
            object->Free();
        throw;
    }
    auto *node = static_cast<TDBTreeNode *>(added);
    node->SetNodeObject(object);
    return node;
}

TDBTreeNode *TDBTreeView::addChildFromRow(TTreeNode *parent, TDataSet *dataSet, const Variant &key)
{
    TDBNodeObject *object = TDBNodeObject::Create(key);
    object->Enabled = ReadBoolColumn(dataSet, m_fieldEnabled, true);
    // From here addNode answers for the object, also on failure. The images come after it, since
    // their defaults are read from the parent of the finished node.
    TDBTreeNode *node = addNode(parent, object, nodeText(dataSet));
    ApplyNodeValues(node, dataSet);
    return node;
}

// Walks the loaded nodes in tree order and returns the first match, so a key present in several
// branches gives the topmost. Nodes not loaded yet are not found; callers take null as the sign to
// load more or to stop.
TTreeNode *TDBTreeView::FindNodeByKey(const Variant &key) const
{
    // Every node of this tree is a TDBTreeNode (CreateNode makes them).
    for (TTreeNode *node = Items()->GetFirstNode(); node; node = node->GetNext()) {
        TDBNodeObject *object = static_cast<TDBTreeNode *>(node)->NodeObject();
        if (object && TreeKeysEqual(object->Key, key))
            return node;
    }
    return nullptr;
}

// Reads the children of a node once: Loaded stays set until the node is emptied, and further calls
// return early. Without force, a node below the roots is read only if its parent is marked or
// expanded, that is, if it lies next to the current path or can be seen. A disabled node is not
// read at all, even with force.
void TDBTreeView::LoadChildren(TTreeNode *node, bool force)
{
    TDBNodeObject *object = objectOf(node);
    if (!object || !object->Enabled)
        return;
    TTreeNode *parent = node->Parent();
    if (!force && parent && !isMarked(parent) && !parent->Expanded())
        return;
    TDataSet *query = DataSetOf(m_nodeDataSource);
    if (!query || object->Loaded)
        return;
    const bool hadChildren = node->HasChildren();
    // Set before the query opens, so a call for the same node that arrives during the load returns
    // instead of reopening the query under it. The children flag is dropped as well and comes back
    // only if there are rows.
    object->Loaded = true;
    node->SetHasChildren(false);
    RowColumns columns;
    try {
        ParamsByKey(query, object->Key);
        query->Open();
        checkColumns(query);
        columns.name = RowColumns::column(query, m_fieldName);
        columns.enabled = RowColumns::column(query, m_fieldEnabled);
        columns.image = RowColumns::column(query, m_fieldImageIndex);
        columns.selected = RowColumns::column(query, m_fieldSelectedIndex);
        columns.state = RowColumns::column(query, m_fieldStateIndex);
        columns.count = RowColumns::column(query, m_fieldCount);
        columns.textStyle = RowColumns::column(query, m_fieldTextStyle);
        columns.typeId = RowColumns::column(query, m_fieldTypeID);
        for (int i = 0; i < m_fieldIds->Count(); ++i)
            columns.ids.push_back(query->FieldByName(m_fieldIds->Strings(i)));
        columns.plainIntegerId = columns.ids.size() == 1
            && RowColumns::column(query, m_fieldIds->Strings(0)).plainInteger;
    } catch (...) {
        // A query that cannot be read leaves the node as it was.
        object->Loaded = false;
        node->SetHasChildren(hadChildren);
        query->Close();
        throw;
    }
    // A new child from the row, as addChildFromRow makes it, from the columns found once.
    const auto addChild = [this, node, &columns](const Variant &key) {
        TDBNodeObject *made = TDBNodeObject::Create(key);
        made->Enabled = RowColumns::boolOf(columns.enabled, true);
        TDBTreeNode *child
            = addNode(node, made, columns.name ? columns.name->AsString() : QString());
        const int image = RowColumns::intOf(columns.image, node->ImageIndex());
        if (child->ImageIndex() != image)
            child->SetImageIndex(image);
        const int selected = RowColumns::intOf(columns.selected, node->SelectedIndex());
        if (child->SelectedIndex() != selected)
            child->SetSelectedIndex(selected);
        child->SetStateIndex(RowColumns::intOf(columns.state, node->StateIndex()));
        made->TextStyle = RowColumns::intOf(columns.textStyle, 0);
        made->TypeID = RowColumns::intOf(columns.typeId, 0);
        return child;
    };
    // Existing children by key: one lookup per row, not a walk over the children. While the node
    // had no children and the rows come with rising integer keys (the usual case) no row can meet
    // an earlier one, so the index is built only when a row breaks that order.
    ChildIndex index;
    bool rising = !m_uniqueChilds && node->Count() == 0;
    // Needed beside lastKey because the first key may be 0 or negative, which the comparison with
    // the initial 0 would reject.
    bool firstKey = true;
    std::int64_t lastKey = 0;
    const auto buildIndex = [&index, node, query] {
        // Takes in every child present at this moment, those from before the load as well as those
        // this scan has added.
        index.reserve(node->Count() + query->RecordCount());
        for (TTreeNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
            index.add(TreeNodeKey(child), child);
    };
    if (!m_uniqueChilds && !rising)
        buildIndex();
    // The scan is the tree's own: controls on the query hear of its end, not of every row.
    query->DisableControls();
    Items()->BeginUpdate();
    try {
        if (!query->IsEmpty())
            node->SetHasChildren(true);
        for (query->First(); !query->Eof(); query->Next()) {
            const Variant key = columns.key();
            if (rising) {
                std::int64_t number = 0;
                // With keys 3, 7, 9 the run holds and no index is made. With 3, 7, 5 the row 5
                // ends it: the index takes up nodes 3 and 7, and this row and the later ones are
                // looked up. A second 7 ends the run too, since 7 > 7 is false, and then finds the
                // node of the first.
                if (columns.integerKey(key, number) && (firstKey || number > lastKey)) {
                    firstKey = false;
                    lastKey = number;
                } else {
                    rising = false;
                    buildIndex();
                }
            }
            // With UniqueChilds each row gets its own node, even when its key repeats.
            TTreeNode *child = m_uniqueChilds || rising ? nullptr : index.candidate(key);
            if (child && !TreeKeysEqual(TreeNodeKey(child), key)) {
                // A bucket shared by unequal keys (texts alike, values not): look at them all.
                child = nullptr;
                for (TTreeNode *each = node->GetFirstChild(); each && !child;
                     each = each->GetNextSibling()) {
                    if (TreeKeysEqual(TreeNodeKey(each), key))
                        child = each;
                }
            }
            if (!child) {
                child = addChild(key);
                // Once the index exists it has to learn of each new node, or a later row with the
                // same key would make a second one.
                if (!m_uniqueChilds && !rising)
                    index.add(key, child);
            }
            // Without a count column a child is taken to have children. It can then be opened, and
            // its own load settles the question.
            const bool hasChildren = RowColumns::boolOf(columns.count, true);
            if (child->HasChildren() != hasChildren)
                child->SetHasChildren(hasChildren);
        }
    } catch (...) {
        // Painting and the query's controls are switched on again on both ways out; otherwise the
        // tree would stay frozen and the controls would hear nothing more.
        Items()->EndUpdate();
        query->EnableControls();
        query->Close();
        throw;
    }
    Items()->EndUpdate();
    query->EnableControls();
    query->Close();
}

bool TDBTreeView::CanExpand(TTreeNode *node)
{
    bool allow = inherited::CanExpand(node);
    if (allow && node->HasChildren()) {
        for (TTreeNode *child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            // A child that is expanded but empty is given a passing child, so that there is
            // something to collapse, and is then emptied again. The flag is set last, after the
            // deletion, so the child still offers to expand and is loaded when it does.
            if (child->Expanded() && child->Count() == 0) {
                Items()->AddChild(child, QString());
                child->Collapse(false);
                child->DeleteChildren();
                child->SetHasChildren(true);
            }
        }
        LoadChildren(node, false);
        // The children flag was only a promise. If the query gave no rows, or there is no query,
        // the node has nothing to show and the expansion is refused.
        allow = node->Count() > 0;
    }
    return allow;
}

void TDBTreeView::minimise(TTreeNode *node)
{
    // Noted before the deletion, which removes one of the two signs. Restoring the flag keeps the
    // emptied node openable, and with Loaded reset the next expansion reads its children afresh.
    const bool hadChildren = node->HasChildren() || node->Count() > 0;
    node->DeleteChildren();
    if (TDBNodeObject *object = objectOf(node))
        object->Loaded = false;
    node->Collapse(false);
    node->SetHasChildren(hadChildren);
}

void TDBTreeView::Expand(TTreeNode *node)
{
    // The set lets collapseUnmarked visit the expanded nodes without walking the whole tree. It
    // may hold a node that did not open after all, so its reader asks Expanded again.
    m_expandedNodes.insert(node);
    inherited::Expand(node);
}

void TDBTreeView::forgetNode(TDBTreeNode *node)
{
    inherited::forgetNode(node);
    // A node that goes must leave the set, or collapseUnmarked would follow a pointer to freed
    // memory.
    m_expandedNodes.erase(node);
}

void TDBTreeView::Collapse(TTreeNode *node)
{
    m_expandedNodes.erase(node);
    inherited::Collapse(node);
    if (!m_autoMinimized)
        return;
    // The direct children stay, so the node opens again without a query; what lies below them is
    // dropped and read again on demand.
    for (TTreeNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
        minimise(child);
}

void TDBTreeView::minimiseCollapsed(TTreeNode *node)
{
    // Only expanded nodes are followed downwards. A collapsed one is emptied as a whole, and
    // everything beneath it goes along.
    if (!node->Expanded()) {
        if (node->Count() > 0)
            minimise(node);
        return;
    }
    for (TTreeNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
        minimiseCollapsed(child);
}

void TDBTreeView::collapseUnmarked()
{
    // The expanded nodes are among those that expanded through the hook (streamed nodes are
    // added at the end of loading).
    const std::vector<TTreeNode *> expanded(m_expandedNodes.begin(), m_expandedNodes.end());
    for (TTreeNode *node : expanded) {
        // Collapsing takes nodes out of the set and, with AutoMinimized, deletes nodes that are
        // still in the copied list. Asking the set compares only the pointer, so a deleted node is
        // skipped without being touched.
        if (!m_expandedNodes.contains(node))
            continue;
        if (!node->Expanded())
            m_expandedNodes.erase(node);
        else if (!static_cast<TDBTreeNode *>(node)->Marked() || node == Selected())
            node->Collapse(false);
    }
    if (TTreeNode *selected = Selected())
        selected->Collapse(false);
}

void TDBTreeView::deleteUnmarkedRoots()
{
    // Runs backwards, so that deleting a root leaves the indexes still to come unchanged. The
    // marks must be up to date, because an unmarked root goes with its whole subtree.
    for (int i = Items()->TopLvlCount() - 1; i >= 0; --i) {
        TTreeNode *root = Items()->TopLvlItems(i);
        if (!isMarked(root) && !root->Parent())
            root->Delete();
    }
}

void TDBTreeView::SetAutoCollapsed(bool value)
{
    m_autoCollapsed = value;
    if (value)
        collapseUnmarked();
}

void TDBTreeView::SetAutoMinimized(bool value)
{
    m_autoMinimized = value;
    if (!value)
        return;
    for (TTreeNode *root = Items()->GetFirstNode(); root; root = root->GetNextSibling())
        minimiseCollapsed(root);
}

void TDBTreeView::SetAutoRootMinimized(bool value)
{
    m_autoRootMinimized = value;
    if (value)
        deleteUnmarkedRoots();
}

void TDBTreeView::expandLevels(TTreeNode *node, int depth)
{
    // Depth is 1 at the root. With LevelExpand 2 the root and its children are opened, and the
    // grandchildren, at depth 3, are shown but left closed; 0 opens nothing.
    if (depth > m_levelExpand)
        return;
    // Has to come before the loop, since expanding is what may load the children it walks.
    node->Expand(false);
    for (TTreeNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
        expandLevels(child, depth + 1);
}

void TDBTreeView::SetLevelExpand(int level)
{
    m_levelExpand = level;
    if (Items()->Count() == 0)
        return;
    // Starting from a closed tree lets a lower level take effect as well. Only the first root is
    // opened again.
    FullCollapse();
    expandLevels(Items()->GetFirstNode(), 1);
}

// Navigation

void TDBTreeView::GotoNodeId(const Variant &key)
{
    gotoNodeId(key, false);
}

void TDBTreeView::gotoNodeId(const Variant &key, bool rebuilt)
{
    // A blank key moves nowhere. In a filled tree the selected node's key becomes current, after
    // ExistingSelectedKey has removed selected nodes whose rows are gone; an empty tree stays
    // empty.
    if (isBlankKey(key)) {
        if (Items()->Count() > 0)
            m_currentKey = ExistingSelectedKey();
        return;
    }
    // The count matters: a tree that was emptied has to be loaded again even for the key it last
    // stood on.
    if (Items()->Count() > 0 && TreeKeysEqual(key, m_currentKey))
        return;

    m_currentKey = key;
    TDataSet *roots = DataSetOf(RootSource());
    if (Items()->Count() == 0 && roots) {
        roots->Close();
        roots->Open();
        checkColumns(roots);
        TTreeNode *first = nullptr;
        int added = 0;
        Items()->BeginUpdate();
        try {
            for (roots->First(); !roots->Eof(); roots->Next()) {
                const Variant rowKey = ReadNodeKey(roots, false);
                // The first row's key takes the place of the requested one, so a navigation that
                // had to load the roots goes on with that row.
                if (added == 0)
                    m_currentKey = rowKey;
                TDBNodeObject *object = TDBNodeObject::Create(rowKey);
                object->Enabled = ReadBoolColumn(roots, m_fieldEnabled, true);
                object->Root = true;
                TDBTreeNode *node = addNode(nullptr, object, nodeText(roots));
                // A root is shown as expandable without asking the count column. LoadChildren
                // clears the flag if no rows come.
                node->SetHasChildren(true);
                ApplyNodeValues(node, roots);
                if (!first)
                    first = node;
                ++added;
            }
            // The roots procedure answers a header row first.
            if (added > 1)
                first->Delete();
        } catch (...) {
            Items()->EndUpdate();
            throw;
        }
        Items()->EndUpdate();
        // Applies the stored level to the new roots; with 0 they stay collapsed.
        SetLevelExpand(m_levelExpand);
    }

    TTreeNode *wanted = nullptr;
    // Trying the selected node first spares the walk over the tree and, if the key occurs in
    // several branches, keeps the node that is already chosen.
    if (Selected() && TreeKeysEqual(TreeNodeKey(Selected()), m_currentKey))
        wanted = Selected();
    else
        wanted = FindNodeByKey(m_currentKey);
    TDataSet *path = DataSetSourceDataSet();
    if (wanted) {
        TDBTreeNode::MarkPath(wanted, true);
    } else if (path) {
        path->Close();
        ParamsByKey(path, m_currentKey);
        path->Open();
        try {
            // The rows are read from the root downwards. For key 9 with rows 1, 4, 9, node 1 is
            // found and its children loaded, which makes 4 findable, and then 9, whose own
            // children are not loaded here. A row without a node ends the walk, and the deepest
            // node reached becomes the wanted one.
            for (path->First(); !path->Eof(); path->Next()) {
                const Variant rowKey = ReadNodeKey(path, false);
                TTreeNode *node = FindNodeByKey(rowKey);
                if (!node)
                    break;
                // Must come before LoadChildren, which without force reads a node only below a
                // marked or expanded parent. Marking this node marks its parent as well.
                TDBTreeNode::MarkPath(node, true);
                wanted = node;
                if (!TreeKeysEqual(rowKey, m_currentKey)) {
                    LoadChildren(node, false);
                    // A children query that is the path query itself ends the walk.
                    if (!path->Active())
                        break;
                }
            }
        } catch (...) {
            path->Close();
            throw;
        }
        path->Close();
    }

    // One rebuild per navigation: a key the path query cannot place would otherwise rebuild
    // until the stack runs out.
    if (Items()->Count() > 0 && !wanted && !rebuilt) {
        Items()->Clear();
        m_currentKey = Variant(-1);
        // Asked by name, since not every data set class publishes a DataSource. A query tied to a
        // master takes its parameters from the master's row, so the tie is cut for the rebuild and
        // restored on both ways out.
        const bool hasMaster = roots && IsPublishedProp(roots, QStringLiteral("DataSource"));
        TObject *master = hasMaster ? GetObjectProp(roots, QStringLiteral("DataSource")) : nullptr;
        if (hasMaster)
            SetObjectProp(roots, QStringLiteral("DataSource"), nullptr);
        try {
            if (path && ParamCountOf(path) > 0)
                SetParamValueByIndex(path, 0, key, ftUnknown);
            // The true stops a second rebuild: if this call does not find the key either, it goes
            // on without a node.
            gotoNodeId(key, true);
        } catch (...) {
            if (hasMaster)
                SetObjectProp(roots, QStringLiteral("DataSource"), master);
            throw;
        }
        if (hasMaster)
            SetObjectProp(roots, QStringLiteral("DataSource"), master);
        // The nested call has already selected, pruned and reported the change, so none of that
        // may run again here.
        return;
    }

    if (wanted) {
        // The old value is restored, not simply false, because AMGotoObject may have set the flag
        // before calling. While it is on, the Change that SetSelected causes neither navigates
        // again nor raises OnNewItem.
        const bool synchronizing = m_synchronizing;
        m_synchronizing = true;
        try {
            TDBTreeNode::ExpandParents(wanted);
            SetSelected(wanted);
        } catch (...) {
            m_synchronizing = synchronizing;
            throw;
        }
        m_synchronizing = synchronizing;
    }
    // Pruning goes by the marks and the selected node, so it has to wait until both are in place.
    if (m_autoCollapsed)
        collapseUnmarked();
    if (m_autoRootMinimized)
        deleteUnmarkedRoots();
    DoAfterChange();
}

void TDBTreeView::DoAfterChange()
{
    OnAfterChange(this, m_currentKey);
    if (!m_rootExpand)
        return;
    // Looked up only after the event, as a handler may have changed the tree.
    TTreeNode *root = Items()->GetFirstNode();
    if (root && (root->HasChildren() || root->Count() > 0) && !root->Expanded())
        root->Expand(false);
}

void TDBTreeView::BeforeNodeChange(TTreeNode *) { }

void TDBTreeView::AfterNodeChange(TTreeNode *) { }

void TDBTreeView::Change(TTreeNode *node)
{
    // A null node, or one without a node object, gets only the inherited handling; the current key
    // and the list stay as they are.
    if (!objectOf(node)) {
        inherited::Change(node);
        return;
    }
    const Variant key = TreeNodeKey(node);
    // Without a data source the user's choice drives the navigation. With one, the tree waits for
    // the source to report its new row, and selections made by a navigation under way do not start
    // another.
    if (!m_synchronizing && !DataSource())
        GotoNodeId(key);
    BeforeNodeChange(node);
    inherited::Change(node);
    AfterNodeChange(node);
    // Set last, whatever the steps above left there, so that a later GotoNodeId with this key
    // returns at once.
    m_currentKey = key;
    if (!m_synchronizing)
        OnNewItem(this, node);
    FillListView();
}

void TDBTreeView::AMGotoObject(TMessage &)
{
    TDataSet *dataSet = DataSetOf(DataSource());
    if (!dataSet || !dataSet->Active())
        return;
    const bool synchronizing = m_synchronizing;
    m_synchronizing = true;
    try {
        // The flag is on for the whole navigation, so a selection that follows the data source is
        // not announced through OnNewItem.
        GotoNodeId(ReadNodeKey(dataSet, true));
    } catch (...) {
        m_synchronizing = synchronizing;
        throw;
    }
    m_synchronizing = synchronizing;
}

void TDBTreeView::Loaded()
{
    inherited::Loaded();
    for (TTreeNode *node = Items()->GetFirstNode(); node; node = node->GetNext()) {
        if (node->Expanded())
            m_expandedNodes.insert(node);
    }
    // Starts the first load, which reads the roots if the tree is empty. With a data source that
    // load is left to its messages, and in the designer no query is opened.
    if (!ComponentState().contains(csDesigning) && !DataSource())
        GotoNodeId(Variant(0));
}

// Climbs from the selected node until the path query has rows for its key, deleting the nodes left
// behind. If 9 lies under 4 under 1, and the rows of 9 and 4 are gone, both nodes are deleted and
// 1 is selected. A root ends the climb whether it has rows or not. Without a path query the key is
// returned unchecked, and without a selection there is none.
Variant TDBTreeView::ExistingSelectedKey()
{
    TTreeNode *selected = Selected();
    if (!selected)
        return Unassigned();
    Variant key = TreeNodeKey(selected);
    TDataSet *path = DataSetSourceDataSet();
    if (!path)
        return key;
    for (;;) {
        path->Close();
        ParamsByKey(path, key);
        path->Open();
        TTreeNode *parent = selected->Parent();
        if (!path->IsEmpty() || !parent)
            break;
        // The parent is selected before the deletion, so the selection lands there and does not
        // depend on what removing a selected node would do.
        SetSelected(parent);
        selected->Delete();
        selected = parent;
        key = TreeNodeKey(parent);
    }
    path->Close();
    return key;
}

bool TDBTreeView::NodeIdExists(const Variant &key)
{
    TDataSet *path = DataSetSourceDataSet();
    if (!path)
        return false;
    // Closes and reopens the shared path query, so this must not be called while that query is
    // being walked. RefreshNode closes it before its loop for this reason.
    path->Close();
    ParamsByKey(path, key);
    path->Open();
    const bool exists = !path->IsEmpty();
    path->Close();
    return exists;
}

void TDBTreeView::CollectExpandedKeys(TTreeNode *node, std::vector<OwnedPtr<TVarObject>> &list)
{
    if (!node || !node->Expanded())
        return;
    // Keys are kept, not nodes, because RefreshNode deletes the nodes. A parent comes before its
    // children, so the branches can be opened again from the top. Nothing is noted below a
    // collapsed node.
    list.emplace_back(TVarObject::Create(TreeNodeKey(node)));
    for (TTreeNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
        CollectExpandedKeys(child, list);
}

void TDBTreeView::RefreshNode(const Variant &key, bool expand)
{
    TDataSet *path = DataSetSourceDataSet();
    if (Items()->Count() == 0 || !path)
        return;
    path->Close();
    ParamsByKey(path, key);
    path->Open();
    TTreeNode *node = nullptr;
    // True while each row of the path has a node. Then node is the one to refresh; otherwise it is
    // the deepest loaded ancestor and the query stands on the first row that lacks a node.
    bool complete = true;
    for (path->First(); !path->Eof(); path->Next()) {
        TTreeNode *found = FindNodeByKey(ReadNodeKey(path, false));
        if (!found) {
            complete = false;
            break;
        }
        node = found;
    }
    if (!node) {
        // Not even the root of the path is loaded: nothing names the node to refresh.
        path->Close();
        return;
    }
    bool remembered = false;
    std::vector<OwnedPtr<TVarObject>> keys;
    if (complete) {
        remembered = node->Expanded() || expand;
        // After the loop the query still stands on its last row, which is this node's own, so text
        // and values can be read from it.
        node->SetText(nodeText(path));
        if (TDBNodeObject *object = objectOf(node))
            object->Enabled = ReadBoolColumn(path, m_fieldEnabled, true);
        ApplyNodeValues(node, path);
        // Must come before the children are deleted, as the open branches can be read only from
        // the nodes.
        if (remembered)
            CollectExpandedKeys(node, keys);
        node->DeleteChildren();
        if (TDBNodeObject *object = objectOf(node))
            object->Loaded = false;
    } else if (node->Expanded()) {
        // The row the walk stopped at becomes a new child of the open ancestor, and the load below
        // then reads that child's own children.
        TDBTreeNode *child = addChildFromRow(node, path, ReadNodeKey(path, false));
        child->SetHasChildren(ReadBoolColumn(path, m_fieldCount, true));
        node = child;
    } else {
        node->DeleteChildren();
        if (TDBNodeObject *object = objectOf(node))
            object->Loaded = false;
    }
    // Closed before loading, because the children query may be the same data set.
    path->Close();
    LoadChildren(node, false);
    if (!keys.empty()) {
        const TTVChangedEvent onChange = OnChange;
        const TTVChangingEvent onChanging = OnChanging;
        // Opening the branches again moves the selection from key to key. The handlers are taken
        // off so that they do not hear of these passing moves, and they come back even if one
        // fails.
        OnChange = {};
        OnChanging = {};
        auto restore = [&] {
            OnChange = onChange;
            OnChanging = onChanging;
        };
        try {
            for (const OwnedPtr<TVarObject> &each : keys) {
                // A key whose row is gone has to be skipped: GotoNodeId would answer it by
                // clearing and rebuilding the tree, and node would then point at freed memory.
                if (!NodeIdExists(each->Value))
                    continue;
                GotoNodeId(each->Value);
                if (Selected())
                    Selected()->Expand(false);
            }
        } catch (...) {
            restore();
            throw;
        }
        restore();
        // The handlers are back by now, so they can hear of this final selection.
        SetSelected(node);
    }
    // If the path was not complete, remembered is still false and the node ends up collapsed.
    node->SetExpanded(remembered);
}

void TDBTreeView::FillListView()
{
    if (!m_listView || Items()->Count() == 0)
        return;
    // Cleared before the selection is tested, so a filled tree without a selected node leaves an
    // empty list.
    m_listView->ClearItems();
    TTreeNode *selected = Selected();
    if (!selected)
        return;
    // Lets the list show children of a node that was not opened in the tree, within the conditions
    // LoadChildren sets.
    LoadChildren(selected, false);
    m_listView->Items()->BeginUpdate();
    for (TTreeNode *child = selected->GetFirstChild(); child; child = child->GetNextSibling()) {
        TDBNodeObject *object = objectOf(child);
        TDBNodeObject *copy = object
            ? TDBNodeObject::Create(static_cast<const TDBNodeObject *>(object))
            : TDBNodeObject::Create(TreeNodeKey(child));
        copy->Loaded = child->HasChildren();
        m_listView->Items()->AddItem(child->Text(), child->ImageIndex(), copy);
    }
    m_listView->Items()->EndUpdate();
}

// Context node

void TDBTreeView::NodeRemoved(TTreeNode *node)
{
    // Both are raw pointers to nodes, and drawing and the context menu code would otherwise be
    // given a node that no longer exists.
    if (node == m_contextNode)
        m_contextNode = nullptr;
    if (node == m_dropNode)
        m_dropNode = nullptr;
}

void TDBTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbRight) {
        QPoint point(x, y);
        // The position arrives relative to the viewport, while GetNodeAt is asked in the tree
        // widget's coordinates. With a frame one pixel wide, (10, 20) becomes (11, 21).
        if (QTreeWidget *tree = treeWidget())
            point = tree->viewport()->mapTo(tree, point);
        // Set before the inherited handling, so that whatever runs there already sees the new
        // node.
        m_contextNode = GetNodeAt(point.x(), point.y());
        m_contextPoint = point;
    }
    inherited::MouseDown(button, shift, x, y);
}

// Drawing

void ApplyTreeNodeStyle(TCustomTreeView *tree, TTreeNode *node, TCustomDrawState, bool &)
{
    TDBNodeObject *object = objectOf(node);
    if (!tree || !object || object->TextStyle <= 0)
        return;
    // Another kind of tree is accepted too; it simply has no context or drop node.
    auto *dbTree = dynamic_cast<TDBTreeView *>(tree);
    if (dbTree && node == dbTree->DropNode())
        return;
    TCanvas *canvas = tree->Canvas();
    TTreeNode *context = dbTree ? dbTree->ContextNode() : nullptr;
    // The font colour tells whether the node is being drawn as selected. While there is a context
    // node it alone takes the "TreeS" style, and the selected node gets the plain one.
    const bool selected
        = (canvas->Font()->Color() == clHighlightText && !context) || node == context;
    TTextStyles *styles = TextStyles();
    TTextStyle *style = styles
        ? styles->FindStyle((selected ? QStringLiteral("TreeS") : QStringLiteral("Tree"))
            + QString::number(object->TextStyle))
        : nullptr;
    if (!style || !style->Format())
        return;
    TFont *font = canvas->Font();
    if (node == context) {
        // For the context node the font changes without telling its listener, which is put back
        // even if the assignment fails.
        const TNotifyEvent onChange = font->OnChange;
        font->OnChange = {};
        try {
            font->Assign(style->Format()->Font());
        } catch (...) {
            font->OnChange = onChange;
            throw;
        }
        font->OnChange = onChange;
    } else {
        font->Assign(style->Format()->Font());
    }
    // A style whose text is not in the highlight colour is drawn on the tree's own background, so
    // that it does not stand on the highlight bar.
    if (font->Color() != clHighlightText)
        canvas->Brush()->SetColor(tree->Color());
}

} // namespace kiv
