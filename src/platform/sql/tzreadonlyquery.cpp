/*
 * Marks the data fields this query itself created read-only; calculated fields and fields with
 * another owner keep their setting.
 */
#include "platform/sql/tzreadonlyquery.h"

#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

namespace kiv {

void TZReadOnlyQuery::CreateFields()
{
    TZAbstractRODataset::CreateFields();
    for (TField *field : *Fields()) {
        if (field->FieldKind() == fkData && field->Owner() == this)
            field->SetReadOnly(true);
    }
}

} // namespace kiv
