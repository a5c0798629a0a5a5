#pragma once

#include "platform/classes/fieldinfo.h"
#include "platform/classes/propinfo.h"
#include "platform/classes/typeinfo.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kiv {

class MethodInfo;
class TCollection;
class TCollectionItem;
class TComponent;
class TObject;
struct InterfaceId;
struct TMessage;

// The run-time class: name, parent, factory, and the published members and interface table.
//
// Each class owns one ClassInfo (see KIV_CLASS). Its members are described lazily: the first
// question about properties, methods, fields, interfaces or messages runs the class's describe
// function (after its parent's), so a class answers the same whether or not it was registered.
// Property, method and field lookups ignore case (Unicode folding) and see ancestors.
class ClassInfo
{
public:
    struct Factories
    {
        TObject *(*plain)() = nullptr;
        TObject *(*withOwner)(TComponent *) = nullptr;
        TObject *(*withCollection)(TCollection *) = nullptr;
    };
    using Describe = void (*)(ClassInfo &);
    using InterfaceCast = void *(*)(TObject *);
    using MessageHandler = void (*)(TObject *, TMessage &);
    struct InterfaceEntry
    {
        const InterfaceId *id;
        InterfaceCast cast;
    };
    struct MethodEntry
    {
        QString name;
        const MethodInfo *method;
        const ClassInfo *declaringClass;
    };

    ClassInfo(const QString &name, const ClassInfo *parent, Factories factories, Describe describe);
    ClassInfo(const ClassInfo &) = delete;
    ClassInfo &operator=(const ClassInfo &) = delete;
    ~ClassInfo();

    const QString &name() const { return m_name; }
    const ClassInfo *parent() const { return m_parent; }
    // True for the class itself and every descendant.
    bool inheritsFrom(const ClassInfo *ancestor) const;
    bool nameIs(const QString &name) const;
    // The class as a type (kind tkClass), for class-typed properties and parameters.
    const TypeInfo *typeInfo() const;

    // Two-phase creation: the constructor, then Init and AfterConstruction. Each raises
    // EInvalidOperation when the class has no constructor of that shape (abstract classes).
    bool canCreateComponent() const { return m_factories.withOwner != nullptr; }
    bool canCreateItem() const { return m_factories.withCollection != nullptr; }
    bool canCreateObject() const { return m_factories.plain != nullptr; }
    TComponent *create(TComponent *owner) const;
    TCollectionItem *createItem(TCollection *collection) const;
    TObject *createObject() const;

    // Published properties, ancestors first, each class's in declaration order.
    const std::vector<const PropInfo *> &properties() const;
    const PropInfo *findProperty(const QString &name) const;
    // Published methods of the class and its ancestors.
    const std::vector<MethodEntry> &methods() const;
    const MethodInfo *methodAddress(const QString &name) const;
    // The published name of a method entry ("" when the class does not publish it).
    QString methodName(const void *code) const;
    const std::vector<const FieldInfo *> &fields() const;
    const FieldInfo *findField(const QString &name) const;
    // The interface table: the class's own entries first, then its ancestors'.
    const std::vector<InterfaceEntry> &interfaces() const;
    // The instance seen as the interface, or nullptr. Typed ids compare by identity; an id
    // without a name (a query by GUID text) compares the GUID text and answers the first match.
    void *findInterface(const InterfaceId &id, TObject *instance) const;
    MessageHandler findMessageHandler(std::uint32_t message) const;

    // Used while the class describes itself (ClassBuilder).
    PropInfo &addProperty(PropInfo info);
    // A copy of the inherited property, kept at its inherited position, to change its default or
    // stored test.
    PropInfo &redeclareProperty(const QString &name);
    void addMethod(const QString &name, const MethodInfo *method);
    void addField(FieldInfo field);
    void addInterface(const InterfaceId &id, InterfaceCast cast);
    void addMessageHandler(std::uint32_t message, MessageHandler handler);

private:
    struct Members;
    enum class State { Undescribed, Describing, Described };

    Members &members() const;
    void finishDescription() const;

    QString m_name;
    const ClassInfo *m_parent;
    Factories m_factories;
    Describe m_describe;
    mutable State m_state = State::Undescribed;
    mutable std::unique_ptr<Members> m_members;
    mutable std::unique_ptr<TypeInfo> m_typeInfo;
};

} // namespace kiv
