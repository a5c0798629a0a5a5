#include "platform/classes/componentsink.h"

#include "platform/classes/componentsource.h"

namespace kiv {

void copyObject(ComponentSource &source, ComponentSink &sink)
{
    sink.beginObject(source.readHead());
    while (!source.endOfProperties())
        sink.property(source.readProperty());
    source.readPropertiesEnd();
    sink.endProperties();
    while (!source.endOfChildren())
        copyObject(source, sink);
    source.readChildrenEnd();
    sink.endObject();
}

} // namespace kiv
