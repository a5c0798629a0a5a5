#pragma once

#include "controls/kivpanel.h"
#include "foundation/kivdbintf.h"
#include "platform/forms/containers/tpagecontrol.h"

#include <QString>

namespace kiv {

// The access-rights service of the application object in the root environment; nil before login
// (no application object, or one without IRootApp).
IAccessObjects *ApplicationAccessObjects();

// The view code every access-aware control asks about.
inline constexpr int kAccessViewCode = -9997521;

// A page control that hides itself (and the splitter panel around it) where the user may not
// view it.
class TKIVPageControl : public TPageControl, public IAccessControl
{
    KIV_CLASS(TKIVPageControl, TPageControl)

public:
    static constexpr int kAccessKind = -300300;
    static void describe(ClassBuilder<TKIVPageControl> &c);

    const QString &AccessIdent() const { return m_accessIdent; }
    // Taken and applied only the first time a non-empty text is given.
    void SetAccessIdent(const QString &ident);

    void ApplyAccessRights() override;
    int GetAccessKind() override { return kAccessKind; }

protected:
    using TPageControl::TPageControl;

private:
    QString m_accessIdent;
};

// A tab sheet whose tab shows only where the user may view it.
class TKIVTabSheet : public TTabSheet, public IAccessControl
{
    KIV_CLASS(TKIVTabSheet, TTabSheet)

public:
    static constexpr int kAccessKind = -300350;
    static void describe(ClassBuilder<TKIVTabSheet> &c);

    // True makes it the active page; false, when it is, moves to the next tab (wrapping).
    void SetActive(bool active);

    void ApplyAccessRights() override;
    int GetAccessKind() override { return kAccessKind; }

protected:
    using TTabSheet::TTabSheet;
};

// A panel of buttons that hides itself where the user may not view it.
class TKIVButtonPanel : public TKIVPanel, public IAccessControl
{
    KIV_CLASS(TKIVButtonPanel, TKIVPanel)

public:
    static constexpr int kAccessKind = -300480;
    static void describe(ClassBuilder<TKIVButtonPanel> &c);

    const QString &AccessIdent() const { return m_accessIdent; }
    void SetAccessIdent(const QString &ident);

    void ApplyAccessRights() override;
    int GetAccessKind() override { return kAccessKind; }

protected:
    using TKIVPanel::TKIVPanel;

private:
    QString m_accessIdent;
};

// A speed button enabled only where the user may view it in its context.
class TKIVSpeedButton : public TAlignedSpeedButton, public IAccessControl
{
    KIV_CLASS(TKIVSpeedButton, TAlignedSpeedButton)

public:
    static constexpr int kAccessKind = -300490;
    static void describe(ClassBuilder<TKIVSpeedButton> &c);

    void ApplyAccessRights() override;
    int GetAccessKind() override { return kAccessKind; }

protected:
    using TAlignedSpeedButton::TAlignedSpeedButton;
};

} // namespace kiv
