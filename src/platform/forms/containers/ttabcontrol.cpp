/*
 * Shows a Qt tab strip along the top or bottom of a control and keeps it in step with tabs that
 * subclasses describe through visibleTabCount(), visibleTabCaption() and visibleTabImageIndex().
 * The control holds the truth and the strip is a copy: syncTabs() rewrites the strip from the
 * control, and placeStrip() positions it. User choices travel the other way, from TabStrip to
 * selectTabByUser(), which asks OnChanging, moves the index and then fires OnChange. Before the
 * widget exists, changes are only stored, and WidgetCreated() brings the strip up to date.
 * TTabControl supplies the tabs from a string list.
 */
#include "platform/forms/containers/ttabcontrol.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/forms/graphics/imagelistref.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/ui/exceptionboundary.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QToolButton>

namespace kiv {

namespace ttabcontrol {

// Qt's tab bar, except that the user's choice of a tab goes to the control first: OnChanging
// may refuse it, and a refused tab never shows as current.
class TabStrip : public QTabBar
{
public:
    TabStrip(TCustomTabControl *control, QWidget *parent)
        : QTabBar(parent)
        , m_control(control)
    { }

    // Afterwards presses and arrow keys no longer reach the control.
    void detach() { m_control = nullptr; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const int index = tabAt(event->position().toPoint());
        // Only a left press on a tab other than the current one is a choice to submit. Other
        // presses keep Qt's handling, which cannot switch tabs here.
        if (event->button() != Qt::LeftButton || index < 0 || index == currentIndex()) {
            QTabBar::mousePressEvent(event);
            return;
        }
        event->accept();
        // QTabBar's own handler is not called, as it would switch the tab before OnChanging could
        // refuse. Event handlers run inside Qt's event delivery, which does not support exceptions
        // passing through it, hence the guard.
        if (m_control)
            guardEntryPoint([&] { m_control->selectTabByUser(index); });
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
        if (step == 0 || count() == 0) {
            QTabBar::keyPressEvent(event);
            return;
        }
        event->accept();
        const int index = currentIndex() + step;
        // The arrows stop at the ends without wrapping: Left on tab 0 gives -1 and is dropped,
        // though the key still counts as handled.
        if (m_control && index >= 0 && index < count())
            guardEntryPoint([&] { m_control->selectTabByUser(index); });
    }
    // The wheel would switch tabs past OnChanging.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

private:
    TCustomTabControl *m_control;
};

// What a frame round the client area takes on each side with the tabs style.
constexpr int kFrame = 2;

} // namespace ttabcontrol

void TCustomTabControl::describe(ClassBuilder<TCustomTabControl> &c)
{
    c.prop(
         QStringLiteral("HotTrack"), &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack)
        .defaultValue(false);
    c.prop(QStringLiteral("Images"), &TCustomTabControl::Images, &TCustomTabControl::SetImages);
    // Not stored on its own because it is only a view of nboMultiLine in Options, which is a
    // property itself.
    c.prop(QStringLiteral("MultiLine"), &TCustomTabControl::MultiLine,
         &TCustomTabControl::SetMultiLine)
        .stored(false);
    c.prop(QStringLiteral("Options"), &TCustomTabControl::Options, &TCustomTabControl::SetOptions)
        .defaultValue(TCTabControlOptions {});
    c.prop(QStringLiteral("Style"), &TCustomTabControl::Style, &TCustomTabControl::SetStyle)
        .defaultValue(tsTabs);
    c.prop(QStringLiteral("TabHeight"), &TCustomTabControl::TabHeight,
         &TCustomTabControl::SetTabHeight)
        .defaultValue(0);
    c.prop(QStringLiteral("TabPosition"), &TCustomTabControl::TabPosition,
         &TCustomTabControl::SetTabPosition)
        .defaultValue(tpTop);
    c.prop(
         QStringLiteral("TabWidth"), &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth)
        .defaultValue(0);
    c.prop(QStringLiteral("OnAddTabClicked"), &TCustomTabControl::OnAddTabClicked);
    c.prop(QStringLiteral("OnChange"), &TCustomTabControl::OnChange);
    c.prop(QStringLiteral("OnChanging"), &TCustomTabControl::OnChanging);
    c.prop(QStringLiteral("OnCloseTabClicked"), &TCustomTabControl::OnCloseTabClicked);
}

TCustomTabControl::TCustomTabControl(TComponent *owner)
    : TCustomControl(owner)
{
    m_defaultTabStop = true;
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::SetStyle(TTabStyle style)
{
    m_style = style;
    syncTabs();
    // Only tsTabs reserves room for a frame, so a style change can alter the area left for the
    // children.
    Realign();
    Invalidate();
}

void TCustomTabControl::SetTabPosition(TTabPosition position)
{
    m_tabPosition = position;
    placeStrip();
    Realign();
}

void TCustomTabControl::SetOptions(TCTabControlOptions options)
{
    m_options = options;
    syncTabs();
}

void TCustomTabControl::SetMultiLine(bool multiLine)
{
    TCTabControlOptions options = m_options;
    if (multiLine)
        options.include(nboMultiLine);
    else
        options.exclude(nboMultiLine);
    SetOptions(options);
}

void TCustomTabControl::SetImages(TCustomImageList *images)
{
    if (SetImageListRef(this, m_images, images))
        syncTabs();
}

void TCustomTabControl::Notification(TComponent *component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == m_images) {
        // Cleared before syncTabs(), which would otherwise read icons from the list being removed.
        m_images = nullptr;
        syncTabs();
    }
}

void TCustomTabControl::SetTabHeight(int height)
{
    m_tabHeight = std::max(height, 0);
    placeStrip();
    Realign();
}

void TCustomTabControl::SetTabWidth(int width)
{
    m_tabWidth = std::max(width, 0);
    syncTabs();
}

bool TCustomTabControl::CanChange()
{
    // Starts as true, so the change goes ahead unless a handler sets it to false.
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change()
{
    OnChange(this);
}

bool TCustomTabControl::selectTabByUser(int index)
{
    // Choosing the tab that is already current returns false without firing either event.
    if (index < 0 || index >= visibleTabCount() || index == TabIndex())
        return false;
    if (!CanChange())
        return false;
    // The index moves between the two events: OnChanging still sees the old tab, OnChange the new
    // one. True is returned only when the change went through.
    userSetTabIndex(index);
    Change();
    return true;
}

TObject *TCustomTabControl::closeSender(int)
{
    return this;
}

void TCustomTabControl::closeTabClicked(int index)
{
    if (index >= 0 && index < visibleTabCount())
        OnCloseTabClicked(closeSender(index));
}

void TCustomTabControl::addTabClicked()
{
    OnAddTabClicked(this);
}

int TCustomTabControl::tabStripHeight() const
{
    if (m_tabHeight > 0)
        return m_tabHeight;
    // With TabHeight 0 the height follows the font: a 16 pixel line gives a 26 pixel strip.
    return textMeasurer().lineHeight(Font()->toQFont()) + 10;
}

void TCustomTabControl::AdjustClientRect(TRect &rect) const
{
    TCustomControl::AdjustClientRect(rect);
    // With a 26 pixel strip on top and the tsTabs frame, a rectangle of 0, 0, 289, 193 becomes 2,
    // 28, 287, 191.
    if (m_tabPosition == tpBottom)
        rect.Bottom -= tabStripHeight();
    else
        rect.Top += tabStripHeight();
    if (m_style == tsTabs) {
        rect = {rect.Left + ttabcontrol::kFrame, rect.Top + ttabcontrol::kFrame,
            rect.Right - ttabcontrol::kFrame, rect.Bottom - ttabcontrol::kFrame};
    }
}

TRect TCustomTabControl::DisplayRect() const
{
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    return rect;
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const
{
    if (!m_bar)
        return -1;
    // The point is in the control's coordinates and has to be mapped to the strip's, which matters
    // when the strip sits at the bottom. The result is -1 where there is no tab.
    return m_bar->tabAt(m_bar->mapFrom(widget(), QPoint(x, y)));
}

QWidget *TCustomTabControl::CreateWidget(QWidget *parentWidget)
{
    auto *own = new TControlWidget(this, parentWidget);
    auto *bar = new ttabcontrol::TabStrip(this, own);
    m_bar = bar;
    m_addButton = new QToolButton(own);
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setAutoRaise(true);
    m_addButton->hide();
    // The control's focus is the tabs': they show it and take the arrow keys.
    own->setFocusProxy(bar);
    return own;
}

void TCustomTabControl::WidgetCreated()
{
    TCustomControl::WidgetCreated();
    // A click on a tab reaches the control's mouse events too.
    attachWidgetPart(m_bar);
    QObject::connect(
        m_bar, &QTabBar::tabCloseRequested, guarded([this](int index) { closeTabClicked(index); }));
    QObject::connect(m_addButton, &QToolButton::clicked, guarded([this] { addTabClicked(); }));
    // Fills the new strip with everything set while there was no widget.
    syncTabs();
}

void TCustomTabControl::SaveWidgetState()
{
    TCustomControl::SaveWidgetState();
    // The cast holds because CreateWidget() makes m_bar a TabStrip. Detaching keeps a strip that
    // is still alive from calling the control, and the cleared pointers turn syncTabs(),
    // placeStrip() and IndexOfTabAt() into no-ops until a new widget is created.
    static_cast<ttabcontrol::TabStrip *>(m_bar)->detach();
    m_bar = nullptr;
    m_addButton = nullptr;
}

void TCustomTabControl::syncTabs()
{
    // The flag stops a nested call from rebuilding the strip while an outer one is halfway through
    // it.
    if (!m_bar || m_syncing)
        return;
    m_syncing = true;
    // Keeps the strip from emitting signals for changes that come from the control itself.
    const QSignalBlocker blocker(m_bar);
    m_bar->setTabsClosable(m_options.contains(nboShowCloseButtons));
    m_bar->setDrawBase(m_style == tsTabs);
    m_bar->setDocumentMode(m_style == tsFlatButtons);
    m_bar->setShape(m_tabPosition == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    const int count = visibleTabCount();
    // Existing tabs are reused. Going from 5 tabs to 3 removes 4 and then 3, and the loop below
    // rewrites the remaining ones in place.
    while (m_bar->count() > count)
        m_bar->removeTab(m_bar->count() - 1);
    for (int i = 0; i < count; ++i) {
        if (i >= m_bar->count())
            m_bar->addTab(QString());
        m_bar->setTabText(i, visibleTabCaption(i));
        const int image = visibleTabImageIndex(i);
        // An image index outside the list gives an empty icon, which also clears one left from the
        // tab's earlier content.
        if (m_images && image >= 0 && image < m_images->Count())
            m_bar->setTabIcon(i, QIcon(QPixmap::fromImage(m_images->image(image))));
        else
            m_bar->setTabIcon(i, QIcon());
    }
    m_bar->setCurrentIndex(TabIndex());
    m_addButton->setVisible(m_options.contains(nboShowAddTabButton));
    m_syncing = false;
    // Comes last because captions, icons and the add button all affect the strip's width.
    placeStrip();
}

void TCustomTabControl::placeStrip()
{
    if (!m_bar)
        return;
    const int height = tabStripHeight();
    const int top = m_tabPosition == tpBottom ? Height() - height : 0;
    // isVisibleTo() also answers correctly while the window is not shown yet, when isVisible()
    // would be false. The button is a square as high as the strip.
    const int buttonWidth = m_addButton->isVisibleTo(widget()) ? height : 0;
    // The strip takes its preferred width but leaves room for the button: in a 289 wide control
    // with a 26 pixel button it gets at most 263, and the button follows directly after it.
    const int barWidth = std::min(m_bar->sizeHint().width(), std::max(Width() - buttonWidth, 0));
    m_bar->setGeometry(0, top, barWidth, height);
    m_addButton->setGeometry(barWidth, top, buttonWidth, height);
}

void TCustomTabControl::SizeChanged()
{
    TCustomControl::SizeChanged();
    placeStrip();
}

void TCustomTabControl::FontChanged()
{
    TCustomControl::FontChanged();
    // The strip's height may come from the font, so both the strip and the children's area have to
    // be laid out again.
    placeStrip();
    Realign();
}

void TCustomTabControl::Paint(TCanvas *canvas)
{
    QPainter *painter = canvas->painter();
    if (!painter)
        return;
    painter->fillRect(ClientRect().toQRect(), ColorToQColor(Color()));
    if (m_style != tsTabs)
        return;
    const TRect display = DisplayRect();
    // drawRect() with a one pixel pen paints one pixel beyond the rectangle's width and height,
    // hence the - 1 on the far sides. For a display area of 2, 28, 287, 191 the line runs from 0,
    // 26 to 288, 192, the last pixels of a 289 x 193 control.
    const QRect frame = display.toQRect().adjusted(-ttabcontrol::kFrame, -ttabcontrol::kFrame,
        ttabcontrol::kFrame - 1, ttabcontrol::kFrame - 1);
    painter->setPen(ColorToQColor(clBtnShadow));
    painter->drawRect(frame);
}

// The tab control

void TTabControl::describe(ClassBuilder<TTabControl> &c)
{
    c.prop(QStringLiteral("Tabs"), &TTabControl::Tabs, &TTabControl::SetTabs);
    c.prop(QStringLiteral("TabIndex"), &TTabControl::TabIndex, &TTabControl::SetTabIndex)
        .defaultValue(-1);
}

TTabControl::TTabControl(TComponent *owner)
    : TCustomTabControl(owner)
    , m_tabs(std::make_unique<TStringList>())
{
    // Edits made directly on the list from Tabs() reach the strip through this handler.
    m_tabs->OnChange = MakeMethod<&TTabControl::tabsChanged>(this);
}

TTabControl::~TTabControl() = default;

TStrings *TTabControl::Tabs() const
{
    return m_tabs.get();
}

void TTabControl::SetTabs(TStrings *tabs)
{
    m_tabs->Assign(tabs);
}

void TTabControl::tabsChanged(TObject *)
{
    // With index 3, cutting the list to two tabs selects 1, and emptying it gives -1. While
    // loading, the index is left alone because its tabs may not have been read yet.
    if (m_tabIndex >= m_tabs->Count() && !isLoading())
        m_tabIndex = m_tabs->Count() - 1;
    syncTabs();
}

void TTabControl::SetTabIndex(int index)
{
    // With three tabs, -1 to 2 are accepted and 3 raises. During loading any value is taken, and
    // Loaded() checks it once the tabs are there.
    if (!isLoading() && (index < -1 || index >= m_tabs->Count()))
        throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
    if (m_tabIndex == index)
        return;
    m_tabIndex = index;
    syncTabs();
    // Setting the index by code fires OnChange only with this option, and never asks OnChanging.
    if (!isLoading() && Options().contains(nboDoChangeOnSetIndex))
        Change();
}

void TTabControl::Loaded()
{
    TCustomTabControl::Loaded();
    // A loaded index that matches no tab becomes -1 instead of raising an error.
    if (m_tabIndex < -1 || m_tabIndex >= m_tabs->Count())
        m_tabIndex = -1;
    syncTabs();
}

int TTabControl::visibleTabCount() const
{
    return m_tabs->Count();
}

QString TTabControl::visibleTabCaption(int index) const
{
    return m_tabs->Strings(index);
}

} // namespace kiv
