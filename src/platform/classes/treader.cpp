/*
 * Rebuilds components from a binary or text stream. A ComponentSource delivers heads, properties
 * and children; the reader creates or finds the component for each head, and ReadData reads its
 * properties and then its children through ReadComponent. A property arrives as a complete entry
 * whose values sit on the m_values stack, where the Read functions take them in order. Nested
 * reads share one session that notes created objects, bound fields and references by name. When
 * the outermost read completes, references are resolved and Loaded is called; if it is left by an
 * exception, the session undoes its work.
 */
#include "platform/classes/treader.h"

#include "platform/classes/binarycomponentsource.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/classes/integerconsts.h"
#include "platform/classes/streamformat.h"
#include "platform/classes/streamingmessages.h"
#include "platform/classes/tcollection.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/textcomponentsource.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/strutils.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace kiv {

using namespace streamingmsg;

namespace {

// A reference to a component by name, set once the name can be resolved.
struct PendingReference
{
    // Weak, because the object may be destroyed while its reference still waits in the global
    // list.
    WeakObjectRef instance;
    const PropInfo *prop;
    WeakObjectRef lookupRoot;
    QString name;
    // Kept for error messages, since the reader has moved on by the time the name is resolved.
    int line;
};

// References that named components not loaded yet; every later root read retries them.
std::vector<PendingReference> &globalReferences()
{
    static std::vector<PendingReference> references;
    return references;
}

// "Name", "Owner.Name", "Form.Frame.Name": the first part among the lookup root's components
// (or the lookup root itself), else through the global resolvers; each further part among the
// components of the one before.
TComponent *findReference(TComponent *lookupRoot, const QString &name)
{
    const QStringList parts = name.split(u'.');
    TComponent *found = nullptr;
    if (lookupRoot) {
        // A component inside the lookup root wins over the root itself when both carry the name.
        found = lookupRoot->FindComponent(parts.first());
        if (!found && AnsiSameText(lookupRoot->Name(), parts.first()))
            found = lookupRoot;
    }
    if (!found)
        found = FindGlobalComponent(parts.first());
    // One missing part makes the whole result null, and the caller treats the reference as
    // unresolved.
    for (qsizetype i = 1; found && i < parts.size(); ++i)
        found = found->FindComponent(parts.at(i));
    return found;
}

void setReference(TObject *instance, const PropInfo *prop, TComponent *target)
{
    // A reference property holds either an object pointer or an interface pointer. A null target
    // clears both kinds.
    if (prop->holds<TObject *>())
        prop->set<TObject *>(instance, target);
    else
        prop->set<IInterfacePtr>(instance,
            target ? IInterfacePtr(IInterfacePtr(), static_cast<IInterface *>(target))
                   : IInterfacePtr());
}

// The reverse of setReference: the object a property points at now. An interface with no component
// behind it counts as null.
TObject *referenceTarget(TObject *instance, const PropInfo *prop)
{
    if (prop->holds<TObject *>())
        return prop->get<TObject *>(instance);
    void *found = nullptr;
    const IInterfacePtr value = prop->get<IInterfacePtr>(instance);
    if (!value || value->QueryInterface(IInterfaceComponentReference::iid(), &found) != S_OK)
        return nullptr;
    return static_cast<IInterfaceComponentReference *>(found)->GetComponent();
}

// Appends " on line N" to an exception that does not name its line yet.
void addLine(Exception &e, int line)
{
    // The innermost position wins: once a message has its line, the outer handlers it passes
    // through leave it alone.
    if (!hasLine(e.message()))
        e.setMessage(onLine(e.message(), line));
}

template<class Call> decltype(auto) atLine(int line, Call &&call)
{
    // The plain `throw` passes on the same exception object, so callers can still catch it by its
    // own type.
    try {
        return call();
    } catch (Exception &e) {
        addLine(e, line);
        throw;
    }
}

// True means the reference needs no further attempt, either because it was set or because its
// object is gone. False means the name is still unknown and may be tried again later.
bool resolve(const PendingReference &reference)
{
    TObject *instance = reference.instance.get();
    if (!instance)
        return true;
    TComponent *target
        = findReference(static_cast<TComponent *>(reference.lookupRoot.get()), reference.name);
    if (!target)
        return false;
    atLine(reference.line, [&] { setReference(instance, reference.prop, target); });
    return true;
}

// Pending references of earlier reads whose components have turned up (or whose objects are
// gone) leave the list; a reference that no longer fits its property is dropped.
void retryGlobalReferences()
{
    auto &pending = globalReferences();
    // Errors end here because the reference belongs to an earlier read and must not make the
    // current one fail.
    std::erase_if(pending, [](const PendingReference &reference) {
        try {
            return resolve(reference);
        } catch (const Exception &) {
            return true;
        }
    });
}

} // namespace

