/*
 * Plays the two partners a search grid works with: an in-memory data set that also hands out its
 * list, stored searches and search text, and a form whose handlers can be bound to the grid's
 * events. Both write the calls that reach them to a string log, so a test can compare the order of
 * calls as well as their number. The data set's entry for a re-run carries the FILTER parameter as
 * it stood at that moment, which ties a requery to the filter set before it.
 */
#pragma once

#include "controls/grids/kivsearchgrid.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tkivsearchobject.h"
#include "data/registry/tkivsearchobjects.h"
#include "dbtree_testing.h"
#include "platform/db/tfield.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace kiv::searchgridtest {

// A list's data set as the search grid sees it: rows in memory, the list (its properties), its
// stored searches, its search text and, on request, a "FILTER" parameter; every re-run is logged.
class TSearchQuery : public dbtreetest::TTreeQuery,
                     public ISearchObjects,
                     public ISearchDataSet,
                     public IrDataSet
{
    KIV_CLASS(TSearchQuery, dbtreetest::TTreeQuery)

public:
    static void describe(ClassBuilder<TSearchQuery> &c)
    {
        c.implements<ISearchObjects>();
        c.implements<ISearchDataSet>();
        c.implements<IrDataSet>();
    }

    OwnedPtr<TListDesc> list {TListDesc::Create(nullptr)};
    OwnedPtr<TKIVSearchObjects> searches {
        TKIVSearchObjects::Create(nullptr, TKIVSearchObject::classInfo())};
    QString searchText;
    QStringList log;

    TPropDesc *addProp(const QString &name, const QString &caption, bool search = true)
    {
        TPropDesc *prop = list->Props()->AddProp(name);
        prop->SetDisplayName(caption);
        prop->SetSearch(search);
        return prop;
    }
    // Tells three states apart: no such parameter, a null one, and a value. An empty filter
    // therefore shows as empty text and is not mistaken for a missing one.
    QString filterParam() const
    {
        const TParam *param = Params()->FindParam(QStringLiteral("FILTER"));
        if (!param)
            return QStringLiteral("<none>");
        return param->IsNull() ? QStringLiteral("<null>") : param->AsString();
    }

    TKIVSearchObjects *GetSearchObjects() override { return searches.get(); }
    QString GetSearchText() override { return searchText; }
    void SetSearchText(const QString &text) override { searchText = text; }
    TDataSet *GetDataSet() override { return this; }
    void Apply() override { }
    void Requery() override
    {
        // Logged before closing, so the entry shows the filter that the reopened data set starts
        // with.
        log << QStringLiteral("requery ") + filterParam();
        Close();
        Open();
    }
    void RememberKey() override { log << QStringLiteral("remember"); }
    void ClearCaches() override { log << QStringLiteral("clear"); }

protected:
    using dbtreetest::TTreeQuery::TTreeQuery;
    // The list answers what the data set itself does not, as through a list control.
    void Init() override
    {
        dbtreetest::TTreeQuery::Init();
        // The plain pointer is taken from `list` once, and `list` stays the owner; a test that
        // puts another list there has to set it here again.
        SetVCLComObject(static_cast<IListDesc *>(list.get()));
    }
};

// The receiver of the grid's events, logging each call.
class TSearchTestForm : public TForm
{
    KIV_CLASS(TSearchTestForm, TForm)

public:
    static void describe(ClassBuilder<TSearchTestForm> &c)
    {
        c.method<&TSearchTestForm::EnterKeyDown>(QStringLiteral("EnterKeyDown"));
        c.method<&TSearchTestForm::FilterUpdate>(QStringLiteral("FilterUpdate"));
        c.method<&TSearchTestForm::SelectCellValue>(QStringLiteral("SelectCellValue"));
        c.method<&TSearchTestForm::EditButtonClick>(QStringLiteral("EditButtonClick"));
    }
    void EnterKeyDown(TKIVSearchGrid *, TShiftState) { log << QStringLiteral("enter"); }
    void FilterUpdate(TKIVSearchGrid *, QString &filter)
    {
        // Logged before any replacement, so the entry holds the grid's own filter.
        log << QStringLiteral("update ") + filter;
        // Null, the default, leaves the filter alone. An empty string that is not null does
        // replace it, so a test can also clear the filter.
        if (!replaceFilter.isNull())
            filter = replaceFilter;
    }
    void SelectCellValue(TKIVSearchGrid *, int col, int row, TField *field)
    {
        // A cell without a field is logged with "nil" in place of the name.
        log << QStringLiteral("select %1 %2 %3")
                   .arg(col)
                   .arg(row)
                   .arg(field ? field->FieldName() : QStringLiteral("nil"));
    }
    void EditButtonClick(TObject *) { log << QStringLiteral("button"); }

    QStringList log;
    QString replaceFilter;

protected:
    using TForm::TForm;
};

} // namespace kiv::searchgridtest
