/*
 * Implements a list view whose items outlive the Qt widget that shows them. A TListItem pairs its
 * own data with a Qt item that holds the caption and icon, and TListItems keeps them in order with
 * a cached index each. Changes go to this model first and then to the QListWidget, if there is
 * one, with m_internal raised so that the selection handler ignores them. User selection comes
 * back through that handler in WidgetCreated. SaveWidgetState takes the Qt items out again before
 * the widget goes, so a later WidgetCreated can show them anew.
 */
#include "platform/forms/controls/tlistview.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tfiler.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/forms/graphics/imagelistref.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/formsmessages.h"
#include "platform/ui/exceptionboundary.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QtEndian>

namespace kiv {

namespace tlistview {

[[noreturn]] void raiseIndexError(int index)
{
    throw EListError(classesmsg::text(classesmsg::kListIndexError).arg(index));
}

// Numbers are stored as four little-endian bytes whatever the machine's own order; 258 becomes 02
// 01 00 00.
void writeInt32(TStream *stream, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    stream->WriteBuffer(bytes, 4);
}

qint32 readInt32(TStream *stream)
{
    char bytes[4];
    stream->ReadBuffer(bytes, 4);
    return qFromLittleEndian<qint32>(bytes);
}

} // namespace tlistview

// The item

TListItem::TListItem(TListItems *owner)
    : m_owner(owner)
    , m_item(new TListItemItem(this))
    , m_subItems(std::make_unique<TStringList>())
{ }

TListItem::~TListItem()
{
    // If the Qt item is still there, its back pointer is cleared so that itemOf returns null
    // instead of a dead item. After release or the list's destructor m_item is already null.
    if (m_item)
        m_item->item = nullptr;
}

void TListItem::runDestruction()
{
    // Freed directly rather than through Delete: it leaves the list as Delete would take it.
    if (!m_deleting && m_owner && m_item)
        m_owner->release(this);
    TPersistent::runDestruction();
}

TCustomListView *TListItem::ListView() const
{
    return m_owner ? m_owner->Owner() : nullptr;
}

void TListItem::SetCaption(const QString &caption)
{
    m_item->setText(caption);
}

void TListItem::SetImageIndex(int index)
{
    m_imageIndex = index;
    applyIcon();
}

void TListItem::applyIcon()
{
    // Which image list applies depends on the view style, so this runs again when the style or an
    // image list changes. An index outside the list, such as -1, leaves the item without an icon.
    const TCustomImageList *images = ListView()->currentImages();
    if (images && m_imageIndex >= 0 && m_imageIndex < images->Count())
        m_item->setIcon(QIcon(QPixmap::fromImage(images->image(m_imageIndex))));
    else if (!m_item->icon().isNull())
        m_item->setIcon(QIcon());
}

TStrings *TListItem::SubItems() const
{
    return m_subItems.get();
}

void TListItem::SetSubItems(TStrings *subItems)
{
    m_subItems->Assign(subItems);
}

bool TListItem::Selected() const
{
    return m_selected;
}

void TListItem::SetSelected(bool selected)
{
    if (m_selected == selected)
        return;
    TCustomListView *view = ListView();
    // In a single-selection view the others are dropped first, so their SelectItem calls come
    // before the one for this item. The nested calls pass false and therefore go no deeper.
    if (selected && !view->m_multiSelect) {
        for (TListItem *other : m_owner->m_items) {
            if (other != this && other->m_selected)
                other->SetSelected(false);
        }
    }
    m_selected = selected;
    if (QListWidget *list = view->listWidget(); list && m_item->listWidget() == list) {
        // The call below makes Qt report a selection change. The raised counter keeps the handler
        // from treating it as the user's, since SelectItem is called at the end here anyway.
        ++view->m_internal;
        m_item->setSelected(selected);
        // NoUpdate moves only the current item; a plain setCurrentItem would also alter the
        // selection, which matters with several items selected.
        if (selected)
            list->setCurrentItem(m_item, QItemSelectionModel::NoUpdate);
        --view->m_internal;
    }
    view->SelectItem(this, selected);
}

bool TListItem::Focused() const
{
    const QListWidget *list = ListView()->listWidget();
    return list && list->currentItem() == m_item;
}

void TListItem::SetFocused(bool focused)
{
    QListWidget *list = ListView()->listWidget();
    if (!list || m_item->listWidget() != list)
        return;
    ++ListView()->m_internal;
    // Focus and selection are separate here, so NoUpdate leaves the selected items as they are.
    list->setCurrentItem(focused ? m_item : nullptr, QItemSelectionModel::NoUpdate);
    --ListView()->m_internal;
}

void TListItem::Delete()
{
    // The cached index finds the item without a search, which is why each insertion, removal and
    // move must renumber.
    m_owner->Delete(m_index);
}

void TListItem::MakeVisible(bool)
{
    if (QListWidget *list = ListView()->listWidget(); list && m_item->listWidget() == list)
        list->scrollToItem(m_item);
}

TRect TListItem::DisplayRect() const
{
    QListWidget *list = ListView()->listWidget();
    if (!list || m_item->listWidget() != list)
        return {};
    QRect rect = list->visualItemRect(m_item);
    if (rect.isEmpty())
        return {};
    // Qt gives the rectangle relative to the viewport, while callers get it relative to the whole
    // control, including the frame. GetItemAt converts the other way.
    rect.moveTopLeft(list->viewport()->mapTo(list, rect.topLeft()));
    return TRect::fromQRect(rect);
}

void TListItem::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TListItem::classInfo())) {
        auto *other = static_cast<TListItem *>(source);
        SetCaption(other->Caption());
        SetImageIndex(other->m_imageIndex);
        // Only the pointer is copied, so both items then refer to the same data object. The
        // selection is not taken over.
        m_data = other->m_data;
        m_subItems->Assign(other->m_subItems.get());
        return;
    }
    TPersistent::Assign(source);
}

