// TRootCls's host operations for components read from script texts: the handler names met while
// reading, the preparation (site class, component fields, code) and the binding of events.

#include "foundation/kivmsg.h"
#include "platform/classes/fieldinfo.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/rtti.h"
#include "platform/classes/tstrings.h"
#include "platform/classes/typeinfo.h"
#include "platform/core/streammemory.h"
#include "platform/ui/messagebox.h"
#include "script/compiler/tclscompiler.h"
#include "script/declarations/scriptclasses.h"
#include "script/declarations/tcomponentfielditem.h"
#include "script/declarations/tentrycls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/teventpackage.h"
#include "script/declarations/trootcls.h"
#include "script/declarations/tsysfielditem.h"
#include "script/hosting/tsiteinstancecls.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace kiv {

namespace {

// Set while the events of code that did not compile are bound.
bool &missingRoutinesQuiet()
{
    // One flag for the whole process. PrepareComponentFault raises it through a scoped rollback,
    // so it returns to its former value even when binding throws.
    static bool quiet = false;
    return quiet;
}

// The class a live object's names are looked up in: its site class, else its native one.
TCls *lookupClassOf(TObject *object)
{
    if (TCls *site = FindClsByName(SiteClassName(object)))
        return site;
    return RegisterNativeClass(object->ClassType());
}

TEntryItem *findRoutine(TCls *cls, const QString &name)
{
    TCompItem *item = nullptr;
    // A name that belongs to an item of another kind, such as a component field, counts as not
    // found, and so does a null class.
    return cls && cls->FindItem(name, item) ? dynamic_cast<TEntryItem *>(item) : nullptr;
}

// The routine of the name in the site classes of the object and its owners upward; `holder`
// answers the object whose class has it.
TEntryItem *findInOwners(TComponent *object, const QString &name, TComponent *&holder)
{
    // The nearest class wins: the object's own class is asked before its owner's, so a routine of
    // a frame hides one of the same name on the form that owns it. When nothing is found, holder
    // is left unset.
    for (TComponent *at = object; at; at = at->Owner()) {
        if (TEntryItem *routine = findRoutine(lookupClassOf(at), name)) {
            holder = at;
            return routine;
        }
    }
    return nullptr;
}

// Restores the site class's own name, gives "T" back to the class a script declared under it,
// and gives the site class back to its component, on every way out.
class SiteRename
{
public:
    // A null site makes the whole object idle: the destructor then returns at once. In that case
    // toT must not be called, as it uses the site without a check.
    SiteRename(TCls *site, const QString &siteName, TComponent *component)
        : m_site(site)
        , m_siteName(siteName)
        , m_component(component)
    { }
    SiteRename(const SiteRename &) = delete;
    SiteRename &operator=(const SiteRename &) = delete;
    void toT()
    {
        // The name has to be declared before registering, because RegisterOverName works with the
        // current name. It answers the class that held "T" until now, which the destructor needs
        // in order to give the name back.
        m_site->DeclareName(u"T"_s);
        m_formerT = m_site->RegisterOverName();
    }
    ~SiteRename()
    {
        if (!m_site)
            return;
        // The site class leaves the name "T" before the former holder registers again; the other
        // way round both would claim it at once.
        m_site->DeclareName(m_siteName);
        if (TCls *former = m_formerT.get())
            former->RegisterName();
        // On the normal way the class has been inserted already and has an owner. This serves an
        // exception thrown between taking the class from its owner and inserting it again.
        if (TComponent *component = m_component.get(); component && !m_site->Owner())
            component->InsertComponent(m_site.get());
    }

private:
    // The references are weak because a preparation may free classes or components; whatever has
    // gone by then reads as null in the destructor and is skipped.
    WeakRef<TCls> m_site;
    QString m_siteName;
    WeakRef<TCls> m_formerT;
    WeakRef<TComponent> m_component;
};

} // namespace

// Answers the address of a holder, to be stored in an event property as if it were the code of a
// method. It is only a mark that pendingHolder recognises later, and must be replaced before the
// event fires. Each holder is a separate heap object, so its address stays valid while the list
// grows.
const void *TRootCls::AddMethodName(TComponent *readingRoot, const QString &name)
{
    auto holder = std::make_unique<TMethodNameHolder>();
    holder->Method = readingRoot ? readingRoot->MethodAddress(name) : nullptr;
    holder->Name = name;
    holder->Root = readingRoot;
    m_pendingMethodNames.push_back(std::move(holder));
    return m_pendingMethodNames.back().get();
}

