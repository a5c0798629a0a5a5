#pragma once

#include "controls/kivpanel.h"
#include "platform/classes/weakref.h"
#include "platform/db/tdatalink.h"
#include "platform/forms/containers/tcustomgroupbox.h"
#include "platform/forms/containers/tsplitter.h"

#include <QString>

#include <memory>

namespace kiv {

class TDataSource;
class TKIVFilterGroupBox;
class TKIVSplitter;

// A group box whose border width is stored (default 1).
class TKIVGroupBox : public TGroupBox
{
    KIV_CLASS(TKIVGroupBox, TGroupBox)

public:
    static void describe(ClassBuilder<TKIVGroupBox> &c);

protected:
    explicit TKIVGroupBox(TComponent *owner);
};

// The filter box's eyes on its data set.
class TFilterGroupBoxDataLink : public TDataLink
{
    KIV_CLASS(TFilterGroupBoxDataLink, TDataLink)

public:
    explicit TFilterGroupBoxDataLink(TKIVFilterGroupBox *box = nullptr)
        : m_box(box)
    { }
    TKIVFilterGroupBox *Box() const { return m_box; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;

private:
    TKIVFilterGroupBox *m_box;
};

// The caption text of a filter box: "&" gives nothing; else the base caption, " [count]" with
// the count shown, two blanks and the search text with the filter shown (when there is one).
QString FilterBoxCaption(const QString &shown, const QString &base, bool active, int recordCount,
    bool recCountVisible, bool filterVisible, const QString *searchText);

// A group box whose caption shows the record count and the search filter of a data source.
class TKIVFilterGroupBox : public TKIVGroupBox
{
    KIV_CLASS(TKIVFilterGroupBox, TKIVGroupBox)

public:
    static void describe(ClassBuilder<TKIVFilterGroupBox> &c);

    const QString &BaseCaption() const { return m_baseCaption; }
    // The caption as set; what shows follows RefreshCaption.
    void SetText(const QString &text) override;
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    bool FilterVisible() const { return m_filterVisible; }
    void SetFilterVisible(bool on);
    bool RecCountVisible() const { return m_recCountVisible; }
    void SetRecCountVisible(bool on);
    void RefreshCaption();

protected:
    explicit TKIVFilterGroupBox(TComponent *owner);
    ~TKIVFilterGroupBox() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    QString m_baseCaption;
    bool m_filterVisible = true;
    bool m_recCountVisible = true;
    TFilterGroupBoxDataLink m_link {this};
};

// A panel that brings its splitter along when aligned to a side, and shrinks to one pixel across
// its alignment while hidden.
class TSplitterPanel : public TKIVPanel
{
    KIV_CLASS(TSplitterPanel, TKIVPanel)

public:
    static void describe(ClassBuilder<TSplitterPanel> &c);

    TKIVSplitter *Splitter() const { return m_splitter; }
    int SavedWidth() const { return m_savedWidth; }
    int SavedHeight() const { return m_savedHeight; }
    void SetAlign(TAlign align) override;

protected:
    explicit TSplitterPanel(TComponent *owner);

    void VisibleChanged() override;
    void Loaded() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    bool runTime() const;
    void makeSplitter();
    void placeSplitter();
    void updateSplitterVisible();

    TKIVSplitter *m_splitter = nullptr;
    int m_savedWidth = 0;
    int m_savedHeight = 0;
};

// A splitter with a triangle near each end; a click near an end collapses the area before it or
// restores it.
class TKIVSplitter : public TSplitter
{
    KIV_CLASS(TKIVSplitter, TSplitter)

public:
    // The position across the bar (Left for a vertical bar, Top for a horizontal one).
    int Position() const;
    // Moves the bar by resizing the control it resizes; nothing without one.
    void SetPosition(int position);
    int SavedPosition() const { return m_savedPosition; }
    // The far edge the snap moves to: the parent's client extent along the axis.
    int FarEdge() const;
    // The colour the triangles are drawn in.
    TColor TriangleColor() const;
    // The release at that coordinate along the bar, as a click there.
    void Snap(int along);

protected:
    using TSplitter::TSplitter;

    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas *canvas) override;

private:
    bool vertical() const { return Align() == alLeft || Align() == alRight; }

    int m_savedPosition = 0;
};

} // namespace kiv
