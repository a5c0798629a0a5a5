#pragma once

namespace kiv {

// The shell's classes, creatable by name, with the text forms in the program's resources that
// the form and data-module classes read when created. UnregisterShellClasses undoes it.
void RegisterShellClasses();
void UnregisterShellClasses();

// The shell's classes that scripts and stored forms know (after the script host exists).
void RegisterShellScriptClasses();

} // namespace kiv
