/*
 * Turns a component tree into head, property and child calls on a sink that produces the binary or
 * the text form. Each property value is first built as a StreamValue, and emitProperty then sends
 * it either to the sink or to the collection item being gathered. Custom data takes a detour:
 * DefineProperty opens a DefinitionScope, the callback's Write calls land in writeValue, and the
 * finished value goes out through emitProperty. The property path, the collecting target, the open
 * lists and the two roots are writer-wide state, so code that changes them for a nested object has
 * to put them back afterwards.
 */
#include "platform/classes/twriter.h"

#include "platform/classes/binarycomponentsink.h"
#include "platform/classes/integerconsts.h"
#include "platform/classes/interfacecomponentreference.h"
#include "platform/classes/rtti.h"
#include "platform/classes/streamingmessages.h"
#include "platform/classes/tcollection.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/textcomponentsink.h"
#include "platform/classes/typetraits.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/valueclass.h"

namespace kiv {

using namespace streamingmsg;

namespace {

std::unique_ptr<ComponentSink> makeSink(TStream *stream, TStreamOriginalFormat format)
{
    // Both text formats share one sink; any other format is written in binary.
    if (format == sofText || format == sofUTF8Text)
        return std::make_unique<TextComponentSink>(stream);
    return std::make_unique<BinaryComponentSink>(stream);
}

// Bit i stands for the i-th name of the element type, so bits 5 (binary 101) gives the first and
// third names. Bits past the last name are dropped, and the limit of 64 keeps the shift within the
// width of the integer.
QStringList setMembers(const TypeInfo *setType, std::uint64_t bits)
{
    QStringList names;
    const QStringList &members = setType->elementType()->enumNames();
    for (qsizetype i = 0; i < members.size() && i < 64; ++i) {
        if (bits & (std::uint64_t(1) << i))
            names.append(members.at(i));
    }
    return names;
}

StreamValue ordinalValue(const TypeInfo *type, std::int64_t value)
{
    switch (type->kind()) {
    case tkEnumeration: {
        const QString name = GetEnumName(type, value);
        // A value outside the names of the enumeration is still written, as a plain number.
        return name.isEmpty() ? StreamValue::fromInteger(value) : StreamValue::fromIdent(name);
    }
    case tkBool:
        return StreamValue::fromBoolean(value != 0);
    case tkSet:
        return StreamValue::fromSet(setMembers(type, std::uint64_t(value)));
    case tkChar:
    case tkWChar:
    case tkUChar:
        return StreamValue::fromString(QString(QChar(char16_t(value))));
    case tkQWord:
        // The property getter hands over a signed 64-bit value; the cast back keeps numbers above
        // the signed maximum from being written as negative.
        return StreamValue::fromUnsigned(std::uint64_t(value));
    default: {
        QString name;
        // An integer type may have identifiers for some of its values; a value without one is
        // written as a number.
        return IntToIdent(type, value, name) ? StreamValue::fromIdent(name)
                                             : StreamValue::fromInteger(value);
    }
    }
}

TValueType floatTag(const TypeInfo *type)
{
    // The date test comes first, because the float type alone would give a date the tag of an
    // ordinary number.
    if (IsDateTimeType(type))
        return vaDate;
    return type->floatType() == TFloatType::ftSingle ? vaSingle : vaExtended;
}

// Returns nothing for a variant that has no stream form, and the callers then write no value at
// all. Arrays recurse item by item, so an array holding arrays becomes a list of lists.
std::optional<StreamValue> variantValue(const Variant &value)
{
    if (value.isArray()) {
        // The list form has a single dimension, so other arrays are refused as a whole.
        if (VarArrayDimCount(value) != 1)
            return std::nullopt;
        StreamValue list = StreamValue::ofType(vaList);
        for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i) {
            std::optional<StreamValue> item = variantValue(VarArrayGet(value, i));
            // One item that is Null or cannot be expressed rejects the entire array, so a list is
            // never written with items missing. Outside an array, Null is a value of its own.
            if (!item || item->type == vaNull)
                return std::nullopt;
            list.items.push_back(std::move(*item));
        }
        return list;
    }
    switch (valueClass(value)) {
    case ValueClass::Text:
        return StreamValue::fromString(value.textRef());
    case ValueClass::Empty:
        return StreamValue::ofType(vaNil);
    case ValueClass::Null:
        return StreamValue::ofType(vaNull);
    case ValueClass::Boolean:
        return StreamValue::fromBoolean(value.toBool());
    case ValueClass::Integer:
        return StreamValue::fromInteger(value.toInt64());
    case ValueClass::BigUnsigned:
        return StreamValue::fromUnsigned(value.toUInt64());
    case ValueClass::Float:
        return StreamValue::fromFloat(
            value.type() == varSingle ? vaSingle : vaExtended, value.toDouble());
    case ValueClass::Money:
        return StreamValue::fromCurrency(value.toCurrency());
    case ValueClass::Date:
        return StreamValue::fromFloat(vaDate, value.toDateTime());
    case ValueClass::Other:
        break;
    }
    return std::nullopt;
}

} // namespace

