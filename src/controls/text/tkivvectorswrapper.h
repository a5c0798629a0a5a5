#pragma once

#include "platform/classes/tcomponent.h"

namespace kiv {

class TTextVectors;

// A component with a vector collection as its one published property: the form in which a grid's
// vectors are streamed. The collection is not owned.
class TKIVVectorsWrapper : public TComponent
{
    KIV_CLASS(TKIVVectorsWrapper, TComponent)

public:
    static void describe(ClassBuilder<TKIVVectorsWrapper> &c);

    TTextVectors *Vectors() const { return m_vectors; }
    void SetVectors(TTextVectors *vectors) { m_vectors = vectors; }

protected:
    explicit TKIVVectorsWrapper(TComponent *owner);

private:
    TTextVectors *m_vectors = nullptr;
};

} // namespace kiv
