/*
 * Answers questions about a class from tables that are built on the first question and kept.
 * Lookups go through members, which completes the parent, runs the describe function to collect
 * the class's own declarations, and then merges them with the parent's finished tables. The add
 * functions write only to the own lists, so they work only while a description is running.
 * Creation by factory and the ancestry test use no tables and do not start a description.
 */
#include "platform/classes/classinfo.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tcollectionitem.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/interface.h"
#include "platform/core/strutils.h"

#include <deque>

namespace kiv {

// The own lists hold what the describe function declared; the lists and indexes beside them also
// include the ancestors and are filled once by finishDescription.
struct ClassInfo::Members
{
    // A deque, because its elements stay put as more are appended: PropBuilder keeps a reference
    // to an entry, and the merged tables of this class and its descendants keep pointers.
    std::deque<PropInfo> ownProperties;
    std::vector<const PropInfo *> properties;
    QHash<QString, const PropInfo *> propertyIndex;

    std::vector<MethodEntry> ownMethods;
    std::vector<MethodEntry> methods;
    QHash<QString, const MethodInfo *> methodIndex;

    std::deque<FieldInfo> ownFields;
    std::vector<const FieldInfo *> fields;
    QHash<QString, const FieldInfo *> fieldIndex;

    std::vector<InterfaceEntry> ownInterfaces;
    std::vector<InterfaceEntry> interfaces;

    // Own handlers only; findMessageHandler walks the ancestors instead of using a merged table.
    std::unordered_map<std::uint32_t, MessageHandler> messageHandlers;

