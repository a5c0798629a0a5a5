#pragma once

#include "platform/sql/tzabstractrodataset.h"

namespace kiv {

// A query whose rows cannot be changed: CanModify is false and the fields it creates are
// read-only.
class TZReadOnlyQuery : public TZAbstractRODataset
{
    KIV_CLASS(TZReadOnlyQuery, TZAbstractRODataset)

protected:
    using TZAbstractRODataset::TZAbstractRODataset;

    bool GetCanModify() const override { return false; }
    void CreateFields() override;
};

} // namespace kiv
