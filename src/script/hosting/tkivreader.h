#pragma once

#include "platform/classes/treader.h"

namespace kiv {

// The component reader of script texts: a handler name is not looked up but recorded with the
// script host, whose holder becomes the event's code until the component is prepared.
class TKIVReader : public TReader
{
public:
    using TReader::TReader;

    const void *FindMethod(TComponent *root, const QString &methodName) override;
};

} // namespace kiv
