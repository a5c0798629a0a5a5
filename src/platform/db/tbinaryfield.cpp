/*
 * Keeps raw bytes in a field and converts them to and from text and Variant arrays. The
 * conversions go through the virtual bytesValue and setBytesValue, so a descendant that stores its
 * value differently overrides those two.
 */
#include "platform/db/tbinaryfield.h"

namespace kiv {

void TBinaryField::describe(ClassBuilder<TBinaryField> &c)
{
    c.prop(QStringLiteral("Size"), &TBinaryField::Size, &TBinaryField::SetSize).defaultValue(16);
}

TBinaryField::TBinaryField(TComponent *owner)
    : TField(owner)
{
    SetDataType(ftBytes);
    SetSize(16);
}

QString TBinaryField::bytesToText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray TBinaryField::textToBytes(const QString &text)
{
    // One character beyond U+00FF turns the whole text to UTF-8: "é" alone is the byte E9, but
    // "é€" becomes C3 A9 E2 82 AC and reads back as five characters.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    }
    return text.toLatin1();
}

QByteArray TBinaryField::bytesValue() const
{
    TRowView view;
    return nonNullView(view) ? view.bytes(column()).toByteArray() : QByteArray();
}

void TBinaryField::setBytesValue(const QByteArray &bytes)
{
    writeValue([&](TRowWriter &writer, int column) { writer.setBytes(column, bytes); });
}

QString TBinaryField::GetAsString() const
{
    return bytesToText(bytesValue());
}

void TBinaryField::SetAsString(const QString &value)
{
    setBytesValue(textToBytes(value));
}

Variant TBinaryField::GetAsVariant() const
{
    // bytesValue is empty for Null too, so Null has to be told apart here.
    return IsNull() ? Null() : VarArrayFromBytes(bytesValue());
}

void TBinaryField::SetVarValue(const Variant &value)
{
    if (value.isArray())
        setBytesValue(VarArrayToBytes(value));
    else
        SetAsString(value.toString());
}

void TBinaryField::GetText(QString &text, bool) const
{
    text = GetAsString();
}

} // namespace kiv
