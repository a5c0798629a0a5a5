#pragma once

#include <QString>

namespace kiv {

class IrApp;
class TObject;

// What became of a login's work window, for the one who keeps the setup: `root` is what opening
// it answered (nil when nothing opened), `namesBefore` the size of the application object's name
// stack before, `framed` whether a browser frame was placed. The text names the stored form and
// what is wrong with it; empty when nothing is, or when the form built a window of another kind,
// which is its right.
QString WorkWindowFault(IrApp *app, TObject *root, qsizetype namesBefore, bool framed);

} // namespace kiv
