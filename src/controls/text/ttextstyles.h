#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/ui/tcolor.h"

namespace kiv {

class TTextStyle;

// The process's set of named text styles, owner of every TTextStyle. Its twelve published fields
// follow the styles of their names: set when such a style is named, cleared when it goes.
class TTextStyles : public TComponent
{
    KIV_CLASS(TTextStyles, TComponent)

public:
    static void describe(ClassBuilder<TTextStyles> &c);

    // The style of that name, ignoring case; nil for an unknown or empty name.
    TTextStyle *FindStyle(const QString &name) const;
    // A new style of that name, its format empty.
    TTextStyle *AddStyle(const QString &name);

    void Notification(TComponent *component, TOperation operation) override;

    TTextStyle *FixedFormat = nullptr;
    TTextStyle *SumFixedFormat = nullptr;
    TTextStyle *BaseFormat = nullptr;
    TTextStyle *SunkFormat = nullptr;
    TTextStyle *HighlightFormat = nullptr;
    TTextStyle *GroupFormat = nullptr;
    TTextStyle *GroupFixedFormat = nullptr;
    TTextStyle *SunkFixedFormat = nullptr;
    TTextStyle *AltBaseFormat = nullptr;
    TTextStyle *AltFixedFormat = nullptr;
    TTextStyle *AltSunkFormat = nullptr;
    TTextStyle *AltHighlightFormat = nullptr;

protected:
    explicit TTextStyles(TComponent *owner);

    void ValidateRename(
        TComponent *component, const QString &currentName, const QString &newName) override;

private:
    void bindField(const QString &name, TComponent *component, TComponent *expected);
};

// The style set; nil outside InitTextStyles .. DoneTextStyles.
TTextStyles *TextStyles();
// The first call makes the set with its default styles; each call counts.
void InitTextStyles();
// The call that balances the first frees the set.
void DoneTextStyles();
// Fills an empty set with the default styles, in their order.
void CreateDefaultTextStyles(TTextStyles *styles);

// The mean of the two resolved colours, channel by channel; a black a takes b unconverted, a
// black b takes a.
TColor BlendColors(TColor a, TColor b);
// Each channel of the resolved colour plus 16, at most 255.
TColor BrightenColor(TColor color);

} // namespace kiv
