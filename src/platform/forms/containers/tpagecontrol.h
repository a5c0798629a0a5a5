#pragma once

#include "platform/forms/containers/ttabcontrol.h"

#include <vector>

namespace kiv {

class TPageControl;

// A page of a page control. The page control shows one page at a time: the active page is
// Visible, the others are not (Visible and the bounds are the page control's business and are
// not stored). A page whose tab is hidden (TabVisible false) is never shown.
class TTabSheet : public TCustomControl
{
    KIV_CLASS(TTabSheet, TCustomControl)

public:
    static void describe(ClassBuilder<TTabSheet> &c);

    TPageControl *PageControl() const { return m_pageControl; }
    void SetPageControl(TPageControl *pageControl);
    // The place among the page control's pages (-1 without one). Raises EListError naming the
    // index when it is outside the pages.
    int PageIndex() const;
    void SetPageIndex(int index);
    // The place among the visible tabs, -1 while the tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool visible);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Highlighted() const { return m_highlighted; }
    void SetHighlighted(bool highlighted) { m_highlighted = highlighted; }

    void SetParent(TWinControl *parent) override;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    explicit TTabSheet(TComponent *owner);

    void runDestruction() override;
    void TextChanged() override;
    void Paint(TCanvas *canvas) override;

private:
    friend class TPageControl;

    TPageControl *m_pageControl = nullptr;
    bool m_tabVisible = true;
    int m_imageIndex = -1;
    bool m_highlighted = false;
};

// Pages with a tab each; picking a tab shows its page. ActivePage and TabIndex change the page
// by code without OnChanging and OnChange; the user's choice goes through both (OnChanging may
// refuse it). Hiding the active page's tab moves to the next visible tab (or the nearest one
// before it when none follows).
class TPageControl : public TCustomTabControl
{
    KIV_CLASS(TPageControl, TCustomTabControl)

public:
    static void describe(ClassBuilder<TPageControl> &c);

    int PageCount() const { return int(m_pages.size()); }
    // Raises EListError naming the index when it is outside the pages.
    TTabSheet *Pages(int index) const;
    TTabSheet *ActivePage() const { return m_activePage; }
    // A page of another control, or one whose tab is hidden, is refused (nothing changes).
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    int TabIndex() const override;
    // Raises EListError naming the index when it is outside -1 .. the visible tabs - 1.
    void SetTabIndex(int index) override;
    // The next (or previous) page after the current one, wrapping round; with checkTabVisible only
    // pages whose tab shows. Nil when there is none.
    TTabSheet *FindNextPage(TTabSheet *current, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward, bool checkTabVisible = true);
    // The page of the visible tab, or nil.
    TTabSheet *pageOfTab(int tabIndex) const;

    void GetChildren(const TGetChildProc &proc, TComponent *root) override;

protected:
    explicit TPageControl(TComponent *owner);
    ~TPageControl() override;

    void Loaded() override;
    void AlignControls(TControl *control, TRect &rect) override;
    int visibleTabCount() const override;
    QString visibleTabCaption(int index) const override;
    int visibleTabImageIndex(int index) const override;
    TObject *closeSender(int index) override;
    void userSetTabIndex(int index) override;

private:
    friend class TTabSheet;

    void insertPage(TTabSheet *page);
    void removePage(TTabSheet *page);
    void movePage(TTabSheet *page, int index);
    void pageTabChanged(TTabSheet *page);
    void changeActivePage(TTabSheet *page);
    // Shows the active page and hides the others.
    void showPages();

    std::vector<TTabSheet *> m_pages;
    TTabSheet *m_activePage = nullptr;
};

} // namespace kiv
