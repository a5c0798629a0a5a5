/*
 * Keeps a stack of pages of which the one at m_pageIndex is visible. A page enters and leaves the
 * list through its own SetParent and runDestruction, which call insertPage and removePage; both
 * end in showPage, which sets every page's visibility from the index. While the form loads,
 * indexes are stored unchecked and nothing is shown, until Loaded puts the index in range.
 */
#include "platform/forms/containers/tnotebook.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/forms/graphics/tcanvas.h"

#include <QPainter>

namespace kiv {

// The page

void TPage::describe(ClassBuilder<TPage> &c)
{
    c.inheritedProp(QStringLiteral("Visible")).stored(false);
    c.prop(QStringLiteral("Caption"), &TPage::Caption, &TPage::SetCaption);
}

TPage::TPage(TComponent *owner)
    : TCustomControl(owner)
{
    // Starts hidden; showPage makes it visible once it is the current page.
    initVisible(false);
}

void TPage::runDestruction()
{
    // Leaves the list before the rest of the destruction, so the notebook keeps no pointer to a
    // freed page.
    if (m_notebook)
        m_notebook->removePage(this);
    TCustomControl::runDestruction();
}

void TPage::SetParent(TWinControl *parent)
{
    if (parent == Parent())
        return;
    // The old notebook lets go first, as removePage clears m_notebook; the new one takes the page
    // only after the parent has changed.
    if (m_notebook)
        m_notebook->removePage(this);
    TCustomControl::SetParent(parent);
    if (parent && parent->InheritsFrom(TNotebook::classInfo()))
        static_cast<TNotebook *>(parent)->insertPage(this);
}

void TPage::Paint(TCanvas *canvas)
{
    if (QPainter *painter = canvas->painter())
        painter->fillRect(ClientRect().toQRect(), ColorToQColor(Color()));
}

// The notebook

void TNotebook::describe(ClassBuilder<TNotebook> &c)
{
    // Not stored, as PageIndex already records the choice.
    c.prop(QStringLiteral("ActivePage"), &TNotebook::ActivePage, &TNotebook::SetActivePage)
        .stored(false);
    c.prop(QStringLiteral("PageIndex"), &TNotebook::PageIndex, &TNotebook::SetPageIndex)
        .defaultValue(0);
    c.prop(QStringLiteral("Pages"), &TNotebook::Pages, &TNotebook::SetPages).stored(false);
    c.prop(QStringLiteral("OnPageChanged"), &TNotebook::OnPageChanged);
}

TNotebook::TNotebook(TComponent *owner)
    : TCustomControl(owner)
    , m_names(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 150, 150);
    TPage *page = TPage::Create(this);
    page->SetCaption(QStringLiteral("Default"));
    page->SetParent(this);
}

// Defined here because the header only forward-declares TStrings, and deleting m_names needs the
// full type.
TNotebook::~TNotebook() = default;

TPage *TNotebook::Page(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    return m_pages[size_t(index)];
}

// The pages of the form text replace the default one.
void TNotebook::ReadState(TReader *reader)
{
    // Ends because Free runs the page's runDestruction, which takes it out of m_pages.
    while (!m_pages.empty())
        m_pages.back()->Free();
    m_pageIndex = -1;
    TCustomControl::ReadState(reader);
}

void TNotebook::insertPage(TPage *page)
{
    m_pages.push_back(page);
    page->m_notebook = this;
    page->SetBounds(0, 0, ClientWidth(), ClientHeight());
    if (m_pageIndex < 0 && !isLoading())
        m_pageIndex = 0;
    showPage();
}

void TNotebook::removePage(TPage *page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end())
        return;
    const int index = int(it - m_pages.begin());
    m_pages.erase(it);
    page->m_notebook = nullptr;
    if (isDestroying())
        return;
    // Pulls the index back to the last page left: with three pages and index 2, removing one gives
    // 1; removing the only page gives -1.
    if (m_pageIndex >= PageCount() || (index == m_pageIndex && m_pageIndex >= PageCount()))
        m_pageIndex = PageCount() - 1;
    showPage();
}

void TNotebook::showPage()
{
    if (isLoading())
        return;
    for (int i = 0; i < PageCount(); ++i) {
        TPage *page = m_pages[size_t(i)];
        page->SetVisible(i == m_pageIndex);
        if (i == m_pageIndex)
            page->BringToFront();
    }
}

void TNotebook::SetPageIndex(int index)
{
    // The pages may not have been read yet, so the range is left for Loaded to check.
    if (isLoading()) {
        m_pageIndex = index;
        return;
    }
    if (index < 0 || index >= PageCount())
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    showPage();
    // Fires after the pages have switched, and not when the index stays the same or is set during
    // loading.
    OnPageChanged(this);
}

QString TNotebook::ActivePage() const
{
    return m_pageIndex >= 0 && m_pageIndex < PageCount() ? m_pages[size_t(m_pageIndex)]->Caption()
                                                         : QString();
}

void TNotebook::SetActivePage(const QString &caption)
{
    for (int i = 0; i < PageCount(); ++i) {
        if (m_pages[size_t(i)]->Caption().compare(caption, Qt::CaseInsensitive) == 0) {
            SetPageIndex(i);
            return;
        }
    }
}

TStrings *TNotebook::Pages() const
{
    // The same list is refilled and returned on each call, so a caller must neither free it nor
    // expect it to keep older captions.
    m_names->Clear();
    for (const TPage *page : m_pages)
        m_names->Add(page->Caption());
    return m_names.get();
}

void TNotebook::SetPages(TStrings *pages)
{
    const int wanted = pages ? pages->Count() : 0;
    // Surplus pages are freed from the end together with their place in the list; the ones that
    // remain are renamed in place and keep their controls.
    while (PageCount() > wanted)
        m_pages.back()->Free();
    for (int i = 0; i < wanted; ++i) {
        if (i >= PageCount())
            TPage::Create(this)->SetParent(this);
        m_pages[size_t(i)]->SetCaption(pages->Strings(i));
    }
    // During loading insertPage leaves the index at -1, so the first page is chosen here.
    if (m_pageIndex < 0 && PageCount() > 0)
        SetPageIndex(0);
}

void TNotebook::GetChildren(const TGetChildProc &proc, TComponent *)
{
    // The root is ignored: pages belong to the notebook, not to the form.
    for (TPage *page : m_pages)
        proc(page);
}

void TNotebook::Loaded()
{
    TCustomControl::Loaded();
    if (m_pageIndex < 0 || m_pageIndex >= PageCount())
        m_pageIndex = PageCount() > 0 ? 0 : -1;
    showPage();
    Realign();
}

void TNotebook::AlignControls(TControl *control, TRect &rect)
{
    TCustomControl::AlignControls(control, rect);
    // Hidden pages are sized too, so they already fit when they are shown.
    for (TPage *page : m_pages)
        page->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

} // namespace kiv
