#pragma once

#include "platform/db/tfield.h"

#include <QString>
#include <QStringView>

namespace kiv {

// Text of at most Size characters (not enforced: longer texts are kept whole). An empty text is
// a value, distinct from Null.
class TStringField : public TField
{
    KIV_CLASS(TStringField, TField)

public:
    static void describe(ClassBuilder<TStringField> &c);

    // The text without a copy (a one-byte text widened into the field's buffer): valid until
    // the record is written, fields read another row or this field is read again.
    QStringView textView() const
    {
        TRowView view;
        return nonNullView(view) ? rawText(view).view(m_wideText) : QStringView();
    }

    // The stored text in place, valid as textView's; false for Null.
    bool storedText(TStoredText &text) const
    {
        TRowView view;
        if (!nonNullView(view))
            return false;
        text = rawText(view);
        return true;
    }

    // Characters of the stored text without reading them; -1 for Null.
    qsizetype textSize() const
    {
        TRowView view;
        return nonNullView(view) ? rawText(view).size() : -1;
    }

    QString GetAsString() const override;
    void SetAsString(const QString &value) override;
    // The text made in `kept` (texts up to 1024 characters: a caller that lets the copy go
    // before the next read allocates nothing), else fresh. Memos read their texts alike.
    static QString keptString(const TStoredText &text, QString &kept);
    // A non-number raises EConvertError; Null reads 0.
    std::int32_t GetAsInteger() const override;
    void SetAsInteger(std::int32_t value) override;
    std::int64_t GetAsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double value) override;
    // True when the text starts with "T", "t", "Y" or "y".
    bool GetAsBoolean() const override;
    // "T" or "F".
    void SetAsBoolean(bool value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    Variant GetAsVariant() const override;
    void SetVarValue(const Variant &value) override;
    void GetText(QString &text, bool displayText) const override;
    int DataSize() const override { return Size(); }

protected:
    explicit TStringField(TComponent *owner);
    int defaultDisplayWidth() const override { return Size() > 0 ? Size() : 20; }

private:
    mutable TWideText m_wideText;
    // The last text AsString gave, whose buffer the next read fills again when no caller kept
    // it.
    mutable QString m_text;
};

class TWideStringField : public TStringField
{
    KIV_CLASS(TWideStringField, TStringField)

protected:
    explicit TWideStringField(TComponent *owner)
        : TStringField(owner)
    {
        SetDataType(ftWideString);
    }
};

// A GUID as text in braces.
class TGuidField : public TStringField
{
    KIV_CLASS(TGuidField, TStringField)

protected:
    explicit TGuidField(TComponent *owner)
        : TStringField(owner)
    {
        SetDataType(ftGuid);
        SetSize(38);
    }
};

} // namespace kiv
