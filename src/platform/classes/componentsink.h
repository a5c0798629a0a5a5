#pragma once

#include "platform/classes/streamvalue.h"

#include <optional>

namespace kiv {

class ComponentSource;

// A property value as its parts arrive, so that a large value passes through without being held
// whole: a scalar (anything but a list or a collection), or a list of values, or a collection
// of items, each item holding properties (beginProperty, the value, endProperty).
class StreamValueEvents
{
public:
    virtual ~StreamValueEvents() = default;

    virtual void beginProperty(const QString &name) = 0;
    virtual void endProperty() = 0;
    virtual void scalar(const StreamValue &value) = 0;
    virtual void beginList() = 0;
    virtual void endList() = 0;
    virtual void beginCollection() = 0;
    virtual void beginItem(std::optional<std::int64_t> order) = 0;
    virtual void endItem() = 0;
    virtual void endCollection() = 0;

    // A whole value or property, as the events above.
    void value(const StreamValue &value);
    void property(const StreamProperty &property);
};

// Where a component stream is written to: the text form or the binary form. An object is
// beginObject, its properties, endProperties, its child objects, endObject.
class ComponentSink : public StreamValueEvents
{
public:
    virtual void writeSignature() = 0;
    virtual void beginObject(const StreamObjectHead &head) = 0;
    virtual void endProperties() = 0;
    virtual void endObject() = 0;
};

// Builds the value of one property from its events.
class StreamValueBuilder final : public StreamValueEvents
{
public:
    void beginProperty(const QString &name) override { m_names.push_back(name); }
    void endProperty() override { }
    void scalar(const StreamValue &value) override { add(value); }
    void beginList() override { m_open.push_back(StreamValue::ofType(vaList)); }
    void endList() override { close(); }
    void beginCollection() override { m_open.push_back(StreamValue::ofType(vaCollection)); }
    void beginItem(std::optional<std::int64_t> order) override;
    void endItem() override { }
    void endCollection() override { close(); }

    // The finished value.
    StreamValue take() { return std::move(m_result); }

private:
    void add(StreamValue value);
    void close();

    std::vector<StreamValue> m_open;
    std::vector<QString> m_names;
    StreamValue m_result;
};

// Passes every event to two receivers.
class StreamValueTee final : public StreamValueEvents
{
public:
    StreamValueTee(StreamValueEvents &first, StreamValueEvents &second)
        : m_first(first)
        , m_second(second)
    { }

    void beginProperty(const QString &name) override;
    void endProperty() override;
    void scalar(const StreamValue &value) override;
    void beginList() override;
    void endList() override;
    void beginCollection() override;
    void beginItem(std::optional<std::int64_t> order) override;
    void endItem() override;
    void endCollection() override;

private:
    StreamValueEvents &m_first;
    StreamValueEvents &m_second;
};

// Copies one object with everything it holds from the source to the sink.
void copyObject(ComponentSource &source, ComponentSink &sink);

} // namespace kiv