// The items

TListItems::TListItems(TCustomListView *owner)
    : m_view(owner)
{ }

TListItems::~TListItems()
{
    for (TListItem *item : m_items) {
        // Deleting a QListWidgetItem also takes it out of its widget. Clearing m_item before Free
        // makes runDestruction skip release, so m_items is not changed during this loop.
        delete item->m_item;
        item->m_item = nullptr;
        item->Free();
    }
}

TListItem *TListItems::Item(int index) const
{
    if (index < 0 || index >= Count())
        tlistview::raiseIndexError(index);
    return m_items[size_t(index)];
}

int TListItems::IndexOf(const TListItem *item) const
{
    return item && item->m_owner == this ? item->m_index : -1;
}

void TListItems::renumber(int from)
{
    // Items before the given position keep their index, so only the tail is walked.
    for (size_t i = size_t(std::max(from, 0)); i < m_items.size(); ++i)
        m_items[i]->m_index = int(i);
}

TListItem *TListItems::Add()
{
    return Insert(Count());
}

TListItem *TListItems::Insert(int index)
{
    // An index equal to Count is allowed and appends, which is what Add relies on.
    if (index < 0 || index > Count())
        tlistview::raiseIndexError(index);
    TListItem *item = m_view->CreateListItem();
    // Ownership is set here whatever CreateListItem did, because ListView and the item's setters
    // reach the view through m_owner.
    item->m_owner = this;
    m_items.insert(m_items.begin() + index, item);
    renumber(index);
    if (QListWidget *list = m_view->listWidget()) {
        ++m_view->m_internal;
        // Rows in the widget match positions in m_items; release and Move depend on that when they
        // take an item by its index.
        list->insertItem(index, item->m_item);
        --m_view->m_internal;
    }
    return item;
}

TListItem *TListItems::AddItem(const QString &caption, int imageIndex, TObject *data)
{
    TListItem *item = Add();
    item->SetCaption(caption);
    item->SetImageIndex(imageIndex);
    item->m_data = data;
    return item;
}