void TRootCls::DeclareComponentFields(TComponent *component)
{
    if (!component)
        return;
    TCls *native = RegisterNativeClass(component->ClassType());
    for (int i = 0; i < component->ComponentCount(); ++i) {
        TComponent *sub = component->Components(i);
        const QString name = sub->Name();
        // Names the native class already knows are left alone. So a second component of the same
        // class declares nothing twice, and only names new to the class are added.
        if (name.isEmpty() || native->FindItem(name))
            continue;
        TCls *valueCls = RegisterNativeClass(sub->ClassType());
        // A real field is declared on the class that introduces it, so descendants share one item.
        // If class B inherits field Button1 from class A, the item goes to A even when the
        // component is a B. A subcomponent without such a field is declared on the component's own
        // class.
        if (const FieldInfo *field = component->FieldAddress(name)) {
            TCls *introducing = RegisterNativeClass(field->declaringClass());
            TSysFieldItem *item = TSysFieldItem::Create(introducing);
            introducing->DeclareItem(name, item);
            item->SetCls(valueCls);
        } else {
            TComponentFieldItem *item = TComponentFieldItem::Create(native);
            native->DeclareItem(name, item);
            item->SetCls(valueCls);
        }
    }
}

QString TRootCls::PrepareComponent(
    TStrings *codeLines, TComponent *component, bool bindEvents, const QString &codeName)
{
    return PrepareComponentFault(codeLines, component, bindEvents, codeName).Message;
}

TRootCls::CompileFault TRootCls::PrepareComponentFault(
    TStrings *codeLines, TComponent *component, bool bindEvents, const QString &codeName)
{
    CompileFault fault;
    const QString siteName = SiteClassName(component);
    // A class of that name but of another kind gives null here, as if there were no site class.
    auto *site = dynamic_cast<TSiteInstanceCls *>(FindClsByName(siteName));
    // Without code lines nothing is created, renamed or compiled. A site class that exists already
    // is then used only for finding handlers.
    if (codeLines) {
        if (!site) {
            site = TSiteInstanceCls::Create(nullptr);
            site->DeclareName(siteName);
            site->SetClsParent(RegisterNativeClass(component->ClassType()));
        } else if (site->Owner()) {
            // The class is taken from its owner until the insertion below. Having no owner is also
            // what tells SiteRename that it still has to give the class back.
            site->Owner()->RemoveComponent(site);
        }
    }
    {
        // This scope sets how long the class is called "T": through compiling and binding, but no
        // longer when the message about unknown events opens.
        SiteRename rename(codeLines ? site : nullptr, siteName, component);
        if (codeLines) {
            rename.toT();
            for (int i = 0; i < component->ComponentCount(); ++i) {
                TComponent *sub = component->Components(i);
                const QString name = sub->Name().trimmed();
                // Only the site's own items are checked, so a subcomponent is declared here even
                // if an inherited item has the same name. The fields must exist before compiling,
                // because the code refers to subcomponents by name.
                if (name.isEmpty() || site->OwnItemExists(name))
                    continue;
                TComponentFieldItem *item = TComponentFieldItem::Create(site);
                site->DeclareItem(name, item);
                item->SetCls(RegisterNativeClass(sub->ClassType()));
            }
            // Inserted only after the loop above, so that the class is not met there as a
            // subcomponent of the component it describes.
            component->InsertComponent(site);
            // The code name is what follows the first colon of the opening line. A line ":" gives
            // an empty name and "::Foo" gives ":Foo", and both compile; ":Foo" gives "Foo", and
            // its code is not compiled here.
            const bool compiles = codeName.isEmpty() || codeName.startsWith(u':');
            if (codeLines->Count() > 0 && CompilerClass() && compiles) {
                TMemoryStream source;
                codeLines->SaveToStream(&source);
                fault = CompileProgramFault(&source);
            }
        }
        if (bindEvents) {
            // Code that did not compile declares only the routines before its error: the
            // handlers it lacks are no news beside the compile error, shown on its own.
            const QScopedValueRollback quiet(missingRoutinesQuiet(), !fault.Message.isEmpty());
            // The explicit this is needed: the parameter bindEvents hides the method of the same
            // name.
            this->bindEvents(component, site, component);
        }
    }
    // Binding drops each holder it deals with. Those left over belong to names that no event
    // property reached by the walk still carried.
    if (bindEvents && !m_pendingMethodNames.empty()) {
        QStringList names;
        for (const auto &holder : m_pendingMethodNames)
            names << holder->Name;
        // The names were copied first because this frees the holders. Emptying the list also keeps
        // these names from being reported again by the next preparation.
        m_pendingMethodNames.clear();
        ShowMessage(component->Name() + u": "_s + component->ClassName() + u" has "_s
            + QString::number(names.size()) + u" unknown event(s)"_s + u": "_s
            + names.join(u", "_s));
    }
    return fault;
}

TMethodNameHolder *TRootCls::pendingHolder(const void *code) const
{
    if (!code)
        return nullptr;
    // The address is compared, never followed, so the code pointer of a real method can be passed
    // in too: it simply matches no holder.
    for (const auto &holder : m_pendingMethodNames)
        if (holder.get() == code)
            return holder.get();
    return nullptr;
}

