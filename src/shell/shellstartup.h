#pragma once

class QString;

namespace kiv {

// The shell's classes, creatable by name, with the text forms in the program's resources that
// the form and data-module classes read when created. UnregisterShellClasses undoes it.
void RegisterShellClasses();
void UnregisterShellClasses();

// The shell's classes that scripts and stored forms know (after the script host exists).
void RegisterShellScriptClasses();

// The login prompt of a connection text whose password is "?": a masked dialog asks for the
// user's password; cancelled, false (the connect then aborts quietly).
bool AskLoginPassword(const QString &database, QString &user, QString &password);
// Makes AskLoginPassword the SQL layer's login prompt; RemoveLoginPrompt takes it away.
void InstallLoginPrompt();
void RemoveLoginPrompt();

} // namespace kiv
