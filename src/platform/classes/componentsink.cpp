/*
 * Turns a held property value into a run of events and a run of events back into a held value, and
 * copies whole objects from a source to a sink. value() and property() call each other down the
 * nesting, so scalars arrive in document order between the begin and end events of what holds
 * them. The builder keeps a stack of open lists and collections, while the tee repeats its events
 * to two receivers in a fixed order.
 */
#include "platform/classes/componentsink.h"

#include "platform/classes/componentsource.h"

namespace kiv {

void StreamValueEvents::value(const StreamValue &value)
{
    switch (value.type) {
    case vaList:
        beginList();
        for (const StreamValue &item : value.items)
            this->value(item);
        endList();
        return;
    case vaCollection:
        beginCollection();
        for (const StreamItem &item : value.collection) {
            // An absent order goes out as nullopt rather than 0, so an item numbered 0 stays
            // distinct from one without a number.
            beginItem(item.hasOrder ? std::optional(item.order) : std::nullopt);
            for (const StreamProperty &itemProperty : item.properties)
                property(itemProperty);
            endItem();
        }
        endCollection();
        return;
    default:
        scalar(value);
    }
}

void StreamValueEvents::property(const StreamProperty &property)
{
    beginProperty(property.name);
    value(property.value);
    endProperty();
}

void StreamValueBuilder::beginItem(std::optional<std::int64_t> order)
{
    StreamItem item;
    item.hasOrder = order.has_value();
    item.order = order.value_or(0);
    m_open.back().collection.push_back(std::move(item));
}

// A finished value goes into the open list, or becomes the property of the open item whose name
// came last, or is the result.
void StreamValueBuilder::add(StreamValue value)
{
    if (m_open.empty()) {
        m_result = std::move(value);
        return;
    }
    StreamValue &open = m_open.back();
    if (open.type == vaList) {
        open.items.push_back(std::move(value));
        return;
    }
    StreamProperty property;
    // A nested collection has used up its own names by now, so the last name left belongs to this
    // value: with Items and Width pending, a scalar takes Width, and Items waits for its
    // collection to close.
    property.name = std::move(m_names.back());
    m_names.pop_back();
    property.value = std::move(value);
    open.collection.back().properties.push_back(std::move(property));
}

void StreamValueBuilder::close()
{
    StreamValue value = std::move(m_open.back());
    // Popped before add(), which must find the enclosing list or collection on top, or an empty
    // stack for the final result.
    m_open.pop_back();
    add(std::move(value));
}

void StreamValueTee::beginProperty(const QString &name)
{
    m_first.beginProperty(name);
    m_second.beginProperty(name);
}

void StreamValueTee::endProperty()
{
    m_first.endProperty();
    m_second.endProperty();
}

void StreamValueTee::scalar(const StreamValue &value)
{
    m_first.scalar(value);
    m_second.scalar(value);
}

void StreamValueTee::beginList()
{
    m_first.beginList();
    m_second.beginList();
}

void StreamValueTee::endList()
{
    m_first.endList();
    m_second.endList();
}

void StreamValueTee::beginCollection()
{
    m_first.beginCollection();
    m_second.beginCollection();
}

void StreamValueTee::beginItem(std::optional<std::int64_t> order)
{
    m_first.beginItem(order);
    m_second.beginItem(order);
}

void StreamValueTee::endItem()
{
    m_first.endItem();
    m_second.endItem();
}

void StreamValueTee::endCollection()
{
    m_first.endCollection();
    m_second.endCollection();
}

void copyObject(ComponentSource &source, ComponentSink &sink)
{
    sink.beginObject(source.readHead());
    while (!source.endOfProperties())
        source.copyProperty(sink);
    // The source must confirm the end before the sink hears of it; if it raises, the sink is left
    // with an unfinished object.
    source.readPropertiesEnd();
    sink.endProperties();
    while (!source.endOfChildren())
        copyObject(source, sink);
    source.readChildrenEnd();
    sink.endObject();
}

} // namespace kiv
