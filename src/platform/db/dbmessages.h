#pragma once

#include "platform/core/exceptions.h"

#include <QString>

#include <initializer_list>

namespace kiv {

class TComponent;
class TField;

// The user-visible texts of the data-set layer, each kept once.
enum class DbMessage {
    FieldNotFound, // %1: field name
    NotEditing,
    DataSetClosed,
    DataSetOpen,
    DataSetReadOnly,
    FieldReadOnly, // %1: field display name
    FieldRequired, // %1: field display name
    DataSetEmpty,
    FilterSyntax, // %1: position (from 1), %2: what was wrong
    ParameterNotFound, // %1: parameter name
    FieldAccess, // %1: field display name, %2: the type asked for
    FieldValue, // %1: the text, %2: field display name
    FieldRange, // %1: the value, %2: field display name, %3 and %4: the range
    FieldDecimals, // %1: the text, %2: field display name, %3: the decimals allowed
    UnsupportedFieldType, // %1: type ordinal, %2: field name
    DuplicateFieldName, // %1: field name
    NoFields,
    CalcFieldWrite, // %1: field display name
    LookupSettings, // %1: field display name
    RecordNotFound,
    CircularLink,
    IndexField, // %1: field name
    BlobStreamReadOnly, // %1: field display name
    NotBlobField, // %1: field display name
    FilterEndExpected, // the parts of FilterSyntax's %2
    FilterOperandExpected,
    FilterOperatorExpected,
    FilterCloseExpected,
    FilterTextExpected,
    FilterUnclosedText,
    FilterUnknownField, // %1: field name
    FilterBadValue, // %1: the literal, %2: field name
    ValueTooLong, // the record store's limits, raised as EOutOfMemory
    TooManyRows, // the last: the table's size follows it
};

// The field as messages name it: its display label on one line (a label is padded with line
// breaks to line a grid's title rows up). Empty without field.
QString FieldTitle(const TField *field);

// The text with its arguments in place of %1, %2 …
QString dbMessage(DbMessage id, std::initializer_list<QString> args = {});

// A data set's or field's refusal raised for a named component: the message has the name in
// front, as scripts and logs read it; the name is kept apart for a box that leaves it out.
class EDataSetError : public EDatabaseError
{
public:
    EDataSetError(const QString &componentName, const QString &text);
    const QString &componentName() const { return m_componentName; }

private:
    QString m_componentName;
};

// Raises EDatabaseError; the name of a named component goes in front ("Query1: …", an
// EDataSetError).
[[noreturn]] void DatabaseError(const QString &message, const TComponent *component = nullptr);
[[noreturn]] void DatabaseError(
    DbMessage id, std::initializer_list<QString> args, const TComponent *component = nullptr);

} // namespace kiv
