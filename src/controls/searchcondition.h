#pragma once

#include "env/databasekind.h"
#include "platform/core/fieldtype.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kiv {

// How a condition text is read for a field: quoted text, a date, a number or a truth value. Float
// numbers lose their blanks before ranges and lists are looked for. A truth value is one of the
// display texts the vector's format gives ("Да;Нет") or a number, 0 being false.
enum class TSearchFieldKind { String, Date, Numeric, Float, Boolean };

TSearchFieldKind SearchFieldKindOf(TFieldType type);

// One row of the search grid: the property and the texts of its condition columns.
struct TSearchConditionVector
{
    QString name; // the SQL column
    QString caption;
    int role = 0;
    QString displayFormat;
    TSearchFieldKind kind = TSearchFieldKind::String;
    QStringList values; // index 0 is the first condition column
};

// A state check box: its caption is the state's name, its tag its place in the mask.
struct TSearchStateBox
{
    QString caption;
    int tag = 0;
    bool checked = false;
};

struct TSearchConditionInput
{
    std::vector<TSearchConditionVector> vectors;
    // Whether the grid has a container of state boxes at all.
    bool hasStates = false;
    std::vector<TSearchStateBox> states;
    bool allStatesChecked = false;
    QString inSeparator = QStringLiteral(";");
    TDatabaseKind serverKind = TDatabaseKind::PostgreSQL;
    bool appServerMode = false;
};

struct TSearchCellRef
{
    int vector = 0;
    int column = 0;
    bool operator==(const TSearchCellRef &) const = default;
};

struct TSearchConditionResult
{
    QString filterText;
    QString displayText;
    QString stateMask;
    // Whether a cell or the state boxes gave a condition; the role markers alone are none.
    bool hasConditions = false;
    // The first cell whose value failed its check; the build stopped there.
    std::optional<TSearchCellRef> rejected;
};

// The SQL condition and its readable Russian text from the typed cells, the state boxes and
// the roles: each role's part is followed by its "(n=n)" marker, role 0 comes last. Every value
// written into the SQL text is quoted; only a text starting with "\" goes in as the user's own
// SQL. A value failing its check shows its attention box and stops the build.
TSearchConditionResult CollectSearchConditions(const TSearchConditionInput &input);

// A value taken from the data as the condition text that compares with it: the value itself, or
// "=" before it when the condition would read it otherwise ("\" the user's own SQL, "#", an
// operator, NULL, a range with "..", a list with the separator, a "*" wildcard).
QString ValueConditionText(const QString &value, const QString &inSeparator);

} // namespace kiv