// A DefineProperty writer at work: the one value it writes becomes the defined property.
class TWriter::DefinitionScope
{
public:
    explicit DefinitionScope(TWriter &writer)
        : m_writer(writer)
        , m_written(std::move(writer.m_written))
        , m_defining(writer.m_defining)
        , m_openLists(std::move(writer.m_openLists))
    {
        // A moved-from optional still counts as holding a value. Without this reset, writeValue
        // would take the slot as filled and throw on the callback's first value.
        writer.m_written.reset();
        writer.m_openLists.clear();
        writer.m_defining = true;
    }
    // Restores the outer state on exceptions too. Scopes can nest: a callback that calls
    // WriteCollection may reach items that define properties of their own, and the outer value
    // must survive that.
    ~DefinitionScope()
    {
        m_writer.m_written = std::move(m_written);
        m_writer.m_defining = m_defining;
        m_writer.m_openLists = std::move(m_openLists);
    }
    DefinitionScope(const DefinitionScope &) = delete;
    DefinitionScope &operator=(const DefinitionScope &) = delete;

    // The value written, or none.
    std::optional<StreamValue> take()
    {
        // A list still open here would otherwise be lost silently, since its items reach the value
        // slot only when WriteListEnd closes it.
        if (!m_writer.m_openLists.empty())
            throw EWriteError(text(kListEndExpected));
        return std::move(m_writer.m_written);
    }

private:
    TWriter &m_writer;
    std::optional<StreamValue> m_written;
    bool m_defining;
    std::vector<StreamValue> m_openLists;
};

TWriter::TWriter(TStream *stream, TStreamOriginalFormat format)
    : TFiler(stream)
    , m_sink(makeSink(stream, format))
{ }

// Defined here because the header only forward-declares ComponentSink, and deleting the sink needs
// the complete type.
TWriter::~TWriter() = default;

void TWriter::WriteSignature()
{
    m_sink->writeSignature();
}

void TWriter::WriteRootComponent(TComponent *root)
{
    // The root must be set before anything is written: event names and component references are
    // worked out against it.
    SetRoot(root);
    WriteSignature();
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent *component)
{
    // The component carries csWriting for as long as WriteState runs, and loses it on failure as
    // well as on success.
    component->m_state.include(csWriting);
    try {
        component->WriteState(this);
    } catch (...) {
        component->m_state.exclude(csWriting);
        throw;
    }
    component->m_state.exclude(csWriting);
}

// The sink relies on this order: begin the object, its properties, the end of the properties, the
// children, the end of the object. Children come back through WriteComponent, so the whole tree is
// written by recursion.
void TWriter::WriteData(TComponent *instance)
{
    StreamObjectHead head;
    if (instance->ComponentState().contains(csInline))
        head.flags.include(ffInline);
    head.className = instance->ClassName();
    head.name = instance->Name();
    m_sink->beginObject(head);
    WriteProperties(instance);
    m_sink->endProperties();

    TComponent *const root = m_root;
    TComponent *const lookupRoot = m_lookupRoot;
    // The children of an inline component are named relative to it, so it becomes the root while
    // they are written. Its own properties went out earlier, against the outer root, which is put
    // back before the object ends.
    if (head.flags.contains(ffInline))
        SetRoot(instance);
    instance->GetChildren([this](TComponent *child) { WriteComponent(child); }, m_root);
    m_root = root;
    m_lookupRoot = lookupRoot;
    m_sink->endObject();
}

void TWriter::WriteProperties(TPersistent *instance)
{
    for (const PropInfo *prop : instance->ClassType()->properties())
        WriteProperty(instance, prop);
    instance->DefineProperties(this);
}

void TWriter::WriteProperty(TPersistent *instance, const PropInfo *prop)
{
    if (!prop->isReadable() || !IsStoredProp(instance, prop))
        return;
    // Class-typed properties branch off before the test for a setter: a read-only subobject still
    // has properties of its own to write.
    if (prop->kind() == tkClass) {
        writeObjectProperty(instance, prop);
        return;
    }
    if (!prop->isWritable() || IsDefaultPropValue(instance, prop))
        return;
    if (std::optional<StreamValue> value = propertyValue(instance, prop))
        emitProperty(prop->name(), std::move(*value));
}

