#pragma once

#include "data/descriptors/tfieldviewlist.h"
#include "data/descriptors/tlinkedpropdesc.h"
#include "data/descriptors/tpropdescgroup.h"
#include "platform/classes/talignment.h"

namespace kiv {

class TDefaultFieldView;
class TFieldView;
class TListDescView;
class TViewedListDesc;

// A property with its field views: one per view of its list, entry 0 for the default view.
class TViewedFieldDesc : public TLinkedPropDesc
{
    KIV_CLASS(TViewedFieldDesc, TLinkedPropDesc)

public:
    static void describe(ClassBuilder<TViewedFieldDesc> &c);

    // Entry 0 of the field views, made on first read; the answer is kept while it stands there.
    TDefaultFieldView *GetField();
    // The default view's settings. A property whose default view waits (see
    // TWaitingDefaultViews) holds them until the view is made; any other goes to GetField.
    int DefaultIndex();
    void SetDefaultIndex(int index);
    void SetDefaultVisible(bool visible);
    void SetDefaultPropertyVisible(bool visible);
    void SetDefaultDisplayWidth(int width);
    bool DefaultViewWaits() const { return m_viewWaits; }
    // Makes the waiting default views of the property's list (this one's included); nothing
    // when none waits.
    void MakeWaitingViews();
    // Entries up to the view's stored index are made copying the default's settings, except
    // those for set-ups before it (past the two built-in views), which stay hidden there, after
    // the column of the property before this one in the list's own view; entry 0 without a view
    // or for a negative index.
    TFieldView *ViewFor(TListDescView *view);
    // Made on first use: a property with one field view (nearly all) holds it alone until then.
    // Nil once the property frees its views.
    TFieldViews *FieldViews() const;
    // Nil outside a list with views.
    TViewedListDesc *ViewedListDesc() const;

    // A title's format, read from the end of its name: size, then style bits (B 1, I 2, S 4,
    // U 8), then alignment.
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment) { m_alignment = alignment; }
    int FontStyle() const { return m_fontStyle; }
    void SetFontStyle(int style) { m_fontStyle = style; }
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    // The title whose group holds this property; nil when none.
    TViewedFieldDesc *GroupField() const { return m_groupField; }
    // The members' names joined by ";"; empty for a property that is not a title.
    QString GroupFieldNames() const;
    // Has no effect: the groups follow the names.
    void SetGroupFieldNames(const QString &) { }
    // Nil for a property that is not a title.
    TTitleGroup *TitleGroup() const { return m_titleGroup.get(); }

    // A title ("-" first) named as the last of two or more properties takes its format from the
    // name and gathers its group.
    void SetName(const QString &name) override;
    // A property joining a list with views while TWaitingDefaultViews lives leaves its default
    // view to wait; one leaving its list has its list's waiting views made first.
    void SetCollection(TCollection *collection) override;

protected:
    explicit TViewedFieldDesc(TCollection *collection)
        : TLinkedPropDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    friend class TTitleGroup;
    friend class TFieldView;
    friend class TDefaultFieldView;
    friend class TViewedListDesc;
    friend class TWaitingDefaultViews;

    // Properties joining a list while this is above 0 leave their default view waiting.
    static int s_waitingScopes;

    // Makes this property's waiting default view from what it holds: joined to view 0's
    // columns, then placed by its index when one was set.
    void makeWaitingView();
    // The list's waiting views are made before anything reads or changes its views.
    void viewsNeeded();
    // Joining: the default view waits when the collection's list has views.
    void waitIn(TCollection *collection);

    // A field view is being freed: a kept default that it is goes with it.
    void fieldViewGone(const TFieldView *view);

    void gatherGroup();
    TDefaultFieldView *findOrMakeField();

    // The field views without making their list: count, entry, position (-1 when absent).
    int fieldViewCount() const;
    TFieldView *fieldViewAt(int index) const;
    int fieldViewIndex(const TFieldView *view) const;
    // A field view joins the end (answers its position) or leaves every entry.
    int addFieldView(TFieldView *view);
    void removeFieldView(const TFieldView *view);

    mutable OwnedPtr<TFieldViews> m_fieldViews;
    // The one field view while the list is not made.
    mutable TFieldView *m_soleView = nullptr;
    // GetField's last answer; checked against entry 0 before use.
    TDefaultFieldView *m_defaultView = nullptr;
    TAlignment m_alignment = taLeftJustify;
    int m_fontStyle = 0;
    int m_fontSize = 0;
    bool m_viewsFreed = false;
    // The default view waits; its settings are held below until it is made. The index is the
    // place it would have joined at until one is set (then it is placed by it).
    bool m_viewWaits = false;
    bool m_heldPlaced = false;
    bool m_heldVisible = true;
    bool m_heldPropertyVisible = true;
    int m_heldIndex = 0;
    int m_heldWidth = 0;
    TViewedFieldDesc *m_groupField = nullptr;
    OwnedPtr<TTitleGroup> m_titleGroup;
};

// While one lives, a property joining a list with views (the setup loader's) leaves its default
// view unmade: the view's settings are held on the property, and the view is made, in view 0's
// columns and placed by its index, when anything first asks for the list's views or for a
// field view of one of its properties. A login's load reads every property's row but shows none.
class TWaitingDefaultViews
{
public:
    TWaitingDefaultViews() { ++TViewedFieldDesc::s_waitingScopes; }
    ~TWaitingDefaultViews() { --TViewedFieldDesc::s_waitingScopes; }
    TWaitingDefaultViews(const TWaitingDefaultViews &) = delete;
    TWaitingDefaultViews &operator=(const TWaitingDefaultViews &) = delete;
};

class TViewedFieldDescList : public TLinkedPropDescList
{
    KIV_CLASS(TViewedFieldDescList, TLinkedPropDescList)

public:
    TViewedFieldDesc *PropAt(int index) const
    {
        return static_cast<TViewedFieldDesc *>(Items(index));
    }
    // Ignoring case; nil when absent.
    TViewedFieldDesc *PropByName(const QString &name) const
    {
        return static_cast<TViewedFieldDesc *>(FindItem(name));
    }
    TViewedFieldDesc *AddProp(const QString &name)
    {
        return static_cast<TViewedFieldDesc *>(ForceItem(name));
    }

protected:
    using TLinkedPropDescList::TLinkedPropDescList;
};

} // namespace kiv
