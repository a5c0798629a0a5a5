#include "shell/frames/kivgbfr.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/kivaccessctrls.h"
#include "controls/kivctrls.h"
#include "controls/kivdbtreeview.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/keyboard.h"
#include "shell/frames/kivtabfr.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace kiv {

namespace kivgbfr {

constexpr char16_t kNoCaption[] = u"&";

template<class Visit> void eachWinControl(TWinControl *control, bool parentsFirst, Visit &&visit)
{
    const int count = control->ControlCount();
    for (int k = 0; k < count; ++k) {
        const int i = parentsFirst ? k : count - 1 - k;
        auto *child = dynamic_cast<TWinControl *>(control->Controls(i));
        if (!child)
            continue;
        if (parentsFirst)
            visit(child);
        eachWinControl(child, parentsFirst, visit);
        if (!parentsFirst)
            visit(child);
    }
}

TDataSet *dataSetOf(TDataSource *source)
{
    return source ? source->DataSet() : nullptr;
}

TDataSource *dataSourceProp(TWinControl *control)
{
    return static_cast<TDataSource *>(
        GetObjectPropByName(control, QStringLiteral("DataSource"), TDataSource::classInfo()));
}

// Moves the component to another owner, renamed "_1", "_2" … when the owner has its name.
void moveToOwner(TComponent *component, TComponent *owner)
{
    const QString base = component->Name();
    QString name = base;
    for (int i = 1; !name.isEmpty() && owner->FindComponent(name); ++i)
        name = QStringLiteral("%1_%2").arg(base, QString::number(i));
    if (component->Owner())
        component->Owner()->RemoveComponent(component);
    component->SetName(name);
    owner->InsertComponent(component);
}

// The data sets the controls below show (a tree view's by its own data source), with the
// masters they read through, up the chain.
std::vector<TDataSet *> shownDataSets(TWinControl *control)
{
    std::vector<TDataSet *> shown;
    eachWinControl(control, true, [&shown](TWinControl *child) {
        auto *tree = dynamic_cast<TDBTreeView *>(child);
        TDataSet *dataSet = dataSetOf(tree ? tree->GetDataSource() : dataSourceProp(child));
        while (dataSet && std::find(shown.begin(), shown.end(), dataSet) == shown.end()) {
            shown.push_back(dataSet);
            dataSet = dataSetOf(dataSet->GetDataSource());
        }
    });
    return shown;
}

void closeDataSets(TWinControl *control, const std::vector<TDataSet *> &kept)
{
    eachWinControl(control, false, [&kept](TWinControl *child) {
        if (dynamic_cast<TDBTreeView *>(child))
            return;
        TDataSet *dataSet = dataSetOf(dataSourceProp(child));
        if (dataSet && std::find(kept.begin(), kept.end(), dataSet) == kept.end())
            dataSet->Close();
    });
}

// Rows being typed in the data sets the controls below show, other than the kept ones, are
// posted; a refused one raises and stays in edit with what was typed.
void postTypedRows(TWinControl *control, const std::vector<TDataSet *> &kept)
{
    for (TDataSet *dataSet : shownDataSets(control)) {
        const bool typing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
        if (typing && std::find(kept.begin(), kept.end(), dataSet) == kept.end())
            dataSet->CheckBrowseMode();
    }
}

// Set while a refused row takes the user back to its page: that page's showing posts nothing.
bool returningToRefusedRow = false;

struct Returning
{
    Returning()
        : was(std::exchange(returningToRefusedRow, true))
    { }
    ~Returning() { returningToRefusedRow = was; }
    Returning(const Returning &) = delete;
    Returning &operator=(const Returning &) = delete;
    bool was;
};

} // namespace kivgbfr

void CloseControlDataSets(TWinControl *control)
{
    if (!control)
        return;
    kivgbfr::closeDataSets(control, {});
}

void OpenControlDataSets(TWinControl *control)
{
    if (!control)
        return;
    kivgbfr::eachWinControl(control, true, [](TWinControl *child) {
        auto *tree = dynamic_cast<TDBTreeView *>(child);
        TDataSource *source = tree ? tree->GetDataSource() : kivgbfr::dataSourceProp(child);
        if (TDataSet *dataSet = kivgbfr::dataSetOf(source))
            dataSet->Open();
        if (auto *grid = dynamic_cast<TKIVCustomDBGrid *>(child))
            grid->ApplyAccessRights();
    });
}

