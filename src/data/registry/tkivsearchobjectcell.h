#pragma once

#include "platform/classes/tcollection.h"
#include "platform/classes/tcollectionitem.h"

#include <QString>

namespace kiv {

// One non-empty cell of a search grid, as it was stored with the search.
class TKIVSearchObjectCell : public TCollectionItem
{
    KIV_CLASS(TKIVSearchObjectCell, TCollectionItem)

public:
    static void describe(ClassBuilder<TKIVSearchObjectCell> &c);

    // The condition column; 0 is the first.
    int Col() const { return m_col; }
    void SetCol(int col) { m_col = col; }
    // The vector index when stored; the loader finds the vector again by FieldName.
    int Row() const { return m_row; }
    void SetRow(int row) { m_row = row; }
    const QString &Text() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name) { m_fieldName = name; }

protected:
    using TCollectionItem::TCollectionItem;

private:
    int m_col = 0;
    int m_row = 0;
    QString m_text;
    QString m_fieldName;
};

class TKIVSearchObjectCells : public TCollection
{
    KIV_CLASS(TKIVSearchObjectCells, TCollection)

public:
    TKIVSearchObjectCell *Add() { return TCollection::Add<TKIVSearchObjectCell>(); }
    TKIVSearchObjectCell *Cell(int index) const
    {
        return static_cast<TKIVSearchObjectCell *>(Items(index));
    }

protected:
    TKIVSearchObjectCells()
        : TCollection(TKIVSearchObjectCell::classInfo())
    { }
};

} // namespace kiv
