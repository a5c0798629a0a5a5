#pragma once

#include "platform/db/tstringfield.h"

#include <cstddef>
#include <vector>

namespace kiv {

// The display texts of a string field read as a Boolean: "yes;no" gives the true and the false
// text; without ";" the whole value (up to 255 characters) is the true text and the false text
// is empty.
class TKIVDisplayValues
{
public:
    const QString &value() const { return m_value; }
    // Answers whether the value changed.
    bool set(const QString &value);
    bool active() const { return !m_value.isEmpty(); }

    // Null: ""; else the true text when the field reads as true, else the false text.
    QString text(const TStringField &field) const;
    // An empty text: false when the false text is empty, else true when the true text is, else
    // Null. A text that begins the false text (ignoring case) is false, else one that begins the
    // true text is true; any other text is stored as typed.
    void write(TStringField &field, const QString &text) const;
    // A text: its first character as a Boolean letter (other letters leave the value; an empty
    // one is false for a required field and Null otherwise); anything else as a Boolean.
    void writeVariant(TStringField &field, const Variant &value) const;

private:
    QString m_value;
    QString m_trueText;
    QString m_falseText;
};

// String fields of the system: the first character reads as a Boolean ("+", "1", "T", "Y", "Д"
// in either case), Null reads as the number 0, `DisplayValues` shows and takes a pair of texts
// for true and false, and a calculated field named "SP_IDS" reads the selection of the grid
// that owns the master source (IrMultiSelect). TKIVStringField and TKIVWideStringField (over
// the wide string field) behave alike.
#define KIV_STRING_FIELD_CLASS(Name, Base)                                                         \
    class Name : public Base                                                                       \
    {                                                                                              \
        KIV_CLASS(Name, Base)                                                                      \
                                                                                                   \
    public:                                                                                        \
        static void describe(ClassBuilder<Name> &c);                                               \
                                                                                                   \
        const QString &DisplayValues() const { return m_displayValues.value(); }                   \
        void SetDisplayValues(const QString &value);                                               \
                                                                                                   \
        QString GetAsString() const override;                                                      \
        bool GetAsBoolean() const override;                                                        \
        std::int32_t GetAsInteger() const override;                                                \
        double GetAsFloat() const override;                                                        \
        void GetText(QString &text, bool displayText) const override;                              \
        void SetText(const QString &text) override;                                                \
        void SetVarValue(const Variant &value) override;                                           \
                                                                                                   \
    protected:                                                                                     \
        using Base::Base;                                                                          \
                                                                                                   \
    private:                                                                                       \
        TKIVDisplayValues m_displayValues;                                                         \
    };

KIV_STRING_FIELD_CLASS(TKIVStringField, TStringField)
KIV_STRING_FIELD_CLASS(TKIVWideStringField, TWideStringField)

#undef KIV_STRING_FIELD_CLASS

// Texts that repeat from row to row (the field names, captions and hints of a setup's lists):
// each is made into a string once and shared after that, instead of one string a row. Bounded:
// a table that has filed kMaxTexts texts starts afresh.
class TSharedTexts
{
public:
    static constexpr std::size_t kMaxTexts = 4096;
    // Longer texts are made each time (rarely repeated; hashing them costs more).
    static constexpr qsizetype kMaxLength = 256;

    // The string of a stored text that is neither Null nor empty: the one filed for an equal
    // text, else `make(read)`'s answer for the text as read, filed. `make` must answer the same
    // for equal texts.
    template<class Make> QString text(const TStoredText &stored, Make &&make)
    {
        if (stored.size() > kMaxLength)
            return make(stored.toString());
        const std::size_t hash = hashOf(stored);
        if (const QString *found = find(stored, hash))
            return *found;
        QString read = stored.toString();
        QString made = make(read);
        file(hash, read, made);
        return made;
    }
    std::size_t count() const { return m_used; }

private:
    struct Entry
    {
        std::size_t hash = 0;
        QString read; // null: a free slot
        QString text;
    };

    static std::size_t hashOf(const TStoredText &stored);
    const QString *find(const TStoredText &stored, std::size_t hash) const;
    void file(std::size_t hash, const QString &read, const QString &text);

    // Open addressing, a power of two slots, at most half of them used.
    std::vector<Entry> m_entries;
    std::size_t m_used = 0;
};

// A column read as text row after row. A stored field of the layer's or the system's own string
// class reads its text straight from the record, as its getter would, without the getter's
// round; any other field is read through AsString. Nil reads as a null text.
class TTextColumn
{
public:
    TTextColumn() = default;
    explicit TTextColumn(TField *field);

    TField *field() const { return m_field; }
    // AsString of the current row. A plain field's stored text is made into the string at once:
    // through textView it would be widened into the field's buffer first, then copied. An empty
    // one (most of a setup's cells) is the shared empty text, as the getter would answer.
    QString text() const
    {
        if (m_plain) {
            const qsizetype size = m_plain->textSize();
            if (size == 0)
                return emptyText();
            return size < 0 ? QString() : m_plain->TStringField::GetAsString();
        }
        return m_field ? m_field->AsString() : QString();
    }
    // The same text, shared through `shared` with earlier rows that held an equal text. A
    // column that is not a plain one reads as text().
    QString sharedText(TSharedTexts &shared) const
    {
        TStoredText stored;
        if (!m_plain)
            return text();
        if (!m_plain->storedText(stored))
            return QString();
        if (stored.isEmpty())
            return emptyText();
        return shared.text(stored, [](const QString &read) { return read; });
    }
    // The same, made by `convert` from the text as read (converted once per distinct text).
    template<class Convert> QString sharedText(TSharedTexts &shared, Convert &&convert) const
    {
        TStoredText stored;
        if (!m_plain || !m_plain->storedText(stored) || stored.isEmpty())
            return convert(text());
        return shared.text(stored, convert);
    }
    // The same text without a copy where it can be had so; `held` keeps it otherwise. Valid
    // until the row moves or `held` changes.
    QStringView view(QString &held) const
    {
        if (m_plain)
            return m_plain->textView();
        held = m_field ? m_field->AsString() : QString();
        return held;
    }

private:
    static QString emptyText() { return QStringLiteral(""); }

    TField *m_field = nullptr;
    const TStringField *m_plain = nullptr;
};

// The Boolean letters of string fields: "+", "1", "T", "Y", "Д" in either case.
bool KIVStringFieldTrueChar(QChar c);

} // namespace kiv