void TRootCls::dropHolder(TMethodNameHolder *holder)
{
    // This frees the holder, so a caller must have finished with its name, method and root.
    std::erase_if(m_pendingMethodNames,
        [holder](const std::unique_ptr<TMethodNameHolder> &held) { return held.get() == holder; });
}

void TRootCls::bindEvents(TComponent *component, TCls *site, TComponent *prepared)
{
    for (const PropInfo *prop : GetPropInfos(component->ClassType())) {
        if (prop->kind() != tkMethod || !prop->isReadable() || !prop->isWritable())
            continue;
        // An event that carries no holder keeps the handler it has; only marks left by the reading
        // are replaced.
        if (TMethodNameHolder *holder = pendingHolder(prop->get<TMethod>(component).Code))
            bindEvent(component, prop, holder, site, prepared);
    }
    // Adapters made while binding are owned too: only the components owned before are walked.
    std::vector<TComponent *> owned;
    for (int i = 0; i < component->ComponentCount(); ++i)
        owned.push_back(component->Components(i));
    // A TComp is passed over together with everything it owns. The same site and prepared
    // component go down unchanged, so handlers of nested components are looked for in the same
    // places.
    for (TComponent *sub : owned)
        if (!dynamic_cast<TComp *>(sub))
            bindEvents(sub, site, prepared);
}

// Replaces the mark in one event property by a real handler. The order of search is: script
// routines from the reading root upward, the site class, the native method, then a dotted path. A
// script routine thus hides a native method of the same name. Each way out drops the holder.
void TRootCls::bindEvent(TComponent *component, const PropInfo *prop, TMethodNameHolder *holder,
    TCls *site, TComponent *prepared)
{
    TComponent *root = holder->Root.get();
    const auto setEvent = [&](const void *code, TObject *data) {
        prop->set<TMethod>(component, TMethod {code, data});
    };
    auto *signature = dynamic_cast<TEntryCls *>(FindClsByName(prop->typeInfo()->name()));
    const ClassInfo *adapterClass = signature ? signature->EventClass() : nullptr;
    // An event type without a script adapter can take only a native method. With none the event is
    // cleared, since the mark must not stay behind as a code address.
    if (!adapterClass || !adapterClass->inheritsFrom(TEntryItem::classInfo())) {
        setEvent(holder->Method, holder->Method ? root : nullptr);
        dropHolder(holder);
        return;
    }
    const auto bindTo = [&](TEntryItem *routine, TComponent *owner) {
        // The adapter belongs to the object whose class has the routine, not to the component
        // firing the event, and is freed with that owner.
        auto *adapter = static_cast<TEventPackage *>(adapterClass->create(owner));
        adapter->SetParentComponent(owner);
        adapter->SetCls(routine->Cls());
        // The routine is held weakly, so an event fired after its class has been freed or rebuilt
        // does nothing instead of calling into a dead object.
        const WeakRef<TEntryItem> target(routine);
        adapter->SetRoutine(
            {nullptr, [target](Variant &result, TObject *instance, Variant *args, int high) {
                 if (TEntryItem *entry = target.get())
                     entry->Call(result, instance, args, high);
             }});
        setEvent(signature->EventMethod(), adapter);
    };
    TComponent *owner = nullptr;
    TEntryItem *routine = findInOwners(root, holder->Name, owner);
    // While code is being prepared the site class bears the name "T", so the lookup by site name
    // cannot be relied on to reach it. It is asked directly, with the prepared component as the
    // owner of the adapter.
    if (!routine && site) {
        routine = findRoutine(site, holder->Name);
        owner = prepared;
    }
    if (routine) {
        bindTo(routine, owner);
    } else if (holder->Method) {
        setEvent(holder->Method, root);
    } else {
        // A dotted path from the prepared component's owner: components by name, then the
        // routine as above from the component reached.
        const QStringList parts = holder->Name.split(u'.');
        TComponent *at = prepared ? prepared->Owner() : nullptr;
        // For "Data.Query.Run" the loop goes to Data, then to Query, and Run is looked up from
        // there. A name without a dot skips the loop and is looked up from the owner itself. A
        // component that is not found ends the search with null.
        for (qsizetype i = 0; at && i + 1 < parts.size(); ++i)
            at = at->FindComponent(parts[i]);
        routine = at ? findInOwners(at, parts.back(), owner) : nullptr;
        if (routine) {
            bindTo(routine, owner);
        } else {
            if (!missingRoutinesQuiet())
                ShowAttention(u"Загрузка: Метод \"%1.%2\" не найден"_s.arg(
                    root ? root->ClassName() : QString(), holder->Name));
            // The mark is removed even when the handler is missing, so the event is empty rather
            // than pointing at a holder about to be freed.
            setEvent(nullptr, nullptr);
        }
    }
    dropHolder(holder);
}

} // namespace kiv