// What one read (of a root, a component or a lone property) collects until it ends.
struct TReader::Session
{
    // In order of creation, so that undo can free them backwards. Weak references let it skip
    // objects that are already gone.
    std::vector<WeakObjectRef> created;
    // Components this session put into the loading state. These include a root passed by the
    // caller and inherited components, so the list can be longer than `created`.
    std::vector<WeakObjectRef> loaded;
    std::vector<PendingReference> references;
    struct Applied
    {
        WeakObjectRef instance;
        const PropInfo *prop;
    };
    // References already set, remembered so that undo can clear those that point at objects it is
    // about to free.
    std::vector<Applied> applied;
    struct BoundField
    {
        WeakObjectRef owner;
        const FieldInfo *field;
    };
    std::vector<BoundField> fields;

    void finish();
    void undo() noexcept;
};

void TReader::Session::finish()
{
    // References are set before any Loaded call, so a component can use them there. The older
    // references come last, when the new components are in place.
    for (const PendingReference &reference : references) {
        // An unresolved reference moves to the global list. If the read is undone after that, the
        // weak reference to its freed object goes null and the next retry removes the entry.
        if (resolve(reference))
            applied.push_back({reference.instance, reference.prop});
        else
            globalReferences().push_back(reference);
    }
    for (const WeakObjectRef &ref : loaded) {
        // A Loaded call may free other components, so the reference is checked again for each one.
        if (auto *component = static_cast<TComponent *>(ref.get()))
            component->Loaded();
    }
    retryGlobalReferences();
}

// Clears what points at the components this read created, then frees them, last first.
void TReader::Session::undo() noexcept
{
    // The pointers are gathered before anything is freed; afterwards the weak references could no
    // longer tell which objects were meant.
    std::unordered_set<TObject *> doomed;
    for (const WeakObjectRef &ref : created) {
        if (TObject *object = ref.get())
            doomed.insert(object);
    }
    for (const BoundField &bound : fields) {
        TObject *owner = bound.owner.get();
        // A field or property that points elsewhere by now is left as it is.
        if (owner && doomed.contains(bound.field->get(owner)))
            bound.field->set(owner, nullptr);
    }
    for (const Applied &reference : applied) {
        TObject *instance = reference.instance.get();
        // Property access may throw, and an exception leaving this noexcept function would end the
        // program.
        try {
            if (instance && doomed.contains(referenceTarget(instance, reference.prop)))
                setReference(instance, reference.prop, nullptr);
        } catch (const Exception &) { }
    }
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        if (TObject *object = it->get())
            object->Free();
    }
    // What is left after the freeing are components the read did not create. They leave the
    // loading state without a call to Loaded.
    for (const WeakObjectRef &ref : loaded) {
        if (auto *component = static_cast<TComponent *>(ref.get())) {
            component->m_state.exclude(csLoading);
            component->m_state.exclude(csReading);
        }
    }
}

// Opens a session unless one is open; the outermost scope ends it: complete() resolves and
// calls Loaded, leaving the scope without complete() undoes the read.
class TReader::SessionScope
{
public:
    // A nested scope joins the open session. If it is left early it undoes nothing itself; that is
    // left to the outermost scope.
    explicit SessionScope(TReader &reader)
        : m_reader(reader)
        , m_outermost(!reader.m_session)
    {
        if (m_outermost)
            m_reader.m_session = std::make_unique<Session>();
    }
    ~SessionScope()
    {
        if (m_outermost) {
            // The session is taken out of the reader first, so the reader has no open session
            // while undo runs.
            std::unique_ptr<Session> session = std::move(m_reader.m_session);
            if (!m_completed)
                session->undo();
        }
    }
    SessionScope(const SessionScope &) = delete;
    SessionScope &operator=(const SessionScope &) = delete;

    void complete()
    {
        // finish may throw, from a Loaded method for example. m_completed is then still false and
        // the destructor undoes the read.
        if (m_outermost)
            m_reader.m_session->finish();
        m_completed = true;
    }

private:
    TReader &m_reader;
    bool m_outermost;
    bool m_completed = false;
};

