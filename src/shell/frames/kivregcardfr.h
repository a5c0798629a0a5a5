#pragma once

#include "platform/classes/weakref.h"
#include "platform/db/tdataset.h"
#include "shell/frames/kivgridfr.h"

#include <cstdint>

namespace kiv {

class TKIVFilterGroupBox;
class TSplitter;

// Sent to the register card frame when the registers list scrolls.
inline constexpr std::uint32_t AMSyncRegisters = 0x2B4C;

// A card list grouped by registers: beside the cards, the registers of the window's document;
// while "Реестры" is checked the cards are those of the current register.
class TRegCardFrame : public TGridFrame
{
    KIV_CLASS(TRegCardFrame, TGridFrame)

public:
    static void describe(ClassBuilder<TRegCardFrame> &c);

    void RegViewActionExecute(TObject *sender);
    // The action, the registers panel and the cards' "REGID" follow the registers list.
    void SyncRegisters();
    void RegTableAfterScroll(TDataSet *dataSet);

    TKIVFilterGroupBox *RegGroupBox = nullptr;
    TKIVDBGrid *RegDBGrid = nullptr;
    TSplitter *RegSplitter = nullptr;
    TAction *RegViewAction = nullptr;

protected:
    using TGridFrame::TGridFrame;

    void Loaded() override;
    void BeforeDestruction() override;
    void AMSyncRegistersMessage(TMessage &message);

private:
    TDataSet *registers() const;

    WeakRef<TDataSet> m_registers;
    TDataSetNotifyEvent m_previousAfterScroll;
};

} // namespace kiv
