#pragma once

#include "controls/grids/kivdbgrid.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "env/kivenvintf.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tmemdataset.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

// Shared by the data-aware grid's offscreen tests.
namespace kiv::dbgrid_testing {

// The list grid's plain scrolling and widths until that grid exists.
class TListLikeDBGrid : public TKIVCustomDBGrid
{
    KIV_CLASS(TListLikeDBGrid, TKIVCustomDBGrid)

protected:
    using TKIVCustomDBGrid::TKIVCustomDBGrid;
    void DataSetScrolled(int) override { Invalidate(); }
    TTextVectors *CreateVectors() override
    {
        return TKIVDBGridVectors::Create(
            static_cast<TTextGrid *>(this), TKIVDBPassthroughVector::classInfo());
    }
    void ApplyVectorWidths() override
    {
        for (int i = 0; i < Vectors()->Count(); ++i)
            Vectors()->Items(i)->SetWidth(120);
    }
};

// A memory data set that offers the cancel flags, as the program's data sets do.
class TCanceledMemDataSet : public TMemDataSet, public ICanceledDataSet
{
    KIV_CLASS(TCanceledMemDataSet, TMemDataSet)

public:
    static void describe(ClassBuilder<TCanceledMemDataSet> &c) { c.implements<ICanceledDataSet>(); }
    bool GetCanceled() override { return canceled; }
    bool GetCanceledInsert() override { return canceledInsert; }
    void SetCanceled(bool value) override { canceled = value; }
    void SetCanceledInsert(bool value) override { canceledInsert = value; }

    bool canceled = false;
    bool canceledInsert = false;

protected:
    using TMemDataSet::TMemDataSet;
};

// A memory data set whose list descriptor is a list built in code.
class TListedMemDataSet : public TCanceledMemDataSet
{
    KIV_CLASS(TListedMemDataSet, TCanceledMemDataSet)

public:
    static void describe(ClassBuilder<TListedMemDataSet> &c)
    {
        c.implementsBy<IListDesc, &TListedMemDataSet::listDescIntf>();
    }
    IListDesc *listDescIntf() { return list; }
    TListDesc *list = nullptr;

protected:
    using TCanceledMemDataSet::TCanceledMemDataSet;
};

inline TKIVDBVector *dbVector(const TKIVCustomDBGrid *grid, int i)
{
    return dynamic_cast<TKIVDBVector *>(grid->Vectors()->Items(i));
}

// The grid's data area as painted, over a magenta fill that shows what was left unpainted.
inline QImage renderGrid(TKIVCustomDBGrid *grid)
{
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    QImage image(viewport->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    viewport->render(&image);
    return image;
}

// What the grid's window shows: the pixels of its backing store, as the partial repaints left
// them.
inline QImage shownPixels(TKIVCustomDBGrid *grid)
{
    return QApplication::primaryScreen()
        ->grabWindow(grid->Handle()->window()->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the window shows what a repaint of the whole grid shows.
inline bool showsWhatAWholeRepaintShows(TKIVCustomDBGrid *grid)
{
    const QImage partly = shownPixels(grid);
    static_cast<QAbstractScrollArea *>(grid->Handle())->viewport()->update();
    QCoreApplication::processEvents();
    return partly == shownPixels(grid);
}

// The application object as the grid asks it for the access rights.
class TFakeRootApp : public TComponent, public IrApp, public IRootApp
{
    KIV_CLASS(TFakeRootApp, TComponent)

public:
    static void describe(ClassBuilder<TFakeRootApp> &c)
    {
        c.implements<IrApp>();
        c.implements<IRootApp>();
    }
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }
    IAccessObjects *GetAccessObjects() override { return access; }
    IAccessObjects *access = nullptr;

protected:
    using TComponent::TComponent;
};

// Access rights without records: every grid is shown and nothing is refused.
class TNoRecordsAccess : public TComponent, public IAccessObjects
{
    KIV_CLASS(TNoRecordsAccess, TComponent)

public:
    static void describe(ClassBuilder<TNoRecordsAccess> &c) { c.implements<IAccessObjects>(); }
    TKIVAccessObject *FindRecord(TComponent *, const QString &, int) override { return nullptr; }
    bool IsAllowed(TComponent *, const QString &, int) override { return true; }
    TKIVAccessObject *FindChild(TKIVAccessObject *, const QString &, int) override
    {
        return nullptr;
    }
    bool IsAllowedInContext(TComponent *, const QString &, int) override { return true; }
    bool IsAllowedByText(const QString &, const QString &, int, int) override { return true; }

protected:
    using TComponent::TComponent;
};

// An owner that is a client form: its current object and that object's list.
class TClientOwner : public TComponent, public IXKIVClientForm
{
    KIV_CLASS(TClientOwner, TComponent)

public:
    static void describe(ClassBuilder<TClientOwner> &c) { c.implements<IXKIVClientForm>(); }
    int GetFormID() override { return 0; }
    int GetCurrentObjectID() override { return objectID; }
    void GetCurrentListName(QString &listName) override { listName = listName_; }

    int objectID = 0;
    QString listName_;

protected:
    using TComponent::TComponent;
};

} // namespace kiv::dbgrid_testing
