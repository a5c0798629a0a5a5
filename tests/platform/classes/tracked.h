#pragma once

#include "platform/classes/tobject.h"

namespace kiv {

// Counts the live instances, to prove who frees what.
class TTracked : public TObject
{
    KIV_CLASS(TTracked, TObject)

public:
    explicit TTracked(int *alive)
        : m_alive(alive)
    {
        ++*m_alive;
    }
    ~TTracked() override { --*m_alive; }

private:
    int *m_alive;
};

} // namespace kiv