// The entry being read: its value is what the value functions read, its name what
// DefineProperty matches. Entries nest (the items of a collection).
class TReader::EntryScope
{
public:
    EntryScope(TReader &reader, const StreamProperty &entry)
        : m_reader(reader)
        , m_propName(reader.m_propName)
        , m_handled(reader.m_handled)
        , m_line(reader.m_line)
        , m_depth(reader.m_values.size())
    {
        // Overwrites the state of the enclosing entry, which the initializers above have saved and
        // the destructor puts back.
        reader.m_propName = entry.name;
        reader.m_handled = false;
        // An entry without a line of its own keeps the surrounding one.
        if (entry.line > 0)
            reader.m_line = entry.line;
        // A single value is treated as a sequence of one. The frame points into `entry`, which
        // must therefore outlive this scope. The final false tells ReadListEnd that this frame is
        // not a list it may close.
        reader.m_values.push_back({&entry.value, 1, 0, false});
    }
    ~EntryScope()
    {
        // Also drops frames that a failed read left behind, such as a list that was begun and not
        // ended.
        m_reader.m_values.resize(m_depth);
        m_reader.m_propName = m_propName;
        m_reader.m_handled = m_handled;
        m_reader.m_line = m_line;
    }
    EntryScope(const EntryScope &) = delete;
    EntryScope &operator=(const EntryScope &) = delete;

private:
    TReader &m_reader;
    QString m_propName;
    bool m_handled;
    int m_line;
    size_t m_depth;
};

TReader::TReader(TStream *stream)
    : TFiler(stream)
{ }

TReader::~TReader()
{
    if (m_source)
        m_source->finish();
}

ComponentSource &TReader::source()
{
    // Without an earlier ReadSignature the data is taken to be binary.
    if (!m_source)
        m_source = std::make_unique<BinaryComponentSource>(m_stream);
    return *m_source;
}

void TReader::ReadSignature()
{
    // The format is tested first because it decides the source; both text formats share one.
    switch (TestStreamFormat(m_stream)) {
    case sofBinary:
        m_source = std::make_unique<BinaryComponentSource>(m_stream);
        break;
    case sofText:
    case sofUTF8Text:
        m_source = std::make_unique<TextComponentSource>(m_stream);
        break;
    default:
        throw EInvalidImage(text(kInvalidStreamFormat));
    }
    m_source->readSignature();
}

void TReader::fail(const QString &message) const
{
    throw EReadError(onLine(message, m_line));
}

void TReader::invalidValue() const
{
    // Cites m_propName, so it must name the entry being read when a value function fails.
    fail(text(kInvalidPropertyValue).arg(cited(m_propName)));
}

TComponent *TReader::ReadRootComponent(TComponent *root)
{
    // Comes before the session opens: a bad signature has nothing to undo.
    ReadSignature();
    SessionScope scope(*this);
    const StreamObjectHead head = source().readHead();
    m_line = head.line;
    if (!root)
        root = createComponent(head.className);
    SetRoot(root);
    // The root is marked as loading before it gets its name, so code that reacts to the naming can
    // see that state.
    beginLoading(root);
    // A root in design state does not take the name from the stream here.
    if (!root->ComponentState().contains(csDesigning)) {
        QString name = uniqueRootName(head.name, root);
        atLine(head.line, [&] { nameRead(root, name); });
    }
    root->ReadState(this);
    // csReading ends with the component's own data, while csLoading is left set.
    root->m_state.exclude(csReading);
    // Resolving and Loaded happen here, so this call can still throw and undo the whole read.
    scope.complete();
    return root;
}

TComponent *TReader::ReadComponent(TComponent *component)
{
    SessionScope scope(*this);
    const StreamObjectHead head = source().readHead();
    m_line = head.line;
    // An inherited component already exists and is looked up by name; any other is created from
    // its class.
    if (!component) {
        component = head.flags.contains(ffInherited) ? findAncestor(head.name)
                                                     : createComponent(head.className);
    }
    // Must come before ReadState, since ReadData decides by csInline whether the component becomes
    // the root for its children.
    if (head.flags.contains(ffInline))
        component->SetInline(true);
    beginLoading(component);
    if (!head.flags.contains(ffInherited) && component->Name() != head.name) {
        QString name = head.name;
        atLine(head.line, [&] { nameRead(component, name); });
    }
    // After the naming, because the field is found by the component's name, and before ReadState,
    // so the field is already set while the contents are read.
    atLine(head.line, [&] { bindField(component); });
    component->ReadState(this);
    component->m_state.exclude(csReading);
    // m_parent is the enclosing parent again at this point, as ReadData restores it after the
    // children.
    if (head.flags.contains(ffChildPos) && m_parent)
        m_parent->SetChildOrder(component, int(head.childPos));
    scope.complete();
    return component;
}

