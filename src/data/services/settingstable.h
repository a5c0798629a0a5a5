#pragma once

#include <QString>

namespace kiv {

class TComponent;
class TKIVZeosQLocation;

// The settings table "VALLIST" of an alias as a writable location: its select reads the alias's
// table (qualified by the alias), and posted rows are written by key (ROOTID) into the same
// table. The open location is registered as a settings data set (AddSettingsDataSet). A table
// that cannot be opened is freed, not registered, and its error written to the diagnostic log;
// the answer is then nil.
TKIVZeosQLocation *OpenSettingsTable(TComponent *owner, const QString &aliasName);

} // namespace kiv
