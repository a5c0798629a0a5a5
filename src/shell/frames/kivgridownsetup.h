#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kiv {

// A user's own set-up of a list grid, kept in the user's settings store (OpenUserRegistry) between
// runs: the columns in their order, shown or not, with their widths, and the frozen columns.

class TGridSetup;
class TListDesc;

struct TOwnGridColumn
{
    QString field;
    bool visible = true;
    // In characters, as the set-ups keep widths; 0: the property's own.
    int width = 0;

    bool operator==(const TOwnGridColumn &) const = default;
};

struct TOwnGridSetup
{
    std::vector<TOwnGridColumn> columns;
    int frozen = 0;

    bool operator==(const TOwnGridSetup &) const = default;
};

// The widest column a set-up keeps, in characters, and the most frozen columns.
inline constexpr int kOwnGridSetupMaxWidth = 1000;
inline constexpr int kOwnGridSetupMaxFrozen = 100;

// The columns as the store keeps them: "name,visible,width" joined by ";", the name with "%",
// ",", ";" and control characters escaped as "%XX".
QString OwnGridColumnsText(const std::vector<TOwnGridColumn> &columns);
// Nothing when the text is not such a list, names a field twice, or shows no column.
std::optional<std::vector<TOwnGridColumn>> ParseOwnGridColumns(const QString &text);

// The database a login reaches, as the set-ups' key names it: host, port and database of the
// connection text (no user, no password); empty without a database.
QString OwnGridSetupDatabase(const QString &connectionText);
// "Software\Tellmar\KIV\GridSetups\" + database + "\" + user + "\" + list + "\" + context, each
// part kept one key (RegistryKeyPart); empty when a part is.
QString OwnGridSetupKey(
    const QString &database, const QString &user, const QString &list, const QString &context);

// Nothing when none is kept, the store cannot be read or what it keeps is broken.
std::optional<TOwnGridSetup> ReadOwnGridSetup(const QString &key);
// False when the key is empty or the store cannot be opened or written; then `why`, when given,
// gets the store's reason (empty for an empty key).
bool WriteOwnGridSetup(const QString &key, const TOwnGridSetup &setup, QString *why = nullptr);
void DeleteOwnGridSetup(const QString &key);

// The list's view that carries the set-up kept under the key, made once per list and key and
// filled afresh: the columns named in their order, the list's other columns after them as its
// own view has them; fields the list no longer has are passed over. It is marked as a user's and
// carries a setting no grid context matches, so that the stored set-ups' choice never takes it.
TGridSetup *OwnGridSetupView(TListDesc *list, const QString &key, const TOwnGridSetup &setup);

} // namespace kiv
