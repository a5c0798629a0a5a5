/*
 * Performs one data set step for a script, chosen by the Action property. DoBeforeIt is the entry:
 * with a data set it hands over to act, without one it serves only commit and rollback through the
 * environment's transaction service. Before a step that changes records, act finds the form's
 * TKIVDataSource for the data set and asks whether the matching action is visible. A refused step
 * shows its text and answers 1; the other ways out answer 0.
 */
#include "script/forms/tyds.h"

#include "data/bindings/continuedcopy.h"
#include "data/forms/tkivdatasource.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Whether the action allows the step: nil allows, a hidden one refuses with the text.
bool allowed(TAction *action, const QString &refusal)
{
    if (!action || ActionVisible(action))
        return true;
    ShowAttention(refusal);
    return false;
}

void copyRecord(IrListControl *control, bool insert)
{
    if (insert)
        control->InsertCopy();
    else
        control->AppendCopy();
}

} // namespace

void tyDS::describe(ClassBuilder<tyDS> &c)
{
    // This default has to stay equal to the initial value of m_action, or an object whose stream
    // leaves the property out would start with another action than the one declared here.
    c.prop(u"Action"_s, &tyDS::Action, &tyDS::SetAction).defaultValue(dsactions::nbFirst);
}

TKIVDataSource *tyDS::DataSourceOf(TDataSet *dataSet)
{
    // A data set without an owner has no source to be found. The caller then has no actions to
    // ask, and allowed() lets the step through.
    TComponent *owner = dataSet ? dataSet->Owner() : nullptr;
    if (!owner)
        return nullptr;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto *source = AsClassOrNil<TKIVDataSource>(owner->Components(i));
        if (source && source->DataSet() == dataSet)
            return source;
    }
    return nullptr;
}

std::int32_t tyDS::DoBeforeIt(TYA *)
{
    // Once there is a data set, commit and rollback go to act, which does nothing for them; the
    // service below is reached only without one.
    if (TDataSet *dataSet = DataSet())
        return act(dataSet);
    if (m_action == dsactions::nbCommit) {
        if (auto *transactions = RootService<IrTrnCtrl>())
            transactions->Commit();
    } else if (m_action == dsactions::nbRollback) {
        if (auto *transactions = RootService<IrTrnCtrl>())
            transactions->Rollback();
    }
    return 0;
}

std::int32_t tyDS::act(TDataSet *dataSet)
{
    TKIVDataSource *source = DataSourceOf(dataSet);
    // Six steps share this one action: insert, append and both pairs of copying steps. Delete and
    // edit ask actions of their own. Without a source it is null, which means allowed.
    TAction *insertAction = source ? source->InsertAction() : nullptr;
    switch (m_action) {
    case dsactions::nbFirst:
        dataSet->First();
        break;
    case dsactions::nbPrior:
        dataSet->Prior();
        break;
    case dsactions::nbNext:
        dataSet->Next();
        break;
    case dsactions::nbLast:
        dataSet->Last();
        break;
    case dsactions::nbInsert:
        // The check comes before the data set is touched, so a refused step leaves its state and
        // current record as they were.
        if (!allowed(insertAction, u"Вставка запрещена!"_s))
            return 1;
        dataSet->Insert();
        break;
    case dsactions::nbAppend:
        if (!allowed(insertAction, u"Добавление запрещено!"_s))
            return 1;
        dataSet->Append();
        break;
    case dsactions::nbDelete:
        if (!allowed(source ? source->DeleteAction() : nullptr, u"Удаление запрещено!"_s))
            return 1;
        dataSet->Delete();
        break;
    case dsactions::nbEdit:
        if (!allowed(source ? source->EditAction() : nullptr, u"Редактирование запрещено!"_s))
            return 1;
        EnsureEditMode(dataSet);
        break;
    case dsactions::nbPost:
        PostIfEditing(dataSet);
        break;
    case dsactions::nbCancel:
        dataSet->Cancel();
        break;
    case dsactions::nbRefresh:
        dataSet->Refresh();
        break;
    case dsactions::nbCheckBrowseMode:
        dataSet->CheckBrowseMode();
        break;
    case dsactions::nbDisableControls:
        dataSet->DisableControls();
        break;
    case dsactions::nbEnableControls:
        dataSet->EnableControls();
        break;
    case dsactions::nbOpen:
        dataSet->Open();
        break;
    case dsactions::nbClose:
        dataSet->Close();
        break;
    // With a data set present these three are accepted and answer 0 without doing anything.
    case dsactions::nbApplyChanges:
    case dsactions::nbCommit:
    case dsactions::nbRollback:
        break;
    case dsactions::nbExecSQL:
    case dsactions::nbStartTransaction: {
        // The pointer stays null unless the data set offers the interface. A data set without
        // transaction control is left alone, and the answer is still 0.
        ITransactionControl *transaction = nullptr;
        if (QueryObjectInterface(dataSet, transaction))
            transaction->BeginScope();
        break;
    }
    case dsactions::nbInsertCopy:
    case dsactions::nbAppendCopy: {
        const bool insert = m_action == dsactions::nbInsertCopy;
        if (!allowed(insertAction,
                insert ? u"Вставка копии запрещена!"_s : u"Добавление копии запрещено!"_s))
            return 1;
        // The copy is made by the list control behind the data set, not by the data set itself.
        // Where there is no such control nothing is copied, and the answer is still 0.
        if (IrListControl *control = ListControlOfListDataSet(dataSet))
            copyRecord(control, insert);
        break;
    }
    case dsactions::nbInsertCont:
    case dsactions::nbAppendCont: {
        const bool insert = m_action == dsactions::nbInsertCont;
        if (!allowed(insertAction,
                insert ? u"Вставка полной копии запрещена!"_s
                       : u"Добавление полной копии запрещено!"_s))
            return 1;
        CopyContinued(dataSet, insert);
        break;
    }
    case dsactions::nbStartVerCtrl:
        // The data set plays no part in this step, yet one must be present: DoBeforeIt calls act
        // only with a data set. A missing service is passed over silently, here and when stopping.
        if (auto *versions = RootService<IrVerCtrl>())
            versions->Start();
        break;
    case dsactions::nbStopVerCtrl:
        if (auto *versions = RootService<IrVerCtrl>())
            versions->Stop();
        break;
    }
    return 0;
}

} // namespace kiv
