/*
 * Gives string fields a second life as Booleans with display texts, and supports fast repeated
 * reading of text columns. The two field classes forward their overrides to StringFieldOps, which
 * first checks for the selection field when reading text, then for active display values, and
 * otherwise falls back to the plain string field. TKIVDisplayValues translates between the stored
 * text and the pair of display texts. TSharedTexts is a hash table from texts as read to texts as
 * delivered, and TTextColumn decides which fields may be read past their virtual methods.
 */
#include "data/datasets/tkivstringfield.h"

#include "env/kivenvintf.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"

#include <QHash>

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kTrueTextLimit = 255;

// The selection of the grid that owns the master source of the field's data set.
QString selectionTextOf(const TStringField &field)
{
    // The way leads from the field to its data set, that set's master source and the source's
    // owner; a missing link gives an empty text.
    TDataSet *dataSet = field.DataSet();
    TDataSource *master = dataSet ? dataSet->GetDataSource() : nullptr;
    auto *selection = master ? QueryObjectInterface<IrMultiSelect>(master->Owner()) : nullptr;
    return selection ? selection->GetSelectionText() : QString();
}

bool isSelectionField(const TStringField &field)
{
    // A stored column of the same name does not qualify and is read like any other string field.
    return field.FieldKind() == fkCalculated
        && field.FieldName().compare(u"SP_IDS"_s, Qt::CaseInsensitive) == 0;
}

// The operations both string field classes share; the plain string field's own behaviour is
// reached by qualified calls.
struct StringFieldOps
{
    // The qualified calls in these helpers are needed: an unqualified one would dispatch to the
    // override that called the helper and recurse without end.
    static QString asString(const TStringField &field)
    {
        if (isSelectionField(field))
            return selectionTextOf(field);
        return field.TStringField::GetAsString();
    }
    static bool asBoolean(const TStringField &field)
    {
        // Only the first character decides, so "Yes" and "1" read as true, "No" and "0" as false;
        // null and empty texts are false.
        const QString text = field.IsNull() ? QString() : field.TStringField::GetAsString();
        return !text.isEmpty() && KIVStringFieldTrueChar(text[0]);
    }
    static std::int32_t asInteger(const TStringField &field)
    {
        return field.IsNull() ? 0 : field.TStringField::GetAsInteger();
    }
    static double asFloat(const TStringField &field)
    {
        return field.IsNull() ? 0 : field.TStringField::GetAsFloat();
    }
    static void getText(
        const TStringField &field, const TKIVDisplayValues &values, QString &text, bool displayText)
    {
        // The selection goes before the display values, so display values set on such a field do
        // not affect what it shows.
        if (isSelectionField(field))
            text = selectionTextOf(field);
        else if (values.active())
            text = values.text(field);
        else
            field.TStringField::GetText(text, displayText);
    }
    static void setText(TStringField &field, const TKIVDisplayValues &values, const QString &text)
    {
        if (values.active())
            values.write(field, text);
        else
            field.TStringField::SetText(text);
    }
    static void setVarValue(
        TStringField &field, const TKIVDisplayValues &values, const Variant &value)
    {
        if (values.active())
            values.writeVariant(field, value);
        else
            field.TStringField::SetVarValue(value);
    }
};

} // namespace

bool KIVStringFieldTrueChar(QChar c)
{
    return c == u'+' || c == u'1' || c == u'T' || c == u'Y' || c == u't' || c == u'y' || c == u'Д'
        || c == u'д';
}

bool TKIVDisplayValues::set(const QString &value)
{
    // The answer tells the field whether to announce a property change; setting the same value
    // again causes none.
    if (value == m_value)
        return false;
    m_value = value;
    if (!value.isEmpty()) {
        // "Yes;No" gives "Yes" and "No", and "A;B;C" gives "A" and "B;C", as only the first
        // semicolon splits. Without one the false text is empty and the true text is cut to the
        // limit.
        const qsizetype semicolon = value.indexOf(u';');
        m_trueText = semicolon < 0 ? value.left(kTrueTextLimit) : value.left(semicolon);
        m_falseText = semicolon < 0 ? QString() : value.mid(semicolon + 1);
    }
    return true;
}

QString TKIVDisplayValues::text(const TStringField &field) const
{
    // Null shows as empty and not as the false text, so an unanswered value can be told from a
    // false one.
    if (field.IsNull())
        return {};
    // This virtual call ends in the first-character test of asBoolean, not in the plain field's
    // own reading.
    return field.GetAsBoolean() ? m_trueText : m_falseText;
}

void TKIVDisplayValues::write(TStringField &field, const QString &text) const
{
    // Empty input means whichever display text is empty: with "Yes" alone it writes false, with
    // ";No" it writes true. With "Yes;No" neither fits and the field becomes null.
    if (text.isEmpty()) {
        if (m_falseText.isEmpty())
            field.TStringField::SetAsBoolean(false);
        else if (m_trueText.isEmpty())
            field.TStringField::SetAsBoolean(true);
        else
            field.Clear();
    } else if (m_falseText.startsWith(text, Qt::CaseInsensitive)) {
        // The input may be any beginning of the display text, so "n" is enough for "No". The false
        // text is tried first and wins a tie: with "On;Off" an "o" writes false, while "on" writes
        // true.
        field.TStringField::SetAsBoolean(false);
    } else if (m_trueText.startsWith(text, Qt::CaseInsensitive)) {
        field.TStringField::SetAsBoolean(true);
    } else {
        // Input that begins neither text is stored as typed; "Yess" with "Yes;No" lands here and
        // still reads as true by its first letter.
        field.TStringField::SetAsString(text);
    }
}

