#pragma once

namespace kiv {

// The scripts' everyday services: a yes/no question, file selection, list membership, the working
// date and month boundaries, amounts and dates in words, pieces of texts, lookup refresh, MD5,
// DOS code-page recoding, the dispatch wrapper and TDataSet's typed access to fields by name.
void RegisterDialogUtilsScriptLib();

} // namespace kiv
