/*
 * Provides group boxes, one with a caption that follows a data set, and a panel that works
 * together with its own splitter. The filter box's data link calls RefreshCaption on data changes,
 * which builds the shown text from the stored base caption. The panel creates its splitter when it
 * is first aligned to a side while visible and large enough, then keeps its place and visibility
 * in step with its own. The splitter moves by resizing the neighbouring control, and remembers one
 * position so that a click near an end can collapse and later restore it.
 */
#include "controls/kivctrls.h"

#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/twincontrol.h"
#include "platform/ui/tcolor.h"

#include <QPainter>
#include <QPolygon>

namespace kiv {

using namespace Qt::StringLiterals;

// TKIVGroupBox

void TKIVGroupBox::describe(ClassBuilder<TKIVGroupBox> &c)
{
    c.prop(u"BorderWidth"_s, &TKIVGroupBox::BorderWidth, &TKIVGroupBox::SetBorderWidth)
        .defaultValue(1);
}

TKIVGroupBox::TKIVGroupBox(TComponent *owner)
    : TGroupBox(owner)
{
    SetBorderWidth(1);
}

// TKIVFilterGroupBox

QString FilterBoxCaption(const QString &shown, const QString &base, bool active, int recordCount,
    bool recCountVisible, bool filterVisible, const QString *searchText)
{
    // A lone "&" in either the shown or the base text suppresses the caption, whatever the data
    // set holds.
    if (shown == u"&"_s || base == u"&"_s)
        return {};
    QString text = base;
    if (!active)
        return text;
    // With base "Clients", 12 records and the search "A&B", the result is "Clients [12]  A&&B".
    if (recCountVisible)
        text += u" ["_s + QString::number(recordCount) + u']';
    // The search is the user's text: an "&" in it means itself, not the mark of a key.
    if (filterVisible && searchText)
        text += u"  "_s + QString(*searchText).replace(u'&', u"&&"_s);
    return text;
}

void TFilterGroupBoxDataLink::ActiveChanged()
{
    if (m_box)
        m_box->RefreshCaption();
}

void TFilterGroupBoxDataLink::DataSetChanged()
{
    if (m_box)
        m_box->RefreshCaption();
}

void TKIVFilterGroupBox::describe(ClassBuilder<TKIVFilterGroupBox> &c)
{
    c.prop(u"DataSource"_s, &TKIVFilterGroupBox::DataSource, &TKIVFilterGroupBox::SetDataSource);
    c.prop(u"FilterVisible"_s, &TKIVFilterGroupBox::FilterVisible,
         &TKIVFilterGroupBox::SetFilterVisible)
        .defaultValue(true);
    c.prop(u"RecCountVisible"_s, &TKIVFilterGroupBox::RecCountVisible,
         &TKIVFilterGroupBox::SetRecCountVisible)
        .defaultValue(true);
}

TKIVFilterGroupBox::TKIVFilterGroupBox(TComponent *owner)
    : TKIVGroupBox(owner)
{ }

TKIVFilterGroupBox::~TKIVFilterGroupBox()
{
    // Unlinked in the destructor body, while the caption and flags that RefreshCaption reads still
    // exist, in case the link calls back.
    m_link.SetDataSource(nullptr);
}

void TKIVFilterGroupBox::SetText(const QString &text)
{
    // The text is kept apart from what is shown, so that each refresh starts from the plain
    // caption and does not add a second count to the first.
    m_baseCaption = text;
    RefreshCaption();
}

TDataSource *TKIVFilterGroupBox::DataSource() const
{
    return m_link.DataSource();
}

void TKIVFilterGroupBox::SetDataSource(TDataSource *source)
{
    // The old source must stop reporting its end to this box before the link lets go of it, since
    // afterwards the box no longer knows it.
    if (TDataSource *old = m_link.DataSource())
        old->RemoveFreeNotification(this);
    m_link.SetDataSource(source);
    if (source)
        source->FreeNotification(this);
    RefreshCaption();
}

void TKIVFilterGroupBox::SetFilterVisible(bool on)
{
    m_filterVisible = on;
    RefreshCaption();
}

void TKIVFilterGroupBox::SetRecCountVisible(bool on)
{
    m_recCountVisible = on;
    RefreshCaption();
}

void TKIVFilterGroupBox::RefreshCaption()
{
    TDataSource *source = m_link.DataSource();
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    const bool active = dataSet && dataSet->Active();
    QString search;
    bool hasSearch = false;
    if (active && m_filterVisible) {
        // Only a data set that offers ISearchDataSet has a search text. For others hasSearch stays
        // false and the caption ends after the count.
        if (auto *searchSet = QueryObjectInterface<ISearchDataSet>(dataSet)) {
            search = searchSet->GetSearchText();
            hasSearch = true;
        }
    }
    const QString text
        = FilterBoxCaption(GetText(), m_baseCaption, active, active ? dataSet->RecordCount() : 0,
            m_recCountVisible, m_filterVisible, hasSearch ? &search : nullptr);
    // The inherited SetText is called on purpose: the box's own would store the composed text as
    // the new base caption and call RefreshCaption again. Equal text is not set a second time.
    if (text != GetText())
        TKIVGroupBox::SetText(text);
}

void TKIVFilterGroupBox::Notification(TComponent *component, TOperation operation)
{
    TKIVGroupBox::Notification(component, operation);
    // The source is going away, so the link must drop its pointer before anyone asks it for the
    // data set.
    if (operation == opRemove && component && component == m_link.DataSource())
        m_link.SetDataSource(nullptr);
}

// TSplitterPanel

void TSplitterPanel::describe(ClassBuilder<TSplitterPanel> &c)
{
    c.prop(u"Splitter"_s, [](TSplitterPanel &panel) { return panel.Splitter(); }).stored(false);
}

TSplitterPanel::TSplitterPanel(TComponent *owner)
    : TKIVPanel(owner)
{
    // Two pixels each way is the smallest size that passes the "greater than 1" tests in SetAlign
    // and VisibleChanged, so even a panel not yet sized can get its splitter.
    SetBounds(0, 0, 2, 2);
    if (auto *parent = dynamic_cast<TWinControl *>(owner); parent && runTime())
        SetParent(parent);
}

bool TSplitterPanel::runTime() const
{
    return !ComponentState().contains(csDesigning);
}

// The inherited alignment is set first because placeSplitter reads it back. At design time, or for
// an alignment that is not to a side, an existing splitter is left where it is.
void TSplitterPanel::SetAlign(TAlign align)
{
    TKIVPanel::SetAlign(align);
    if (!runTime() || !(align == alTop || align == alBottom || align == alLeft || align == alRight))
        return;
    if (!m_splitter && Visible() && Width() > 1 && Height() > 1)
        makeSplitter();
    else if (m_splitter)
        placeSplitter();
}

void TSplitterPanel::makeSplitter()
{
    SetParentColor(true);
    // Without an owner of its own the panel keeps it, so that it is not left behind.
    m_splitter = TKIVSplitter::Create(Owner() ? Owner() : static_cast<TComponent *>(this));
    // The splitter may belong to the panel's owner and be freed before the panel; the notice lets
    // Notification clear the pointer.
    m_splitter->FreeNotification(this);
    m_splitter->SetParentColor(true);
    // Placed before it gets a parent, so that it enters the parent's layout already aligned and
    // beside the panel.
    placeSplitter();
    m_splitter->SetParent(Parent());
}

// Beside the panel, on the side away from the parent's edge it is aligned to.
void TSplitterPanel::placeSplitter()
{
    constexpr int kThickness = 4;
    const TAlign align = Align();
    TKIVSplitter *splitter = m_splitter;
    // With alLeft, a panel at Left 0 and 100 wide puts the bar at 100, just past its right edge.
    // With alRight, a panel at Left 200 puts it at 196, leaving the 4 pixels of the bar in front.
    splitter->SetAlign(align);
    switch (align) {
    case alTop:
        splitter->SetBounds(Left(), Top() + Height(), Width(), kThickness);
        break;
    case alBottom:
        splitter->SetBounds(Left(), Top() - kThickness, Width(), kThickness);
        break;
    case alLeft:
        splitter->SetBounds(Left() + Width(), Top(), kThickness, Height());
        break;
    case alRight:
        splitter->SetBounds(Left() - kThickness, Top(), kThickness, Height());
        break;
    default:
        break;
    }
    updateSplitterVisible();
}

void TSplitterPanel::updateSplitterVisible()
{
    // A panel collapsed to one pixel has nothing to resize, so the bar goes even if the panel
    // still counts as visible.
    if (m_splitter)
        m_splitter->SetVisible(Visible() && Width() >= 2 && Height() >= 2);
}

void TSplitterPanel::VisibleChanged()
{
    TKIVPanel::VisibleChanged();
    if (!runTime() || ComponentState().contains(csLoading))
        return;
    // The size is saved before the panel shrinks, and only while both sides exceed one pixel, so
    // that the collapsed size never replaces the real one. A left-aligned panel of 150 by 400
    // saves both, goes to width 1 when hidden and returns to 150 when shown.
    if (Width() > 1 && Height() > 1) {
        m_savedWidth = Width();
        m_savedHeight = Height();
    }
    const bool across = Align() == alLeft || Align() == alRight;
    const bool along = Align() == alTop || Align() == alBottom;
    if (!Visible()) {
        if (across)
            SetWidth(1);
        else if (along)
            SetHeight(1);
    } else if (m_savedWidth > 0 && m_savedHeight > 0) {
        if (across)
            SetWidth(m_savedWidth);
        else if (along)
            SetHeight(m_savedHeight);
    }
    // A panel that was hidden when aligned has no splitter yet. Setting the same alignment again
    // creates it, now that the size is restored.
    if (!m_splitter && Visible())
        SetAlign(Align());
    else
        updateSplitterVisible();
}

void TSplitterPanel::Loaded()
{
    TKIVPanel::Loaded();
    if (!runTime())
        return;
    // Controls the panel owns but that came out of loading without a parent would not be
    // displayed, so the panel takes them in. Those with a parent stay where they are.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *control = dynamic_cast<TControl *>(Components(i));
        if (control && !control->Parent())
            control->SetParent(this);
    }
}

