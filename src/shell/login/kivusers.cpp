/*
 * Keeps the login's outcome for the whole process: flags, user name and accepted mark. The three
 * are set separately, so a caller recording a login must set each one; LoginFlagsFor only computes
 * flags and stores nothing.
 */
#include "shell/login/kivusers.h"

namespace kiv {

namespace kivusers {

// A static inside the function is built at first use, so code running during start-up also finds
// it initialised.
TLoginFlags &flags()
{
    static TLoginFlags value;
    return value;
}

// Only ASCII letters fold, so that no locale rule makes two different names equal.
QString asciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return result;
}

QString &userName()
{
    static QString value;
    return value;
}

bool &accepted()
{
    static bool value = false;
    return value;
}

} // namespace kivusers

const TLoginFlags &LoginFlags()
{
    return kivusers::flags();
}

bool PrivilegedUser()
{
    return kivusers::flags().PrivilegedUser;
}

bool BuiltInUser()
{
    return kivusers::flags().BuiltInUser;
}

const QString &LoginUserName()
{
    return kivusers::userName();
}

void SetLoginUserName(const QString &name)
{
    kivusers::userName() = name;
}

bool LoginAccepted()
{
    return kivusers::accepted();
}

void SetLoginAccepted(bool accepted)
{
    kivusers::accepted() = accepted;
}

void SetLoginFlags(const TLoginFlags &flags)
{
    kivusers::flags() = flags;
}

TLoginFlags LoginFlagsFor(
    const QString &userName, bool checkedPrivileged, const QString &builtInUserName)
{
    TLoginFlags result;
    // An empty built-in name matches nobody; without this check an empty user name would equal it
    // and become privileged.
    result.BuiltInUser = !builtInUserName.isEmpty()
        && kivusers::asciiUpper(userName) == kivusers::asciiUpper(builtInUserName);
    // The built-in user is privileged even when the check's own mark is false.
    result.PrivilegedUser = checkedPrivileged || result.BuiltInUser;
    return result;
}

} // namespace kiv
