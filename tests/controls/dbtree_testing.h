/*
 * Builds a small hierarchy in memory and a form around it, so that tests can drive the database
 * tree without a database. The fixture keeps the rows in one vector; its queries pick rows from it
 * when they open, by their kind and their last parameter, and reach the tree through data sources.
 * Since the queries hold a pointer to that vector, rows a test replaces are seen at the next open.
 * SetUp must go in order: rows, form, queries, sources, tree. The tree's events end in the form's
 * log, which tests compare by node text.
 */
#pragma once

#include "data/procfixture.h"
#include "foundation/kivdbintf.h"
#include "platform/core/variant.h"
#include "platform/db/recordstore.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparams.h"
#include "platform/ui/messagebox.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace kiv::dbtreetest {

// Records the boxes shown and answers each as closed.
class RecordingPresenter : public UnattendedMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &, int) override
    {
        // Just the text is kept. The fixed answer lets the calling code run on without waiting for
        // a person.
        boxes << text;
        return 1;
    }
    QStringList boxes;
};

// One node of the hierarchy table.
struct TreeRow
{
    // Should be unique in a table, because rowOf stops at the first match.
    int id;
    // Empty marks a root: the Roots query picks the rows without a value, and PARENTID is then
    // written as null.
    std::optional<int> parent;
    QString name;
    // Goes to the COUNT column as given and is not computed from the table. A test that adds or
    // removes children has to set it to match, as row 14 does with 0.
    int count = 1;
    int textStyle = 0;
    // Also gives the selected image, which is one higher: the default 1 yields IMAGEINDEX 1 and
    // SELECTEDINDEX 2.
    int image = 1;
    Variant enabled = Variant(1);
};

// Element answers with the whole table whatever the key, and Rows does not read the table at all.
enum class QueryKind { Roots, Children, Path, Element, Rows };

// An in-memory query with parameters over a hierarchy table: its open reads the rows the kind
// gives for its last parameter, and counts the opens per key.
class TTreeQuery : public TMemDataSet, public IrParamDataSet
{
    KIV_CLASS(TTreeQuery, TMemDataSet)

public:
    static void describe(ClassBuilder<TTreeQuery> &c)
    {
        c.prop(
            QStringLiteral("DataSource"), &TTreeQuery::MasterSource, &TTreeQuery::SetMasterSource);
        c.implements<IrParamDataSet>();
    }

    QueryKind kind = QueryKind::Rows;
    // Borrowed from the fixture. It must be set before a query of a kind other than Rows is
    // opened, and the vector must live as long as the query may open.
    std::vector<TreeRow> *table = nullptr;
    // The path the query answers for a key, where the table alone would not tell it.
    std::map<int, std::vector<int>> pathFor;
    // Wins over pathFor: with it set, a Path query opens empty even for a key that has a prepared
    // path.
    bool pathAnswersNothing = false;
    int opens = 0;
    // Opens without a parameter, or with a blank one, are counted under -1.
    std::map<int, int> opensFor;
    // Plain rows for a query of kind Rows: column name -> value, one map per row.
    std::vector<std::vector<std::pair<QString, Variant>>> rows;

    // The order matters: the last name added is the one whose value becomes the key at open.
    void addParams(const QStringList &names)
    {
        for (const QString &name : names)
            m_params->CreateParam(ftUnknown, name, ptInput);
    }
    // These names have to agree with those in appendRow, because a value whose field is not found
    // is left out silently. ENABLED is a variant so that a row can carry a value of another type
    // there.
    void addNodeFields()
    {
        FieldDefs()->Add(QStringLiteral("NAME"), ftString, 60);
        FieldDefs()->Add(QStringLiteral("ENABLED"), ftVariant);
        FieldDefs()->Add(QStringLiteral("IMAGEINDEX"), ftInteger);
        FieldDefs()->Add(QStringLiteral("SELECTEDINDEX"), ftInteger);
        FieldDefs()->Add(QStringLiteral("STATEINDEX"), ftInteger);
        FieldDefs()->Add(QStringLiteral("COUNT"), ftInteger);
        FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        FieldDefs()->Add(QStringLiteral("PARENTID"), ftInteger);
        FieldDefs()->Add(QStringLiteral("TEXTSTYLE"), ftInteger);
    }
    TParams *Params() const { return m_params.get(); }
    // Null before Init and again after runDestruction.
    IrDataParams *GetParams() override { return m_control; }
    void RefreshParams() override { }
    void ParamsHook() override { }

