#pragma once

#include "data/bindings/tkivlocationcontrol.h"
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
        boxes << text;
        return 1;
    }
    QStringList boxes;
};

// The parameter list of the test queries, reachable as the data layer reaches a query's.
class TTreeParamsLocation : public TKIVLocationControl
{
    KIV_CLASS(TTreeParamsLocation, TKIVLocationControl)

public:
    TParams *params = nullptr;
    TCollection *GetParams() override { return params; }
    QString GetParamName(TCollectionItem *item) override { return param(item)->Name(); }
    Variant GetParamValue(TCollectionItem *item) override { return param(item)->Value(); }
    void SetParamValue(TCollectionItem *item, const Variant &value) override
    {
        param(item)->SetValue(value);
    }
    TFieldType GetParamDataType(TCollectionItem *item) override { return param(item)->DataType(); }
    void SetParamDataType(TCollectionItem *item, TFieldType type) override
    {
        param(item)->SetDataType(type);
    }

protected:
    using TKIVLocationControl::TKIVLocationControl;

private:
    static TParam *param(TCollectionItem *item) { return static_cast<TParam *>(item); }
};

// One node of the hierarchy table.
struct TreeRow
{
    int id;
    std::optional<int> parent;
    QString name;
    int count = 1;
    int textStyle = 0;
    int image = 1;
    Variant enabled = Variant(1);
};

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
    std::vector<TreeRow> *table = nullptr;
    // The path the query answers for a key, where the table alone would not tell it.
    std::map<int, std::vector<int>> pathFor;
    bool pathAnswersNothing = false;
    int opens = 0;
    std::map<int, int> opensFor;
    // Plain rows for a query of kind Rows: column name -> value, one map per row.
    std::vector<std::vector<std::pair<QString, Variant>>> rows;

    void addParams(const QStringList &names)
    {
        for (const QString &name : names)
            m_params->CreateParam(ftUnknown, name, ptInput);
    }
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
    IrDataParams *GetParams() override { return m_control; }
    void RefreshParams() override { }
    void ParamsHook() override { }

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
        m_control = TTreeParamsLocation::Create(this);
        m_control->params = m_params.get();
    }
    void runDestruction() override
    {
        if (m_control)
            m_control->Free();
        m_control = nullptr;
        TMemDataSet::runDestruction();
    }
    void InternalOpen() override
    {
        TMemDataSet::InternalOpen();
        ++opens;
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
    int lastKey() const
    {
        const int count = m_params->Count();
        if (count == 0)
            return -1;
        const Variant value = m_params->Items(count - 1)->Value();
        return VarIsBlank(value) ? -1 : value.toInt();
    }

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
            if (auto it = pathFor.find(key); it != pathFor.end()) {
                for (int id : it->second)
                    if (const TreeRow *row = rowOf(id))
                        out.push_back(row);
                break;
            }
            for (const TreeRow *row = rowOf(key); row;
                 row = row->parent ? rowOf(*row->parent) : nullptr)
                out.insert(out.begin(), row);
            break;
        case QueryKind::Element:
            for (const TreeRow &row : *table)
                out.push_back(&row);
            break;
        case QueryKind::Rows:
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

    OwnedPtr<TParams> m_params {TParams::Create(this)};
    TTreeParamsLocation *m_control = nullptr;
};

} // namespace kiv::dbtreetest