void TReader::ReadData(TComponent *instance)
{
    while (!source().endOfProperties())
        ReadProperty(instance);
    source().readPropertiesEnd();
    // Reading the children changes these four. They are put back below, so that the next sibling
    // is read with the settings of its own level.
    TComponent *const owner = m_owner;
    TComponent *const parent = m_parent;
    TComponent *const root = m_root;
    TComponent *const lookupRoot = m_lookupRoot;
    // The components of an inline frame name its handlers and refer to one another as the
    // frame's own; the frame's properties are still the form's.
    if (instance != m_root && instance->ComponentState().contains(csInline))
        SetRoot(instance);
    m_parent = instance->GetChildParent();
    m_owner = instance->GetChildOwner();
    // The fallback is the current root, which is the inline frame itself if it has just become the
    // root.
    if (!m_owner)
        m_owner = m_root;
    // Each child runs through ReadComponent and can come back here for its own children, so the
    // depth of the tree is the depth of the recursion.
    while (!source().endOfChildren())
        ReadComponent(nullptr);
    source().readChildrenEnd();
    m_owner = owner;
    m_parent = parent;
    m_root = root;
    m_lookupRoot = lookupRoot;
}

TComponent *TReader::createComponent(const QString &className)
{
    const ClassInfo *cls = FindComponentClass(className);
    // FindComponentClass throws for an unknown class, so `cls` needs no null check.
    if (!cls->canCreateComponent())
        fail(text(kNotComponentClass).arg(cited(className)));
    TComponent *component = atLine(m_line, [&] { return cls->create(m_owner); });
    // Noted at once, so that any later failure in the read frees it. A session must be open.
    m_session->created.push_back(component->weakRef());
    return component;
}

TComponent *TReader::findAncestor(const QString &name) const
{
    // The current owner is searched first, then the root.
    TComponent *found = m_owner ? m_owner->FindComponent(name) : nullptr;
    if (!found && m_root)
        found = m_root->FindComponent(name);
    if (!found)
        fail(text(kAncestorNotFound).arg(cited(name)));
    return found;
}

void TReader::beginLoading(TComponent *component)
{
    // A component already loading is not added again, so its Loaded is not called twice for one
    // session.
    if (!component->ComponentState().contains(csLoading))
        m_session->loaded.push_back(component->weakRef());
    component->m_state.include(csLoading);
    component->m_state.include(csReading);
}

// A published field of the owner named like the component refers to it.
void TReader::bindField(TComponent *component)
{
    TComponent *owner = component->Owner();
    // Without an owner or a name there is nothing to look up, and the component stays unbound.
    const FieldInfo *field
        = owner && !component->Name().isEmpty() ? owner->FieldAddress(component->Name()) : nullptr;
    if (!field)
        return;
    field->set(owner, component);
    // Recorded so that undo can clear the field before the component is freed.
    m_session->fields.push_back({owner->weakRef(), field});
}

// A root named like another top-level component the resolvers know, or like another component of
// its owner (a second frame of one class made at run time), gets "_1", "_2" …
QString TReader::uniqueRootName(const QString &name, TComponent *root) const
{
    QString unique = name;
    // An empty name skips the loop and stays empty.
    for (int i = 1; !unique.isEmpty(); ++i) {
        // The root itself does not count as a namesake. If the resolvers know no other one, the
        // owner's components are checked too.
        TComponent *namesake = FindGlobalComponent(unique);
        if ((!namesake || namesake == root) && root->Owner()) {
            namesake = root->Owner()->FindComponent(unique);
        }
        if (!namesake || namesake == root)
            break;
        // The number is added to the original name: with Form1 and Form1_1 taken, the next try is
        // Form1_2 and not Form1_1_2.
        unique = QStringLiteral("%1_%2").arg(name, QString::number(i));
    }
    return unique;
}

const ClassInfo *TReader::FindComponentClass(const QString &className)
{
    // Classes of the root's published fields come first, so they are found even if they are not
    // registered.
    if (m_root) {
        for (const FieldInfo *field : m_root->ClassType()->fields()) {
            if (field->fieldClass()->nameIs(className))
                return field->fieldClass();
        }
    }
    const ClassInfo *cls = GetClass(className);
    // The handler is asked when both lookups failed. If it leaves `cls` null, the read fails.
    if (!cls && OnFindComponentClass)
        OnFindComponentClass(this, className, cls);
    if (!cls)
        throw EClassNotFound(onLine(text(kClassNotFound).arg(cited(className)), m_line));
    return cls;
}

