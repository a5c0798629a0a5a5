#pragma once

#include "platform/classes/tcomponent.h"

namespace kiv {

class TTextFormat;

// One named style of the style set: its component name is the style's name, its Format a format
// of its own in no collection. Whatever owner is passed, the style set owns it.
class TTextStyle : public TComponent
{
    KIV_CLASS(TTextStyle, TComponent)

public:
    static void describe(ClassBuilder<TTextStyle> &c);

    TTextFormat *Format() const { return m_format; }
    // Copies the given format.
    void SetFormat(TTextFormat *format);

protected:
    explicit TTextStyle(TComponent *owner);
    ~TTextStyle() override;

    void runDestruction() override;

private:
    TTextFormat *m_format = nullptr;
};

} // namespace kiv
