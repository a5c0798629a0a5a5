#pragma once

#include "foundation/kivparam.h"

namespace kiv {

namespace settings {
// The address of the database server in the built-in connection text.
inline constexpr TParamSetting kDefaultServer {u"Connection", u"DefaultServer", u"localhost"};
// The user name the login panel starts with.
inline constexpr TParamSetting kDefaultUser {u"Connection", u"DefaultUser", u""};
// The user name that is always privileged once the user check accepts it.
inline constexpr TParamSetting kBuiltInUser {u"Connection", u"BuiltInUser", u"ADM"};
} // namespace settings

// The connection text the login starts from when no argument gives one: empty user and
// password, which the login fills in.
QString BuiltInConnectionText(const QString &serverAddress);

} // namespace kiv
