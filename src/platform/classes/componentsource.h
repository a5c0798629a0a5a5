#pragma once

#include "platform/classes/componentsink.h"
#include "platform/classes/streamvalue.h"

namespace kiv {

// Objects and values nested deeper than this are refused rather than read by ever deeper
// recursion.
inline constexpr int kMaxStreamDepth = 100;

// Where a component stream is read from: the text form or the binary form. Both deliver the
// same elements, and every element knows its line in the text form (for the binary form, the
// line it has in the text that ObjectBinaryToText writes). Malformed input raises, naming the
// line.
class ComponentSource
{
public:
    virtual ~ComponentSource() = default;

    // The signature of the binary form ("TPF0"); nothing for the text form.
    virtual void readSignature() = 0;
    virtual StreamObjectHead readHead() = 0;
    virtual bool endOfProperties() = 0;
    virtual StreamProperty readProperty() = 0;
    // Reads the next property into the sink; a source that can passes its value on as it goes
    // rather than holding it whole.
    virtual void copyProperty(ComponentSink &sink) { sink.property(readProperty()); }
    virtual void readPropertiesEnd() = 0;
    virtual bool endOfChildren() = 0;
    virtual void readChildrenEnd() = 0;
    // The line the next element starts on.
    virtual int line() const = 0;
    // Leaves the underlying stream just after what was read.
    virtual void finish() = 0;
};

} // namespace kiv
