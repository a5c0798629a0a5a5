#pragma once

#include "platform/classes/streamvalue.h"

namespace kiv {

class ComponentSource;

// Where a component stream is written to: the text form or the binary form. An object is
// beginObject, its properties, endProperties, its child objects, endObject.
class ComponentSink
{
public:
    virtual ~ComponentSink() = default;

    virtual void writeSignature() = 0;
    virtual void beginObject(const StreamObjectHead &head) = 0;
    virtual void property(const StreamProperty &property) = 0;
    virtual void endProperties() = 0;
    virtual void endObject() = 0;
};

// Copies one object with everything it holds from the source to the sink.
void copyObject(ComponentSource &source, ComponentSink &sink);

} // namespace kiv
