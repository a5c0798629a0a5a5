#pragma once

#include "platform/core/variant.h"

#include <QVariant>

namespace kiv {

// Values crossing into widgets and back: the one place where Variant meets QVariant.
//
// Unassigned is an invalid QVariant and Null a QVariant holding nullptr, so the two stay apart.
// Every integer kind, single, double, Boolean and text keeps its kind; Currency travels as itself
// (exact, never through a double); a date-time goes as a QDateTime in UTC built from its day
// count, so no time zone can move a time that falls into a daylight-saving gap. Coming back, a
// QDate, QTime or QDateTime gives a date-time of its own fields, a QChar a text. What no widget
// holds (arrays, objects, methods, interfaces, errors) and QVariant kinds the bridge does not
// know raise EVariantTypeCastError naming the type.
QVariant VariantToQVariant(const Variant &value);
Variant QVariantToVariant(const QVariant &value);

} // namespace kiv
