/*
 * Keeps an ordered list of sheets, one of them active, and maps between two numberings: page
 * indexes count every sheet, tab indexes only those with a visible tab. Sheets join and leave
 * through SetParent and runDestruction, and report changes of caption, image or tab visibility so
 * that syncTabs can update the tabs. Outside loading, switches go through changeActivePage, which
 * shows the sheet, fires OnHide and OnShow and carries the focus over. During loading the active
 * page is only noted, and Loaded settles it.
 */
#include "platform/forms/containers/tpagecontrol.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QPainter>

#include <algorithm>

namespace kiv {

namespace tpagecontrol {

[[noreturn]] void raiseIndexError(int index)
{
    throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
}

// The form whose focused control lies on the sheet, if any.
TCustomForm *formFocusedOn(const TTabSheet *sheet)
{
    TCustomForm *form = sheet ? sheet->GetParentForm() : nullptr;
    return form && sheet->ContainsControl(form->ActiveControl()) ? form : nullptr;
}

// The focus of a sheet that went away lands on the first control of the one that came (or on
// the tabs), unless the sheet's OnShow placed it there already: hidden with the old sheet, it
// would reach no control at all.
void moveFocusTo(TPageControl *pages, TTabSheet *sheet, TCustomForm *form)
{
    if (!form || !sheet || sheet->ContainsControl(form->ActiveControl()))
        return;
    // Looks from the start of the sheet, as no current control is given; the tabs take the focus
    // only when the sheet offers no control.
    if (TWinControl *first = sheet->FindNextControl(nullptr, true, true, false))
        first->SetFocus();
    else if (pages->CanFocus())
        pages->SetFocus();
}

} // namespace tpagecontrol

// The sheet

void TTabSheet::describe(ClassBuilder<TTabSheet> &c)
{
    // The page control places the sheet, shows the active one and orders them.
    c.inheritedProp(QStringLiteral("Left")).stored(false);
    c.inheritedProp(QStringLiteral("Top")).stored(false);
    c.inheritedProp(QStringLiteral("Width")).stored(false);
    c.inheritedProp(QStringLiteral("Height")).stored(false);
    c.inheritedProp(QStringLiteral("Visible")).stored(false);
    c.inheritedProp(QStringLiteral("TabOrder")).stored(false);
    c.prop(QStringLiteral("Caption"), &TTabSheet::Caption, &TTabSheet::SetCaption);
    c.prop(QStringLiteral("Highlighted"), &TTabSheet::Highlighted, &TTabSheet::SetHighlighted)
        .defaultValue(false);
    c.prop(QStringLiteral("ImageIndex"), &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex)
        .defaultValue(-1);
    c.prop(QStringLiteral("PageControl"), &TTabSheet::PageControl, &TTabSheet::SetPageControl)
        .stored(false);
    c.prop(QStringLiteral("PageIndex"), &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)
        .stored(false);
    c.prop(QStringLiteral("TabIndex"), &TTabSheet::TabIndex).stored(false);
    c.prop(QStringLiteral("TabVisible"), &TTabSheet::TabVisible, &TTabSheet::SetTabVisible)
        .defaultValue(true);
    c.prop(QStringLiteral("OnHide"), &TTabSheet::OnHide);
    c.prop(QStringLiteral("OnShow"), &TTabSheet::OnShow);
}

TTabSheet::TTabSheet(TComponent *owner)
    : TCustomControl(owner)
{
    initVisible(false);
    SetBounds(0, 0, 281, 165);
}

void TTabSheet::runDestruction()
{
    // The page control drops its pointer, and picks another active page if needed, while the sheet
    // is still whole.
    if (m_pageControl)
        m_pageControl->removePage(this);
    TCustomControl::runDestruction();
}

void TTabSheet::SetPageControl(TPageControl *pageControl)
{
    SetParent(pageControl);
}

void TTabSheet::SetParent(TWinControl *parent)
{
    if (parent == Parent())
        return;
    TPageControl *pageControl = parent && parent->InheritsFrom(TPageControl::classInfo())
        ? static_cast<TPageControl *>(parent)
        : nullptr;
    // removePage clears m_pageControl, so it must run before insertPage sets the new one. Under a
    // parent that is not a page control the sheet simply has no page control and its PageIndex is
    // -1.
    if (m_pageControl)
        m_pageControl->removePage(this);
    TCustomControl::SetParent(parent);
    if (pageControl)
        pageControl->insertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (!m_pageControl)
        return -1;
    const auto &pages = m_pageControl->m_pages;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index)
{
    if (m_pageControl)
        m_pageControl->movePage(this, index);
}

int TTabSheet::TabIndex() const
{
    if (!m_pageControl || !m_tabVisible)
        return -1;
    // Counts the visible tabs before this sheet: with sheets A, B and C and B's tab hidden, C has
    // page index 2 but tab index 1, and B has -1.
    int index = 0;
    for (const TTabSheet *page : m_pageControl->m_pages) {
        if (page == this)
            return index;
        index += page->m_tabVisible ? 1 : 0;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (m_tabVisible == visible)
        return;
    m_tabVisible = visible;
    if (m_pageControl)
        m_pageControl->pageTabChanged(this);
}

void TTabSheet::SetImageIndex(int index)
{
    m_imageIndex = index;
    if (m_pageControl)
        m_pageControl->syncTabs();
}

void TTabSheet::TextChanged()
{
    TCustomControl::TextChanged();
    if (m_pageControl)
        m_pageControl->syncTabs();
}

void TTabSheet::Paint(TCanvas *canvas)
{
    if (QPainter *painter = canvas->painter())
        painter->fillRect(ClientRect().toQRect(), ColorToQColor(Color()));
}

// The page control

void TPageControl::describe(ClassBuilder<TPageControl> &c)
{
    c.prop(QStringLiteral("ActivePage"), &TPageControl::ActivePage, &TPageControl::SetActivePage);
    c.prop(QStringLiteral("TabIndex"), &TPageControl::TabIndex, &TPageControl::SetTabIndex)
        .stored(false);
}

TPageControl::TPageControl(TComponent *owner)
    : TCustomTabControl(owner)
{ }

TPageControl::~TPageControl() = default;

TTabSheet *TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        tpagecontrol::raiseIndexError(index);
    return m_pages[size_t(index)];
}

void TPageControl::insertPage(TTabSheet *page)
{
    m_pages.push_back(page);
    page->m_pageControl = this;
    // The first sheet with a visible tab becomes active by itself. While either side is loading
    // this waits, as the stored ActivePage may name a sheet still to come.
    if (!isLoading() && !page->isLoading() && !m_activePage && page->m_tabVisible)
        changeActivePage(page);
    else
        page->SetVisible(page == m_activePage);
    syncTabs();
    Realign();
}

void TPageControl::removePage(TTabSheet *page)
{
    TTabSheet *next = nullptr;
    if (page == m_activePage && !isDestroying()) {
        // The successor must be found while the sheet is still in the list, since the search
        // starts from its PageIndex. It goes forward and wraps, so removing the last sheet leads
        // to the first visible tab.
        next = FindNextPage(page, true, true);
        if (next == page)
            next = nullptr;
    }
    // Taken now because m_activePage is cleared before changeActivePage runs, which then sees no
    // old sheet: it cannot move the focus itself, and the removed sheet gets no OnHide.
    TCustomForm *focused
        = page == m_activePage && !isDestroying() ? tpagecontrol::formFocusedOn(page) : nullptr;
    std::erase(m_pages, page);
    page->m_pageControl = nullptr;
    if (page == m_activePage) {
        m_activePage = nullptr;
        if (!isDestroying())
            changeActivePage(next);
    }
    syncTabs();
    // OnShow may have activated another sheet, in which case the focus is left alone.
    if (next && m_activePage == next)
        tpagecontrol::moveFocusTo(this, next, focused);
}

void TPageControl::movePage(TTabSheet *page, int index)
{
    if (index < 0 || index >= PageCount())
        tpagecontrol::raiseIndexError(index);
    // The index is the final position, counted after the sheet is taken out: moving A to 2 in A,
    // B, C gives B, C, A. The largest index allowed, PageCount() - 1, is then the end of the
    // shortened list.
    std::erase(m_pages, page);
    m_pages.insert(m_pages.begin() + index, page);
    syncTabs();
}

void TPageControl::pageTabChanged(TTabSheet *page)
{
    // Hiding the active sheet's tab moves on to the next visible one, or to no page; showing a tab
    // while no page is active activates its sheet.
    if (page == m_activePage && !page->m_tabVisible && !isLoading()) {
        TTabSheet *next = FindNextPage(page, true, true);
        changeActivePage(next == page ? nullptr : next);
    } else if (!m_activePage && page->m_tabVisible && !isLoading()) {
        changeActivePage(page);
    }
    syncTabs();
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    if (isLoading()) {
        // The sheet may not have joined this control yet, so its membership and tab are checked in
        // Loaded instead.
        m_activePage = page;
        return;
    }
    // A sheet of another control, or one with a hidden tab, is ignored without an error; null is
    // let through and leaves no page active.
    if (page && (page->m_pageControl != this || !page->m_tabVisible))
        return;
    changeActivePage(page);
}

void TPageControl::changeActivePage(TTabSheet *page)
{
    if (m_activePage == page)
        return;
    TTabSheet *old = m_activePage;
    // Asked before showPages hides the old sheet, while the form's focused control can still be on
    // it.
    TCustomForm *focused = tpagecontrol::formFocusedOn(old);
    // Set before the events, so that handlers already see the new page.
    m_activePage = page;
    showPages();
    syncTabs();
    if (old)
        old->OnHide(old);
    if (page)
        page->OnShow(page);
    // A handler may have switched again; the nested call has then dealt with its own page.
    if (page && m_activePage == page)
        tpagecontrol::moveFocusTo(this, page, focused);
}

void TPageControl::showPages()
{
    if (m_activePage)
        m_activePage->BringToFront();
    for (TTabSheet *page : m_pages)
        page->SetVisible(page == m_activePage);
}

int TPageControl::ActivePageIndex() const
{
    return m_activePage ? m_activePage->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    // -1 clears the selection; other indexes outside the pages raise in Pages.
    if (index == -1) {
        SetActivePage(nullptr);
        return;
    }
    SetActivePage(Pages(index));
}

int TPageControl::TabIndex() const
{
    return m_activePage ? m_activePage->TabIndex() : -1;
}

void TPageControl::SetTabIndex(int index)
{
    // The range is that of the visible tabs, not of the pages; -1 is valid and leaves no page
    // active.
    if (index < -1 || index >= visibleTabCount())
        tpagecontrol::raiseIndexError(index);
    SetActivePage(pageOfTab(index));
}

void TPageControl::userSetTabIndex(int index)
{
    // Skips SetActivePage's checks, as pageOfTab only answers sheets of this control with a
    // visible tab, or null.
    changeActivePage(pageOfTab(index));
}

TTabSheet *TPageControl::pageOfTab(int tabIndex) const
{
    if (tabIndex < 0)
        return nullptr;
    for (TTabSheet *page : m_pages) {
        // The countdown runs only on visible tabs, as && stops at a hidden one. For tab 1 of A,
        // hidden B and C, A brings it to 0, B is passed over and C matches.
        if (page->m_tabVisible && tabIndex-- == 0)
            return page;
    }
    return nullptr;
}

TTabSheet *TPageControl::FindNextPage(
    TTabSheet *current, bool goForward, bool checkTabVisible) const
{
    if (m_pages.empty())
        return nullptr;
    const int count = PageCount();
    int start = current ? current->PageIndex() : -1;
    // Without a current page the start is placed so that the first step lands on page 0 going
    // forward, or on the last page going back.
    if (start < 0 || start >= count)
        start = goForward ? count - 1 : 0;
    int index = start;
    do {
        // Adding count - 1 steps back without going negative: from 0 of 3 pages, (0 + 2) % 3 is 2.
        // The start itself is tried last, so the current page can be the answer when no other
        // fits.
        index = (index + (goForward ? 1 : count - 1)) % count;
        TTabSheet *page = m_pages[size_t(index)];
        if (!checkTabVisible || page->m_tabVisible)
            return page;
    } while (index != start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet *page = FindNextPage(m_activePage, goForward, checkTabVisible);
    // Change is called here because SetActivePage does not report the switch through it.
    if (page && page != m_activePage && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

void TPageControl::GetChildren(const TGetChildProc &proc, TComponent *root)
{
    for (TTabSheet *page : m_pages) {
        // Sheets with another owner are left out.
        if (page->Owner() == root)
            proc(page);
    }
}

void TPageControl::Loaded()
{
    TCustomTabControl::Loaded();
    TTabSheet *page = m_activePage;
    // A noted page with a hidden tab gives way to the next visible one after it; a page of another
    // control, to the first visible one. The result is assigned directly, so this step fires
    // neither OnShow nor OnHide.
    if (page && (page->m_pageControl != this || !page->m_tabVisible))
        page = FindNextPage(page->m_pageControl == this ? page : nullptr, true, true);
    else if (!page)
        page = pageOfTab(0);
    m_activePage = page;
    showPages();
    syncTabs();
    Realign();
}

void TPageControl::AlignControls(TControl *control, TRect &rect)
{
    TCustomTabControl::AlignControls(control, rect);
    // Every sheet gets the whole area, so a hidden one already has its size when it is activated.
    for (TTabSheet *page : m_pages)
        page->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

int TPageControl::visibleTabCount() const
{
    return int(std::count_if(
        m_pages.begin(), m_pages.end(), [](const TTabSheet *page) { return page->m_tabVisible; }));
}

QString TPageControl::visibleTabCaption(int index) const
{
    // The index must be below visibleTabCount() and not negative, as pageOfTab answers null for
    // others.
    return pageOfTab(index)->Caption();
}

int TPageControl::visibleTabImageIndex(int index) const
{
    return pageOfTab(index)->m_imageIndex;
}

TObject *TPageControl::closeSender(int index)
{
    return pageOfTab(index);
}

} // namespace kiv
