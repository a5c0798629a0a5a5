/*
 * Copies between objects by double dispatch: Assign passes the destination to the source's
 * AssignTo, whose default throws through the destination's AssignError.
 */
#include "platform/classes/tpersistent.h"

#include "platform/classes/classesmessages.h"
#include "platform/core/exceptions.h"

namespace kiv {

void TPersistent::Assign(TPersistent *source)
{
    // AssignError does not return, so a null source is never dereferenced below.
    if (!source)
        AssignError(nullptr);
    source->AssignTo(this);
}

QString TPersistent::GetNamePath() const
{
    QString path = ClassName();
    if (const TPersistent *owner = GetOwner()) {
        // Recurses outward: an owner path "Form1" and class TItem give "Form1.TItem"; an empty
        // owner path adds no dot.
        const QString ownerPath = owner->GetNamePath();
        if (!ownerPath.isEmpty())
            path = ownerPath + u'.' + path;
    }
    return path;
}

TPersistent *TPersistent::GetOwner() const
{
    return nullptr;
}

void TPersistent::DefineProperties(TFiler *) { }

void TPersistent::AssignTo(TPersistent *dest)
{
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent *source) const
{
    throw EConvertError(
        classesmsg::text(classesmsg::kAssignError)
            .arg(source ? source->ClassName() : QStringLiteral("nil"), ClassName()));
}

} // namespace kiv
