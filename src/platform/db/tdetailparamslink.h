#pragma once

#include "platform/db/tdatalink.h"

#include <QString>

namespace kiv {

class TDataSet;
class TParams;

// The master link of a data set with parameters (a query whose DataSource is set): parameters
// not bound by other code take the master's current fields of the same names (ignoring case);
// when the master's row changes to other values the detail closes and opens again, and when the
// master closes the detail closes.
class TDetailParamsLink : public TDataLink
{
public:
    TDetailParamsLink(TDataSet *detail, TParams *params)
        : m_detail(detail)
        , m_params(params)
    { }

    // Copies the master's values into the parameters that are not bound; they stay unbound so
    // that the next master row fills them again. Called by the detail as it opens.
    void applyMasterValues();

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void RecordChanged(TField *field) override;

private:
    // Whether the master's values differ from the parameters'.
    bool masterValuesChanged() const;
    void reopen();

    TDataSet *m_detail;
    TParams *m_params;
};

} // namespace kiv