bool TReader::Error(const QString &message)
{
    // Without a handler the answer is false, and readEntry throws the error on.
    bool handled = false;
    if (OnError)
        OnError(this, message, handled);
    return handled;
}

QString TReader::formCited() const
{
    if (!m_root)
        return QString();
    return cited(m_root->Name().isEmpty() ? m_root->ClassName() : m_root->Name());
}

// The component library's refusal (an English text logs compare) becomes the reader's own.
void TReader::nameRead(TComponent *component, QString &name)
{
    try {
        // `name` is passed by reference, so the messages below cite the name a handler may have
        // put in.
        SetName(component, name);
    } catch (EComponentError &e) {
        // A name that is no identifier gets the message about invalid names. Any other refusal,
        // including one of an empty name, is reported as a duplicate.
        if (!name.isEmpty() && !IsValidIdent(name))
            e.setMessage(
                text(kInvalidComponentName).arg(cited(component->ClassName()), formCited()));
        else
            e.setMessage(text(kDuplicateComponent).arg(formCited(), cited(name)));
        throw;
    }
}

template<class Call> void TReader::readDefined(Call &&call)
{
    // When the call throws, m_inDefined stays true on purpose: readEntry uses it to see that a
    // property's own reader failed, and then resets it. The saved value serves nested entries.
    const bool outer = m_inDefined;
    m_inDefined = true;
    call();
    m_inDefined = outer;
}

void TReader::SetName(TComponent *component, QString &name)
{
    // The handler runs first and may change the name that is set.
    if (OnSetName)
        OnSetName(this, component, name);
    component->SetName(name);
}

void TReader::ReadProperty(TPersistent *instance)
{
    const StreamProperty entry = source().readProperty();
    // Opens a session if none is open, so a property read on its own also gets its references
    // resolved.
    SessionScope scope(*this);
    readEntry(instance, entry);
    scope.complete();
}

void TReader::readEntry(TPersistent *instance, const StreamProperty &entry)
{
    // Declared outside the try block, so the entry's line is still in force when the exception is
    // handled.
    EntryScope scope(*this, entry);
    try {
        readPath(instance, entry.name);
    } catch (Exception &e) {
        // Data a property's own reader refused: its text is the library's, not the reader's.
        if (m_inDefined && !hasLine(e.message())) {
            // An object that is not a component, such as a collection item, is left out of the
            // message.
            auto *component = dynamic_cast<TComponent *>(instance);
            const QString named = component ? cited(component->Name()) : QString();
            e.setMessage(
                text(kInvalidPropertyData)
                    .arg(cited(entry.name),
                        named.isEmpty() ? QString() : text(kOfComponent).arg(named), formCited()));
        }
        // Cleared so that an enclosing entry does not take this failure for one of its own
        // property readers.
        m_inDefined = false;
        addLine(e, m_line);
        // A handled error skips this property alone. The entry had been taken from the source
        // completely, so the next one can be read as usual.
        if (!Error(e.message()))
            throw;
    }
}

// Walks the class-typed properties of a path to the object that holds its last part. A part the
// object does not publish goes to its DefineProperties (the last part only), then to
// ReadUnknownProperty.
void TReader::readPath(TPersistent *instance, const QString &path)
{
    // For "Font.Name" the loop runs once and moves to the Font object, and "Name" is then read on
    // that.
    const QStringList steps = path.split(u'.');
    TPersistent *target = instance;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        const PropInfo *prop = target->ClassType()->findProperty(steps.at(i));
        TObject *next = prop && prop->kind() == tkClass && prop->isReadable()
            ? prop->get<TObject *>(target)
            : nullptr;
        // The object must exist already; the reader does not create it.
        if (!next || !next->InheritsFrom(TPersistent::classInfo())) {
            // Passes on the rest of the path from the part that failed: if B is not found in
            // "A.B.C", the name is "B.C".
            m_propName = steps.mid(i).join(u'.');
            if (!ReadUnknownProperty(target, m_propName))
                fail(text(kUnknownProperty).arg(cited(path)));
            return;
        }
        target = static_cast<TPersistent *>(next);
    }
    // Set before DefineProperties runs, since DefineProperty compares its names with this one.
    m_propName = steps.last();
    // A published property wins over a defined one of the same name.
    if (const PropInfo *prop = target->ClassType()->findProperty(m_propName)) {
        ReadPropValue(target, prop);
        return;
    }
    target->DefineProperties(this);
    if (!m_handled && !ReadUnknownProperty(target, m_propName))
        fail(text(kUnknownProperty).arg(cited(path)));
}

