#pragma once

#include "platform/forms/kernel/tdatamodule.h"

namespace kiv {

class TImageList;

// The application's image lists, created before any form: the shell's forms name them as
// "KIVMainDM.BrowserHotImages" and so on.
class TKIVMainDM : public TDataModule
{
    KIV_CLASS(TKIVMainDM, TDataModule)

public:
    static void describe(ClassBuilder<TKIVMainDM> &c);

    // The images of every action list, main menu and pop-up menu of the shell (16 x 16).
    TImageList *BrowserHotImages = nullptr;
    // Navigator buttons (30 x 20), hot and normal.
    TImageList *NavigatorHotImages = nullptr;
    TImageList *NavigatorImages = nullptr;

protected:
    using TDataModule::TDataModule;
    // Hands BrowserHotImages to the grids that action references hook.
    void Loaded() override;
};

} // namespace kiv
