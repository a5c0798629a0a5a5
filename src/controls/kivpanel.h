#pragma once

#include "controls/xkivformrefs.h"
#include "foundation/tcointerfacedobject.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tbitbtn.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tspeedbutton.h"

#include <QString>

#include <vector>

namespace kiv {

class TKIVxForm;

// The host window of a client form inside a panel.
class TKIVxForm : public TCustomControl
{
    KIV_CLASS(TKIVxForm, TCustomControl)

protected:
    using TCustomControl::TCustomControl;
};

// The system's panel: it may host a client window (TKIVxForm), takes a script identifier and
// leaves its form's panel list when it or its client window goes.
class TKIVPanel : public TPanel
{
    KIV_CLASS(TKIVPanel, TPanel)

public:
    static void describe(ClassBuilder<TKIVPanel> &c);

    const QString &ActiveClassID() const { return m_activeClassID; }
    void SetActiveClassID(const QString &id) { m_activeClassID = id; }
    const QString &ActiveEventIID() const { return m_activeEventIID; }
    void SetActiveEventIID(const QString &iid) { m_activeEventIID = iid; }
    bool Gradient() const { return m_gradient; }
    void SetGradient(bool on) { m_gradient = on; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }
    TKIVxForm *ActivePanel() const { return m_activePanel; }
    const QString &LibraryPath() const { return m_libraryPath; }
    void SetLibraryPath(const QString &path) { m_libraryPath = path; }
    // Nothing without an application object in the root environment or for an empty value.
    // "Name@Library": the library is resolved in the program's folder, then Name is applied;
    // a plain name gives the client window the caption " " + the stored script's text.
    void SetScriptID(const QString &value);

    // Hosts the client window (the panel's parent of it) and joins the owner's panel list.
    void HostClientWindow(TKIVxForm *window);

protected:
    explicit TKIVPanel(TComponent *owner);

    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    void leavePanelList();

    QString m_activeClassID;
    QString m_activeEventIID;
    QString m_libraryPath;
    bool m_gradient = false;
    bool m_transparent = false;
    TKIVxForm *m_activePanel = nullptr;
};

class TTransparentPanel : public TKIVPanel
{
    KIV_CLASS(TTransparentPanel, TKIVPanel)

protected:
    using TKIVPanel::TKIVPanel;
};

// Buttons that publish Align.
class TAlignedButton : public TButton
{
    KIV_CLASS(TAlignedButton, TButton)

public:
    static void describe(ClassBuilder<TAlignedButton> &c);

protected:
    using TButton::TButton;
};

class TAlignedBitBtn : public TBitBtn
{
    KIV_CLASS(TAlignedBitBtn, TBitBtn)

public:
    static void describe(ClassBuilder<TAlignedBitBtn> &c);

protected:
    using TBitBtn::TBitBtn;
};

class TAlignedSpeedButton : public TSpeedButton
{
    KIV_CLASS(TAlignedSpeedButton, TSpeedButton)

public:
    static void describe(ClassBuilder<TAlignedSpeedButton> &c);

protected:
    using TSpeedButton::TSpeedButton;
};

// The panels of a form; it never frees them.
class TKIVPanelList : public TCoInterfacedObject, public IKIVPanelList
{
    KIV_CLASS(TKIVPanelList, TCoInterfacedObject)

public:
    static void describe(ClassBuilder<TKIVPanelList> &c);

    int Add(TKIVPanel *panel) override;
    int Remove(TKIVPanel *panel) override;
    TKIVPanel *Items(int index) override;
    int Count() override { return int(m_panels.size()); }

protected:
    TKIVPanelList() = default;

private:
    std::vector<TKIVPanel *> m_panels;
};

// Folder + the greatest name (ordinal order) among File and the folder's files matching
// StripFileExt(File) + "*" + File's extension. An unreadable folder leaves File.
QString ResolveLibraryFile(const QString &folder, const QString &file);

// Where panels look for libraries; the program's folder unless a test set another. Empty
// restores the program's folder.
QString PanelLibraryFolder();
void SetPanelLibraryFolder(const QString &folder);

} // namespace kiv
