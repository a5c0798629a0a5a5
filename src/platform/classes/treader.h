#pragma once

#include "platform/classes/streamvalue.h"
#include "platform/classes/tfiler.h"
#include "platform/core/currency.h"
#include "platform/core/variant.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kiv {

class ClassInfo;
class ComponentSource;
class PropInfo;
class TCollection;
class TPersistent;
class TypeInfo;

// Reads components from a component stream, in the text form or the binary form.
//
// ReadRootComponent reads a whole stream (the form is recognised from its first bytes) into a
// root, or into a new component of the stream's class when the root is nil (owned by nobody; the
// caller frees it). Child objects are created by registered class name and owned by the root (or
// by what GetChildOwner answers), "inherited" objects are found among the components already
// owned, "inline" ones are marked csInline. Every component read has csLoading and csReading set
// while it is read; references to components ("Button1", "Form2.Table1") are resolved once the
// whole stream is read, those that cannot be resolved yet when later roots are read; then Loaded
// is called on every component read, in reading order.
//
// A failure raises (EParserError, EReadError, EClassNotFound, or the setter's own exception) with
// a message ending in " on line N", and frees every component the read created: nothing half
// built stays alive, and fields and references left pointing at them are cleared.
class TReader : public TFiler
{
public:
    using TFindComponentClassEvent = std::function<void(
        TReader *reader, const QString &className, const ClassInfo *&componentClass)>;
    using TReaderError
        = std::function<void(TReader *reader, const QString &message, bool &handled)>;
    using TSetNameEvent
        = std::function<void(TReader *reader, TComponent *component, QString &name)>;
    using TFindMethodEvent = std::function<void(
        TReader *reader, const QString &methodName, const void *&address, bool &error)>;

    explicit TReader(TStream *stream);
    // Leaves the stream just after what was read.
    ~TReader() override;

    // Recognises the form: raises EInvalidImage "Invalid stream format" for a stream that is
    // neither.
    void ReadSignature();
    TComponent *ReadRootComponent(TComponent *root);
    // The next object: read into `component`, or created (found, for "inherited") under the
    // current Owner and Parent.
    TComponent *ReadComponent(TComponent *component);
    // The properties and child objects of an object whose head was read (TComponent::ReadState).
    void ReadData(TComponent *instance);

    // One "name = value" entry, the name possibly a path ("Font.Style"). Without a signature
    // read first, the stream is taken as a binary property list (what TWriter::WriteProperties
    // writes); EndOfList and ReadListEnd then close that list.
    void ReadProperty(TPersistent *instance);
    // Reads the value of the entry being read into a property of any object (custom data and
    // unknown-property hooks hand entries to other objects this way).
    void ReadPropValue(TPersistent *instance, const PropInfo *prop);
    // The name of the entry being read (its last part for a path).
    const QString &PropName() const { return m_propName; }

    // The value of the entry being read, for DefineProperty readers and hooks. A value of the
    // wrong kind raises EReadError.
    TValueType NextValue();
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    int ReadInteger();
    std::int64_t ReadInt64();
    double ReadFloat();
    Currency ReadCurrency();
    QString ReadString();
    QString ReadIdent();
    bool ReadBoolean();
    QChar ReadChar();
    // nil as Unassigned, Null as Null, a list as a variant array.
    Variant ReadVariant();
    void ReadCollection(TCollection *collection);
    StreamValue ReadStreamValue();
    void SkipValue();

    TComponent *Owner() const { return m_owner; }
    void SetOwner(TComponent *owner) { m_owner = owner; }
    TComponent *Parent() const { return m_parent; }
    void SetParent(TComponent *parent) { m_parent = parent; }

    // Calls readData when `name` is the entry being read (its last part), which counts as read.
    void DefineProperty(const QString &name, const TReaderProc &readData,
        const TWriterProc &writeData, bool hasData) override;
    void DefineBinaryProperty(const QString &name, const TStreamProc &readData,
        const TStreamProc &writeData, bool hasData) override;

    // The code of the event handler named in the stream: the root's published method; a
    // script host answers a pending-name holder instead. An unknown name raises EReadError.
    virtual const void *FindMethod(TComponent *root, const QString &methodName);
    // An entry the instance neither publishes nor defines: true when taken (the value is read
    // through the value functions above, or skipped). The default takes nothing.
    virtual bool ReadUnknownProperty(TPersistent *instance, const QString &name);

    // The class for a class name the root's fields and the registry do not know.
    TFindComponentClassEvent OnFindComponentClass;
    // An error while an entry is read: setting handled skips the entry and reading goes on.
    TReaderError OnError;
    // May change the name a component read from the stream gets.
    TSetNameEvent OnSetName;
    // May supply (or excuse) the code of a handler name.
    TFindMethodEvent OnFindMethod;

protected:
    virtual const ClassInfo *FindComponentClass(const QString &className);
    // True when the error is handled (OnError).
    virtual bool Error(const QString &message);
    virtual void SetName(TComponent *component, QString &name);

private:
    struct ValueFrame
    {
        const StreamValue *values;
        size_t count;
        size_t index;
        bool list;
    };
    struct Session;
    class SessionScope;
    class EntryScope;

    ComponentSource &source();
    void readEntry(TPersistent *instance, const StreamProperty &entry);
    void readPath(TPersistent *instance, const QString &path);
    void readOrdinal(TPersistent *instance, const PropInfo *prop);
    std::int64_t readIntegerIdent(const TypeInfo *type);
    void readObject(TPersistent *instance, const PropInfo *prop);
    void readMethod(TPersistent *instance, const PropInfo *prop);
    void readInterface(TPersistent *instance, const PropInfo *prop);
    void addReference(TPersistent *instance, const PropInfo *prop, const QString &name);
    void dropReference(TPersistent *instance, const PropInfo *prop);
    TComponent *createComponent(const QString &className);
    TComponent *findAncestor(const QString &name) const;
    void beginLoading(TComponent *component);
    void bindField(TComponent *component);
    QString uniqueRootName(const QString &name, TComponent *root) const;
    // SetName, its refusal told in the reader's words with the form and the component.
    void nameRead(TComponent *component, QString &name);
    // " 'Name'" of the form being read (its class when it has no name yet).
    QString formCited() const;
    // Runs a defined property's own reader; what the reader refuses names the property.
    template<class Call> void readDefined(Call &&call);
    const StreamValue &peekValue();
    const StreamValue &takeValue();
    [[noreturn]] void invalidValue() const;
    [[noreturn]] void fail(const QString &message) const;

    std::unique_ptr<ComponentSource> m_source;
    std::unique_ptr<Session> m_session;
    std::vector<ValueFrame> m_values;
    QString m_propName;
    bool m_handled = false;
    // Set while a defined property's own reader runs, for readEntry to name what it refused.
    bool m_inDefined = false;
    int m_line = 1;
    TComponent *m_owner = nullptr;
    TComponent *m_parent = nullptr;
};

} // namespace kiv
