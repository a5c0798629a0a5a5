#include "foundation/tfaststringlist.h"

#include "foundation/foundationmessages.h"
#include "platform/core/exceptions.h"

namespace kiv {

TFastStringList::TFastStringList()
{
    SetSorted(true);
    SetCaseSensitive(false);
    SetDuplicates(dupIgnore);
}

TObject *TFastStringList::FindObject(const QString &name) const
{
    int index = -1;
    return Find(name, index) ? GetObject(index) : nullptr;
}

TObject *TFastStringList::ItemByName(const QString &name) const
{
    int index = -1;
    if (!Find(name, index))
        throw Exception(QString::fromUtf16(foundationmsg::kItemByNameNil).arg(ClassName(), name));
    return GetObject(index);
}

bool TFastStringList::Remove(const QString &name)
{
    int index = -1;
    if (!Find(name, index))
        return false;
    Delete(index);
    return true;
}

} // namespace kiv