// Takes an item out of the list and the widget but does not free the TListItem; the caller does
// that. Both Delete and a direct Free come through here.
void TListItems::release(TListItem *item)
{
    // Set before the deletion event, so a handler that deletes the same item again returns early
    // in Delete.
    item->m_deleting = true;
    if (!m_view->isDestroying())
        m_view->Delete(item);
    const bool wasSelected = item->m_selected;
    // Read after the deletion event, as a handler may have added or removed other items and so
    // shifted this one.
    const int index = item->m_index;
    if (QListWidget *list = m_view->listWidget(); list && item->m_item->listWidget() == list) {
        ++m_view->m_internal;
        // takeItem hands the Qt item back without deleting it, so it must be deleted further down.
        list->takeItem(index);
        --m_view->m_internal;
    }
    m_items.erase(m_items.begin() + index);
    renumber(index);
    item->m_selected = false;
    // The deselection is reported once the item is out of the list and its flag is cleared, so a
    // handler asking the view for the selection no longer finds it.
    if (wasSelected && !m_view->isDestroying())
        m_view->SelectItem(item, false);
    // The Qt item goes last because it holds the caption, which a handler of the events above may
    // still want to read.
    delete item->m_item;
    item->m_item = nullptr;
}

void TListItems::Delete(int index)
{
    TListItem *item = Item(index);
    if (item->m_deleting)
        return;
    release(item);
    item->Free();
}

void TListItems::Clear()
{
    BeginUpdate();
    try {
        // Deleting from the end leaves the indexes of the remaining items unchanged, so there is
        // nothing to renumber.
        while (!m_items.empty())
            Delete(Count() - 1);
    } catch (...) {
        // Painting must be switched on again even if an event handler throws, so the count is
        // restored before the exception goes on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TListItems::Move(int from, int to)
{
    TListItem *item = Item(from);
    if (to < 0 || to >= Count())
        tlistview::raiseIndexError(to);
    if (from == to)
        return;
    m_items.erase(m_items.begin() + from);
    // The target is the position after the move. With A B C D, Move(0, 2) first leaves B C D and
    // then gives B C A D.
    m_items.insert(m_items.begin() + to, item);
    renumber(std::min(from, to));
    if (QListWidget *list = m_view->listWidget()) {
        ++m_view->m_internal;
        list->takeItem(from);
        list->insertItem(to, item->m_item);
        // Taking an item out of the widget loses its selection there, so it is set again from
        // m_selected. The counter is raised, so no selection event is fired.
        item->m_item->setSelected(item->m_selected);
        --m_view->m_internal;
    }
}

void TListItems::BeginUpdate()
{
    // Calls nest, and only the outermost one touches the widget. A widget created in between picks
    // the state up in WidgetCreated.
    if (m_updateCount++ == 0) {
        if (QListWidget *list = m_view->listWidget())
            list->setUpdatesEnabled(false);
    }
}

void TListItems::EndUpdate()
{
    // An extra EndUpdate is ignored, so the count cannot go below zero.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0) {
        if (QListWidget *list = m_view->listWidget())
            list->setUpdatesEnabled(true);
    }
}

void TListItems::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TListItems::classInfo())) {
        auto *other = static_cast<TListItems *>(source);
        // The outer pair keeps painting off throughout; the pair inside Clear only takes the count
        // from 1 to 2 and back.
        BeginUpdate();
        Clear();
        for (TListItem *item : other->m_items)
            Add()->Assign(item);
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TListItems::DefineProperties(TFiler *filer)
{
    TPersistent::DefineProperties(filer);
    // The items are stored as one binary block, and an empty list is marked as having nothing to
    // write.
    filer->DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream *stream) { readData(stream); },
        [this](TStream *stream) { writeData(stream); }, !m_items.empty());
}

