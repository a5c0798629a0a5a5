#pragma once

#include "script/events/ty.h"

namespace kiv {

class tyrFloat;

// Arithmetic on the argument array used as a value stack: A is the holder below the top, B the
// top, both floats (through GetValue); otherwise the answer is 1 and the array stays as it was.
class tyArith : public TY
{
    KIV_CLASS(tyArith, TY)
    KIV_TY_STEPS(tyArith)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
    // The result replacing A and B; false refuses (the array stays).
    virtual bool Compute(double, double, double &) { return false; }
    // B not yet pushed: the result goes into A where it stands, when A is a float itself. Each
    // operation folds with its own Compute (final there), without a call per record.
    bool foldPushedFloat(TYA *args, double value) override;
};

class tyAdd : public tyArith
{
    KIV_CLASS(tyAdd, tyArith)
    KIV_TY_STEPS(tyAdd)

protected:
    using tyArith::tyArith;
    bool Compute(double a, double b, double &result) final;
    bool foldPushedFloat(TYA *args, double value) override;
};

class tySub : public tyArith
{
    KIV_CLASS(tySub, tyArith)
    KIV_TY_STEPS(tySub)

protected:
    using tyArith::tyArith;
    bool Compute(double a, double b, double &result) final;
    bool foldPushedFloat(TYA *args, double value) override;
};

class tyMul : public tyArith
{
    KIV_CLASS(tyMul, tyArith)
    KIV_TY_STEPS(tyMul)

protected:
    using tyArith::tyArith;
    bool Compute(double a, double b, double &result) final;
    bool foldPushedFloat(TYA *args, double value) override;
};

// B = 0 refuses.
class tyDiv : public tyArith
{
    KIV_CLASS(tyDiv, tyArith)
    KIV_TY_STEPS(tyDiv)

protected:
    using tyArith::tyArith;
    bool Compute(double a, double b, double &result) final;
    bool foldPushedFloat(TYA *args, double value) override;
};

// B when equal.
class tyMin : public tyArith
{
    KIV_CLASS(tyMin, tyArith)
    KIV_TY_STEPS(tyMin)

protected:
    using tyArith::tyArith;
    bool Compute(double a, double b, double &result) final;
    bool foldPushedFloat(TYA *args, double value) override;
};

class tyMax : public tyArith
{
    KIV_CLASS(tyMax, tyArith)
    KIV_TY_STEPS(tyMax)

protected:
    using tyArith::tyArith;
    bool Compute(double a, double b, double &result) final;
    bool foldPushedFloat(TYA *args, double value) override;
};

// Operations on the top holder alone.
class tyUnary : public TY
{
    KIV_CLASS(tyUnary, TY)
    KIV_TY_STEPS(tyUnary)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;
    virtual double Compute(double value) { return value; }
};

// 1 above 0, -1 below; 0 stays.
class tySign : public tyUnary
{
    KIV_CLASS(tySign, tyUnary)
    KIV_TY_STEPS(tySign)

protected:
    using tyUnary::tyUnary;
    double Compute(double value) override;
};

// The top rounded by the script host's "RoundSum" (value, Limit, Mode), called through the root
// environment's late-bound view.
class tyRound : public tyUnary
{
    KIV_CLASS(tyRound, tyUnary)
    KIV_TY_STEPS(tyRound)

public:
    static void describe(ClassBuilder<tyRound> &c);
    double Limit() const { return m_limit; }
    void SetLimit(double limit) { m_limit = limit; }
    std::int32_t Mode() const { return m_mode; }
    void SetMode(std::int32_t mode) { m_mode = mode; }

protected:
    using tyUnary::tyUnary;
    double Compute(double value) override;

private:
    double m_limit = 0;
    std::int32_t m_mode = 0;
};

} // namespace kiv
