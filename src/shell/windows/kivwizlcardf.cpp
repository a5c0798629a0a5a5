/*
 * Extends the card step with a page of links: each override except describe runs the inherited
 * work first, then handles the links grid or panel. The grid is bound to LinkDS, and its source is
 * passed to LinkSource when its tab is active.
 */
#include "shell/windows/kivwizlcardf.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivctrls.h"
#include "platform/classes/classregistry.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TWizLCardForm::describe(ClassBuilder<TWizLCardForm> &c)
{
    c.field(u"LinksTabSheet"_s, &TWizLCardForm::LinksTabSheet);
    c.field(u"LinksPanel"_s, &TWizLCardForm::LinksPanel);
    c.field(u"LinksGroupBox"_s, &TWizLCardForm::LinksGroupBox);
    c.field(u"LinksDBGrid"_s, &TWizLCardForm::LinksDBGrid);
}

void TWizLCardForm::Init()
{
    inherited::Init();
    if (ComponentState().contains(csDesigning))
        return;
    // Reached at run time only; in the designer Init has already returned.
    if (LinksDBGrid)
        LinksDBGrid->SetReadOnlyFields(u"INCDATE;INDOCNAME"_s);
}

void TWizLCardForm::BindGrids()
{
    inherited::BindGrids();
    BindToCardModule(LinksDBGrid, u"LinkDS"_s);
}

void TWizLCardForm::ShowActivePanel()
{
    inherited::ShowActivePanel();
    // A missing page control or tab makes the condition false, which hides the panel.
    if (LinksPanel)
        LinksPanel->SetVisible(
            CardPageControl && LinksTabSheet && CardPageControl->ActivePage() == LinksTabSheet);
}

void TWizLCardForm::OpenActivePageLists()
{
    inherited::OpenActivePageLists();
    // The tab's null test keeps a missing tab from matching a null active page.
    if (CardPageControl && LinksTabSheet && CardPageControl->ActivePage() == LinksTabSheet
        && LinksDBGrid)
        LinkSource(LinksDBGrid->GetDataSource(), true);
}

QList<TDataSource *> TWizLCardForm::LinkedSources() const
{
    QList<TDataSource *> sources = inherited::LinkedSources();
    // Listed whichever page is active, after the inherited sources.
    if (LinksDBGrid)
        sources.append(LinksDBGrid->GetDataSource());
    return sources;
}

} // namespace kiv
