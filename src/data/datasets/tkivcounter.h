#pragma once

#include "platform/classes/tcomponent.h"

namespace kiv {

class TDataSet;
class TField;
class TParam;

// Puts the next value of a numbered server counter into a key field of a new record or into a
// statement parameter. The base knows no server: NextValue raises "Счетчик не определен"; the
// connection layer's descendant asks the server.
class TKIVCounter : public TComponent
{
    KIV_CLASS(TKIVCounter, TComponent)

public:
    // Fills only a null field of type ftString, ftInteger or ftFloat and answers true; anything
    // else (nil included) answers false without taking a value. A text is the number with its
    // digits zero-padded to the smaller of the field's size and 10, a minus sign in front; a
    // longer number is kept whole.
    virtual bool FillField(int counterId, TField *field);
    // Fills a parameter of type ftString (digits padded to 10) or ftInteger; others answer false.
    virtual bool FillParam(int counterId, TParam *param);
    // Two operations kept for descendants; nothing in the system calls them.
    virtual void ReservedOperation1(int counterId);
    virtual int ReservedOperation2(int counterId);
    virtual int NextValue(int counterId);
    // Told after a value was used.
    virtual void AfterFill(int counterId);

protected:
    using TComponent::TComponent;
};

// The process-wide fallback counter, held weakly: nil until the connection layer sets one, and
// nil again once that counter is freed. Setting it takes no ownership.
TKIVCounter *DefaultCounter();
void SetDefaultCounter(TKIVCounter *counter);

// The counter that serves the data set: the first counter owned by the data set's connection
// component (found through IConnectionRef); DefaultCounter when the data set has no connection or
// its connection keeps none. Callers take keys from here, never from DefaultCounter directly, so
// that keys of one database never come from another's counter.
TKIVCounter *CounterOfDataSet(TDataSet *dataSet);

} // namespace kiv
