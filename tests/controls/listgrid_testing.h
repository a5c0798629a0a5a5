/*
 * Gives grid tests a clock that moves by hand and an in-memory data set that orders its own rows.
 * The data set also acts as its own parameter collection, whose one optional item holds an order
 * text. A test either sets the sort text, which reloads an open set at once, or changes the
 * parameter and requeries. Both ways end in the same parsing of the order text and the same reload
 * from the unsorted rows, but an open first checks the column names and may refuse them.
 */
#pragma once

#include "controls/grids/kivdbgrids.h"
#include "dbgrid_testing.h"
#include "foundation/kivdbintf.h"
#include "foundation/tcoobject.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"
#include "platform/core/tickcount.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"

#include <algorithm>
#include <vector>

// Shared by the list grid's offscreen tests.
namespace kiv::listgrid_testing {

// A tick count that moves only when told to.
class TFakeTicks : public TickSource
{
public:
    quint64 now = 1'000'000;
    quint64 ticks() override { return now; }
    // Moves the count instead of blocking: from 1'000'000, a sleep of 250 returns at once and the
    // next ticks() gives 1'000'250.
    void sleep(quint32 milliseconds) override { now += milliseconds; }
};

// Keeps the fake clock installed for as long as the object lives. The destructor sets the source
// to null and not to an earlier one, so these scopes must not be nested.
class TicksScope
{
public:
    TicksScope() { setTickSource(&ticks); }
    ~TicksScope() { setTickSource(nullptr); }
    // A copy would carry a second clock that was not installed, and its destructor would unset the
    // source while the first scope still lives.
    TicksScope(const TicksScope &) = delete;
    TicksScope &operator=(const TicksScope &) = delete;
    TFakeTicks ticks;
};

// The "ORDER" parameter of a list function.
class TOrderParam : public TCoObject, public IrDataItem
{
    KIV_CLASS(TOrderParam, TCoObject)

public:
    static void describe(ClassBuilder<TOrderParam> &c) { c.implements<IrDataItem>(); }
    Variant value;
    TFieldType GetDataType() override { return ftString; }
    Variant GetValue() override { return value; }
    // Only the value can change; the setters for type, index, name and direction do nothing.
    void SetDataType(TFieldType) override { }
    void SetValue(const Variant &v) override { value = v; }
    int GetIndex() override { return 0; }
    QString GetName() override { return QStringLiteral("ORDER"); }
    TParamType GetParamType() override { return ptInput; }
    void LoadFromStream(TStream *) override { }
    void SetIndex(int) override { }
    void SetName(const QString &) override { }
    void SetParamType(TParamType) override { }

protected:
    TOrderParam() = default;
};

// A memory list that sorts itself as the program's list data sets do: by its own sort text, or
// (its sort text empty) by the ORDER parameter of the "function" it reopens. The rows live in
// `rows` (in field order) and are loaded, sorted, at every open.
class TSortedMemDataSet : public dbgrid_testing::TListedMemDataSet,
                          public ISortedDataSet,
                          public IPrimaryKeyControl,
                          public IrParamDataSet,
                          public IrDataParams
{
    KIV_CLASS(TSortedMemDataSet, dbgrid_testing::TListedMemDataSet)

public:
    static void describe(ClassBuilder<TSortedMemDataSet> &c)
    {
        c.implements<ISortedDataSet>();
        c.implements<IPrimaryKeyControl>();
        c.implements<IrParamDataSet>();
        c.implements<IrDataParams>();
    }

    // load() sorts a copy of these, so rows with equal keys come out in the order given here.
    std::vector<std::vector<Variant>> rows;
    QString sortText;
    QString keyFields = QStringLiteral("ID");
    // Null until withOrder() is called; while it is null the set reports no parameters.
    OwnedPtr<TOrderParam> order;
    // Counts the opens that reach DoAfterOpen(): a refused order or a change of the sort text does
    // not add to it.
    int opens = 0;
    // Columns the "function" refuses to order by.
    QStringList refusedOrder;

    // Replaces the earlier parameter object, so a pointer to it must not be kept. The new text
    // takes effect at the next open.
    void withOrder(const QString &text)
    {
        order.reset(TOrderParam::Create());
        order->value = Variant(text);
    }

    QString GetSortFieldNames() override { return sortText; }
    // Sorts again without reopening, so the name check of DoBeforeOpen() is not run here.
    void SetSortFieldNames(const QString &names) override
    {
        sortText = names;
        if (Active())
            load();
    }
    QString GetKeyFieldNames() override { return keyFields; }
    Variant GetKeyValue() override { return FieldByName(QStringLiteral("ID"))->Value(); }
    void RefreshPosition() override { }
    void RelinkMaster() override { }
    void KeyControlHook() override { }
    TDataSet *GetDataSet() override { return this; }
    void Apply() override { CheckBrowseMode(); }
    void Requery() override
    {
        Close();
        Open();
    }
    void RememberKey() override { }
    void ClearCaches() override { }

    IrDataParams *GetParams() override { return this; }
    void RefreshParams() override { }
    void ParamsHook() override { }
    int GetCount() override { return order ? 1 : 0; }
    IrDataItem *GetItem(int index) override { return index == 0 ? order.get() : nullptr; }
    IrDataItem *FindItem(const QString &name) override
    {
        return order && name.compare(QStringLiteral("ORDER"), Qt::CaseInsensitive) == 0
            ? order.get()
            : nullptr;
    }
    IrDataItem *ItemByName(const QString &name) override { return FindItem(name); }
    void Clear() override { }
    void ParseSQL(const QString &) override { }
    TObject *GetOwnerObject() override { return this; }

protected:
    using TListedMemDataSet::TListedMemDataSet;

    // As the list function does: an ORDER naming no column of its own fails the open.
    void DoBeforeOpen() override
    {
        TListedMemDataSet::DoBeforeOpen();
        for (const auto &[name, descending] : terms()) {
            Q_UNUSED(descending);
            // terms() gives names in upper case, so an entry of refusedOrder matches only when it
            // is written in upper case.
            if (FieldDefs()->IndexOf(name) < 0 || refusedOrder.contains(name))
                throw EDatabaseError(QStringLiteral("column \"%1\" does not exist").arg(name));
        }
    }
    void DoAfterOpen() override
    {
        ++opens;
        load();
        TListedMemDataSet::DoAfterOpen();
    }

private:
    // Turns "name desc, qty" into (NAME, true), (QTY, false). The ORDER value is used only when
    // the sort text is blank; blank parts are dropped.
    std::vector<std::pair<QString, bool>> terms() const
    {
        QString text = sortText;
        if (text.trimmed().isEmpty() && order)
            text = order->value.toString();
        std::vector<std::pair<QString, bool>> result;
        for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            if (!words.first().isEmpty())
                result.emplace_back(words.first().toUpper(),
                    words.size() > 1
                        && words[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0);
        }
        return result;
    }
    void load()
    {
        std::vector<std::pair<int, bool>> keys;
        for (const auto &[name, descending] : terms())
            keys.emplace_back(FieldDefs()->IndexOf(name), descending);
        std::vector<std::vector<Variant>> sorted = rows;
        // The first key that differs decides. With keys A ascending and B descending, rows (1, 2)
        // and (1, 5) come out as (1, 5), (1, 2).
        std::stable_sort(sorted.begin(), sorted.end(), [&keys](const auto &a, const auto &b) {
            for (const auto &[column, descending] : keys) {
                // An unknown name gives -1. It can get here through SetSortFieldNames(), and is
                // skipped so that it does not index the row.
                if (column < 0)
                    continue;
                const TVariantRelationship relation
                    = VarCompareValue(a[size_t(column)], b[size_t(column)]);
                if (relation == vrEqual)
                    continue;
                return descending ? relation == vrGreaterThan : relation == vrLessThan;
            }
            return false;
        });
        // The set may still hold the rows of the last load, which would otherwise be doubled.
        EmptyDataSet();
        for (const auto &row : sorted) {
            Append();
            for (size_t i = 0; i < row.size(); ++i)
                FieldByName(FieldDefs()->Items(int(i))->Name())->SetValue(row[i]);
            Post();
        }
        First();
    }
};

} // namespace kiv::listgrid_testing
