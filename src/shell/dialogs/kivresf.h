#pragma once

#include "platform/forms/kernel/tcontrol.h"
#include "shell/dialogs/kivutilf.h"

namespace kiv {

class TAlignedBitBtn;
class TShape;

// A dialog with a title panel and OK and Cancel at the bottom right. The title panel moves the
// window: pressed and dragged it carries the form, a double click maximizes or restores it.
class TResultForm : public TUtilForm
{
    KIV_CLASS(TResultForm, TUtilForm)

public:
    static void describe(ClassBuilder<TResultForm> &c);

    // The form's caption; set, also the title panel's when that has a font of its own.
    QString Caption() const { return TUtilForm::Caption(); }
    virtual void SetCaption(const QString &caption);

    void FormCreate(TObject *sender);
    void ResultPanelDblClick(TObject *sender);
    void ResultPanelMouseDown(
        TObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void ResultPanelMouseMove(TObject *sender, TShiftState shift, int x, int y);
    void ResultPanelMouseUp(TObject *sender, TMouseButton button, TShiftState shift, int x, int y);

    // The drag anchor; -1, -1 while no drag is under way.
    int AnchorX() const { return m_anchorX; }
    int AnchorY() const { return m_anchorY; }

    TPanel *TopPanel = nullptr;
    TAlignedBitBtn *CancelBtn = nullptr;
    TShape *ResShape1 = nullptr;
    TAlignedBitBtn *OkBtn = nullptr;
    TShape *ResShape2 = nullptr;

protected:
    using TUtilForm::TUtilForm;

private:
    void clearAnchor()
    {
        m_anchorX = -1;
        m_anchorY = -1;
    }

    std::int32_t m_anchorX = -1;
    std::int32_t m_anchorY = -1;
};

} // namespace kiv
