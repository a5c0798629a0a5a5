#pragma once

#include <QString>

#include <optional>

namespace kiv {

// The field-list and cell-text rules of the data-aware grid's vectors, free of widgets.

// The read-only list: without "*" a listed field is read-only; with "*" every field but the
// listed ones is. Names compare without regard to case.
bool FieldListReadOnly(const QString &readOnlyList, const QString &fieldName);

// Whether a field gets a vector: Visible ("*" or the name) wins over Hidden ("*" or the name); a
// field in neither list follows the set-up's visibility.
bool FieldShownByLists(const QString &visibleList, const QString &hiddenList,
    const QString &fieldName, bool setupVisible);

// A masked date-time cell text ("7.3", "7.3.99", "7.3.2024 9:5", "7.3. 14:30") completed with
// today's parts and this century and formatted "DD.mm.yyyy hh:NN:ss" with the locale's
// separators; nothing when a part holds other than digits or the date or time does not exist.
std::optional<QString> NormalizeGridDateTime(const QString &text);

// Whether a cell text holds any digit (a masked date-time text without one clears the field).
bool TextHasDigit(const QString &text);

} // namespace kiv