void TSplitterPanel::Notification(TComponent *component, TOperation operation)
{
    TKIVPanel::Notification(component, operation);
    // Cleared so that the panel does not touch a freed splitter; a later SetAlign can then make a
    // new one.
    if (operation == opRemove && component == m_splitter)
        m_splitter = nullptr;
}

// TKIVSplitter

int TKIVSplitter::Position() const
{
    return vertical() ? Left() : Top();
}

int TKIVSplitter::FarEdge() const
{
    TWinControl *parent = Parent();
    if (!parent)
        return 0;
    const TRect area = parent->alignedClientRect();
    return vertical() ? area.Width() : area.Height();
}

void TKIVSplitter::SetPosition(int position)
{
    TControl *control = ResizedControl();
    if (!control)
        return;
    // The bar stays inside the parent: at most the far edge less its thickness.
    const int thickness = vertical() ? Width() : Height();
    // The target is limited first, then turned into a distance. In a parent 300 wide with a bar of
    // 4, a request for 300 becomes 296; from 100 that is a delta of 196. A parent smaller than the
    // bar leaves 0 as the only position.
    const int delta = std::clamp(position, 0, std::max(FarEdge() - thickness, 0)) - Position();
    const bool nearSide = Align() == alLeft || Align() == alTop;
    const int size = vertical() ? control->Width() : control->Height();
    // A control before the bar grows as the bar moves on, one after it shrinks by the same amount.
    // The size stops at 0.
    const int newSize = std::max(nearSide ? size + delta : size - delta, 0);
    if (vertical()) {
        // The edge away from the bar must stay put. A right-aligned control at Left 200, 100 wide,
        // that grows to 296 moves to 4, so its right edge remains at 300.
        const int left
            = Align() == alRight ? control->Left() + control->Width() - newSize : control->Left();
        control->SetBounds(left, control->Top(), newSize, control->Height());
    } else {
        const int top
            = Align() == alBottom ? control->Top() + control->Height() - newSize : control->Top();
        control->SetBounds(control->Left(), top, control->Width(), newSize);
    }
    // Called even when the size came out unchanged.
    OnMoved(this);
}

