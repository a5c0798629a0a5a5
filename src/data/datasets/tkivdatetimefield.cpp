/*
 * Formats a date-time as text after putting the settings' separators into the format; null gives
 * an empty text.
 */
#include "data/datasets/tkivdatetimefield.h"

#include "platform/core/datetimetext.h"
#include "platform/core/formatsettings.h"

namespace kiv {

void TKIVDateTimeField::GetText(QString &text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    QString format = DisplayFormat();
    // Only ftDateTime gets this default; other types without a format go to the inherited text.
    if (format.isEmpty() && DataType() == ftDateTime)
        format = QStringLiteral("dd.mm.yyyy");
    if (format.isEmpty()) {
        TDateTimeField::GetText(text, displayText);
        return;
    }
    format.replace(u':', formatSettings().TimeSeparator);
    format.replace(u'.', formatSettings().DateSeparator);
    text = FormatDateTime(format, GetAsDateTime());
}

} // namespace kiv
