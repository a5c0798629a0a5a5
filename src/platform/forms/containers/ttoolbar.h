#pragma once

#include "platform/forms/kernel/twincontrol.h"

namespace kiv {

class TCustomImageList;
class TToolButton;

// A row of tool buttons at the top of its parent (alTop by default). The buttons stand side by
// side in the order of their Left, from Indent on; each is ButtonHeight high and, unless a
// separator, ButtonWidth wide.
class TToolBar : public TWinControl
{
    KIV_CLASS(TToolBar, TWinControl)

public:
    static void describe(ClassBuilder<TToolBar> &c);

    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);
    int Indent() const { return m_indent; }
    void SetIndent(int indent);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool List() const { return m_list; }
    void SetList(bool list);
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool show);
    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *images);
    int ButtonCount() const;
    // Raises EListError naming the index when it is out of range.
    TToolButton *Buttons(int index) const;

    // Places the buttons again (a button was added, moved, shown, hidden or resized).
    void arrangeButtons();

protected:
    explicit TToolBar(TComponent *owner);

    void Loaded() override;
    void Notification(TComponent *component, TOperation operation) override;
    // With AutoSize, unless its alignment stretches it across: as wide as its shown buttons.
    void AdjustSize() override;

private:
    std::vector<TToolButton *> sortedButtons() const;
    void restyleButtons();
    // The button width, wider than ButtonWidth where a caption shown beside the image needs it.
    int buttonWidthFor(const TToolButton *button) const;

    int m_buttonWidth = 23;
    int m_buttonHeight = 22;
    int m_indent = 0;
    bool m_flat = false;
    bool m_list = false;
    bool m_showCaptions = false;
    TCustomImageList *m_images = nullptr;
    bool m_arranging = false;
    // How far the shown buttons reached at the last arrangement (-1 before the first).
    int m_buttonsRight = -1;
};

} // namespace kiv
