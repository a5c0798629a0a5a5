#pragma once

#include "platform/classes/streamformat.h"
#include "platform/classes/streamvalue.h"
#include "platform/classes/tfiler.h"
#include "platform/core/currency.h"
#include "platform/core/objectref.h"
#include "platform/core/variant.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kiv {

class ComponentSink;
class PropInfo;
class TCollection;
class TPersistent;

// Writes components as a component stream, in the binary form or the text form.
//
// WriteRootComponent writes the signature and the root; a component is written as its head,
// its properties, then the children its GetChildren hands over. Properties go in declaration
// order, ancestors first, each only when it is stored (its stored test) and differs from its
// default; then the custom data of DefineProperties. Enumerations and sets are written by member
// names, event properties by handler name (FindMethodName), component references by name
// ("Button1", "Form2.Table1"), collections item by item, other class-typed properties as their
// own properties under a path ("Font.Style").
class TWriter : public TFiler
{
public:
    explicit TWriter(TStream *stream, TStreamOriginalFormat format = sofBinary);
    ~TWriter() override;

    void WriteSignature();
    void WriteRootComponent(TComponent *root);
    void WriteComponent(TComponent *component);
    // The head, properties and children of a component (TComponent::WriteState).
    void WriteData(TComponent *instance);
    // The stored properties of any object, then its custom data. Without a head written first,
    // they form a property list that WriteListEnd closes (TReader::ReadProperty reads it back).
    void WriteProperties(TPersistent *instance);
    void WriteProperty(TPersistent *instance, const PropInfo *prop);

    // Values, for DefineProperty writers: exactly one value per defined property (a list with
    // its items counts as one).
    void WriteListBegin();
    void WriteListEnd();
    void WriteInteger(std::int64_t value);
    void WriteFloat(double value);
    void WriteSingle(float value);
    void WriteCurrency(Currency value);
    void WriteDate(double value);
    void WriteString(const QString &value);
    void WriteIdent(const QString &ident);
    void WriteBoolean(bool value);
    void WriteChar(QChar value);
    // Unassigned as nil, Null as Null, a one-dimensional array as a list; values of other kinds
    // (objects, interfaces) are not written.
    void WriteVariant(const Variant &value);
    void WriteCollection(TCollection *collection);
    void WriteStreamValue(const StreamValue &value);

    // Writes the custom data when hasData.
    void DefineProperty(const QString &name, const TReaderProc &readData,
        const TWriterProc &writeData, bool hasData) override;
    void DefineBinaryProperty(const QString &name, const TStreamProc &readData,
        const TStreamProc &writeData, bool hasData) override;

    // The handler name of an event value: the root's published method of that code, or "" (the
    // property is then left out). A script host names its own handlers here.
    virtual QString FindMethodName(const TMethod &method);

private:
    class DefinitionScope;

    void writeValue(StreamValue value);
    void emitProperty(const QString &name, StreamValue value);
    void writeObjectProperty(TPersistent *instance, const PropInfo *prop);
    std::optional<StreamValue> propertyValue(TPersistent *instance, const PropInfo *prop);
    std::optional<StreamValue> interfaceValue(const IInterfacePtr &value) const;
    StreamValue collectionValue(TCollection *collection);
    QString referenceName(TComponent *component) const;

    std::unique_ptr<ComponentSink> m_sink;
    QString m_propPath;
    std::vector<StreamProperty> *m_collected = nullptr;
    std::vector<StreamValue> m_openLists;
    std::optional<StreamValue> m_written;
    bool m_defining = false;
};

} // namespace kiv
