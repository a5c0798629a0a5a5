#pragma once

#include "platform/classes/typeinfo.h"
#include "script/operations/tydataset.h"

namespace kiv {

class TKIVDataSource;

// In a namespace of their own: the data-aware navigator's buttons use the same names.
namespace dsactions {
KIV_ENUM(TDSActionType, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost,
    nbCancel, nbRefresh, nbCheckBrowseMode, nbDisableControls, nbEnableControls, nbOpen, nbClose,
    nbApplyChanges, nbExecSQL, nbStartTransaction, nbCommit, nbRollback, nbAppend, nbInsertCopy,
    nbAppendCopy, nbInsertCont, nbAppendCont, nbStartVerCtrl, nbStopVerCtrl)
} // namespace dsactions
using dsactions::TDSActionType;

// One data-set action, done before the children run. Inserting, editing, deleting and copying
// are refused with an attention box (and 1) while the form's matching action is hidden. Without
// a data set only commit and rollback act, on the environment's transaction service.
class tyDS : public tyDataSetTY
{
    KIV_CLASS(tyDS, tyDataSetTY)

public:
    static void describe(ClassBuilder<tyDS> &c);
    TDSActionType Action() const { return m_action; }
    void SetAction(TDSActionType action) { m_action = action; }
    std::int32_t DoBeforeIt(TYA *args) override;

    // The first component of the data set's owner that is a TKIVDataSource of this data set,
    // looked up on every call (a form may read it after this component).
    static TKIVDataSource *DataSourceOf(TDataSet *dataSet);

protected:
    using tyDataSetTY::tyDataSetTY;

private:
    std::int32_t act(TDataSet *dataSet);

    TDSActionType m_action = dsactions::nbFirst;
};

} // namespace kiv
