#pragma once

#include <QString>

namespace kiv {

class TComponent;
class TKIVCustomApp;
class TStrings;

// A script kept as a file pair: Name + ".DFM" (a component resource: the component text) and
// Name + ".PAS" (its code, from "implementation" on). Each file is taken as named, else from
// the program's folder.

// The pair as stored-script lines: ".:" for the component itself, its component text, and the
// code between "::::" lines. False, with the lines untouched, when neither file gave lines or
// reading failed (a missing resource header included).
bool ReadFilePairLines(const QString &name, TStrings *lines);

// Builds the pair's lines into the component like a stored script; nil when nothing was built.
TComponent *BuildFilePair(TKIVCustomApp *app, TComponent *component, const QString &name);

} // namespace kiv
