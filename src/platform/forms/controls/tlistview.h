#pragma once

#include "platform/forms/controls/customdrawitem.h"
#include "platform/forms/kernel/twincontrol.h"

#include <QListWidgetItem>

#include <memory>
#include <vector>

class QListWidget;

namespace kiv {

class TCanvas;
class TCustomImageList;
class TCustomListView;
class TListItem;
class TListItems;
class TStream;
class TStringList;
class TStrings;

KIV_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
KIV_ENUM(TIconArrangement, iaTop, iaLeft)

KIV_EVENT(TLVDeletedEvent, void(TObject *, TListItem *), "Sender", "Item")
KIV_EVENT(TLVSelectItemEvent, void(TObject *, TListItem *, bool), "Sender", "Item", "Selected")
KIV_EVENT(TLVCustomDrawItemEvent, void(TCustomListView *, TListItem *, TCustomDrawState, bool &),
    "Sender", "Item", "State", "DefaultDraw")

// The Qt item of a list item.
class TListItemItem : public QListWidgetItem
{
public:
    static constexpr int kType = QListWidgetItem::UserType + 17;
    explicit TListItemItem(TListItem *owner)
        : QListWidgetItem(nullptr, kType)
        , item(owner)
    { }
    TListItem *item;
};

// An item of a list view. Its caption and image live in its Qt item, which exists from the
// item's creation (outside the widget while the view has none).
class TListItem : public TPersistent
{
    KIV_CLASS(TListItem, TPersistent)

public:
    TListItems *Owner() const { return m_owner; }
    TCustomListView *ListView() const;
    QString Caption() const { return m_item->text(); }
    void SetCaption(const QString &caption);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TObject *Data() const { return m_data; }
    void SetData(TObject *data) { m_data = data; }
    TStrings *SubItems() const;
    void SetSubItems(TStrings *subItems);
    int Index() const { return m_index; }
    bool Selected() const;
    void SetSelected(bool selected);
    bool Focused() const;
    void SetFocused(bool focused);
    void Delete();
    void MakeVisible(bool partialOK);
    // Where the item is drawn, in the view's client coordinates (empty when not shown).
    TRect DisplayRect() const;

    void Assign(TPersistent *source) override;
    QListWidgetItem *item() const { return m_item; }

protected:
    explicit TListItem(TListItems *owner);
    ~TListItem() override;

    void runDestruction() override;

private:
    friend class TListItems;
    friend class TCustomListView;

    void applyIcon();

    TListItems *m_owner;
    TListItemItem *m_item;
    std::unique_ptr<TStringList> m_subItems;
    int m_index = 0;
    int m_imageIndex = -1;
    TObject *m_data = nullptr;
    bool m_selected = false;
    bool m_deleting = false;
};

// The items of a list view.
class TListItems : public TPersistent
{
    KIV_CLASS(TListItems, TPersistent)

public:
    explicit TListItems(TCustomListView *owner);
    ~TListItems() override;

    TCustomListView *Owner() const { return m_view; }
    int Count() const { return int(m_items.size()); }
    // Raises EListError naming the index when it is outside the items.
    TListItem *Item(int index) const;
    TListItem *Add();
    // Before the index (at the end for Count); EListError naming it when outside 0 .. Count.
    TListItem *Insert(int index);
    TListItem *AddItem(const QString &caption, int imageIndex = -1, TObject *data = nullptr);
    // Fires OnDeletion for the item.
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    int IndexOf(const TListItem *item) const;
    void BeginUpdate();
    void EndUpdate();

    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;

private:
    friend class TListItem;
    friend class TCustomListView;

    void renumber(int from);
    void release(TListItem *item);
    void readData(TStream *stream);
    void writeData(TStream *stream) const;

    TCustomListView *m_view;
    std::vector<TListItem *> m_items;
    int m_updateCount = 0;
};

// How icons are laid out in the icon styles.
class TIconOptions : public TPersistent
{
    KIV_CLASS(TIconOptions, TPersistent)

public:
    static void describe(ClassBuilder<TIconOptions> &c);
    explicit TIconOptions(TCustomListView *owner);

