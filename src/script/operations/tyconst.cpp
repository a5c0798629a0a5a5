/*
 * Each constant's DoAfterIt turns its stored Value into a holder on the argument array and answers
 * 0, or 1 when there is no array. Six of the seven build the holder themselves and hand it to
 * push; the float passes its bare number to PushFloat instead.
 */
#include "script/operations/tyconst.h"

#include "script/args/tya.h"
#include "script/args/tyrholders.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {
// Takes over holder: it goes into args or, without an array, is freed here. The callers build it
// before the array is checked and keep no other pointer to it, so it would leak otherwise.
std::int32_t push(TYA *args, TYR *holder)
{
    if (!args) {
        holder->Free();
        return 1;
    }
    args->Add(holder);
    return 0;
}
} // namespace

void tyFloat::describe(ClassBuilder<tyFloat> &c)
{
    c.prop(u"Value"_s, &tyFloat::Value, &tyFloat::SetValue);
}

std::int32_t tyFloat::DoAfterIt(TYA *args)
{
    if (!args)
        return 1;
    args->PushFloat(m_value);
    return 0;
}

void tyDateTime::describe(ClassBuilder<tyDateTime> &c)
{
    c.prop(u"Value"_s, &tyDateTime::Value, &tyDateTime::SetValue).type(TypeInfoOfDateTime());
}

std::int32_t tyDateTime::DoAfterIt(TYA *args)
{
    return push(args, tyrDateTime::Create(m_value));
}

void tyInteger::describe(ClassBuilder<tyInteger> &c)
{
    c.prop(u"Value"_s, &tyInteger::Value, &tyInteger::SetValue);
}

std::int32_t tyInteger::DoAfterIt(TYA *args)
{
    return push(args, tyrInteger::Create(m_value));
}

void tyBoolean::describe(ClassBuilder<tyBoolean> &c)
{
    c.prop(u"Value"_s, &tyBoolean::Value, &tyBoolean::SetValue);
}

std::int32_t tyBoolean::DoAfterIt(TYA *args)
{
    return push(args, tyrBoolean::Create(m_value));
}

void tyChar::describe(ClassBuilder<tyChar> &c)
{
    c.prop(u"Value"_s, &tyChar::Value, &tyChar::SetValue);
}

std::int32_t tyChar::DoAfterIt(TYA *args)
{
    return push(args, tyrChar::Create(m_value));
}

void tyString::describe(ClassBuilder<tyString> &c)
{
    c.prop(u"Value"_s, &tyString::Value, &tyString::SetValue);
}

std::int32_t tyString::DoAfterIt(TYA *args)
{
    return push(args, tyrString::Create(m_value));
}

void tyObject::describe(ClassBuilder<tyObject> &c)
{
    c.prop(u"Value"_s, &tyObject::Value, &tyObject::SetValue);
}

std::int32_t tyObject::DoAfterIt(TYA *args)
{
    // The weak reference is read at run time: once the object is freed, a holder of nil is pushed,
    // still with answer 0.
    return push(args, tyrObject::Create(m_value.get()));
}

} // namespace kiv
