/*
 * Stores numbered user settings in two parallel arrays, where one position holds a key and its
 * value.
 */
#include "data/descriptors/tgridsetup.h"

#include "data/datamessages.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TGridSetup::describe(ClassBuilder<TGridSetup> &c)
{
    c.prop(u"SetupID"_s, &TGridSetup::SetupID, &TGridSetup::SetSetupID);
    c.prop(u"IsUser"_s, &TGridSetup::IsUser, &TGridSetup::SetIsUser);
}

void TGridSetup::SetUserProp(int key, const QString &value)
{
    // Only filled slots are searched: the unused ones hold key 0 and would match a real key 0.
    for (int i = 0; i < m_userPropCount; ++i) {
        if (m_keys[i] == key) {
            m_values[i] = value;
            return;
        }
    }
    // Tested after the search, so replacing a value still works when all slots are taken.
    if (m_userPropCount >= MaxUserProps)
        throw Exception(QString::fromUtf16(datamsg::kTooManySetupProps));
    m_keys[m_userPropCount] = key;
    m_values[m_userPropCount] = value;
    ++m_userPropCount;
}

} // namespace kiv