// Picks the conversion by the C++ type the property holds. An empty result leaves the property out
// of the stream, as happens with an event whose handler has no name.
std::optional<StreamValue> TWriter::propertyValue(TPersistent *instance, const PropInfo *prop)
{
    if (prop->holds<std::int64_t>())
        return ordinalValue(prop->typeInfo(), prop->get<std::int64_t>(instance));
    if (prop->holds<double>())
        return StreamValue::fromFloat(floatTag(prop->typeInfo()), prop->get<double>(instance));
    if (prop->holds<Currency>())
        return StreamValue::fromCurrency(prop->get<Currency>(instance));
    if (prop->holds<QString>())
        return StreamValue::fromString(prop->get<QString>(instance));
    if (prop->holds<Variant>())
        return variantValue(prop->get<Variant>(instance));
    if (prop->holds<TMethod>()) {
        const QString name = FindMethodName(prop->get<TMethod>(instance));
        return name.isEmpty() ? std::nullopt : std::optional(StreamValue::fromIdent(name));
    }
    if (prop->holds<IInterfacePtr>())
        return interfaceValue(prop->get<IInterfacePtr>(instance));
    return std::nullopt;
}

std::optional<StreamValue> TWriter::interfaceValue(const IInterfacePtr &value) const
{
    void *found = nullptr;
    // An interface can be written when it leads back to a component, which is then referred to by
    // name like an ordinary component property.
    if (!value || value->QueryInterface(IInterfaceComponentReference::iid(), &found) != S_OK)
        return std::nullopt;
    const QString name
        = referenceName(static_cast<IInterfaceComponentReference *>(found)->GetComponent());
    return name.isEmpty() ? std::nullopt : std::optional(StreamValue::fromIdent(name));
}

// A component is written as a reference, a collection item by item, any other persistent as
// its own properties under the property's name.
void TWriter::writeObjectProperty(TPersistent *instance, const PropInfo *prop)
{
    TObject *object = prop->get<TObject *>(instance);
    if (!object)
        return;
    if (object->InheritsFrom(TComponent::classInfo())) {
        const QString name = referenceName(static_cast<TComponent *>(object));
        // A reference is read back by assigning the property, so one without a setter is left out,
        // as is a component that cannot be named.
        if (prop->isWritable() && !name.isEmpty())
            emitProperty(prop->name(), StreamValue::fromIdent(name));
    } else if (object->InheritsFrom(TCollection::classInfo())) {
        // There is no test for emptiness, so a collection without items is still written, as an
        // empty one.
        emitProperty(prop->name(), collectionValue(static_cast<TCollection *>(object)));
    } else if (object->InheritsFrom(TPersistent::classInfo())) {
        const QString path = m_propPath;
        // The prefix grows with each level: inside Font it is "Font.", so Style goes out as
        // "Font.Style". The old path is put back even when a nested write throws.
        m_propPath += prop->name() + u'.';
        try {
            WriteProperties(static_cast<TPersistent *>(object));
        } catch (...) {
            m_propPath = path;
            throw;
        }
        m_propPath = path;
    }
}

// Gathers the items in memory by pointing m_collected at each item's property list while
// WriteProperties runs. The previous target is kept, so a collection inside an item fills its own
// list and then joins that item.
StreamValue TWriter::collectionValue(TCollection *collection)
{
    StreamValue value = StreamValue::ofType(vaCollection);
    std::vector<StreamProperty> *const collected = m_collected;
    const QString path = m_propPath;
    try {
        for (int i = 0; i < collection->Count(); ++i) {
            StreamItem item;
            m_collected = &item.properties;
            // Names inside an item are relative to the item, so the path of the enclosing property
            // must not be put before them.
            m_propPath.clear();
            WriteProperties(collection->Items(i));
            value.collection.push_back(std::move(item));
        }
    } catch (...) {
        // m_collected points into a local item that is gone by now; leaving it set would make the
        // next property write through a dangling pointer.
        m_collected = collected;
        m_propPath = path;
        throw;
    }
    m_collected = collected;
    m_propPath = path;
    return value;
}

