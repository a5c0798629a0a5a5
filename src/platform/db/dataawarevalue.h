#pragma once

#include "platform/core/variant.h"

namespace kiv {

// What every editor of one field's value offers, whether a data-aware control on a form or the
// in-place editor of a grid: the value it would write, whether that value is Null and whether
// it is empty (an empty text is not Null), whether it refuses editing, whether it holds a change
// not yet written, and how to drop that change. Null is not empty: a Null field shown as ""
// stays Null unless something was typed.
class DataAwareValue
{
public:
    virtual ~DataAwareValue() = default;

    // The value as it would be written to the field: Null when valueIsNull.
    virtual Variant editorValue() const = 0;
    virtual bool valueIsNull() const = 0;
    // Shows nothing: an empty text, no chosen item, no picture. A Null value is empty too.
    virtual bool valueIsEmpty() const = 0;
    // Refuses editing: its own ReadOnly, its link's, or a field or data set that cannot be
    // modified.
    virtual bool isReadOnly() const = 0;
    // Holds a change not yet written to the field.
    virtual bool valueModified() const = 0;
    // Drops the change: the editor shows the field's value again.
    virtual void resetValue() = 0;
};

} // namespace kiv