void TReader::ReadPropValue(TPersistent *instance, const PropInfo *prop)
{
    // The choice follows the type the property stores. Enumerations, sets, characters and integers
    // all travel as int64 and are told apart in readOrdinal; what matches none of the tests is
    // taken as an interface.
    if (prop->holds<std::int64_t>())
        readOrdinal(instance, prop);
    else if (prop->holds<double>())
        prop->set<double>(instance, ReadFloat());
    else if (prop->holds<Currency>())
        prop->set<Currency>(instance, ReadCurrency());
    else if (prop->holds<QString>())
        prop->set<QString>(instance, ReadString());
    else if (prop->holds<Variant>())
        prop->set<Variant>(instance, ReadVariant());
    else if (prop->holds<TObject *>())
        readObject(instance, prop);
    else if (prop->holds<TMethod>())
        readMethod(instance, prop);
    else
        readInterface(instance, prop);
}

void TReader::readOrdinal(TPersistent *instance, const PropInfo *prop)
{
    const TypeInfo *type = prop->typeInfo();
    std::int64_t value = 0;
    switch (type->kind()) {
    case tkEnumeration:
        // A negative result means the type has no such member.
        value = GetEnumValue(type, ReadIdent());
        if (value < 0)
            invalidValue();
        break;
    case tkBool:
        value = ReadBoolean() ? 1 : 0;
        break;
    case tkSet: {
        const StreamValue &set = takeValue();
        if (set.type != vaSet)
            invalidValue();
        // Each member sets the bit of its number: members 0 and 3 give 1 + 8 = 9. A repeated name
        // changes nothing, and an empty set gives 0. Numbers from 64 up do not fit.
        std::uint64_t bits = 0;
        for (const QString &name : set.names) {
            const int member = GetEnumValue(type->elementType(), name);
            if (member < 0 || member >= 64)
                invalidValue();
            bits |= std::uint64_t(1) << member;
        }
        value = std::int64_t(bits);
        break;
    }
    case tkChar:
    case tkWChar:
    case tkUChar:
        // A character may be written as a string of one or as its numeric code.
        value = peekValue().isString() ? ReadChar().unicode() : ReadInt64();
        break;
    default:
        value = peekValue().type == vaIdent ? readIntegerIdent(type) : ReadInt64();
        break;
    }
    // Reached after all checks, so a refused value leaves the property unchanged.
    prop->set<std::int64_t>(instance, value);
}

// An integer written by its name ("clBtnFace"): the names registered for the property's type.
std::int64_t TReader::readIntegerIdent(const TypeInfo *type)
{
    std::int64_t value = 0;
    if (!IdentToInt(type, ReadIdent(), value))
        invalidValue();
    return value;
}

// A collection is read into the object the property holds; a component property takes a
// reference by name, resolved when the read ends.
void TReader::readObject(TPersistent *instance, const PropInfo *prop)
{
    // Looks without taking, because each branch below takes the value in its own way.
    const StreamValue &value = peekValue();
    if (value.type == vaCollection) {
        // The items go into the existing collection; a null property is an error.
        TObject *object = prop->get<TObject *>(instance);
        if (!object || !object->InheritsFrom(TCollection::classInfo()))
            invalidValue();
        ReadCollection(static_cast<TCollection *>(object));
        return;
    }
    const ClassInfo *cls = prop->typeInfo()->classType();
    // Nil and names are accepted for component classes alone.
    if (!cls || !cls->inheritsFrom(TComponent::classInfo()))
        invalidValue();
    if (value.type == vaNil) {
        takeValue();
        // Otherwise a name given earlier in the same read would be resolved at the end and
        // overwrite the nil.
        dropReference(instance, prop);
        prop->set<TObject *>(instance, nullptr);
        return;
    }
    // The property keeps its old value until the session finishes, as the named component may come
    // later in the stream.
    addReference(instance, prop, ReadIdent());
}

void TReader::readMethod(TPersistent *instance, const PropInfo *prop)
{
    if (NextValue() == vaNil) {
        takeValue();
        prop->set<TMethod>(instance, TMethod());
        return;
    }
    // The method is looked up in the root, and the root also becomes the object it is called on.
    const void *code = FindMethod(m_root, ReadIdent());
    prop->set<TMethod>(instance, TMethod {code, static_cast<TObject *>(m_root)});
}

