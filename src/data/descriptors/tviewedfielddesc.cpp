#include "data/descriptors/tviewedfielddesc.h"

#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlistdescview.h"
#include "data/descriptors/tviewedlistdesc.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"

#include <QHash>

#include <utility>

namespace kiv {

using namespace Qt::StringLiterals;

void TViewedFieldDesc::describe(ClassBuilder<TViewedFieldDesc> &c)
{
    c.prop(u"Field"_s, &TViewedFieldDesc::GetField);
    c.prop(u"Alignment"_s, &TViewedFieldDesc::Alignment, &TViewedFieldDesc::SetAlignment);
    c.prop(u"FontStyle"_s, &TViewedFieldDesc::FontStyle, &TViewedFieldDesc::SetFontStyle);
    c.prop(u"FontSize"_s, &TViewedFieldDesc::FontSize, &TViewedFieldDesc::SetFontSize);
    c.prop(u"GroupField"_s, &TViewedFieldDesc::GroupField);
    c.prop(u"GroupFieldNames"_s, &TViewedFieldDesc::GroupFieldNames,
        &TViewedFieldDesc::SetGroupFieldNames);
}

void TViewedFieldDesc::Init()
{
    TLinkedPropDesc::Init();
}

void TViewedFieldDesc::runDestruction()
{
    // The field views leave their views' columns as they go.
    m_viewsFreed = true;
    if (TFieldView *sole = std::exchange(m_soleView, nullptr))
        sole->Free();
    m_fieldViews.reset();
    m_titleGroup.reset();
    if (m_groupField && m_groupField->m_titleGroup)
        m_groupField->m_titleGroup->Remove(this);
    TLinkedPropDesc::runDestruction();
}

TFieldViews *TViewedFieldDesc::FieldViews() const
{
    if (!m_fieldViews && !m_viewsFreed) {
        m_fieldViews.reset(TFieldViews::Create());
        if (TFieldView *sole = std::exchange(m_soleView, nullptr))
            m_fieldViews->Add(sole);
    }
    return m_fieldViews.get();
}

int TViewedFieldDesc::fieldViewCount() const
{
    if (m_fieldViews)
        return m_fieldViews->Count();
    return m_soleView ? 1 : 0;
}

TFieldView *TViewedFieldDesc::fieldViewAt(int index) const
{
    if (!m_fieldViews && m_soleView && index == 0)
        return m_soleView;
    // Anything else is the list's answer (an index error included).
    TFieldViews *views = FieldViews();
    return views ? views->ViewAt(index) : nullptr;
}

int TViewedFieldDesc::fieldViewIndex(const TFieldView *view) const
{
    if (m_fieldViews)
        return m_fieldViews->IndexOf(const_cast<TFieldView *>(view));
    return view && view == m_soleView ? 0 : -1;
}

int TViewedFieldDesc::addFieldView(TFieldView *view)
{
    if (!m_fieldViews && !m_soleView && !m_viewsFreed) {
        m_soleView = view;
        return 0;
    }
    TFieldViews *views = FieldViews();
    return views ? views->Add(view) : -1;
}

void TViewedFieldDesc::removeFieldView(const TFieldView *view)
{
    if (m_soleView == view)
        m_soleView = nullptr;
    else if (m_fieldViews)
        m_fieldViews->Remove(const_cast<TFieldView *>(view));
}

TViewedListDesc *TViewedFieldDesc::ViewedListDesc() const
{
    return ListDescAs<TViewedListDesc>();
}

TDefaultFieldView *TViewedFieldDesc::GetField()
{
    // Asked several times a property while it loads: the kept answer, while it is entry 0.
    if (m_defaultView) {
        if (fieldViewCount() > 0 && fieldViewAt(0) == m_defaultView)
            return m_defaultView;
        m_defaultView = nullptr;
    }
    m_defaultView = findOrMakeField();
    return m_defaultView;
}

void TViewedFieldDesc::fieldViewGone(const TFieldView *view)
{
    if (view == m_defaultView)
        m_defaultView = nullptr;
}

TDefaultFieldView *TViewedFieldDesc::findOrMakeField()
{
    if (fieldViewCount() > 0) {
        // Nearly always the class itself: its test is the cheaper one.
        TFieldView *first = fieldViewAt(0);
        if (first && first->ClassType() == TDefaultFieldView::classInfo())
            return static_cast<TDefaultFieldView *>(first);
        if (auto *standard = AsClassOrNil<TDefaultFieldView>(first))
            return standard;
    }
    // Entry 0 can be gone with view 0; a new default takes its place at the front.
    TDefaultFieldView *standard = TDefaultFieldView::Create(this);
    // Alone, it stands at the front already.
    if (m_fieldViews)
        m_fieldViews->Move(m_fieldViews->IndexOf(standard), 0);
    return standard;
}

namespace {

// An entry a set-up did not name stands among its columns after the column of the property before
// it in the list's own view (at the front without one), so that shown again it comes back at its
// place there rather than last. It stays in the set-up's columns: read afresh, the set-ups free
// their columns and every property's entries with them.
void placeAsInTheList(TFieldView *added, TDefaultFieldView *standard)
{
    TViewFields *columns = added->ViewFields();
    TViewFields *order = standard->ViewFields();
    if (!columns || !order || columns == order)
        return;
    QHash<const TViewedFieldDesc *, int> held;
    for (int i = 0; i < columns->Count(); ++i)
        if (TFieldView *column = columns->ViewAt(i); column && column != added)
            held.insert(column->Prop(), i);
    int place = 0;
    bool found = false;
    for (int i = 0; i < order->Count() && !found; ++i) {
        TFieldView *each = order->ViewAt(i);
        found = each == standard;
        if (const auto at = held.constFind(each ? each->Prop() : nullptr);
            !found && at != held.cend())
            place = *at + 1;
    }
    // Outside the list's own view the entry has no neighbour to follow.
    if (found)
        added->SetIndex(place);
}

} // namespace

TFieldView *TViewedFieldDesc::ViewFor(TListDescView *view)
{
    TDefaultFieldView *standard = GetField();
    const int index = view ? view->StoredIndex() : -1;
    while (fieldViewCount() <= index) {
        // A set-up before the one asked for (past the two built-in views) did not name the
        // property: it stays hidden there.
        const bool unnamed = fieldViewCount() >= 2 && fieldViewCount() < index;
        TFieldView *added = TFieldView::Create(this);
        added->SetVisible(!unnamed && standard->Visible());
        added->SetPropertyVisible(!unnamed && standard->PropertyVisible());
        added->SetDisplayWidth(standard->DisplayWidth());
        if (unnamed)
            placeAsInTheList(added, standard);
    }
    return fieldViewAt(index < 0 ? 0 : index);
}

namespace {

bool isTitleName(const QString &name)
{
    return name.startsWith(u'-');
}

} // namespace

QString TViewedFieldDesc::GroupFieldNames() const
{
    QStringList names;
    for (int i = 0; m_titleGroup && i < m_titleGroup->Count(); ++i)
        names << m_titleGroup->PropAt(i)->GetName();
    return names.join(u';');
}

void TViewedFieldDesc::SetName(const QString &name)
{
    TLinkedPropDesc::SetName(name);
    TCollection *props = Collection();
    if (!isTitleName(name) || !props || props->Count() < 2 || Index() != props->Count() - 1)
        return;
    if (!m_titleGroup)
        m_titleGroup.reset(TTitleGroup::Create(this));
    int position = int(name.size());
    m_fontSize = ParseFontSizeSuffix(name, position, 0);
    m_fontStyle = ParseFontStyleSuffix(name, position);
    m_alignment = TAlignment(ParseAlignSuffix(name, position));
    gatherGroup();
}

// After a title: the earlier ungrouped titles, nearest first. After a column: the ungrouped
// columns back to the previous title, in list order.
void TViewedFieldDesc::gatherGroup()
{
    TCollection *props = Collection();
    const int self = Index();
    auto at = [props](int i) { return static_cast<TViewedFieldDesc *>(props->Items(i)); };
    if (isTitleName(at(self - 1)->GetName())) {
        for (int i = self - 1; i >= 0; --i) {
            TViewedFieldDesc *prop = at(i);
            if (isTitleName(prop->GetName()) && !prop->m_groupField)
                m_titleGroup->Add(prop);
        }
        return;
    }
    int first = self - 1;
    while (first > 0 && !isTitleName(at(first - 1)->GetName()))
        --first;
    for (int i = first; i < self; ++i) {
        if (!at(i)->m_groupField)
            m_titleGroup->Add(at(i));
    }
}

} // namespace kiv