    // The result points into the vector, so it is invalid once the table grows or is replaced.
    // Null means that no row has the id.
    const TreeRow *rowOf(int id) const
    {
        auto it = std::find_if(
            table->begin(), table->end(), [id](const TreeRow &row) { return row.id == id; });
        return it == table->end() ? nullptr : &*it;
    }

protected:
    explicit TTreeQuery(TComponent *owner)
        : TMemDataSet(owner)
    { }
    void Init() override
    {
        TMemDataSet::Init();
        // The control gets a plain pointer to the parameters, which m_params goes on owning.
        m_control = proctest::TParamsLocation::Create(this);
        m_control->params = m_params.get();
    }
    void runDestruction() override
    {
        // Freed while the parameters it points to still exist, and before the base class tears
        // down. Clearing the pointer keeps GetParams from handing out a dead object.
        if (m_control)
            m_control->Free();
        m_control = nullptr;
        TMemDataSet::runDestruction();
    }
    void InternalOpen() override
    {
        // The base open comes first, then the rows are appended, and rowsLoaded closes the work
        // once they are all in the store.
        TMemDataSet::InternalOpen();
        ++opens;
        // Read once, so that the count and the selected rows belong to the same key.
        const int key = lastKey();
        ++opensFor[key];
        if (kind == QueryKind::Rows) {
            for (const auto &row : rows)
                appendValues(row);
        } else {
            for (const TreeRow *row : selected(key))
                appendRow(*row);
        }
        rowsLoaded();
    }

private:
    // Gives -1 when there is no parameter or its value is blank. No row of the fixture has that
    // id, so a Children or Path query then finds nothing.
    int lastKey() const
    {
        const int count = m_params->Count();
        if (count == 0)
            return -1;
        const Variant value = m_params->Items(count - 1)->Value();
        return VarIsBlank(value) ? -1 : value.toInt();
    }

    // The pointers lead into the table and are good until it changes; InternalOpen uses them up at
    // once.
    std::vector<const TreeRow *> selected(int key) const
    {
        std::vector<const TreeRow *> out;
        switch (kind) {
        case QueryKind::Roots:
            for (const TreeRow &row : *table)
                if (!row.parent)
                    out.push_back(&row);
            break;
        case QueryKind::Children:
            for (const TreeRow &row : *table)
                if (row.parent && *row.parent == key)
                    out.push_back(&row);
            break;
        case QueryKind::Path:
            if (pathAnswersNothing)
                break;
            // A prepared path replaces the walk over parents. Its ids are taken in the order
            // given, and an id without a row is skipped.
            if (auto it = pathFor.find(key); it != pathFor.end()) {
                for (int id : it->second)
                    if (const TreeRow *row = rowOf(id))
                        out.push_back(row);
                break;
            }
            // Climbs from the key to its root and inserts in front, so the root comes first: key
            // 14 gives 10, 11, 13, 14. An unknown key gives nothing, and a parent without a row
            // ends the climb. The parents must not form a ring, or the loop would not end.
            for (const TreeRow *row = rowOf(key); row;
                 row = row->parent ? rowOf(*row->parent) : nullptr)
                out.insert(out.begin(), row);
            break;
        case QueryKind::Element:
            for (const TreeRow &row : *table)
                out.push_back(&row);
            break;
        case QueryKind::Rows:
            // InternalOpen appends plain rows itself and does not come here for them.
            break;
        }
        return out;
    }

    void appendRow(const TreeRow &row)
    {
        appendValues({{QStringLiteral("NAME"), Variant(row.name)},
            {QStringLiteral("ENABLED"), row.enabled},
            {QStringLiteral("IMAGEINDEX"), Variant(row.image)},
            {QStringLiteral("SELECTEDINDEX"), Variant(row.image + 1)},
            {QStringLiteral("STATEINDEX"), Null()}, {QStringLiteral("COUNT"), Variant(row.count)},
            {QStringLiteral("ID"), Variant(row.id)},
            {QStringLiteral("PARENTID"), row.parent ? Variant(*row.parent) : Null()},
            {QStringLiteral("TEXTSTYLE"), Variant(row.textStyle)}});
    }

