/*
 * Holds dates, times and date-times as one double and turns them into text, variants and back. The
 * field's data type picks the conversion and the part of the value that is kept. Text and variants
 * being assigned end in SetAsDateTime or Clear, so the trimming to date or time happens in one
 * place.
 */
#include "platform/db/tdatetimefield.h"

#include "platform/core/datetimetext.h"

namespace kiv {

void TDateTimeField::describe(ClassBuilder<TDateTimeField> &c)
{
    c.prop(QStringLiteral("DisplayFormat"), &TDateTimeField::DisplayFormat,
        &TDateTimeField::SetDisplayFormat);
}

TDateTimeField::TDateTimeField(TComponent *owner)
    : TField(owner)
{
    // The date and time subclasses set their own type after this constructor has run, so theirs is
    // the one that stays.
    SetDataType(ftDateTime);
}

void TDateTimeField::SetDisplayFormat(const QString &format)
{
    if (format != m_displayFormat) {
        m_displayFormat = format;
        PropertyChanged(false);
    }
}

TDateTime TDateTimeField::GetAsDateTime() const
{
    TRowView view;
    return nonNullView(view) ? rawValue<double>(view) : 0.0;
}

void TDateTimeField::SetAsDateTime(TDateTime value)
{
    // With 2.75, a date field stores 2 and a time field stores 0.75; a date-time field stores it
    // whole.
    if (DataType() == ftDate)
        value = DateOf(value);
    else if (DataType() == ftTime)
        value = TimeOf(value);
    writeValue([&](TRowWriter &writer, int column) { writer.setDateTime(column, value); });
}

QString TDateTimeField::GetAsString() const
{
    QString text;
    // Passing false keeps DisplayFormat out of AsString.
    GetText(text, false);
    return text;
}

void TDateTimeField::SetAsString(const QString &value)
{
    const QString text = value.trimmed();
    // Blank text means Null and is not treated as a failed conversion.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    TDateTime parsed = 0;
    const bool ok = DataType() == ftDate ? TryStrToDate(text, parsed)
        : DataType() == ftTime           ? TryStrToTime(text, parsed)
                                         : TryStrToDateTime(text, parsed);
    // valueError does not return, so a failed parse never reaches the assignment; the message gets
    // the text as it was given, untrimmed.
    if (!ok)
        valueError(value);
    SetAsDateTime(parsed);
}

Variant TDateTimeField::GetAsVariant() const
{
    TRowView view;
    return nonNullView(view) ? Variant::fromDateTime(rawValue<double>(view)) : Null();
}

void TDateTimeField::SetVarValue(const Variant &value)
{
    // Text takes the parsing route, so a blank string in a variant clears the field as well.
    if (value.isText())
        SetAsString(value.textRef());
    else
        SetAsDateTime(value.toDateTime());
}

void TDateTimeField::GetText(QString &text, bool displayText) const
{
    TRowView view;
    if (!nonNullView(view)) {
        text.clear();
        return;
    }
    const TDateTime value = rawValue<double>(view);
    if (displayText && !m_displayFormat.isEmpty())
        text = FormatDateTime(m_displayFormat, value);
    else if (DataType() == ftDate)
        text = DateToStr(value);
    else if (DataType() == ftTime)
        text = TimeToStr(value);
    else
        text = DateTimeToStr(value);
}

} // namespace kiv