// The zones at the ends are four thicknesses long: for a bar 4 thick and 100 long, below 16 and
// above 84. The coordinate runs along the bar, while the positions set here run across it.
void TKIVSplitter::Snap(int along)
{
    const int thickness = vertical() ? Width() : Height();
    const int length = vertical() ? Height() : Width();
    const bool nearStart = along < 4 * thickness;
    const bool nearEnd = along > length - 4 * thickness;
    const int position = Position();
    if (nearStart || nearEnd) {
        // Zero means that nothing is saved, so half the thickness is added, which keeps a bar at 0
        // distinct when it is at least 2 thick. Position 200 with thickness 4 is saved as 202 and
        // comes back as 200.
        if (m_savedPosition == 0) {
            m_savedPosition = position + thickness / 2;
            SetPosition(nearStart ? 0 : FarEdge());
        } else if (position == 0) {
            // From the collapsed start, the near end restores the saved place and the far end
            // sends the bar across to the other edge.
            SetPosition(nearStart ? m_savedPosition - thickness / 2 : FarEdge());
        } else if (nearStart) {
            SetPosition(0);
        } else {
            SetPosition(m_savedPosition - thickness / 2);
        }
        return;
    }
    // A release between the zones returns the bar to the saved place and forgets it, so that the
    // next click at an end saves afresh.
    if (m_savedPosition != 0) {
        SetPosition(m_savedPosition - thickness / 2);
        m_savedPosition = 0;
    }
}

void TKIVSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TSplitter::MouseUp(button, shift, x, y);
    // The base class finishes its own drag first, so Snap reads the position that results from it.
    Snap(vertical() ? y : x);
}

TColor TKIVSplitter::TriangleColor() const
{
    // Flipping alternate bits keeps the triangles distinct from the bar in each channel: 0xC0C0C0
    // gives 0x959595. System colours are resolved to RGB first, since the flip needs real channel
    // values.
    return TColor(std::uint32_t(ColorToRGB(Color())) ^ 0x555555u);
}

void TKIVSplitter::Paint(TCanvas *canvas)
{
    TSplitter::Paint(canvas);
    QPainter *painter = canvas->painter();
    if (!painter)
        return;
    const int t = vertical() ? Width() : Height();
    const int l = vertical() ? Height() : Width();
    // The shapes of a horizontal bar; a vertical one takes them turned by 90 degrees.
    QPolygon first({QPoint(t, t - 1), QPoint(3 * t - 2, t - 1), QPoint(2 * t - 1, 0)});
    QPolygon second({QPoint(l - t - 1, 0), QPoint(l - 3 * t + 1, 0), QPoint(l - 2 * t, t - 1)});
    if (vertical()) {
        const auto turn = [](QPolygon &polygon) {
            for (QPoint &point : polygon)
                point = point.transposed();
        };
        turn(first);
        turn(second);
    }
    const QColor colour = ColorToQColor(TriangleColor());
    // Pen and brush are put back afterwards, so that later painting on the same canvas is not
    // affected.
    painter->save();
    painter->setPen(colour);
    painter->setBrush(colour);
    painter->drawPolygon(first);
    painter->drawPolygon(second);
    painter->restore();
}

} // namespace kiv
