#include "data/descriptors/tviewedfielddesc.h"

#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlistdescview.h"
#include "data/descriptors/tpropdesc.h"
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

int TViewedFieldDesc::s_waitingScopes = 0;

void TViewedFieldDesc::Init()
{
    TLinkedPropDesc::Init();
}

void TViewedFieldDesc::runDestruction()
{
    // A waiting view is never made: the list counts one less.
    if (std::exchange(m_viewWaits, false))
        if (TViewedListDesc *list = ViewedListDesc(); list && list->m_waitingViews > 0)
            --list->m_waitingViews;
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

void TViewedFieldDesc::SetCollection(TCollection *collection)
{
    if (m_viewWaits && collection != Collection())
        viewsNeeded();
    // Joining a list with views while the loader asks it to wait: it holds its view's place,
    // the count of view 0's columns with the list's other waiting views.
    if (s_waitingScopes > 0 && !Collection() && collection && !m_viewsFreed
        && fieldViewCount() == 0)
        waitIn(collection);
    TLinkedPropDesc::SetCollection(collection);
}

void TViewedFieldDesc::waitIn(TCollection *collection)
{
    // Nearly every one joins the properties of a TListDesc.
    const ClassInfo *kind = collection->ClassType();
    auto *descs
        = kind == TPropDescList::classInfo() || kind->inheritsFrom(TFieldDescList::classInfo())
        ? static_cast<TFieldDescList *>(collection)
        : nullptr;
    auto *list = descs && descs->ListDepth() >= 2
        ? static_cast<TViewedListDesc *>(descs->DataSetDesc())
        : nullptr;
    TListDescViews *views = list ? list->m_views.get() : nullptr;
    if (!views || views->Count() == 0 || list->m_makingViews)
        return;
    m_viewWaits = true;
    m_heldPlaced = false;
    m_heldIndex = static_cast<TListDescView *>(views->Items(0))->ViewFields()->Count()
        + list->m_waitingViews;
    ++list->m_waitingViews;
}

void TViewedFieldDesc::viewsNeeded()
{
    TViewedListDesc *list = ViewedListDesc();
    if (list && list->m_waitingViews > 0 && !list->m_makingViews)
        list->MakeWaitingViews();
}

void TViewedFieldDesc::MakeWaitingViews()
{
    viewsNeeded();
}

void TViewedFieldDesc::makeWaitingView()
{
    m_viewWaits = false;
    if (TViewedListDesc *list = ViewedListDesc(); list && list->m_waitingViews > 0)
        --list->m_waitingViews;
    // Made as at joining: at the end of view 0's columns. Its settings as held; then placed
    // by its index, or left where it joined with the place it would have joined at.
    TDefaultFieldView *view = GetField();
    view->SetVisible(m_heldVisible);
    view->SetPropertyVisible(m_heldPropertyVisible);
    view->SetDisplayWidth(m_heldWidth);
    if (m_heldPlaced)
        view->SetIndex(m_heldIndex);
    else if (view->m_indexed)
        view->m_index = m_heldIndex;
}

int TViewedFieldDesc::DefaultIndex()
{
    return m_viewWaits ? m_heldIndex : GetField()->GetIndex();
}

void TViewedFieldDesc::SetDefaultIndex(int index)
{
    if (!m_viewWaits) {
        GetField()->SetIndex(index);
        return;
    }
    // As the view's own setter: a nameless property's view keeps its place.
    if (GetName().isEmpty())
        return;
    m_heldIndex = index;
    m_heldPlaced = true;
}

void TViewedFieldDesc::SetDefaultVisible(bool visible)
{
    if (m_viewWaits)
        m_heldVisible = visible;
    else
        GetField()->SetVisible(visible);
}

void TViewedFieldDesc::SetDefaultPropertyVisible(bool visible)
{
    if (m_viewWaits)
        m_heldPropertyVisible = visible;
    else
        GetField()->SetPropertyVisible(visible);
}

void TViewedFieldDesc::SetDefaultDisplayWidth(int width)
{
    if (m_viewWaits)
        m_heldWidth = width;
    else
        GetField()->SetDisplayWidth(width);
}

TFieldViews *TViewedFieldDesc::FieldViews() const
{
    const_cast<TViewedFieldDesc *>(this)->viewsNeeded();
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
    // The list's waiting views join view 0 before any other does.
    viewsNeeded();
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
    viewsNeeded();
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
    // A waiting view is placed by the name it has when made: a rename other than the loader's
    // (which sets the index after it) makes the list's waiting views first.
    if (s_waitingScopes == 0)
        viewsNeeded();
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
