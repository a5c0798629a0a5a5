#include "data/registry/tkivdesclist.h"

#include "data/connections/appservermode.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tfieldview.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivpropdesc.h"
#include "data/services/tprogressitem.h"
#include "env/databasekind.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivlib.h"
#include "foundation/kivlog.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/interfacecomponentreference.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"

#include <QHash>

#include <algorithm>
#include <set>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

WeakRef<TKIVDescList> &descListRegistry()
{
    static WeakRef<TKIVDescList> registry;
    return registry;
}

// The application object's component, when the environment has one.
TComponent *appComponent()
{
    IrApp *app = RootService<IrApp>();
    IInterfaceComponentReference *reference = nullptr;
    if (!app
        || !QueryIntf(
            app, IInterfaceComponentReference::iid(), reinterpret_cast<void **>(&reference))
        || !reference)
        return nullptr;
    return reference->GetComponent();
}

struct TKIVDescListBuiltIn
{
    const char16_t *name;
    const char16_t *caption;
    const char16_t *params;
};

constexpr TKIVDescListBuiltIn kBuiltInLists[] = {
    {u"SP_USER", u"Аутентификация пользователя", u"ORAPROC=(UACCESS.XP_USER/LOGIN)"},
    {u"XP_USER", u"Аутентификация пользователя", u"ORAPROC=(UACCESS.XP_USER/LOGIN)"},
    {u"DP_USERMENU", u"Пользовательское меню", u"ORAPROC=(USERS.MENU)"},
    {u"SP_CHANGEPASSWORD", u"Смена пароля", u"ORAPROC=(UACCESS.SP_CHANGEPASSWORD)"},
};

// The progress of a loader: one caption per new initial, with one " ." per initial so far.
class TKIVDescListProgress
{
public:
    explicit TKIVDescListProgress(const QString &caption)
        : m_caption(caption)
    { }

    void show(const QString &rootID)
    {
        const QChar initial = rootID.isEmpty() ? QChar(u' ') : rootID.at(0);
        if (m_started && initial == m_previous)
            return;
        m_started = true;
        m_previous = initial;
        const QString upper = QString(initial).toUpper();
        if (m_initials.contains(upper))
            return;
        m_initials.append(upper);
        QString caption = m_caption;
        for (qsizetype i = 0; i < m_initials.size(); ++i)
            caption += u" ."_s;
        FlashProgress(caption);
    }

private:
    QString m_caption;
    QStringList m_initials;
    QChar m_previous;
    bool m_started = false;
};

} // namespace

TComponent *TDescList::GetParentComponent() const
{
    return m_registry;
}

void TKIVDescList::describe(ClassBuilder<TKIVDescList> &c)
{
    c.implements<IrLists>();
    c.implements<IDescListRef>();
    c.prop(u"Lists"_s, &TKIVDescList::Lists);
    c.prop(u"LinksUpdated"_s, &TKIVDescList::LinksUpdated);
}

TKIVDescList::TKIVDescList(TComponent *owner)
    : TComponent(owner)
{ }

void TKIVDescList::Init()
{
    TComponent::Init();
    m_lists.reset(TDescList::Create(this));
}

void TKIVDescList::runDestruction()
{
    if (TRootEnv *env = RootEnv())
        env->clearServiceIfHeld<IrLists>(this);
    // The list components go first, so that no component outlives its descriptor's collection.
    m_tearingDown = true;
    DestroyComponents();
    m_hearing.clear();
    ++s_hearingDrops;
    m_lists.reset();
    TComponent::runDestruction();
}