// Below the lookup root: the names down from it ("Button1", "Frame1.Button1"); the lookup root
// itself by its name; elsewhere "Owner.Name" (a module the global resolvers find, then its
// component). An unnamed component cannot be referred to: "".
QString TWriter::referenceName(TComponent *component) const
{
    if (component->Name().isEmpty())
        return QString();
    if (component == m_lookupRoot)
        return component->Name();
    QStringList path;
    // With Form1 as lookup root, Button1 owned by Frame1 collects "Button1", then "Frame1", and
    // stops at Form1 with "Frame1.Button1". An unnamed owner on the way ends the walk, and the
    // rule for components elsewhere applies.
    for (TComponent *step = component; step; step = step->Owner()) {
        if (step == m_lookupRoot)
            return path.join(u'.');
        if (step->Name().isEmpty())
            break;
        path.prepend(step->Name());
    }
    TComponent *owner = component->Owner();
    if (!owner)
        return component->Name();
    if (owner->Name().isEmpty())
        return QString();
    return owner->Name() + u'.' + component->Name();
}

QString TWriter::FindMethodName(const TMethod &method)
{
    // Without a root there is nothing to search, and the empty name drops the event.
    return m_root ? m_root->MethodName(method.Code) : QString();
}

void TWriter::emitProperty(const QString &name, StreamValue value)
{
    StreamProperty property {m_propPath + name, std::move(value), 0};
    // While a collection is being gathered, properties go into the current item, and the sink gets
    // them later as part of the collection's value.
    if (m_collected)
        m_collected->push_back(std::move(property));
    else
        m_sink->property(property);
}

void TWriter::DefineProperty(
    const QString &name, const TReaderProc &, const TWriterProc &writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    DefinitionScope scope(*this);
    writeData(this);
    // A callback that wrote nothing leaves no property behind.
    if (std::optional<StreamValue> value = scope.take())
        emitProperty(name, std::move(*value));
}

void TWriter::DefineBinaryProperty(
    const QString &name, const TStreamProc &, const TStreamProc &writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    // The callback writes to a memory stream, since the bytes have to be complete before they can
    // become one value.
    TMemoryStream data;
    writeData(&data);
    emitProperty(name, StreamValue::fromBytes(data.bytes()));
}

void TWriter::writeValue(StreamValue value)
{
    // An open list takes the value first. Otherwise it fills the single slot of the property being
    // defined; a second value, or one outside a definition, throws.
    if (!m_openLists.empty())
        m_openLists.back().items.push_back(std::move(value));
    else if (m_defining && !m_written)
        m_written = std::move(value);
    else
        throw EWriteError(text(kValueOutsideProperty));
}

void TWriter::WriteListBegin()
{
    m_openLists.push_back(StreamValue::ofType(vaList));
}

void TWriter::WriteListEnd()
{
    if (m_openLists.empty()) {
        if (m_defining)
            throw EWriteError(text(kListEndWithoutBegin));
        // With no list open and no definition running, the call closes the property list that a
        // direct WriteProperties started.
        m_sink->endProperties();
        return;
    }
    // The list leaves the stack before it is written, so a nested list becomes an item of the one
    // around it and the outermost one becomes the property's value.
    StreamValue list = std::move(m_openLists.back());
    m_openLists.pop_back();
    writeValue(std::move(list));
}

void TWriter::WriteInteger(std::int64_t value)
{
    writeValue(StreamValue::fromInteger(value));
}

void TWriter::WriteFloat(double value)
{
    writeValue(StreamValue::fromFloat(vaExtended, value));
}

void TWriter::WriteSingle(float value)
{
    writeValue(StreamValue::fromFloat(vaSingle, value));
}

void TWriter::WriteCurrency(Currency value)
{
    writeValue(StreamValue::fromCurrency(value));
}

void TWriter::WriteDate(double value)
{
    writeValue(StreamValue::fromFloat(vaDate, value));
}

void TWriter::WriteString(const QString &value)
{
    writeValue(StreamValue::fromString(value));
}

void TWriter::WriteIdent(const QString &ident)
{
    writeValue(StreamValue::fromIdent(ident));
}

void TWriter::WriteBoolean(bool value)
{
    writeValue(StreamValue::fromBoolean(value));
}

void TWriter::WriteChar(QChar value)
{
    writeValue(StreamValue::fromString(QString(value)));
}

void TWriter::WriteVariant(const Variant &value)
{
    // A variant without a stream form writes nothing: alone in a definition it leaves the property
    // out, inside a list it leaves the item out.
    if (std::optional<StreamValue> written = variantValue(value))
        writeValue(std::move(*written));
}

void TWriter::WriteCollection(TCollection *collection)
{
    writeValue(collectionValue(collection));
}

void TWriter::WriteStreamValue(const StreamValue &value)
{
    writeValue(value);
}

} // namespace kiv
