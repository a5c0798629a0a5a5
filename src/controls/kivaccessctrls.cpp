/*
 * Shows, hides or enables controls by asking the application's access service about them with one
 * shared view code. Each ApplyAccessRights fetches the service anew and leaves the control as it
 * is when there is none. Page controls and button panels ask under an identifier, tab sheets and
 * speed buttons under their own caption. Setting an identifier applies the rights at once, except
 * during loading, when it is only stored until ApplyAccessRights is called.
 */
#include "controls/kivaccessctrls.h"

#include "controls/accesscontrols.h"
#include "controls/kivctrls.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

using namespace Qt::StringLiterals;

IAccessObjects *ApplicationAccessObjects()
{
    IrApp *app = RootService<IrApp>();
    IRootApp *root = nullptr;
    if (!app || !IntfSupports(app, root) || !root)
        return nullptr;
    return root->GetAccessObjects();
}

namespace kivaccessctrls {

// The identifier as given, else the caption of the nearest captioned container, else the
// default.
bool allowedByIdent(TControl *control, QString &ident, const QString &fallback)
{
    // Not checked for null here: callers must first make sure that ApplicationAccessObjects gives
    // a service.
    IAccessObjects *access = ApplicationAccessObjects();
    // The caption found is written back into the caller's field, so later calls reuse it and a
    // later SetAccessIdent is ignored. The default is not written back, so the search for a
    // caption is repeated next time.
    if (ident.isEmpty())
        ident = ParentCaptionOf(control);
    return access->IsAllowed(control, ident.isEmpty() ? fallback : ident, kAccessViewCode);
}

} // namespace kivaccessctrls

// TKIVPageControl

void TKIVPageControl::describe(ClassBuilder<TKIVPageControl> &c)
{
    c.prop(u"AccessIdent"_s, &TKIVPageControl::AccessIdent, &TKIVPageControl::SetAccessIdent);
    c.implements<IAccessControl>();
}

void TKIVPageControl::SetAccessIdent(const QString &ident)
{
    if (!m_accessIdent.isEmpty() || ident.isEmpty())
        return;
    m_accessIdent = ident;
    if (!ComponentState().contains(csLoading))
        ApplyAccessRights();
}

void TKIVPageControl::ApplyAccessRights()
{
    if (!ApplicationAccessObjects())
        return;
    const bool allowed = kivaccessctrls::allowedByIdent(this, m_accessIdent, u"Закладки"_s);
    SetVisible(allowed);
    // A hidden page control would leave its splitter panel as an empty strip, so that is hidden
    // too. It is not shown again from here when access is allowed.
    if (!allowed)
        SetParentOfClassVisible(this, TSplitterPanel::classInfo(), false);
}

// TKIVTabSheet

void TKIVTabSheet::describe(ClassBuilder<TKIVTabSheet> &c)
{
    c.prop(
         u"Active"_s,
         [](TKIVTabSheet &sheet) {
             return sheet.PageControl() && sheet.PageControl()->ActivePage() == &sheet;
         },
         &TKIVTabSheet::SetActive)
        .stored(false);
    c.implements<IAccessControl>();
}

void TKIVTabSheet::SetActive(bool active)
{
    TPageControl *pages = PageControl();
    if (!pages)
        return;
    if (active) {
        pages->SetActivePage(this);
        return;
    }
    if (pages->ActivePage() != this)
        return;
    int tabs = 0;
    for (int i = 0; i < pages->PageCount(); ++i)
        tabs += pages->Pages(i)->TabVisible() ? 1 : 0;
    // Only visible tabs are counted. With 3 of them and this one at index 2, next is 3 and wraps
    // to 0; at index 0 it is 1.
    const int next = TabIndex() + 1;
    pages->SetTabIndex(next >= tabs ? 0 : next);
}

void TKIVTabSheet::ApplyAccessRights()
{
    IAccessObjects *access = ApplicationAccessObjects();
    if (!access)
        return;
    SetTabVisible(access->IsAllowed(this, Caption(), kAccessViewCode));
}

// TKIVButtonPanel

void TKIVButtonPanel::describe(ClassBuilder<TKIVButtonPanel> &c)
{
    c.prop(u"AccessIdent"_s, &TKIVButtonPanel::AccessIdent, &TKIVButtonPanel::SetAccessIdent);
    c.implements<IAccessControl>();
}

void TKIVButtonPanel::SetAccessIdent(const QString &ident)
{
    if (!m_accessIdent.isEmpty() || ident.isEmpty())
        return;
    m_accessIdent = ident;
    if (!ComponentState().contains(csLoading))
        ApplyAccessRights();
}

void TKIVButtonPanel::ApplyAccessRights()
{
    if (!ApplicationAccessObjects())
        return;
    SetVisible(kivaccessctrls::allowedByIdent(this, m_accessIdent, u"Кнопки"_s));
}

// TKIVSpeedButton

void TKIVSpeedButton::describe(ClassBuilder<TKIVSpeedButton> &c)
{
    c.implements<IAccessControl>();
}

void TKIVSpeedButton::ApplyAccessRights()
{
    IAccessObjects *access = ApplicationAccessObjects();
    if (!access)
        return;
    // Unlike the other controls here, the button stays visible and is only disabled.
    SetEnabled(access->IsAllowedInContext(this, Caption(), kAccessViewCode));
}

} // namespace kiv
