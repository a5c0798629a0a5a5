#pragma once

#include "shell/windows/kivbasef.h"

namespace kiv {

class TPanel;
class TYA;

// The one hand-over of an argument array to the next dialog shown, and of the result array of
// the last confirmed dialog back to its caller. Whoever takes an array out owns it; putting one
// in hands it to the slot (an array already there is freed).
TYA *PendingDialogArgs();
void SetPendingDialogArgs(TYA *args);
TYA *TakePendingDialogArgs();
// Frees what the slot holds; the slot is nil afterwards.
void DiscardPendingDialogArgs();

// The base of the small dialogs: on show it takes its arguments out of the slot (an empty array
// when it holds none); OK empties the slot, and descendants then put their result array there.
// A cancelled dialog thus leaves the slot nil.
class TUtilForm : public TBaseForm
{
    KIV_CLASS(TUtilForm, TBaseForm)

public:
    static void describe(ClassBuilder<TUtilForm> &c);

    void FormShow(TObject *sender) override;
    virtual void OkBtnClick(TObject *sender);

    // The arguments of the showing under way; owned, never nil after the first show.
    TYA *Args() const { return m_args; }

    TPanel *ClientPanel = nullptr;
    TPanel *ButtomPanel = nullptr;

protected:
    using TBaseForm::TBaseForm;

    void BeforeDestruction() override;

private:
    TYA *m_args = nullptr;
};

} // namespace kiv
