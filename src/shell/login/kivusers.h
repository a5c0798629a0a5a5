#pragma once

#include <QString>

namespace kiv {

// What the last accepted login decided, for the process. Both are false until a login
// accepts a user: nothing privileged is offered before anyone has logged in.
struct TLoginFlags
{
    // Offered the design and set-up functions.
    bool PrivilegedUser = false;
    // Logged in by the built-in privileged user name.
    bool BuiltInUser = false;
};

const TLoginFlags &LoginFlags();
bool PrivilegedUser();
bool BuiltInUser();
void SetLoginFlags(const TLoginFlags &flags);
// The name the last accepted login gave; empty before anyone has logged in.
const QString &LoginUserName();
void SetLoginUserName(const QString &name);
// Whether a login has been accepted in this process: the session's own commands (a new work
// window, the access-rights editor) wait for it, as the session's menu bar does.
bool LoginAccepted();
void SetLoginAccepted(bool accepted);

// The privileged mark of an accepted user: the check's own mark, or the name equal to the
// built-in privileged user name with ASCII letters compared without case.
TLoginFlags LoginFlagsFor(
    const QString &userName, bool checkedPrivileged, const QString &builtInUserName);

} // namespace kiv
