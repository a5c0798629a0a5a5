#pragma once

#include "script/events/ty.h"

namespace kiv {

// Stored settings: each pushes the setting keyed by the component's name and answers 0.

// A text (empty by default) as a string holder.
class tyGetValueA : public TY
{
    KIV_CLASS(tyGetValueA, TY)
    KIV_TY_STEPS(tyGetValueA)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
};

// A number (0) as a float holder.
class tyGetValueN : public TY
{
    KIV_CLASS(tyGetValueN, TY)
    KIV_TY_STEPS(tyGetValueN)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
};

// An integer (0).
class tyGetValueI : public TY
{
    KIV_CLASS(tyGetValueI, TY)
    KIV_TY_STEPS(tyGetValueI)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
};

// A date (today) as a date-time holder.
class tyGetValueD : public TY
{
    KIV_CLASS(tyGetValueD, TY)
    KIV_TY_STEPS(tyGetValueD)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
};

// A time (now) as a date-time holder.
class tyGetValueT : public TY
{
    KIV_CLASS(tyGetValueT, TY)
    KIV_TY_STEPS(tyGetValueT)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
};

// A flag (false) as a Boolean holder.
class tyGetValueL : public TY
{
    KIV_CLASS(tyGetValueL, TY)
    KIV_TY_STEPS(tyGetValueL)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
};

} // namespace kiv
