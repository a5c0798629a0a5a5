/*
 * Registers the collection pointer for streaming; it stays null until SetVectors is called, and
 * destroying the wrapper leaves the collection alone.
 */
#include "controls/text/tkivvectorswrapper.h"

#include "controls/text/ttextvectors.h"
#include "platform/classes/classbuilder.h"

namespace kiv {

void TKIVVectorsWrapper::describe(ClassBuilder<TKIVVectorsWrapper> &c)
{
    c.prop(QStringLiteral("Vectors"), &TKIVVectorsWrapper::Vectors);
}

TKIVVectorsWrapper::TKIVVectorsWrapper(TComponent *owner)
    : TComponent(owner)
{ }

} // namespace kiv
