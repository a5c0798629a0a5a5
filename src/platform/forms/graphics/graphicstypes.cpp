/*
 * Supplies the type description of a colour and the table pairing colour names with their values.
 * Both live in function-local statics, so callers receive a pointer or a span into storage that
 * lasts until the program ends and is not theirs to free. The description holds no names itself;
 * they come only from the table.
 */
#include "platform/forms/graphics/graphicstypes.h"

#include <limits>

namespace kiv {

const TypeInfo *TypeInfoOfColor()
{
    // Built on the first call and shared afterwards. The bounds cover the whole signed 32-bit
    // range, -2147483648 to 2147483647, so negative colour values fall within the type as well.
    static const TypeInfo info
        = TypeInfo::ordinal(QStringLiteral("TColor"), tkInteger, TOrdType::otSLong,
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    return &info;
}

std::span<const TIdentMapEntry> ColorIdents()
{
    // A colour constant has a name only through a row here. clNone and clDefault are listed too,
    // so these special values can also be named.
    static constexpr TIdentMapEntry kColors[] = {
        {u"clBlack", clBlack},
        {u"clMaroon", clMaroon},
        {u"clGreen", clGreen},
        {u"clOlive", clOlive},
        {u"clNavy", clNavy},
        {u"clPurple", clPurple},
        {u"clTeal", clTeal},
        {u"clGray", clGray},
        {u"clSilver", clSilver},
        {u"clRed", clRed},
        {u"clLime", clLime},
        {u"clYellow", clYellow},
        {u"clBlue", clBlue},
        {u"clFuchsia", clFuchsia},
        {u"clAqua", clAqua},
        {u"clWhite", clWhite},
        {u"clMoneyGreen", clMoneyGreen},
        {u"clSkyBlue", clSkyBlue},
        {u"clCream", clCream},
        {u"clMedGray", clMedGray},
        {u"clNone", clNone},
        {u"clDefault", clDefault},
        {u"clScrollBar", clScrollBar},
        {u"clBackground", clBackground},
        {u"clActiveCaption", clActiveCaption},
        {u"clInactiveCaption", clInactiveCaption},
        {u"clMenu", clMenu},
        {u"clWindow", clWindow},
        {u"clWindowFrame", clWindowFrame},
        {u"clMenuText", clMenuText},
        {u"clWindowText", clWindowText},
        {u"clCaptionText", clCaptionText},
        {u"clActiveBorder", clActiveBorder},
        {u"clInactiveBorder", clInactiveBorder},
        {u"clAppWorkSpace", clAppWorkSpace},
        {u"clHighlight", clHighlight},
        {u"clHighlightText", clHighlightText},
        {u"clBtnFace", clBtnFace},
        {u"clBtnShadow", clBtnShadow},
        {u"clGrayText", clGrayText},
        {u"clBtnText", clBtnText},
        {u"clInactiveCaptionText", clInactiveCaptionText},
        {u"clBtnHighlight", clBtnHighlight},
        {u"cl3DDkShadow", cl3DDkShadow},
        {u"cl3DLight", cl3DLight},
        {u"clInfoText", clInfoText},
        {u"clInfoBk", clInfoBk},
    };
    // The span takes its length from the array, so a new row needs no count updated.
    return kColors;
}

} // namespace kiv
