/*
 * Folds the program's arguments, in order, into the login values passed in; whatever no argument
 * sets keeps its incoming value. An argument with "=" never reaches the user and password split.
 */
#include "shell/login/logincommandline.h"

#include <array>

namespace kiv {

namespace logincommandline {

// The program parameters an argument may set; they never stand for a connection text.
constexpr std::array<const char16_t *, 3> kParameterNames {u"DEBUG", u"FASTSCROLL", u"REG"};

bool isProgramParameter(const QString &argument)
{
    // Only the part before the first "=" is compared, so "debug=Y" matches DEBUG.
    const QString name = argument.left(argument.indexOf(u'='));
    for (const char16_t *known : kParameterNames) {
        if (name.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace logincommandline

TLoginCommandLine ReadLoginCommandLine(const QStringList &arguments, TLoginCommandLine current)
{
    for (const QString &argument : arguments) {
        if (argument.contains(u'=')) {
            if (!logincommandline::isProgramParameter(argument))
                current.ConnectionText = argument;
            continue;
        }
        const qsizetype slash = argument.indexOf(u'/');
        if (slash < 0)
            continue;
        // "/abc" keeps the current user name and sets only the password.
        if (slash > 0)
            current.UserName = argument.left(slash);
        // Later slashes stay in the password: "anna/a/b" gives "a/b", and "anna/" empties it.
        current.Password = argument.mid(slash + 1, kMaxArgumentPassword);
    }
    return current;
}

} // namespace kiv
