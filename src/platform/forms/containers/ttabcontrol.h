#pragma once

#include "platform/forms/kernel/tcustomcontrol.h"

#include <memory>

class QTabBar;
class QToolButton;

namespace kiv {

class TCustomImageList;
class TStringList;
class TStrings;

KIV_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
KIV_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
KIV_ENUM(TCTabControlOption, nboShowCloseButtons, nboMultiLine, nboHidePageListPopup,
    nboKeyboardTabSwitch, nboShowAddTabButton, nboDoChangeOnSetIndex)
KIV_SET(TCTabControlOptions, TCTabControlOption)

KIV_EVENT(TTabChangingEvent, void(TObject *, bool &), "Sender", "AllowChange")

// A strip of tabs over a client area. The strip shows the visible tabs a descendant lists; a
// tab the user picks goes through OnChanging (which may refuse it) and then OnChange. Changing
// TabIndex by code fires neither, unless nboDoChangeOnSetIndex asks for OnChange. The strip is
// our own QTabBar child; the children of the control lie below it in our own layout.
//
// Close buttons on the tabs (nboShowCloseButtons) fire OnCloseTabClicked with the tab's object
// as sender (a page control's page); the add-tab button (nboShowAddTabButton) after the last
// tab fires OnAddTabClicked. The buttons styles have no frame round the client area; the flat
// one draws no base line and flat tabs.
class TCustomTabControl : public TCustomControl
{
    KIV_CLASS(TCustomTabControl, TCustomControl)

public:
    static void describe(ClassBuilder<TCustomTabControl> &c);

    // The index among the visible tabs, -1 for none.
    virtual int TabIndex() const = 0;
    virtual void SetTabIndex(int index) = 0;
    TTabStyle Style() const { return m_style; }
    void SetStyle(TTabStyle style);
    TTabPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(TTabPosition position);
    TCTabControlOptions Options() const { return m_options; }
    void SetOptions(TCTabControlOptions options);
    bool MultiLine() const { return m_options.contains(nboMultiLine); }
    void SetMultiLine(bool multiLine);
    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *images);
    int TabHeight() const { return m_tabHeight; }
    void SetTabHeight(int height);
    int TabWidth() const { return m_tabWidth; }
    void SetTabWidth(int width);
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool hotTrack) { m_hotTrack = hotTrack; }
    // The visible tab under the point (client coordinates), or -1.
    int IndexOfTabAt(int x, int y) const;
    // The area below the tabs where the pages lie.
    TRect DisplayRect() const;

    // The user picks a visible tab: OnChanging, then the change and OnChange. False when refused
    // (or the tab was already current).
    bool selectTabByUser(int index);
    // The close button of the visible tab was pressed.
    void closeTabClicked(int index);
    void addTabClicked();
    QTabBar *tabBar() const { return m_bar; }
    QToolButton *addTabButton() const { return m_addButton; }

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    TNotifyEvent OnCloseTabClicked;
    TNotifyEvent OnAddTabClicked;

protected:
    explicit TCustomTabControl(TComponent *owner);
    ~TCustomTabControl() override;

    virtual bool CanChange();
    virtual void Change();
    // The visible tabs, in order.
    virtual int visibleTabCount() const = 0;
    virtual QString visibleTabCaption(int index) const = 0;
    virtual int visibleTabImageIndex(int index) const = 0;
    // What a close button's event names as its sender.
    virtual TObject *closeSender(int index);
    // Moves the current tab by the user's choice (after OnChanging agreed).
    virtual void userSetTabIndex(int index) { SetTabIndex(index); }
    // Gives the strip the tabs again (after any change of the tabs, their texts or images).
    void syncTabs();
    int tabStripHeight() const;

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void SaveWidgetState() override;
    void SizeChanged() override;
    void FontChanged() override;
    void AdjustClientRect(TRect &rect) const override;
    void Notification(TComponent *component, TOperation operation) override;
    void Paint(TCanvas *canvas) override;

private:
    void placeStrip();

    QTabBar *m_bar = nullptr;
    QToolButton *m_addButton = nullptr;
    TTabStyle m_style = tsTabs;
    TTabPosition m_tabPosition = tpTop;
    TCTabControlOptions m_options;
    TCustomImageList *m_images = nullptr;
    int m_tabHeight = 0;
    int m_tabWidth = 0;
    bool m_hotTrack = false;
    bool m_syncing = false;
};

// A strip of tabs named by Tabs over one client area; the program changes the area's contents
// when TabIndex changes.
class TTabControl : public TCustomTabControl
{
    KIV_CLASS(TTabControl, TCustomTabControl)

public:
    static void describe(ClassBuilder<TTabControl> &c);

    TStrings *Tabs() const;
    void SetTabs(TStrings *tabs);
    int TabIndex() const override { return m_tabIndex; }
    // Raises EListError naming the index when it is outside -1 .. Tabs.Count - 1.
    void SetTabIndex(int index) override;

protected:
    explicit TTabControl(TComponent *owner);
    ~TTabControl() override;

    void Loaded() override;
    int visibleTabCount() const override;
    QString visibleTabCaption(int index) const override;
    int visibleTabImageIndex(int index) const override { return index; }

private:
    void tabsChanged(TObject *sender);

    std::unique_ptr<TStringList> m_tabs;
    int m_tabIndex = -1;
};

} // namespace kiv
