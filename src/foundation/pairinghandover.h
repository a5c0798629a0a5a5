#pragma once

namespace kiv {

// Hands the creating partner of an item and its item component to the partner's constructor: set
// for the one creation, cleared afterwards whether or not the constructor took it.
template<class T> class PairingHandOver
{
public:
    PairingHandOver(T *&slot, T *creator)
        : m_slot(slot)
    {
        m_slot = creator;
    }
    ~PairingHandOver() { m_slot = nullptr; }
    PairingHandOver(const PairingHandOver &) = delete;
    PairingHandOver &operator=(const PairingHandOver &) = delete;

private:
    T *&m_slot;
};

} // namespace kiv