    // Adds one record and fills it by field name. Nulls are not written, so such a column keeps
    // what a new row has, and names without a field are passed over.
    void appendValues(const std::vector<std::pair<QString, Variant>> &values)
    {
        TRecordStore &store = recordStore();
        const TRecordStore::RowId id = store.appendRow();
        TRowWriter writer = store.writer(id);
        for (const auto &[name, value] : values) {
            if (TField *field = FindField(name); field && !VarIsNull(value))
                writer.setValue(field->storeColumn(), value);
        }
    }

    // Created with the object, so it is there when Init hands it to the control.
    OwnedPtr<TParams> m_params {TParams::Create(this)};
    proctest::TParamsLocation *m_control = nullptr;
};

} // namespace kiv::dbtreetest

#include "controls/kivdbtreelistview.h"
#include "controls/kivdbtreeview.h"
#include "controlstesting.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QTreeWidget>

namespace kiv::dbtreetest {

// The form of the tree tests: logs the tree's and the list's events by node text.
class TTreeTestForm : public TForm
{
    KIV_CLASS(TTreeTestForm, TForm)

public:
    static void describe(ClassBuilder<TTreeTestForm> &c)
    {
        c.method<&TTreeTestForm::Changing>(QStringLiteral("Changing"));
        c.method<&TTreeTestForm::Changed>(QStringLiteral("Changed"));
        c.method<&TTreeTestForm::NewItem>(QStringLiteral("NewItem"));
        c.method<&TTreeTestForm::AfterChange>(QStringLiteral("AfterChange"));
        c.method<&TTreeTestForm::OpenItem>(QStringLiteral("OpenItem"));
        c.method<&TTreeTestForm::DrawNode>(QStringLiteral("DrawNode"));
        c.method<&TTreeTestForm::DrawItem>(QStringLiteral("DrawItem"));
    }
    // A null node is logged as "nil", so an event without a node still leaves a readable entry.
    static QString textOf(TTreeNode *node) { return node ? node->Text() : QStringLiteral("nil"); }
    // The attempt is logged before the answer is set, so a refused change leaves a "changing"
    // entry too.
    void Changing(TObject *, TTreeNode *node, bool &allow)
    {
        log << QStringLiteral("changing ") + textOf(node);
        allow = !refuse;
    }
    void Changed(TObject *, TTreeNode *node) { log << QStringLiteral("change ") + textOf(node); }
    void NewItem(TObject *, TTreeNode *node) { log << QStringLiteral("new ") + textOf(node); }
    void AfterChange(TDBTreeView *, const Variant &id)
    {
        log << QStringLiteral("after ") + VarToStr(id);
    }
    void OpenItem(TObject *, TListItem *item)
    {
        log << QStringLiteral("open ") + item->Caption();
        // Done after logging, so the entry stays while the list finds nothing selected when the
        // handler returns.
        if (deselectOnOpen)
            item->SetSelected(false);
    }
    void DrawNode(TCustomTreeView *sender, TTreeNode *node, TCustomDrawState state, bool &draw)
    {
        ApplyTreeNodeStyle(sender, node, state, draw);
    }
    void DrawItem(TCustomListView *sender, TListItem *item, TCustomDrawState state, bool &draw)
    {
        ApplyTreeListItemStyle(sender, item, state, draw);
    }

