#pragma once

#include "foundation/tnamedcollection.h"
#include "platform/classes/event.h"

namespace kiv {

class TTextFormat;

// A collection of text formats (or descendants). Its items call OnChange after each change of
// theirs, with the changed font, pen or format as sender.
class TTextFormats : public TNamedCollection
{
    KIV_CLASS(TTextFormats, TNamedCollection)

public:
    // Nil for an index out of range.
    TTextFormat *Items(int index) const;

    TNotifyEvent OnChange;

protected:
    explicit TTextFormats(const ClassInfo *itemClass);
};

} // namespace kiv
