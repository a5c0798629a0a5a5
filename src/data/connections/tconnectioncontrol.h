#pragma once

#include "foundation/tobjectcontrol.h"

#include <vector>

namespace kiv {

class TDataSet;

// Binds a connection component to its connection descriptor. What a connection knows (whether it
// is connected, its data sets) depends on the database components, which the descendants know.
class TConnectionControl : public TObjectControl
{
    KIV_CLASS(TConnectionControl, TObjectControl)

public:
    static void describe(ClassBuilder<TConnectionControl> &c);

    virtual bool GetConnected() const = 0;
    virtual TDataSet *GetDataSet(int index) const = 0;
    // -1 without a connection component.
    virtual int GetDataSetCount() const = 0;

    // Work of the present period can no longer be saved: a transaction was open on the
    // connection, and the connection it was open on is gone (lost, or made anew since). Stays so
    // until ForgetLostWork. Controls that do not follow transactions never lose work.
    virtual bool LostWork() { return false; }
    // The loss has been dealt with: rolled back, or reported as the end of its period.
    virtual void ForgetLostWork() { }
    // The user has been told that the work is lost (kLostWork): the connection need not tell of
    // its loss again.
    virtual void LossTold() { }

protected:
    explicit TConnectionControl(TComponent *component)
        : TObjectControl(component)
    { }
};

// What committing does with work that its connection lost: keeps it marked (the user's commit,
// raising again until the period is rolled back), or forgets it once raised (the end of a period
// that nobody commits by hand).
enum class LostWorkMark { Kept, Forgotten };

// Commits the open transaction of every control with transaction control, then raises
// EDatabaseError kLostWork when one of them lost its work. The live connections are committed
// first, so that what can still be saved is not dropped for another connection's loss.
void CommitControls(const std::vector<TConnectionControl *> &controls, LostWorkMark mark);

// Raised for work whose connection was lost; worded like the SQL layer's message for a
// transaction the server ended.
inline constexpr char16_t kLostWork[]
    = u"Соединение с базой данных было потеряно, транзакция прервана; изменения, сделанные через "
      u"это соединение, не сохранены";

} // namespace kiv