    // Grows through loading as well, so a test that wants the events of one step clears it first.
    QStringList log;
    bool refuse = false;
    bool deselectOnOpen = false;

protected:
    using TForm::TForm;
};

// A tree over the test queries of the hierarchy: header row 0, roots 10 "Склады" and
// 20 "Магазины"; 11 and 12 under 10; 13 under 11; 14 under 13 without children. The path of 0
// is the row of 10.
class DataTreeTest : public ControlsTest
{
protected:
    // A fresh tree and form, and a children query of plain rows keyed by "ID" on the form.
    TTreeQuery *freshRowsQuery()
    {
        // Rebuilds everything, so pointers a test took earlier are dead afterwards. Both calls are
        // virtual, and a derived fixture is rebuilt along with this one. The new query stays of
        // kind Rows and has no table.
        TearDown();
        SetUp();
        TTreeQuery *rows = TTreeQuery::Create(form.get());
        rows->addParams({QStringLiteral("ID")});
        return rows;
    }
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Rows 0, 10 and 20 have no parent, so the Roots query gives them in that order. The last
        // number is the text style, different for each row below the header.
        table = {{0, std::nullopt, QStringLiteral("Дерево")},
            {10, std::nullopt, QStringLiteral("Склады"), 1, 1},
            {20, std::nullopt, QStringLiteral("Магазины"), 1, 2},
            {11, 10, QStringLiteral("Склад 1"), 1, 3}, {12, 10, QStringLiteral("Склад 2"), 1, 4},
            {13, 11, QStringLiteral("Секция"), 1, 5}, {14, 13, QStringLiteral("Полка"), 0, 6}};
        form.reset(TTreeTestForm::Create(nullptr));
        form->SetBounds(0, 0, 420, 260);
        roots = makeQuery(QueryKind::Roots, false);
        children = makeQuery(QueryKind::Children, true);
        path = makeQuery(QueryKind::Path, true);
        // Without this the path of 0 would be row 0 itself. With it, going to 0 leads the tree to
        // 10.
        path->pathFor[0] = {10};
        rootSource = sourceOf(roots);
        childSource = sourceOf(children);
        pathSource = sourceOf(path);
        tree = makeTree();
    }
    void TearDown() override
    {
        // The queries, sources and tree were created with the form as owner, so the form goes
        // before the base fixture ends. The plain pointers to them are not cleared here.
        form.reset();
        ControlsTest::TearDown();
    }

    TTreeQuery *makeQuery(QueryKind kind, bool withKey)
    {
        TTreeQuery *query = TTreeQuery::Create(form.get());
        query->kind = kind;
        query->table = &table;
        query->addNodeFields();
        // The roots query gets no parameter, so its opens are counted under -1.
        if (withKey)
            query->addParams({QStringLiteral("ID")});
        return query;
    }
    TDataSource *sourceOf(TDataSet *dataSet)
    {
        TDataSource *source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        return source;
    }
    // Needs the three sources to exist already. The handle is made last, because click and model
    // work on the widget behind it.
    TDBTreeView *makeTree()
    {
        TDBTreeView *made = TDBTreeView::Create(form.get());
        made->SetParent(form.get());
        made->SetBounds(0, 0, 200, 260);
        made->SetFieldTextStyle(QStringLiteral("TEXTSTYLE"));
        made->SetAutoCollapsed(true);
        made->SetAutoRootMinimized(false);
        made->SetRootSource(rootSource);
        made->SetNodeDataSource(childSource);
        made->SetDataSetSource(pathSource);
        made->OnChanging = MakeMethod<&TTreeTestForm::Changing>(form.get());
        made->OnChange = MakeMethod<&TTreeTestForm::Changed>(form.get());
        made->OnNewItem = MakeMethod<&TTreeTestForm::NewItem>(form.get());
        made->HandleNeeded();
        return made;
    }
    void load() { tree->GotoNodeId(Variant(0)); }
    TTreeNode *node(int key) const { return tree->FindNodeByKey(Variant(key)); }
    QAbstractItemModel *model() const { return tree->treeWidget()->model(); }
    // What the user's click on the node does: the widget's current item moves.
    void click(TTreeNode *target) { tree->treeWidget()->setCurrentItem(target->item()); }
    int selectedKey() const
    {
        // -100 means no selection and cannot be mistaken for a key of the table or for the -1 of a
        // blank parameter.
        return tree->Selected() ? TreeNodeKey(tree->Selected()).toInt() : -100;
    }

    // Declared before the form so that it is destroyed after it: the form's queries point to this
    // vector.
    std::vector<TreeRow> table;
    OwnedPtr<TTreeTestForm> form;
    TTreeQuery *roots = nullptr;
    TTreeQuery *children = nullptr;
    TTreeQuery *path = nullptr;
    TDataSource *rootSource = nullptr;
    TDataSource *childSource = nullptr;
    TDataSource *pathSource = nullptr;
    TDBTreeView *tree = nullptr;
};

} // namespace kiv::dbtreetest
