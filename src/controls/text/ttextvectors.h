#pragma once

#include "foundation/tnamedcollection.h"

namespace kiv {

class TStream;
class TTextGrid;
class TTextVector;

// The vectors of one text grid. Each change reaches the grid: a changed vector as
// VectorWidthChanged, a change of all as LayoutChanged (nothing while the grid loads).
class TTextVectors : public TNamedCollection
{
    KIV_CLASS(TTextVectors, TNamedCollection)

public:
    TTextGrid *Grid() const { return m_grid; }
    TPersistent *GetOwner() const override;
    // Nil for an index out of range.
    TTextVector *Items(int index) const;
    // The vector of that name; a new one so named when absent.
    TTextVector *ForceVector(const QString &name);
    void AssignVector(int index, TTextVector *source);
    // Some vector exists and the first one's title is not a pass-through title.
    bool HasCustomVectors() const;
    void SetCustomVectors(bool custom);
    void ResetAll();
    virtual void CreateDefaultVectors();

    // Through a TKIVVectorsWrapper in the binary component form. Loading reads into a fresh
    // collection first: a bad stream leaves these vectors as they were.
    void SaveToStream(TStream *stream);
    void LoadFromStream(TStream *stream);
    void SaveToFile(const QString &fileName);
    void LoadFromFile(const QString &fileName);

protected:
    TTextVectors(TTextGrid *grid, const ClassInfo *itemClass);

    void Update(TCollectionItem *item) override;

private:
    TTextGrid *m_grid;
};

} // namespace kiv
