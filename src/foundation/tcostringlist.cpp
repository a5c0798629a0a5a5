#include "foundation/tcostringlist.h"

#include "foundation/kivco.h"

namespace kiv {

void TCoStringList::PutObject(int index, TObject *object)
{
    CoBase::PutObject(index, object);
    LinkFreeNotification(this, object);
}

} // namespace kiv
