/*
 * The collection reports its changes to the grid that owns it and moves its layout to and from
 * streams through a wrapper component. Saving wraps this collection itself, while loading wraps a
 * second one and hands the result over with Assign once the read has returned. The file methods
 * only open a file stream and pass it to the stream methods.
 */
#include "controls/text/ttextvectors.h"

#include "controls/grids/ttextgrid.h"
#include "controls/text/tkivvectorswrapper.h"
#include "controls/text/ttexttitle.h"
#include "controls/text/ttextvector.h"
#include "platform/classes/componentstreaming.h"
#include "platform/core/streamfile.h"

namespace kiv {

TTextVectors::TTextVectors(TTextGrid *grid, const ClassInfo *itemClass)
    : TNamedCollection(itemClass)
    , m_grid(grid)
{ }

TPersistent *TTextVectors::GetOwner() const
{
    return m_grid;
}

TTextVector *TTextVectors::Items(int index) const
{
    // The cast is unchecked, so the item class given to the constructor must be TTextVector or a
    // descendant.
    return static_cast<TTextVector *>(ItemAt(index));
}

TTextVector *TTextVectors::ForceVector(const QString &name)
{
    return static_cast<TTextVector *>(ForceItem(name));
}

void TTextVectors::AssignVector(int index, TTextVector *source)
{
    if (TTextVector *vector = Items(index); vector && source)
        vector->Assign(source);
}

bool TTextVectors::HasCustomVectors() const
{
    const TTextVector *first = Items(0);
    return first && first->Title()
        && !first->Title()->InheritsFrom(TPassthroughVectorTitle::classInfo());
}

void TTextVectors::SetCustomVectors(bool custom)
{
    if (custom == HasCustomVectors())
        return;
    if (custom)
        CreateDefaultVectors();
    else
        Clear();
}

void TTextVectors::ResetAll()
{
    BeginUpdate();
    // The guard ends the update even if ResetValues raises, which keeps BeginUpdate and EndUpdate
    // paired.
    struct End
    {
        TTextVectors *vectors;
        ~End() { vectors->EndUpdate(); }
    } end {this};
    for (int i = 0; i < Count(); ++i)
        Items(i)->ResetValues();
}

// Builds nothing at this level, so SetCustomVectors(true) adds vectors only where a descendant
// overrides this.
void TTextVectors::CreateDefaultVectors() { }

void TTextVectors::Update(TCollectionItem *item)
{
    TNamedCollection::Update(item);
    if (!m_grid || m_grid->ComponentState().contains(csLoading))
        return;
    if (item)
        m_grid->VectorWidthChanged(static_cast<TTextVector *>(item));
    else
        m_grid->LayoutChanged();
}

void TTextVectors::SaveToStream(TStream *stream)
{
    OwnedPtr<TKIVVectorsWrapper> wrapper(
        TKIVVectorsWrapper::Create(static_cast<TComponent *>(nullptr)));
    wrapper->SetVectors(this);
    WriteComponent(stream, wrapper.get());
}

void TTextVectors::LoadFromStream(TStream *stream)
{
    // With a grid, the grid makes the collection; without one, the same item class is used. It is
    // declared before the wrapper so that the wrapper, which refers to it, is destroyed first.
    OwnedPtr<TTextVectors> fresh(
        m_grid ? m_grid->CreateVectors() : TTextVectors::Create(m_grid, ItemClass()));
    OwnedPtr<TKIVVectorsWrapper> wrapper(
        TKIVVectorsWrapper::Create(static_cast<TComponent *>(nullptr)));
    wrapper->SetVectors(fresh.get());
    ReadComponent(stream, wrapper.get());
    Assign(fresh.get());
}

void TTextVectors::SaveToFile(const QString &fileName)
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}

void TTextVectors::LoadFromFile(const QString &fileName)
{
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(&stream);
}

} // namespace kiv
