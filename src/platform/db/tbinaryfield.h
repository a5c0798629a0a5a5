#pragma once

#include "platform/db/tfield.h"

#include <QByteArray>

namespace kiv {

// Bytes. As text every byte is one character U+0000..U+00FF, so that a round trip through a
// string keeps them; a text with a character beyond U+00FF is stored as its UTF-8 bytes. Value
// is a Variant array of bytes.
class TBinaryField : public TField
{
    KIV_CLASS(TBinaryField, TField)

public:
    static void describe(ClassBuilder<TBinaryField> &c);

    // The bytes of the value (empty for Null).
    virtual QByteArray bytesValue() const;
    virtual void setBytesValue(const QByteArray &bytes);

    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;
    int DataSize() const override { return int(bytesValue().size()); }

    static QString bytesToText(const QByteArray &bytes);
    static QByteArray textToBytes(const QString &text);

protected:
    explicit TBinaryField(TComponent *owner);
};

class TBytesField : public TBinaryField
{
    KIV_CLASS(TBytesField, TBinaryField)

protected:
    explicit TBytesField(TComponent *owner)
        : TBinaryField(owner)
    {
        SetDataType(ftBytes);
    }
};

class TVarBytesField : public TBinaryField
{
    KIV_CLASS(TVarBytesField, TBinaryField)

protected:
    explicit TVarBytesField(TComponent *owner)
        : TBinaryField(owner)
    {
        SetDataType(ftVarBytes);
    }
};

} // namespace kiv
