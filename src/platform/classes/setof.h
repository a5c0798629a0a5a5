#pragma once

#include <cassert>
#include <cstdint>
#include <initializer_list>

namespace kiv {

// A set over an enumeration of at most 64 members, bit n standing for the member of ordinal n
// (so the bit pattern is the one stored forms and scripts see). Pascal set operators: + union,
// - difference, * intersection.
template<class E> class SetOf
{
public:
    constexpr SetOf() = default;
    constexpr SetOf(std::initializer_list<E> members)
    {
        for (E member : members)
            include(member);
    }

    static constexpr SetOf fromBits(std::uint64_t bits)
    {
        SetOf set;
        set.m_bits = bits;
        return set;
    }
    constexpr std::uint64_t bits() const { return m_bits; }

    constexpr bool contains(E member) const { return (m_bits & bit(member)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr void include(E member) { m_bits |= bit(member); }
    constexpr void exclude(E member) { m_bits &= ~bit(member); }
    constexpr void set(E member, bool on) { on ? include(member) : exclude(member); }

    friend constexpr SetOf operator+(SetOf a, SetOf b) { return fromBits(a.m_bits | b.m_bits); }
    friend constexpr SetOf operator-(SetOf a, SetOf b) { return fromBits(a.m_bits & ~b.m_bits); }
    friend constexpr SetOf operator*(SetOf a, SetOf b) { return fromBits(a.m_bits & b.m_bits); }
    friend constexpr bool operator==(SetOf a, SetOf b) { return a.m_bits == b.m_bits; }

private:
    static constexpr std::uint64_t bit(E member)
    {
        assert(static_cast<int>(member) >= 0 && static_cast<int>(member) < 64);
        return std::uint64_t(1) << static_cast<int>(member);
    }

    std::uint64_t m_bits = 0;
};

} // namespace kiv
