#pragma once

#include "platform/forms/kernel/tcustomcontrol.h"

#include <memory>
#include <vector>

namespace kiv {

class TNotebook;
class TStrings;

// A page of a notebook: owned by the notebook and nameless in the form text; its controls
// belong to the form.
class TPage : public TCustomControl
{
    KIV_CLASS(TPage, TCustomControl)

public:
    static void describe(ClassBuilder<TPage> &c);

    void SetParent(TWinControl *parent) override;
    TNotebook *Notebook() const { return m_notebook; }

protected:
    explicit TPage(TComponent *owner);

    void runDestruction() override;
    void Paint(TCanvas *canvas) override;

private:
    friend class TNotebook;

    TNotebook *m_notebook = nullptr;
};

// Pages without tabs, one shown at a time: PageIndex or ActivePage (the page's caption) picks
// it; Pages lists the captions, and assigning it makes and frees pages to match.
class TNotebook : public TCustomControl
{
    KIV_CLASS(TNotebook, TCustomControl)

public:
    static void describe(ClassBuilder<TNotebook> &c);

    int PageCount() const { return int(m_pages.size()); }
    // Raises EListError naming the index when it is outside the pages.
    TPage *Page(int index) const;
    int PageIndex() const { return m_pageIndex; }
    // Raises EListError naming the index when it is outside the pages.
    void SetPageIndex(int index);
    QString ActivePage() const;
    // A caption no page has changes nothing.
    void SetActivePage(const QString &caption);
    TStrings *Pages() const;
    void SetPages(TStrings *pages);

    void GetChildren(const TGetChildProc &proc, TComponent *root) override;
    TComponent *GetChildOwner() override { return this; }
    void ReadState(TReader *reader) override;

    TNotifyEvent OnPageChanged;

protected:
    explicit TNotebook(TComponent *owner);
    ~TNotebook() override;

    void Loaded() override;
    void AlignControls(TControl *control, TRect &rect) override;

private:
    friend class TPage;

    void insertPage(TPage *page);
    void removePage(TPage *page);
    void showPage();

    std::vector<TPage *> m_pages;
    int m_pageIndex = -1;
    // What Pages answered last (rebuilt on each request).
    std::unique_ptr<TStrings> m_names;
};

} // namespace kiv
