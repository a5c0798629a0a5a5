#pragma once

#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"

#include <QString>

#include <initializer_list>

namespace kiv {

// The text of the first of the columns the data set has; empty when it has none of them. Rows of
// the system tables name one value differently from server to server.
inline QString firstColumnText(TDataSet *dataSet, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *name : names) {
        if (TField *field = dataSet->FindField(QString::fromUtf16(name)))
            return field->AsString();
    }
    return {};
}

} // namespace kiv
