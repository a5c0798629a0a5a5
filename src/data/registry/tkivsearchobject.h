#pragma once

#include "data/registry/tkivsearchobjectcell.h"
#include "platform/classes/tobject.h"

namespace kiv {

// A stored search of a list: its SQL condition, its readable text and the grid cells it was made
// from.
class TKIVSearchObject : public TCollectionItem
{
    KIV_CLASS(TKIVSearchObject, TCollectionItem)

public:
    static void describe(ClassBuilder<TKIVSearchObject> &c);

    bool Current() const { return m_current; }
    void SetCurrent(bool current) { m_current = current; }
    // A default search of the list.
    bool Fixed() const { return m_fixed; }
    void SetFixed(bool fixed) { m_fixed = fixed; }
    const QString &DisplayText() const { return m_displayText; }
    void SetDisplayText(const QString &text) { m_displayText = text; }
    // Empty for the empty search.
    const QString &FilterText() const { return m_filterText; }
    void SetFilterText(const QString &text) { m_filterText = text; }
    TKIVSearchObjectCells *Cells() const { return m_cells.get(); }
    // Character Tag + 1 is "1" for each checked state box.
    const QString &StateMask() const { return m_stateMask; }
    void SetStateMask(const QString &mask) { m_stateMask = mask; }

protected:
    explicit TKIVSearchObject(TCollection *collection)
        : TCollectionItem(collection)
    { }

    void Init() override;

    void runDestruction() override;

private:
    bool m_current = false;
    bool m_fixed = false;
    QString m_displayText;
    QString m_filterText;
    OwnedPtr<TKIVSearchObjectCells> m_cells;
    QString m_stateMask;
};

} // namespace kiv
