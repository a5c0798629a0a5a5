#pragma once

#include "platform/core/registry.h"

#include <QString>

namespace kivtest {

// While it lives, the user's store (kiv::OpenUserRegistry) is the file given; it then puts back
// the one it replaced, so installers nest.
class ScopedUserRegistry
{
public:
    explicit ScopedUserRegistry(const QString &fileName)
        : m_previous(kiv::ReplaceUserRegistryFile(fileName))
    { }
    ~ScopedUserRegistry() { kiv::ReplaceUserRegistryFile(m_previous); }
    ScopedUserRegistry(const ScopedUserRegistry &) = delete;
    ScopedUserRegistry &operator=(const ScopedUserRegistry &) = delete;

private:
    QString m_previous;
};

} // namespace kivtest
