#pragma once

#include "platform/classes/tcollection.h"

#include <QStringList>

namespace kiv {

// The item texts of a descriptor line ("!" or "." first), each with its separator: from the
// second character of an item the next "!" is sought first, the next "." only when no "!"
// remains.
QStringList DescriptorItemTexts(const QString &line);

class TKIVCustomScript;
class TKIVScriptItem;

// One descriptor line of a script, split into its items.
class TKIVScriptDesc : public TCollection
{
    KIV_CLASS(TKIVScriptDesc, TCollection)

public:
    TKIVCustomScript *Script() const { return m_script; }
    TKIVScriptItem *Item(int index) const;
    TKIVScriptItem *LastItem() const;
    // A new item taking the current parse line as its start line.
    TKIVScriptItem *AddItem();
    // Adds the items of a descriptor line (DescriptorItemTexts).
    void AddItems(const QString &line);
    // One item's text, its separator first.
    void AddItemText(const QString &text);

protected:
    explicit TKIVScriptDesc(TKIVCustomScript *script);

private:
    TKIVCustomScript *m_script;
};

} // namespace kiv
