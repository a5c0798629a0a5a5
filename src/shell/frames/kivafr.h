#pragma once

#include "platform/classes/tobject.h"
#include "platform/forms/kernel/tcustomframe.h"

#include <QChar>
#include <QString>

#include <cstdint>

namespace kiv {

class TAction;
class TActionList;
class TGridVector;
class TMenuItem;
class TPopupMenu;
class TXKIVFrameRefs;

// Hides a grid's cell editor (WParam the grid, LParam how many times more).
inline constexpr std::uint32_t AMHideGridEditor = 0x2B32;

// The base of every frame of a stored form: a member of its root from creation to destruction,
// its actions shown in the host window's bar, its grids wired to the form's selection service.
class TActionFrame : public TFrame
{
    KIV_CLASS(TActionFrame, TFrame)

public:
    static void describe(ClassBuilder<TActionFrame> &c);

    // The root environment's status text (a single blank without one); what is written goes
    // there.
    QString StatusText() const;
    void SetStatusText(const QString &text);

    TXKIVFrameRefs *Refs() const { return m_refs.get(); }

    // Handlers the stored forms bind to their grids.
    void DBGridEllipsisClick(TObject *sender);
    void DBGridSearchClick(TObject *sender);
    void DBGridCopyRecClick(TObject *sender);
    void SelectionChanged(TObject *sender);
    // A blank typed into a grid with a current column is the column's own: it does not reach the
    // grid's editor.
    void DBGridKeyPress(TObject *sender, QChar &key);
    void DBGridCellClick(TGridVector *column);
    // Every system grid of the frame between all fields ("*") and its own field list.
    void ViewAllActionExecute(TObject *sender);
    void ViewAllActionUpdate(TObject *sender);

    TActionList *ActionList = nullptr;
    TAction *ViewAllAction = nullptr;
    TPopupMenu *RootPopupMenu = nullptr;
    TMenuItem *ViewAllMI = nullptr;

protected:
    explicit TActionFrame(TComponent *owner);
    ~TActionFrame() override;

    void Init() override;
    void Loaded() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

    void HideGridEditor(TMessage &message);

private:
    OwnedPtr<TXKIVFrameRefs> m_refs;
};

} // namespace kiv
