#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// What the program's arguments give the login panel.
struct TLoginCommandLine
{
    QString ConnectionText;
    QString UserName;
    QString Password;
};

// The longest password an argument fills in.
inline constexpr int kMaxArgumentPassword = 999;

// Reads the arguments (the program's path left out) first to last over `current`: one that
// holds "=" replaces the connection text, unless it is a program parameter ("DEBUG=Y" and the
// like, read elsewhere); else one that holds "/" splits at its first "/" into the user name
// (unless the "/" comes first) and the password (at most kMaxArgumentPassword characters).
// Later arguments win.
TLoginCommandLine ReadLoginCommandLine(const QStringList &arguments, TLoginCommandLine current);

} // namespace kiv