void TGroupBoxFrame::describe(ClassBuilder<TGroupBoxFrame> &c)
{
    c.prop(QStringLiteral("Caption"), &TGroupBoxFrame::Caption, &TGroupBoxFrame::SetCaption);
    c.prop(
         QStringLiteral("ImageIndex"), &TGroupBoxFrame::ImageIndex, &TGroupBoxFrame::SetImageIndex)
        .defaultValue(-1);
    c.prop(QStringLiteral("ShortCut"), &TGroupBoxFrame::ShortCut, &TGroupBoxFrame::SetShortCut);
    c.prop(QStringLiteral("OpenDataSets"), &TGroupBoxFrame::OpenDataSets,
         &TGroupBoxFrame::SetOpenDataSets)
        .defaultValue(true);
    c.prop(QStringLiteral("CloseDataSets"), &TGroupBoxFrame::CloseDataSets,
         &TGroupBoxFrame::SetCloseDataSets)
        .defaultValue(false);
    c.prop(QStringLiteral("VisField"), &TGroupBoxFrame::VisField, &TGroupBoxFrame::SetVisField);
    c.prop(QStringLiteral("VisDataSource"), &TGroupBoxFrame::VisDataSource,
        &TGroupBoxFrame::SetVisDataSource);
    c.method<&TGroupBoxFrame::ViewFrameActionExecute>(QStringLiteral("ViewFrameActionExecute"));
    c.method<&TGroupBoxFrame::SheetShow>(QStringLiteral("SheetShow"));
    c.field(QStringLiteral("GroupBox"), &TGroupBoxFrame::GroupBox);
    c.field(QStringLiteral("ViewFrameAction"), &TGroupBoxFrame::ViewFrameAction);
}

void TGroupBoxFrame::Init()
{
    // Made on a page control: the frame gets a page of its own, owned with the page control.
    if (auto *pages = dynamic_cast<TPageControl *>(Owner())) {
        TKIVTabSheet *sheet = TKIVTabSheet::Create(pages->Owner());
        sheet->SetPageControl(pages);
        sheet->SetTabVisible(true);
        pages->RemoveComponent(this);
        sheet->InsertComponent(this);
        inherited::Init();
        SetParent(sheet);
        return;
    }
    inherited::Init();
    if (auto *tabFrame = dynamic_cast<TTabFrame *>(Owner()))
        SetParent(tabFrame->PageControl);
}

void TGroupBoxFrame::BeforeDestruction()
{
    // The page may outlive the frame: it must not call the frame when shown again.
    if (TTabSheet *sheet = TabSheet())
        sheet->OnShow = TNotifyEvent();
    inherited::BeforeDestruction();
}

QString TGroupBoxFrame::Caption() const
{
    return ViewFrameAction ? ViewFrameAction->Caption() : QString();
}

void TGroupBoxFrame::SetCaption(const QString &caption)
{
    const QString noCaption = QString::fromUtf16(kivgbfr::kNoCaption);
    if (ViewFrameAction)
        ViewFrameAction->SetCaption(caption);
    if (TTabSheet *sheet = TabSheet()) {
        if (ViewFrameAction)
            ViewFrameAction->SetVisible(false);
        sheet->SetCaption(caption);
        if (GroupBox)
            GroupBox->SetCaption(noCaption);
        return;
    }
    if (ViewFrameAction)
        ViewFrameAction->SetVisible(caption != noCaption);
    if (GroupBox)
        GroupBox->SetCaption(caption);
}

int TGroupBoxFrame::ImageIndex() const
{
    return ViewFrameAction ? ViewFrameAction->ImageIndex() : -1;
}

void TGroupBoxFrame::SetImageIndex(int index)
{
    if (TTabSheet *sheet = TabSheet())
        sheet->SetImageIndex(index);
    if (ViewFrameAction) {
        ViewFrameAction->SetImageIndex(index);
        ViewFrameAction->SetVisible(true);
    }
}

QString TGroupBoxFrame::ShortCut() const
{
    return ViewFrameAction ? ShortCutToText(ViewFrameAction->ShortCut()) : QString();
}

void TGroupBoxFrame::SetShortCut(const QString &text)
{
    if (ViewFrameAction)
        ViewFrameAction->SetShortCut(TextToShortCut(text));
}

void TGroupBoxFrame::SetVisDataSource(TDataSource *source)
{
    m_visDataSource = source;
}