void TReader::readInterface(TPersistent *instance, const PropInfo *prop)
{
    if (NextValue() == vaNil) {
        takeValue();
        // As for a component property, nil must also cancel a name still waiting to be resolved.
        dropReference(instance, prop);
        prop->set<IInterfacePtr>(instance, IInterfacePtr());
        return;
    }
    addReference(instance, prop, ReadIdent());
}

// A property set again during the read forgets the reference it was given before.
void TReader::dropReference(TPersistent *instance, const PropInfo *prop)
{
    std::erase_if(m_session->references, [&](const PendingReference &reference) {
        // Both must match, as one object can have several references waiting.
        return reference.instance.get() == instance && reference.prop == prop;
    });
}

void TReader::addReference(TPersistent *instance, const PropInfo *prop, const QString &name)
{
    dropReference(instance, prop);
    // The lookup root and the line are stored now because both will have changed when the name is
    // resolved.
    m_session->references.push_back({instance->weakRef(), prop,
        m_lookupRoot ? m_lookupRoot->weakRef() : WeakObjectRef(), name, m_line});
}

const void *TReader::FindMethod(TComponent *root, const QString &methodName)
{
    const void *address = root ? root->MethodAddress(methodName) : nullptr;
    bool error = address == nullptr;
    // The handler also runs for a method that was found, and what it leaves in `error` decides: it
    // can supply an address or reject one.
    if (OnFindMethod)
        OnFindMethod(this, methodName, address, error);
    if (error)
        fail(text(kMethodNotFound).arg(cited(methodName)));
    return address;
}

bool TReader::ReadUnknownProperty(TPersistent *, const QString &)
{
    // False means the property was not dealt with, and readPath turns that into an error. An
    // override that returns true lets the read go on.
    return false;
}

void TReader::DefineProperty(
    const QString &name, const TReaderProc &readData, const TWriterProc &, bool)
{
    // DefineProperties offers its names one after another. The first that matches the current
    // entry, ignoring case, takes it, and later ones are passed over. Without a value frame no
    // entry is being read.
    if (m_handled || name.compare(m_propName, Qt::CaseInsensitive) != 0 || m_values.empty())
        return;
    // Set even without a reader procedure: the property is then known and its value is skipped.
    m_handled = true;
    if (readData)
        readDefined([&] { readData(this); });
}

void TReader::DefineBinaryProperty(
    const QString &name, const TStreamProc &readData, const TStreamProc &, bool)
{
    if (m_handled || name.compare(m_propName, Qt::CaseInsensitive) != 0 || m_values.empty())
        return;
    m_handled = true;
    // The value is checked before the procedure is considered, so data that is not binary fails in
    // either case.
    const StreamValue &value = takeValue();
    if (value.type != vaBinary)
        invalidValue();
    // This stream lives for the call alone; the procedure must not keep its address.
    TMemoryStream data(value.bytes);
    if (readData)
        readDefined([&] { readData(&data); });
}

const StreamValue &TReader::peekValue()
{
    // Guards the access below: reading past the last value is reported as an invalid value.
    if (m_values.empty() || m_values.back().index >= m_values.back().count)
        invalidValue();
    const ValueFrame &frame = m_values.back();
    return frame.values[frame.index];
}

const StreamValue &TReader::takeValue()
{
    // The reference points into the entry and not into the frame, so it stays valid when frames
    // are pushed or popped, until the entry itself ends.
    const StreamValue &value = peekValue();
    ++m_values.back().index;
    return value;
}

TValueType TReader::NextValue()
{
    return peekValue().type;
}

bool TReader::EndOfList()
{
    // Outside an entry, the list meant is the component's own property list in the source.
    if (m_values.empty())
        return source().endOfProperties();
    return m_values.back().index >= m_values.back().count;
}

void TReader::ReadListBegin()
{
    // The list counts as one value of the outer frame, so after ReadListEnd reading goes on behind
    // it.
    const StreamValue &list = takeValue();
    if (list.type != vaList)
        invalidValue();
    m_values.push_back({list.items.data(), list.items.size(), 0, true});
}

void TReader::ReadListEnd()
{
    // The counterpart of EndOfList outside an entry: it consumes the end of the property list.
    if (m_values.empty()) {
        source().readPropertiesEnd();
        return;
    }
    const ValueFrame &frame = m_values.back();
    // The list must be read to its end: after two of three items this is an error. The frame of an
    // entry itself cannot be closed here.
    if (!frame.list || frame.index < frame.count)
        fail(text(kListEndExpected));
    m_values.pop_back();
}

