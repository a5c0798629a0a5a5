/*
 * Moves large values between a field, streams and files, and lets memo fields keep text instead of
 * bytes. Files pass through a memory stream and the two stream methods, which use the virtual
 * bytesValue and setBytesValue; a memo therefore loads and saves UTF-8 with no stream code of its
 * own.
 */
#include "platform/db/tblobfield.h"

#include "platform/core/stream.h"
#include "platform/core/streammemory.h"
#include "platform/db/tstringfield.h"

namespace kiv {

void TBlobField::describe(ClassBuilder<TBlobField> &c)
{
    c.prop(QStringLiteral("BlobType"), &TBlobField::BlobType, &TBlobField::SetBlobType);
    c.prop(QStringLiteral("Size"), &TBlobField::Size, &TBlobField::SetSize).defaultValue(0);
}

TBlobField::TBlobField(TComponent *owner)
    : TBinaryField(owner)
{
    SetDataType(ftBlob);
    SetSize(0);
}

void TBlobField::SetBlobType(TFieldType type)
{
    TStoreKind kind;
    TStoreKind own;
    // A type stored in another form than the present one is ignored without an error.
    if (storeKindOf(type, kind) && storeKindOf(DataType(), own) && kind == own)
        SetDataType(type);
}

void TBlobField::LoadFromStream(TStream *stream)
{
    // A stream just filled stands at its end, so it is rewound first; SaveToStream writes at the
    // current position.
    stream->SetPosition(0);
    setBytesValue(stream->ReadBytes());
}

void TBlobField::SaveToStream(TStream *stream) const
{
    stream->WriteBuffer(bytesValue());
}

void TBlobField::LoadFromFile(const QString &fileName)
{
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    LoadFromStream(&stream);
}

void TBlobField::SaveToFile(const QString &fileName) const
{
    TMemoryStream stream;
    SaveToStream(&stream);
    stream.SaveToFile(fileName);
}

void TBlobField::GetText(QString &text, bool displayText) const
{
    if (!displayText) {
        text = GetAsString();
        return;
    }
    const QString tag = displayTag();
    // For Null all but the first letter is lowered: "MEMO" shows as "(Memo)".
    text = u'(' + (IsNull() ? tag.left(1) + tag.mid(1).toLower() : tag) + u')';
}

TMemoField::TMemoField(TComponent *owner)
    : TBlobField(owner)
{
    SetDataType(ftMemo);
}

// The inherited GetAsString calls bytesValue, so a memo must override both or they would call each
// other without end. The same holds for setBytesValue and SetAsString.
QByteArray TMemoField::bytesValue() const
{
    return GetAsString().toUtf8();
}

void TMemoField::setBytesValue(const QByteArray &bytes)
{
    SetAsString(QString::fromUtf8(bytes));
}

QString TMemoField::GetAsString() const
{
    TRowView view;
    return nonNullView(view) ? TStringField::keptString(rawText(view), m_text) : QString();
}

void TMemoField::SetAsString(const QString &value)
{
    writeValue([&](TRowWriter &writer, int column) { writer.setText(column, value); });
}

Variant TMemoField::GetAsVariant() const
{
    TRowView view;
    // Makes its own string, since a Variant sharing m_text would keep the next read from refilling
    // it.
    return nonNullView(view) ? Variant(rawText(view).toString()) : Null();
}

void TMemoField::SetVarValue(const Variant &value)
{
    if (value.isArray())
        setBytesValue(VarArrayToBytes(value));
    else
        SetAsString(value.toString());
}

} // namespace kiv
