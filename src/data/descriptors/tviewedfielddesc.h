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
    TViewedFieldDesc *m_groupField = nullptr;
    OwnedPtr<TTitleGroup> m_titleGroup;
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