void TKIVDisplayValues::writeVariant(TStringField &field, const Variant &value) const
{
    // A string is taken as a stored mark, not as a display text: only its first character is
    // passed on, and an empty string passes no character. Other values go through their Boolean
    // conversion.
    if (VarIsStr(value)) {
        const QString text = value.toString();
        SetFieldBoolChar(&field, text.isEmpty() ? std::nullopt : std::optional<QChar>(text[0]));
    } else {
        field.TStringField::SetAsBoolean(value.toBool());
    }
}

// Both classes need the same overrides, each with its own member m_displayValues, so the bodies
// are generated once per class. A new shared override belongs here and in StringFieldOps, and must
// be declared in both classes.
#define KIV_STRING_FIELD_METHODS(Name)                                                             \
    void Name::describe(ClassBuilder<Name> &c)                                                     \
    {                                                                                              \
        c.prop(u"DisplayValues"_s, &Name::DisplayValues, &Name::SetDisplayValues);                 \
    }                                                                                              \
    void Name::SetDisplayValues(const QString &value)                                              \
    {                                                                                              \
        if (m_displayValues.set(value))                                                            \
            PropertyChanged(true);                                                                 \
    }                                                                                              \
    QString Name::GetAsString() const                                                              \
    {                                                                                              \
        return StringFieldOps::asString(*this);                                                    \
    }                                                                                              \
    bool Name::GetAsBoolean() const                                                                \
    {                                                                                              \
        return StringFieldOps::asBoolean(*this);                                                   \
    }                                                                                              \
    std::int32_t Name::GetAsInteger() const                                                        \
    {                                                                                              \
        return StringFieldOps::asInteger(*this);                                                   \
    }                                                                                              \
    double Name::GetAsFloat() const                                                                \
    {                                                                                              \
        return StringFieldOps::asFloat(*this);                                                     \
    }                                                                                              \
    void Name::GetText(QString &text, bool displayText) const                                      \
    {                                                                                              \
        StringFieldOps::getText(*this, m_displayValues, text, displayText);                        \
    }                                                                                              \
    void Name::SetText(const QString &text)                                                        \
    {                                                                                              \
        StringFieldOps::setText(*this, m_displayValues, text);                                     \
    }                                                                                              \
    void Name::SetVarValue(const Variant &value)                                                   \
    {                                                                                              \
        StringFieldOps::setVarValue(*this, m_displayValues, value);                                \
    }

KIV_STRING_FIELD_METHODS(TKIVStringField)
KIV_STRING_FIELD_METHODS(TKIVWideStringField)

#undef KIV_STRING_FIELD_METHODS

std::size_t TSharedTexts::hashOf(const TStoredText &stored)
{
    // The raw bytes are hashed with a seed for their width, so one text in one-byte and in
    // two-byte form may hash differently and take two entries. Lookup and filing must use the same
    // hash.
    return qHashBits(stored.data(), stored.byteCount(), stored.isOneByte() ? 1 : 0);
}

// The pointer answered leads into m_entries; a later call of file may empty or replace that table,
// so the text must be used or copied before then.
const QString *TSharedTexts::find(const TStoredText &stored, std::size_t hash) const
{
    if (m_entries.empty())
        return nullptr;
    // The table size is a power of two (64, then doubled), so the mask replaces a division: with
    // 64 slots the hash 130 starts at slot 2, and a taken slot leads on to 3, wrapping after 63.
    const std::size_t mask = m_entries.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Entry &entry = m_entries[i];
        // A null text marks a free slot and ends the search. One is sure to come, because file
        // keeps at least half of the slots free.
        if (entry.read.isNull())
            return nullptr;
        if (entry.hash == hash && stored == QStringView(entry.read))
            return &entry.text;
    }
}

void TSharedTexts::file(std::size_t hash, const QString &read, const QString &text)
{
    // A null text cannot be filed, since it would look like a free slot; an empty but non-null one
    // can.
    if (read.isNull())
        return;
    // A full table is emptied as a whole instead of dropping single entries, which would break the
    // probe chains. The growth step below then starts again with 64 slots.
    if (m_used >= kMaxTexts) {
        m_entries.clear();
        m_used = 0;
    }
    // The 33rd text in 64 slots makes 66 > 64 and doubles the table to 128. The old entries are
    // filed again with their kept hashes, because their slots depend on the size; they fit without
    // growing again, so the recursion goes one level deep.
    if (2 * (m_used + 1) > m_entries.size()) {
        std::vector<Entry> old(std::max<std::size_t>(64, 2 * m_entries.size()));
        old.swap(m_entries);
        m_used = 0;
        for (const Entry &entry : old)
            if (!entry.read.isNull())
                file(entry.hash, entry.read, entry.text);
    }
    // Computed after the growth step, which may have changed the size. No equal entry is looked
    // for, so a text filed twice takes two slots; call find first.
    const std::size_t mask = m_entries.size() - 1;
    std::size_t i = hash & mask;
    while (!m_entries[i].read.isNull())
        i = (i + 1) & mask;
    m_entries[i] = Entry {hash, read, text};
    ++m_used;
}

TTextColumn::TTextColumn(TField *field)
    : m_field(field)
{
    // Only the classes whose AsString is the stored text: a subclass may read otherwise, and a
    // calculated field of the system's classes may be the selection field.
    if (!field || field->FieldKind() != fkData)
        return;
    // The exact class is compared, so even a descendant of a listed class is left out. Adding a
    // class here requires that it derives from TStringField, for the cast.
    const ClassInfo *type = field->ClassType();
    if (type == TStringField::classInfo() || type == TWideStringField::classInfo()
        || type == TKIVStringField::classInfo() || type == TKIVWideStringField::classInfo())
        m_plain = static_cast<const TStringField *>(field);
}

} // namespace kiv