// While the registry frees its lists, a list leaving is news only to its free-notification
// partners: the other lists and their properties keep no pointer to it otherwise, and telling
// every one of them about each list made freeing n lists cost n² calls.
void TKIVDescList::Notification(TComponent *component, TOperation operation)
{
    if (component && component->Owner() == this) {
        if (operation == opRemove) {
            m_hearingChanges += m_hearing.erase(component);
            ++s_hearingDrops;
        } else if (operation == opInsert && !TKIVDataListDesc::DeafToInsertions(component))
            m_hearingChanges += m_hearing.insert(component).second ? 1 : 0;
    }
    if (m_tearingDown && operation == opRemove && component && component->Owner() == this
        && !component->ComponentState().contains(csFreeNotification)) {
        RemoveFreeNotification(component);
        return;
    }
    // Each list joining was told to every other list: n² calls for n lists, nearly all for
    // nothing. Passed over are the list components it cannot change; while none may hear it,
    // not one of them is looked at.
    if (operation == opInsert && component && !component->InheritsFrom(classInfo())) {
        if (m_hearing.empty()) {
#ifndef NDEBUG
            for (int i = 0; i < ComponentCount(); ++i)
                Q_ASSERT(TKIVDataListDesc::DeafToInsertions(Components(i)));
#endif
            return;
        }
        const std::uint64_t changes = m_hearingChanges;
        std::unordered_set<const TComponent *> told;
        for (int i = ComponentCount() - 1; i >= 0; --i) {
            TComponent *child = Components(i);
            if (!TKIVDataListDesc::DeafToInsertions(child)) {
                told.insert(child);
                child->Notification(component, operation);
            }
            i = std::min(i, ComponentCount());
        }
        // Unless those told changed the set, it keeps only the ones that still may hear.
        if (changes == m_hearingChanges) {
            m_hearing = std::move(told);
            ++s_hearingDrops;
        }
        return;
    }
    TComponent::Notification(component, operation);
}

std::uint64_t TKIVDescList::s_hearingDrops = 0;

void TKIVDescList::HearsInsertions(TComponent *list)
{
    if (list && list->Owner() == this)
        m_hearingChanges += m_hearing.insert(list).second ? 1 : 0;
}

TListDesc *TKIVDescList::AddListDesc(const QString &name)
{
    const bool debugging = IsDebugLogging();
    if (debugging)
        DebugHook(u"TKIVDescList.AddListDesc('"_s + name + u"').1"_s);
    if (TListDesc *found = FindList(name))
        return found;
    auto *component = TKIVListDesc::Create(this);
    TListDesc *list = component->GetListDesc();
    list->SetName(name);
    if (name.compare(u"фп_гриднастройки"_s, Qt::CaseInsensitive) == 0)
        m_gridSetups = true;
    if (debugging)
        DebugHook(u"TKIVDescList.AddListDesc('"_s + name + u"').2"_s);
    return list;
}

void TKIVDescList::LoadListsFrom(TDataSet *dataSet)
{
    TField *rootID = dataSet->FieldByName(u"ROOTID"_s);
    const TKIVListColumns columns(dataSet);
    dataSet->First();
    TKIVDescListProgress progress(u"Загружаются списки"_s);
    // Two rows of one table naming one list (names differing in case only) fill one descriptor,
    // the later row winning: the setup's developer is told, the list would show other data.
    QHash<TListDesc *, QString> read;
    QStringList twice;
    while (!dataSet->Eof()) {
        const QString name = rootID->AsString();
        progress.show(name);
        TListDesc *list = AddListDesc(name);
        if (const auto first = read.constFind(list); first != read.cend())
            twice << u"«%1» и «%2»"_s.arg(*first, name);
        else
            read.insert(list, name);
        static_cast<TKIVDataListDesc *>(list->ItemComponent())->ReadListRow(columns);
        dataSet->Next();
    }
    FlashProgress(u"Списки загружены"_s);
    if (!twice.isEmpty())
        ShowAttention(
            u"Списки описаны дважды (действует последнее описание): %1"_s.arg(twice.join(u", "_s)));
}

namespace {

// `text` made the target's characters; its room is reused while no one else holds the target
// (rows of many lists may come interleaved, each change of list then costs no allocation).
void copyInto(QString &target, QStringView text)
{
    if (!target.isDetached() || target.capacity() < text.size()) {
        target = text.toString();
        return;
    }
    target.resize(text.size());
    std::copy(text.begin(), text.end(), target.begin());
}

} // namespace