    void addProperties(const Members &inherited, const ClassInfo *declaringClass);
    void addMethods(const Members &inherited);
    void addFields(const Members &inherited, const ClassInfo *declaringClass);
    void addInterfaces(const Members &inherited);
};

namespace {

QString nameKey(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

// A property's index equals its position in properties. If the parent has A at 0 and B at 1, and
// this class declares B and C, the new B takes over slot 1 and C gets 2, so inherited positions
// hold in every descendant.
void ClassInfo::Members::addProperties(const Members &inherited, const ClassInfo *declaringClass)
{
    properties = inherited.properties;
    propertyIndex = inherited.propertyIndex;
    for (PropInfo &info : ownProperties) {
        info.setDeclaringClass(declaringClass);
        const QString key = nameKey(info.name());
        if (const PropInfo *hidden = propertyIndex.value(key)) {
            info.setIndex(hidden->index());
            properties[size_t(hidden->index())] = &info;
        } else {
            info.setIndex(int(properties.size()));
            properties.push_back(&info);
        }
        propertyIndex.insert(key, &info);
    }
}

// Own methods first, so that a lookup by entry finds the most derived name.
void ClassInfo::Members::addMethods(const Members &inherited)
{
    methods = ownMethods;
    // An inherited method of the same name stays in this list; only the name index below lets the
    // own one replace it.
    methods.insert(methods.end(), inherited.methods.begin(), inherited.methods.end());
    methodIndex = inherited.methodIndex;
    for (const MethodEntry &entry : ownMethods)
        methodIndex.insert(nameKey(entry.name), entry.method);
}

void ClassInfo::Members::addFields(const Members &inherited, const ClassInfo *declaringClass)
{
    fields = inherited.fields;
    fieldIndex = inherited.fieldIndex;
    for (FieldInfo &field : ownFields) {
        field.setDeclaringClass(declaringClass);
        // Unlike a property, a field with an inherited name gets a place of its own, and only the
        // lookup by name moves to it.
        fields.push_back(&field);
        fieldIndex.insert(nameKey(field.name()), &field);
    }
}

// Own entries first: a query by GUID text answers the first match in table order.
void ClassInfo::Members::addInterfaces(const Members &inherited)
{
    interfaces = ownInterfaces;
    interfaces.insert(interfaces.end(), inherited.interfaces.begin(), inherited.interfaces.end());
}

namespace {

[[noreturn]] void cannotCreate(const QString &className)
{
    throw EInvalidOperation(classesmsg::text(classesmsg::kAbstractClass).arg(className));
}

} // namespace

ClassInfo::ClassInfo(
    const QString &name, const ClassInfo *parent, Factories factories, Describe describe)
    : m_name(name)
    , m_parent(parent)
    , m_factories(factories)
    , m_describe(describe)
{ }

// Defined here because destroying the unique_ptr needs the complete Members type, which the header
// only declares.
ClassInfo::~ClassInfo() = default;

bool ClassInfo::inheritsFrom(const ClassInfo *ancestor) const
{
    for (const ClassInfo *cls = this; cls; cls = cls->m_parent) {
        if (cls == ancestor)
            return true;
    }
    return false;
}

bool ClassInfo::nameIs(const QString &name) const
{
    return AnsiSameText(m_name, name);
}

const TypeInfo *ClassInfo::typeInfo() const
{
    // Built once and kept, so repeated calls return the same pointer for as long as the class info
    // lives.
    if (!m_typeInfo)
        m_typeInfo = std::make_unique<TypeInfo>(TypeInfo::forClass(m_name, this));
    return m_typeInfo.get();
}

TComponent *ClassInfo::create(TComponent *owner) const
{
    if (!m_factories.withOwner)
        cannotCreate(m_name);
    TObject *object = m_factories.withOwner(owner);
    // Runs after the factory has returned, when the constructors of the whole class chain are
    // done.
    object->finishConstruction();
    return static_cast<TComponent *>(object);
}

TCollectionItem *ClassInfo::createItem(TCollection *collection) const
{
    if (!m_factories.withCollection)
        cannotCreate(m_name);
    TObject *object = m_factories.withCollection(collection);
    object->finishConstruction();
    return static_cast<TCollectionItem *>(object);
}

TObject *ClassInfo::createObject() const
{
    if (!m_factories.plain)
        cannotCreate(m_name);
    TObject *object = m_factories.plain();
    object->finishConstruction();
    return object;
}

// The state changes to Describing before any work, so a nested call during the description returns
// the tables as they are instead of starting again. The merged tables are still empty at that
// point.
ClassInfo::Members &ClassInfo::members() const
{
    if (m_state == State::Undescribed) {
        m_state = State::Describing;
        m_members = std::make_unique<Members>();
        // The parent comes first because finishDescription reads its m_members directly and needs
        // them complete.
        if (m_parent)
            m_parent->members();
        // The instance is a non-const static of its class (KIV_CLASS); describing it is the
        // lazy completion of that object.
        if (m_describe)
            m_describe(const_cast<ClassInfo &>(*this));
        finishDescription();
        m_state = State::Described;
    }
    return *m_members;
}

// The class's own members placed after (or, when redeclared, over) its parent's.
void ClassInfo::finishDescription() const
{
    static const Members none;
    // A root class merges with an empty set, so the steps below need no case for a missing parent.
    const Members &inherited = m_parent ? *m_parent->m_members : none;
    m_members->addProperties(inherited, this);
    m_members->addMethods(inherited);
    m_members->addFields(inherited, this);
    m_members->addInterfaces(inherited);
}

const std::vector<const PropInfo *> &ClassInfo::properties() const
{
    return members().properties;
}

const PropInfo *ClassInfo::findProperty(const QString &name) const
{
    return members().propertyIndex.value(nameKey(name));
}

const std::vector<ClassInfo::MethodEntry> &ClassInfo::methods() const
{
    return members().methods;
}

const MethodInfo *ClassInfo::methodAddress(const QString &name) const
{
    return members().methodIndex.value(nameKey(name));
}

// Here code is the address of a MethodInfo, compared by identity. With own entries first, a method
// published again under another name answers with the most derived name.
QString ClassInfo::methodName(const void *code) const
{
    for (const MethodEntry &entry : members().methods) {
        if (entry.method == code)
            return entry.name;
    }
    return {};
}

const std::vector<const FieldInfo *> &ClassInfo::fields() const
{
    return members().fields;
}

const FieldInfo *ClassInfo::findField(const QString &name) const
{
    return members().fieldIndex.value(nameKey(name));
}

const std::vector<ClassInfo::InterfaceEntry> &ClassInfo::interfaces() const
{
    return members().interfaces;
}

void *ClassInfo::findInterface(const InterfaceId &id, TObject *instance) const
{
    const bool byGuid = id.name == nullptr;
    for (const InterfaceEntry &entry : members().interfaces) {
        // The first match decides, even when its cast returns nullptr, as it can for an interface
        // answered by a held object; later entries are not tried.
        if (entry.id == &id || (byGuid && qstricmp(entry.id->guid, id.guid) == 0))
            return entry.cast(instance);
    }
    return nullptr;
}

// The nearest class that handles the message wins. Each class visited is described if it was not
// yet.
ClassInfo::MessageHandler ClassInfo::findMessageHandler(std::uint32_t message) const
{
    for (const ClassInfo *cls = this; cls; cls = cls->m_parent) {
        const auto &handlers = cls->members().messageHandlers;
        if (const auto it = handlers.find(message); it != handlers.end())
            return it->second;
    }
    return nullptr;
}

// The reference stays valid while further properties are added, so the builder can still set the
// default or stored test.
PropInfo &ClassInfo::addProperty(PropInfo info)
{
    return m_members->ownProperties.emplace_back(std::move(info));
}

// Works on a copy, so the ancestor keeps its own default and stored test. Since the name is
// unchanged, addProperties later puts the copy in the inherited slot.
PropInfo &ClassInfo::redeclareProperty(const QString &name)
{
    const PropInfo *inherited = m_parent ? m_parent->findProperty(name) : nullptr;
    if (!inherited)
        throw EPropertyError(classesmsg::text(classesmsg::kUnknownProperty).arg(name));
    return addProperty(*inherited);
}

void ClassInfo::addMethod(const QString &name, const MethodInfo *method)
{
    m_members->ownMethods.push_back({name, method, this});
}

void ClassInfo::addField(FieldInfo field)
{
    m_members->ownFields.emplace_back(std::move(field));
}

void ClassInfo::addInterface(const InterfaceId &id, InterfaceCast cast)
{
    // Keeps the address of the id, which must therefore outlive this class info; findInterface
    // compares that address.
    m_members->ownInterfaces.push_back({&id, cast});
}

void ClassInfo::addMessageHandler(std::uint32_t message, MessageHandler handler)
{
    m_members->messageHandlers[message] = handler;
}

} // namespace kiv
