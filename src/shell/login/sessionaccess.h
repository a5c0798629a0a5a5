#pragma once

#include <QString>

namespace kiv {

class TComponent;
class TKIVAccessObjects;

// The list that answers the access records of the session's program user.
inline constexpr char16_t kSessionAccessList[] = u"доступ_записи";

// The application's access registry; nil without an application object.
TKIVAccessObjects *SessionAccessObjects();

// Loads the session user's records from the list into the registry. A database that describes
// no such list gives no records: every action stays allowed. The list's errors go on to the
// caller and leave the registry as it was.
void LoadSessionAccess(TComponent *owner);

// Reads the records again where the registry was loaded from the list, so that a right another
// session changed meanwhile acts from the next window built on. A failed read is logged and
// keeps the records read before.
void RefreshSessionAccess(TComponent *owner);

} // namespace kiv