void TKIVDescList::LoadPropsFrom(TDataSet *dataSet)
{
    DebugHook(u"TKIVDescList.LoadPropsFrom.1"_s);
    const TTextColumn rootID(dataSet->FieldByName(u"ROOTID"_s));
    // Raises for a data set without the column, before the required columns are checked.
    dataSet->FieldByName(u"FieldName"_s);
    // Refused before any row is applied, so that no list is left half read.
    const QString missing = MissingPropColumns(dataSet);
    if (!missing.isEmpty())
        DatabaseError(
            u"В наборе данных нет обязательных полей списка свойств: %1"_s.arg(missing), dataSet);
    const TKIVPropColumns columns(dataSet);
    const bool debugging = IsDebugLogging();
    // The properties read here leave their default views to the first use of their list's views.
    const TWaitingDefaultViews waiting;
    // Rows of one list need not come together: each name is looked up once per load (the
    // properties read here add no list).
    QHash<QString, TListDesc *> found;
    dataSet->First();
    TKIVDescListProgress progress(u"Загружаются поля"_s);
    bool first = true;
    QString previous;
    QString held;
    TListDesc *list = nullptr;
    while (!dataSet->Eof()) {
        // Rows of one list mostly come together: the name is copied only when it changes.
        const QStringView name = rootID.view(held);
        const bool changed = first || name != previous;
        if (changed)
            copyInto(previous, name);
        progress.show(previous);
        if (changed) {
            const auto known = found.constFind(previous);
            list = known != found.cend() ? *known
                                         : found.insert(previous, FindList(previous)).value();
            first = false;
        }
        if (list) {
            const QString propName = columns.name();
            if (debugging)
                DebugHook(u"TKIVDescList.LoadPropsFrom.2 ... '"_s + previous + u"', '"_s + propName
                    + u"'"_s);
            TPropDesc *prop
                = static_cast<TKIVDataListDesc *>(list->ItemComponent())->PropByName(propName);
            static_cast<TKIVPropDesc *>(prop->ItemComponent())->ReadPropRow(columns);
        }
        dataSet->Next();
    }
    DebugHook(u"TKIVDescList.LoadPropsFrom.3 ... complete"_s);
    FlashProgress(u"Поля загружены"_s);
}

void TKIVDescList::ResolveLinks()
{
    for (int i = 0; i < m_lists->Count(); ++i)
        resolveList(m_lists->ListAt(i));
}

namespace {

// The link IDs along the NextFieldName chain from the property. A property met twice ends the
// chain; the first such end in a list is logged.
QString linkIDChainOf(
    TListDesc *list, TPropDesc *prop, std::set<TPropDesc *> &visited, bool &reported)
{
    if (!prop)
        return {};
    if (!visited.insert(prop).second) {
        if (!reported)
            WriteLogText(u"Цикл в цепочке связей NextFieldName: список '%1', свойство '%2'"_s.arg(
                             list->GetName(), prop->GetName()),
                u"TKIVDescList.ResolveLinks"_s);
        reported = true;
        return {};
    }
    const QString own = prop->Link()->LinkID();
    const QString nextName = prop->Link()->NextFieldName();
    TPropDesc *next = nextName.isEmpty() ? nullptr : list->Props()->PropByName(nextName);
    const QString rest = linkIDChainOf(list, next, visited, reported);
    return JoinSemicolon(own, rest, true, true);
}

} // namespace