// Each item: its image index, its caption and its sub-items (UTF-8, with their lengths).
void TListItems::writeData(TStream *stream) const
{
    using namespace tlistview;
    const auto writeText = [stream](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        writeInt32(stream, qint32(bytes.size()));
        stream->WriteBuffer(bytes);
    };
    // The order here must match readData. One item with image 3, caption "ab" and no sub-items
    // takes 4 + 4 + 4 + 2 + 4 = 18 bytes. Data pointers and the selection are not stored.
    writeInt32(stream, Count());
    for (const TListItem *item : m_items) {
        writeInt32(stream, item->m_imageIndex);
        writeText(item->Caption());
        writeInt32(stream, item->m_subItems->Count());
        for (int i = 0; i < item->m_subItems->Count(); ++i)
            writeText(item->m_subItems->Strings(i));
    }
}

void TListItems::readData(TStream *stream)
{
    using namespace tlistview;
    const auto bad = [] { throw EReadError(QString::fromUtf16(formsmsg::kInvalidListViewData)); };
    const auto readCount = [&] {
        const qint32 count = readInt32(stream);
        // Each counted entry needs at least four bytes, so a count above a quarter of the
        // remaining bytes cannot be right. With 14 bytes left, at most 3 is accepted.
        if (count < 0 || count > (stream->Size() - stream->Position()) / 4)
            bad();
        return count;
    };
    const auto readText = [&] {
        const qint32 size = readInt32(stream);
        // Checked before the buffer is allocated, so a wrong length cannot ask for more memory
        // than the stream has bytes left.
        if (size < 0 || size > stream->Size() - stream->Position())
            bad();
        QByteArray bytes(size, Qt::Uninitialized);
        stream->ReadBuffer(bytes.data(), size);
        return QString::fromUtf8(bytes);
    };
    struct Stored
    {
        qint32 image;
        QString caption;
        QStringList subItems;
    };
    // Everything is parsed into this vector first. If the data turns out to be bad, the exception
    // leaves before Clear and the present items stay.
    std::vector<Stored> stored;
    const qint32 count = readCount();
    for (qint32 i = 0; i < count; ++i) {
        Stored item;
        item.image = readInt32(stream);
        item.caption = readText();
        const qint32 subCount = readCount();
        for (qint32 j = 0; j < subCount; ++j)
            item.subItems << readText();
        stored.push_back(std::move(item));
    }
    Clear();
    for (const Stored &item : stored) {
        TListItem *made = AddItem(item.caption, item.image);
        for (const QString &text : item.subItems)
            made->m_subItems->Add(text);
    }
}

// Icon options

void TIconOptions::describe(ClassBuilder<TIconOptions> &c)
{
    c.prop(QStringLiteral("Arrangement"), &TIconOptions::Arrangement, &TIconOptions::SetArrangement)
        .defaultValue(iaTop);
    c.prop(QStringLiteral("AutoArrange"), &TIconOptions::AutoArrange, &TIconOptions::SetAutoArrange)
        .defaultValue(false);
    c.prop(QStringLiteral("WrapText"), &TIconOptions::WrapText, &TIconOptions::SetWrapText)
        .defaultValue(true);
}

TIconOptions::TIconOptions(TCustomListView *owner)
    : m_view(owner)
{ }

TPersistent *TIconOptions::GetOwner() const
{
    return m_view;
}

void TIconOptions::SetArrangement(TIconArrangement arrangement)
{
    // Like the other setters here, it stores the value first; applyLayout does nothing without a
    // widget and reads the options again when one is created.
    m_arrangement = arrangement;
    m_view->applyLayout();
}

void TIconOptions::SetAutoArrange(bool autoArrange)
{
    m_autoArrange = autoArrange;
    m_view->applyLayout();
}

void TIconOptions::SetWrapText(bool wrap)
{
    m_wrapText = wrap;
    m_view->applyLayout();
}