int TReader::ReadInteger()
{
    const std::int64_t value = ReadInt64();
    // Checked before the cast, so 3000000000 is refused and not cut down to 32 bits.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        invalidValue();
    return int(value);
}

std::int64_t TReader::ReadInt64()
{
    const StreamValue &value = takeValue();
    if (!value.isInteger())
        invalidValue();
    return value.integer;
}

double TReader::ReadFloat()
{
    const StreamValue &value = takeValue();
    if (!value.isNumber())
        invalidValue();
    return value.toDouble();
}

Currency TReader::ReadCurrency()
{
    const StreamValue &value = takeValue();
    Currency result;
    if (!value.isNumber() || !value.toCurrency(result))
        invalidValue();
    return result;
}

QString TReader::ReadString()
{
    const StreamValue &value = takeValue();
    if (!value.isString())
        invalidValue();
    return value.text;
}

QString TReader::ReadIdent()
{
    const StreamValue &value = takeValue();
    // Values the stream stores as keywords turn back into their names, so an enumeration with a
    // member called "True", for example, can still be read by name.
    switch (value.type) {
    case vaIdent:
        return value.text;
    case vaFalse:
        return QStringLiteral("False");
    case vaTrue:
        return QStringLiteral("True");
    case vaNil:
        return QStringLiteral("nil");
    case vaNull:
        return QStringLiteral("Null");
    default:
        invalidValue();
    }
}

bool TReader::ReadBoolean()
{
    const StreamValue &value = takeValue();
    // Numbers are not accepted in place of True and False.
    if (value.type != vaTrue && value.type != vaFalse)
        invalidValue();
    return value.type == vaTrue;
}

QChar TReader::ReadChar()
{
    const QString text = ReadString();
    // Counts UTF-16 units, so an empty string is refused, and so is a character that needs a
    // surrogate pair.
    if (text.size() != 1)
        invalidValue();
    return text.front();
}

namespace {

// `valid` can be cleared here but is not set again, so one unusable item deep in a list spoils the
// whole result. The caller must start it as true.
Variant variantOf(const StreamValue &value, bool &valid)
{
    switch (value.type) {
    case vaNil:
        // Nil gives an empty variant, which is kept apart from the null variant made for Null.
        return Variant();
    case vaNull:
        return Variant::null();
    case vaFalse:
    case vaTrue:
        return Variant(value.type == vaTrue);
    case vaInt8:
    case vaInt16:
    case vaInt32:
        return Variant(int(value.integer));
    case vaInt64:
        return Variant(static_cast<long long>(value.integer));
    case vaQWord:
        // The stored bits are read as unsigned again: -1 becomes 18446744073709551615.
        return Variant(static_cast<unsigned long long>(value.integer));
    case vaExtended:
        return Variant(value.number);
    case vaSingle:
        return Variant(float(value.number));
    case vaCurrency:
        return Variant(Currency::fromRaw(value.integer));
    case vaDate:
        return Variant::fromDateTime(value.number);
    case vaList: {
        std::vector<Variant> items;
        // Nested lists become arrays within arrays through the recursion.
        for (const StreamValue &item : value.items)
            items.push_back(variantOf(item, valid));
        return VarArrayOf(items);
    }
    default:
        // The string kinds are recognised here together; anything else has no variant form.
        if (value.isString())
            return Variant(value.text);
        valid = false;
        return Variant();
    }
}

} // namespace

Variant TReader::ReadVariant()
{
    bool valid = true;
    // A list is taken as a single value, whatever it contains.
    const Variant result = variantOf(takeValue(), valid);
    if (!valid)
        invalidValue();
    return result;
}

// The items of a non-empty collection value replace those of the collection; an empty one
// leaves them.
void TReader::ReadCollection(TCollection *collection)
{
    const StreamValue &value = takeValue();
    if (value.type != vaCollection)
        invalidValue();
    // Every BeginUpdate needs its EndUpdate, so the handler below ends the update before it passes
    // the exception on.
    collection->BeginUpdate();
    try {
        if (!value.collection.empty())
            collection->Clear();
        for (const StreamItem &item : value.collection) {
            TCollectionItem *added = collection->Add();
            // The item's properties are entries of their own, nested in the current one, so
            // OnError can skip one bad property and keep the item.
            for (const StreamProperty &entry : item.properties)
                readEntry(added, entry);
        }
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

StreamValue TReader::ReadStreamValue()
{
    // Returns a copy, which the caller may keep after the entry has ended.
    return takeValue();
}

void TReader::SkipValue()
{
    // Skips the value with all it contains, since a list or collection counts as one.
    takeValue();
}

} // namespace kiv
