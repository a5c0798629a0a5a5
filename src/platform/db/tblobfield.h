#pragma once

#include "platform/db/tbinaryfield.h"

namespace kiv {

class TStream;

// Large bytes. DataSize is the length of the current value. The shown text is "(BLOB)" ("(Blob)"
// for Null); the edit text is AsString.
class TBlobField : public TBinaryField
{
    KIV_CLASS(TBlobField, TBinaryField)

public:
    static void describe(ClassBuilder<TBlobField> &c);

    TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType type);
    bool IsBlob() const override { return true; }

    // The whole stream from its start.
    void LoadFromStream(TStream *stream);
    void SaveToStream(TStream *stream) const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

    void GetText(QString &text, bool displayText) const override;

protected:
    explicit TBlobField(TComponent *owner);
    // "BLOB", "MEMO", "GRAPHIC": the shown text's tag.
    virtual QString displayTag() const { return QStringLiteral("BLOB"); }
};

// Text kept whole; its bytes (streams, DataSize) are UTF-8.
class TMemoField : public TBlobField
{
    KIV_CLASS(TMemoField, TBlobField)

public:
    QByteArray bytesValue() const override;
    void setBytesValue(const QByteArray &bytes) override;
    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;

protected:
    explicit TMemoField(TComponent *owner);
    QString displayTag() const override { return QStringLiteral("MEMO"); }

private:
    // The string the last read gave out, refilled by the next read when no caller kept it.
    mutable QString m_text;
};

class TWideMemoField : public TMemoField
{
    KIV_CLASS(TWideMemoField, TMemoField)

protected:
    explicit TWideMemoField(TComponent *owner)
        : TMemoField(owner)
    {
        SetDataType(ftWideMemo);
    }
};

class TGraphicField : public TBlobField
{
    KIV_CLASS(TGraphicField, TBlobField)

protected:
    explicit TGraphicField(TComponent *owner)
        : TBlobField(owner)
    {
        SetDataType(ftGraphic);
    }
    QString displayTag() const override { return QStringLiteral("GRAPHIC"); }
};

} // namespace kiv