void TGroupBoxFrame::SetParent(TWinControl *parent)
{
    if (auto *sheet = dynamic_cast<TTabSheet *>(parent)) {
        m_sheet = sheet;
        sheet->OnShow = TNotifyEvent(MakeMethod<&TGroupBoxFrame::SheetShow>(this));
        TComponent *pagesOwner = sheet->PageControl() ? sheet->PageControl()->Owner() : nullptr;
        if (pagesOwner && Owner() != pagesOwner)
            kivgbfr::moveToOwner(this, pagesOwner);
        inherited::SetParent(sheet);
        SetCaption(Caption());
        SetImageIndex(ImageIndex());
        return;
    }
    if (auto *pages = dynamic_cast<TPageControl *>(parent)) {
        TTabSheet *sheet = TabSheet();
        if (!sheet || sheet->PageControl() != pages) {
            sheet = TKIVTabSheet::Create(pages->Owner());
            sheet->SetPageControl(pages);
        }
        SetParent(sheet);
        return;
    }
    if (auto *tabFrame = dynamic_cast<TTabFrame *>(parent)) {
        SetParent(tabFrame->PageControl);
        return;
    }
    inherited::SetParent(parent);
}

void TGroupBoxFrame::SetVisible(bool visible)
{
    TTabSheet *sheet = TabSheet();
    if (sheet && sheet->PageControl()) {
        sheet->PageControl()->SetActivePage(sheet);
        if (auto *tabFrame = dynamic_cast<TTabFrame *>(sheet->Owner()))
            tabFrame->AdjustLayout();
    }
    inherited::SetVisible(visible);
}

void TGroupBoxFrame::FirstShow()
{
    inherited::FirstShow();
    // On a page the page's showing opens them, but the page active from the start is never told
    // it is shown. A data set that cannot open is reported; the frame stays shown without it.
    TTabSheet *sheet = TabSheet();
    const bool pageShown
        = !sheet || !sheet->PageControl() || sheet->PageControl()->ActivePage() == sheet;
    if (pageShown && OpenDataSets())
        guardEntryPoint([this] { OpenFrameDataSets(); });
}

void TGroupBoxFrame::SheetShow(TObject *)
{
    ViewFrame();
}

void TGroupBoxFrame::ViewFrame()
{
    ViewFrameActionExecute(ViewFrameAction);
}

void TGroupBoxFrame::ViewFrameActionExecute(TObject *sender)
{
    if (TTabSheet *sheet = TabSheet()) {
        TPageControl *pages = sheet->PageControl();
        // The pages this one replaces give their data sets back. The page control makes the new
        // page active before it tells it so, so every other page's frame is asked.
        std::vector<TGroupBoxFrame *> left;
        for (int i = 0; pages && i < pages->PageCount(); ++i) {
            TTabSheet *other = pages->Pages(i);
            if (other == sheet || other->ControlCount() == 0)
                continue;
            auto *frame = dynamic_cast<TGroupBoxFrame *>(other->Controls(0));
            if (frame && frame->OpenDataSets())
                left.push_back(frame);
        }
        // A list this page shows too, or reads through as its master, stays open on its row, with
        // what is being typed in it.
        const std::vector<TDataSet *> kept = kivgbfr::shownDataSets(this);
        // What was typed on the other pages is posted first (closing would drop it); a refused
        // row takes the user back to its page, the typing kept, and the refusal is shown.
        for (TGroupBoxFrame *frame : left) {
            if (kivgbfr::returningToRefusedRow)
                break;
            try {
                kivgbfr::postTypedRows(frame, kept);
            } catch (...) {
                if (frame->TabSheet() && pages->ActivePage() != frame->TabSheet()) {
                    const kivgbfr::Returning returning;
                    pages->SetActivePage(frame->TabSheet());
                }
                throw;
            }
        }
        for (TGroupBoxFrame *frame : left)
            kivgbfr::closeDataSets(frame, kept);
        if (pages && dynamic_cast<TBasicAction *>(sender))
            pages->SetActivePage(sheet);
    } else if (TWinControl *parent = Parent()) {
        parent->SetVisible(!parent->Visible());
        if (ViewFrameAction)
            ViewFrameAction->SetChecked(parent->Visible());
    }
    if (OpenDataSets())
        OpenFrameDataSets();
}

void TGroupBoxFrame::CloseFrameDataSets()
{
    CloseControlDataSets(this);
}

void TGroupBoxFrame::OpenFrameDataSets()
{
    OpenControlDataSets(this);
}

} // namespace kiv