void TIconOptions::Assign(TPersistent *source)
{
    if (source && source->InheritsFrom(TIconOptions::classInfo())) {
        auto *other = static_cast<TIconOptions *>(source);
        // The fields are copied directly instead of through the setters, so the layout is applied
        // once and not three times.
        m_arrangement = other->m_arrangement;
        m_autoArrange = other->m_autoArrange;
        m_wrapText = other->m_wrapText;
        m_view->applyLayout();
        return;
    }
    TPersistent::Assign(source);
}

// The view

void TCustomListView::describe(ClassBuilder<TCustomListView> &c)
{
    c.prop(QStringLiteral("HideSelection"), &TCustomListView::HideSelection,
         &TCustomListView::SetHideSelection)
        .defaultValue(true);
    c.prop(QStringLiteral("IconOptions"), &TCustomListView::IconOptions,
        &TCustomListView::SetIconOptions);
    c.prop(QStringLiteral("Items"), &TCustomListView::Items, &TCustomListView::SetItems);
    c.prop(QStringLiteral("LargeImages"), &TCustomListView::LargeImages,
        &TCustomListView::SetLargeImages);
    c.prop(QStringLiteral("MultiSelect"), &TCustomListView::MultiSelect,
         &TCustomListView::SetMultiSelect)
        .defaultValue(false);
    c.prop(QStringLiteral("ReadOnly"), &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly)
        .defaultValue(false);
    c.prop(QStringLiteral("RowSelect"), &TCustomListView::RowSelect, &TCustomListView::SetRowSelect)
        .defaultValue(false);
    c.prop(QStringLiteral("SmallImages"), &TCustomListView::SmallImages,
        &TCustomListView::SetSmallImages);
    c.prop(QStringLiteral("ViewStyle"), &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle)
        .defaultValue(vsIcon);
    c.prop(QStringLiteral("OnCustomDrawItem"), &TCustomListView::OnCustomDrawItem);
    c.prop(QStringLiteral("OnDeletion"), &TCustomListView::OnDeletion);
    c.prop(QStringLiteral("OnSelectItem"), &TCustomListView::OnSelectItem);
}