void TKIVDescList::resolveList(TListDesc *list)
{
    TPropDescList *props = list->Props();
    const int n = props->Count();
    // Views already in order leave every pass without a change: one pass over the indices
    // tells, without making a view that waits.
    bool ordered = true;
    for (int p = 0; ordered && p + 1 < n; ++p)
        ordered = props->PropAt(p + 1)->DefaultIndex() >= props->PropAt(p)->DefaultIndex();
    if (!ordered) {
        // Each property's default view, fetched once: setting an index moves a view among the
        // list's columns, never among its property's views.
        std::vector<TDefaultFieldView *> views(std::size_t(n), nullptr);
        const auto viewAt = [&](int i) {
            TDefaultFieldView *&view = views[std::size_t(i)];
            if (!view)
                view = props->PropAt(i)->GetField();
            return view;
        };
        for (int k = 0; k + 1 < n; ++k) {
            for (int p = 0; p + 1 < n - k; ++p) {
                TDefaultFieldView *here = viewAt(p);
                TDefaultFieldView *next = viewAt(p + 1);
                if (next->GetIndex() < here->GetIndex())
                    next->SetIndex(p);
            }
        }
    }
    bool reported = false;
    for (int i = 0; i < n; ++i) {
        TPropDesc *prop = props->PropAt(i);
        // A link not made yet points at no list.
        TLinkDesc *link = prop->LinkIfMade();
        if (!link || link->LinkListID().isEmpty() || link->NextPropDesc())
            continue;
        std::set<TPropDesc *> visited;
        link->SetLinkIDChain(linkIDChainOf(list, prop, visited, reported));
        const QString nextName = link->NextFieldName();
        link->SetNextPropDesc(nextName.isEmpty() ? nullptr : props->PropByName(nextName));
    }
}

void TKIVDescList::UpdateLinks()
{
    if (m_linksUpdated)
        return;
    ResolveLinks();
    m_linksUpdated = true;
}

IrListDesc *TKIVDescList::GetListDesc(const QString &name)
{
    return FindList(name);
}

TKIVDescList *DescListsIfAny()
{
    return descListRegistry().get();
}

TKIVDescList *DescLists()
{
    WeakRef<TKIVDescList> &registry = descListRegistry();
    if (TKIVDescList *existing = registry.get()) {
        if (!existing->Owner())
            if (TComponent *app = appComponent())
                app->InsertComponent(existing);
        return existing;
    }
    TKIVDescList *created = TKIVDescList::Create(appComponent());
    registry = created;
    created->SetName(u"Lists"_s);
    if (TRootEnv *env = RootEnv())
        env->setService<IrLists>(created);
    // The program's alias list, made now when it is not yet: every list needs it for its alias,
    // and a registry made first must still hold the lists of its aliases.
    TKIVAliasList *aliases = AliasListOf(nullptr);
    for (int i = 0; i < aliases->Count(); ++i) {
        TAliasDesc *alias = aliases->AliasAt(i);
        TListDesc *list = created->AddListDesc(alias->GetName());
        static_cast<TKIVDataListDesc *>(list->ItemComponent())
            ->SetupList(alias->GetDisplayName(), {}, {}, {}, {}, {}, 0, alias->GetName(), {}, {},
                {}, {}, {}, {});
    }
    for (const TKIVDescListBuiltIn &builtIn : kBuiltInLists) {
        const QString name = QString::fromUtf16(builtIn.name);
        TListDesc *list = created->AddListDesc(name);
        static_cast<TKIVDataListDesc *>(list->ItemComponent())
            ->SetupList(QString::fromUtf16(builtIn.caption), {}, {}, {}, {}, {}, 0, u"KIV"_s, name,
                QString::fromUtf16(builtIn.params), {}, {}, {}, {});
    }
    return created;
}

void DoneDescLists()
{
    TKIVDescList *registry = DescListsIfAny();
    if (registry && !registry->Owner())
        registry->Free();
}

void SetAppServerProcSQL(TDataSet *dataSet)
{
    if (!AppServerActive() || !QueryObjectInterface<ISelectProc>(dataSet))
        return;
    if (!IsOracle()) {
        SetQuerySQL(dataSet, u"EXEC "_s + GetSelectProcData(dataSet));
        return;
    }
    QString name = GetSelectProcName(dataSet);
    const TKIVDescList *lists = DescListsIfAny();
    // A list without a table would leave the call without a name.
    if (const TListDesc *list = lists ? lists->FindList(name) : nullptr;
        list && !list->TableName().isEmpty())
        name = list->TableName();
    SetQuerySQL(
        dataSet, u"SELECT * FROM TABLE("_s + name + u'(' + GetSelectProcParams(dataSet) + u"))"_s);
}

} // namespace kiv