    TIconArrangement Arrangement() const { return m_arrangement; }
    void SetArrangement(TIconArrangement arrangement);
    bool AutoArrange() const { return m_autoArrange; }
    void SetAutoArrange(bool autoArrange);
    bool WrapText() const { return m_wrapText; }
    void SetWrapText(bool wrap);
    TPersistent *GetOwner() const override;
    void Assign(TPersistent *source) override;

private:
    TCustomListView *m_view;
    TIconArrangement m_arrangement = iaTop;
    bool m_autoArrange = false;
    bool m_wrapText = true;
};

// A list of items over Qt's QListWidget and its stock model. vsReport shows a plain list (no
// columns). Enter on a selected item acts as a double click (OnDblClick) and goes no further.
// OnCustomDrawItem gets the canvas with the item's font and brush, as in the tree view.
class TCustomListView : public TWinControl
{
    KIV_CLASS(TCustomListView, TWinControl)

public:
    static void describe(ClassBuilder<TCustomListView> &c);

    TListItems *Items() const { return m_items.get(); }
    void SetItems(TListItems *items);
    // The first selected item, or nil.
    TListItem *Selected() const;
    void SetSelected(TListItem *item);
    int ItemIndex() const;
    void SetItemIndex(int index);
    TListItem *ItemFocused() const;
    void SetItemFocused(TListItem *item);
    int SelCount() const;
    // The item at the point of the client area, or nil.
    TListItem *GetItemAt(int x, int y) const;
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle style);
    TCustomImageList *LargeImages() const { return m_largeImages; }
    void SetLargeImages(TCustomImageList *images);
    TCustomImageList *SmallImages() const { return m_smallImages; }
    void SetSmallImages(TCustomImageList *images);
    TIconOptions *IconOptions() const { return m_iconOptions.get(); }
    void SetIconOptions(TIconOptions *options);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multiSelect);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool hide) { m_hideSelection = hide; }
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool rowSelect) { m_rowSelect = rowSelect; }
    TCanvas *Canvas() const { return m_canvas.get(); }
    void Clear();

    static TListItem *itemOf(const QListWidgetItem *item);
    QListWidget *listWidget() const;

    bool WantsKey(Word key, TShiftState shift) const override;
    void KeyDown(Word &key, TShiftState shift) override;

    TLVDeletedEvent OnDeletion;
    TLVSelectItemEvent OnSelectItem;
    TLVCustomDrawItemEvent OnCustomDrawItem;

    void drawItem(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    // Arranges the widget after a change of the icon options.
    void applyLayout();

protected:
    explicit TCustomListView(TComponent *owner);
    ~TCustomListView() override;

    // Makes an item for the items list: descendants give their own item class.
    virtual TListItem *CreateListItem();
    virtual void Delete(TListItem *item);
    virtual void SelectItem(TListItem *item, bool selected);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void SaveWidgetState() override;
    void Notification(TComponent *component, TOperation operation) override;
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    bool clicksFromMouse() const override { return false; }

private:
    friend class TListItems;
    friend class TListItem;

    TCustomImageList *currentImages() const;
    void applyIcons();

    OwnedPtr<TListItems> m_items;
    OwnedPtr<TIconOptions> m_iconOptions;
    std::unique_ptr<TCanvas> m_canvas;
    CustomDrawDelegate *m_delegate = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
    TCustomImageList *m_largeImages = nullptr;
    TCustomImageList *m_smallImages = nullptr;
    TViewStyle m_viewStyle = vsIcon;
    bool m_multiSelect = false;
    bool m_readOnly = false;
    bool m_hideSelection = true;
    bool m_rowSelect = false;
    int m_internal = 0;
};

class TListView : public TCustomListView
{
    KIV_CLASS(TListView, TCustomListView)

protected:
    using TCustomListView::TCustomListView;
};

} // namespace kiv