TCustomListView::TCustomListView(TComponent *owner)
    : TWinControl(owner)
    , m_items(TListItems::Create(this))
    , m_iconOptions(TIconOptions::Create(this))
    , m_canvas(std::make_unique<TCanvas>())
{
    initColor(clWindow, false);
    m_defaultTabStop = true;
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

TCustomListView::~TCustomListView() = default;

QListWidget *TCustomListView::listWidget() const
{
    return qobject_cast<QListWidget *>(widget());
}

TListItem *TCustomListView::itemOf(const QListWidgetItem *item)
{
    // The type is tested before the cast because a plain QListWidgetItem has no item pointer. The
    // result can be null even for the right type, once the TListItem has been destroyed.
    if (!item || item->type() != TListItemItem::kType)
        return nullptr;
    return static_cast<const TListItemItem *>(item)->item;
}

TListItem *TCustomListView::CreateListItem()
{
    return TListItem::Create(m_items.get());
}

void TCustomListView::Delete(TListItem *item)
{
    OnDeletion(this, item);
}

void TCustomListView::SelectItem(TListItem *item, bool selected)
{
    OnSelectItem(this, item, selected);
}

void TCustomListView::SetItems(TListItems *items)
{
    m_items->Assign(items);
}

void TCustomListView::SetIconOptions(TIconOptions *options)
{
    m_iconOptions->Assign(options);
}

void TCustomListView::Clear()
{
    m_items->Clear();
}

TListItem *TCustomListView::Selected() const
{
    // With several items selected, the first in list order is returned, so ItemIndex gives the
    // lowest selected index.
    for (TListItem *item : m_items->m_items) {
        if (item->m_selected)
            return item;
    }
    return nullptr;
}

void TCustomListView::SetSelected(TListItem *item)
{
    if (!item) {
        for (TListItem *each : m_items->m_items)
            each->SetSelected(false);
        return;
    }
    // In a multi-select view this adds to the selection; the others are dropped only in
    // single-selection mode.
    item->SetSelected(true);
}

int TCustomListView::ItemIndex() const
{
    const TListItem *item = Selected();
    return item ? item->m_index : -1;
}

void TCustomListView::SetItemIndex(int index)
{
    // A negative index clears the selection, while one past the end raises the list index error
    // from Item.
    SetSelected(index < 0 ? nullptr : m_items->Item(index));
}

TListItem *TCustomListView::ItemFocused() const
{
    const QListWidget *list = listWidget();
    return list ? itemOf(list->currentItem()) : nullptr;
}

void TCustomListView::SetItemFocused(TListItem *item)
{
    if (item)
        item->SetFocused(true);
}

int TCustomListView::SelCount() const
{
    return int(std::count_if(m_items->m_items.begin(), m_items->m_items.end(),
        [](const TListItem *item) { return item->m_selected; }));
}

TListItem *TCustomListView::GetItemAt(int x, int y) const
{
    const QListWidget *list = listWidget();
    if (!list)
        return nullptr;
    const QPoint point = list->viewport()->mapFrom(list, QPoint(x, y));
    // Points on the frame or a scroll bar lie in the control but outside the viewport and hit no
    // item.
    if (!list->viewport()->rect().contains(point))
        return nullptr;
    return itemOf(list->itemAt(point));
}

void TCustomListView::SetViewStyle(TViewStyle style)
{
    m_viewStyle = style;
    applyLayout();
    // A new style may switch between the large and small image lists, so the icons have to be set
    // again too.
    applyIcons();
}

void TCustomListView::SetLargeImages(TCustomImageList *images)
{
    if (SetImageListRef(this, m_largeImages, images))
        applyIcons();
}

void TCustomListView::SetSmallImages(TCustomImageList *images)
{
    if (SetImageListRef(this, m_smallImages, images))
        applyIcons();
}

TCustomImageList *TCustomListView::currentImages() const
{
    // Only vsIcon uses the large images; the other styles share the small ones.
    return m_viewStyle == vsIcon ? m_largeImages : m_smallImages;
}

void TCustomListView::applyIcons()
{
    for (TListItem *item : m_items->m_items)
        item->applyIcon();
}

void TCustomListView::Notification(TComponent *component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    bool changed = false;
    // Both references are tested because the same image list may serve as large and small. They
    // are cleared before applyIcons, which would otherwise read the list that is going away.
    for (TCustomImageList **images : {&m_largeImages, &m_smallImages}) {
        if (component == *images) {
            *images = nullptr;
            changed = true;
        }
    }
    if (changed)
        applyIcons();
}

void TCustomListView::SetMultiSelect(bool multiSelect)
{
    m_multiSelect = multiSelect;
    if (QListWidget *list = listWidget())
        list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
}

void TCustomListView::applyLayout()
{
    // Without a widget there is nothing to arrange; WidgetCreated calls this again with the stored
    // style and options.
    QListWidget *list = listWidget();
    if (!list)
        return;
    const bool icons = m_viewStyle == vsIcon;
    list->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
    // Small icons, and large ones arranged at the top, run along rows. Large icons with another
    // arrangement, and the remaining styles, run down columns.
    list->setFlow(m_viewStyle == vsSmallIcon || (icons && m_iconOptions->Arrangement() == iaTop)
            ? QListView::LeftToRight
            : QListView::TopToBottom);
    // A report stays a single column that scrolls, while the other styles start a new row or
    // column when space runs out.
    list->setWrapping(m_viewStyle != vsReport);
    list->setWordWrap(icons && m_iconOptions->WrapText());
    // Items can be dragged about only in the icon style without AutoArrange; the same condition
    // keeps their places fixed when the view is resized.
    list->setMovement(icons && !m_iconOptions->AutoArrange() ? QListView::Free : QListView::Static);
    list->setResizeMode(
        m_iconOptions->AutoArrange() || !icons ? QListView::Adjust : QListView::Fixed);
}

bool TCustomListView::WantsKey(Word key, TShiftState shift) const
{
    // Enter is claimed only while an item is selected; otherwise the inherited rule decides about
    // it.
    return (key == VK_RETURN && Selected()) || TWinControl::WantsKey(key, shift);
}

void TCustomListView::KeyDown(Word &key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    // Tested after the inherited handling, so a handler that sets key to 0 prevents the double
    // click. Here Enter acts as a double click on the selection.
    if (key == VK_RETURN && Selected()) {
        key = 0;
        DblClick();
    }
}

void TCustomListView::drawItem(
    QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QListWidget *list = listWidget();
    TListItem *item = list ? itemOf(list->item(index.row())) : nullptr;
    std::function<void(TCustomDrawState, bool &)> handler;
    // The handler stays empty when no event is assigned or the row has no item, and DrawCustomItem
    // is called with it either way.
    if (item && OnCustomDrawItem.isAssigned()) {
        handler = [this, item](TCustomDrawState state, bool &defaultDraw) {
            OnCustomDrawItem(this, item, state, defaultDraw);
        };
    }
    DrawCustomItem(this, m_canvas.get(), painter, option, handler);
}

QWidget *TCustomListView::CreateWidget(QWidget *parentWidget)
{
    return new QListWidget(parentWidget);
}

void TCustomListView::WidgetCreated()
{
    TWinControl::WidgetCreated();
    QListWidget *list = listWidget();
    // A scroll area receives its mouse input on the viewport, so that part has to be attached as
    // well as the widget itself.
    attachWidgetPart(list->viewport());
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    m_delegate = new CustomDrawDelegate(
        [this](QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) {
            drawItem(painter, option, index);
        },
        list);
    list->setItemDelegate(m_delegate);
    // Passing the stored value pushes it to the new widget. It must come before the items are
    // selected, since a single-selection list would keep only one of them.
    SetMultiSelect(m_multiSelect);
    applyLayout();
    ++m_internal;
    for (TListItem *item : m_items->m_items) {
        list->addItem(item->m_item);
        // Selecting works only once the Qt item is in a widget, hence the order after addItem.
        if (item->m_selected)
            item->m_item->setSelected(true);
    }
    --m_internal;
    // BeginUpdate was called before the widget existed, so painting is switched off here until the
    // matching EndUpdate.
    if (m_items->m_updateCount > 0)
        list->setUpdatesEnabled(false);
    m_connections.push_back(
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
            guarded([this, list](const QItemSelection &selected, const QItemSelection &deselected) {
                // The change comes from SetSelected, release, Move or the like, which keep
                // m_selected and the events in order themselves.
                if (m_internal)
                    return;
                for (const QModelIndex &index : deselected.indexes()) {
                    TListItem *item = itemOf(list->item(index.row()));
                    // Only a real difference from m_selected is reported. Deselections are handled
                    // first, so moving from item 1 to item 2 reports the loss of 1 before the gain
                    // of 2.
                    if (item && item->m_selected) {
                        item->m_selected = false;
                        SelectItem(item, false);
                    }
                }
                for (const QModelIndex &index : selected.indexes()) {
                    TListItem *item = itemOf(list->item(index.row()));
                    if (item && !item->m_selected) {
                        item->m_selected = true;
                        SelectItem(item, true);
                    }
                }
            })));
}

void TCustomListView::SaveWidgetState()
{
    QListWidget *list = listWidget();
    if (!list)
        return;
    m_delegate->detach();
    // Disconnected before the items are taken out, so emptying the widget does not clear the
    // m_selected flags that the next widget is filled from.
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    // A QListWidget deletes the items it still holds when it is destroyed, which would leave each
    // m_item dangling; so the list is emptied first.
    ++m_internal;
    // The items keep their Qt items; the widget goes without them.
    while (list->count() > 0)
        list->takeItem(list->count() - 1);
    --m_internal;
}

} // namespace kiv
