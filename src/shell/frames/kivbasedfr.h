#pragma once

#include "data/registry/tkivdesclist.h"
#include "platform/classes/tobject.h"
#include "platform/core/variant.h"
#include "shell/frames/kivgridfr.h"

namespace kiv {

class TAction;
class TControl;

// The work window (browser frame) the control lies in, else the one its root shows; nil when the
// control is in none.
TControl *WorkWindowOf(TControl *control);

// The tree objects that refer to the current object ("Ссылки"): the list "фп_ссылки" under the
// object data module's table, read only, with items that open a row's object or its folder here
// or in a new work window.
class TBasedFrame : public TGridFrame
{
    KIV_CLASS(TBasedFrame, TGridFrame)

public:
    static void describe(ClassBuilder<TBasedFrame> &c);

    TDataSet *BasedTable() const { return m_basedTable; }

    // The open items follow the row: "TreeEnabled" and the list's end.
    void BasedTableADOAfterScroll(TDataSet *dataSet);
    void DBGridDblClick(TObject *sender) override;
    void OpenItemMiClick(TObject *sender);
    void OpenParentItemMiClick(TObject *sender);
    void OpenItemWinMiClick(TObject *sender);
    void OpenParentItemWinMiClick(TObject *sender);
    void ViewRefsActionExecute(TObject *sender);

    // The step behind "Открыть", "Открыть папку" and a double click: the work window the frame
    // sits in goes to the key's node. The go-to is posted: the window's new node rebuilds the
    // area this frame lies in. Outside a work window, or for an empty key, nothing happens.
    virtual void OpenKey(const Variant &key);

    TDataSource *BasedDS = nullptr;
    TAction *ViewRefsAction = nullptr;
    TMenuItem *OpenItemMi = nullptr;
    TMenuItem *OpenParentItemMi = nullptr;
    TMenuItem *OpenItemWinMi = nullptr;
    TMenuItem *OpenParentItemWinMi = nullptr;

protected:
    using TGridFrame::TGridFrame;
    ~TBasedFrame() override;

    void Init() override;

private:
    void updateOpenItems();
    Variant rowValue(const QString &field) const;
    void openWindow(const Variant &first, const Variant &second);

    TDataSet *m_basedTable = nullptr;
    // The keys of the last window opened; the window reads them while it is made.
    OwnedPtr<TTwoKeys> m_keys;
};

} // namespace kiv
