/*
 * Reads a stored setting under the component's own Name and pushes it as a holder of the matching
 * type, so renaming a component changes which setting it reads. The operations differ only in the
 * holder class and read function they give to pushSetting.
 */
#include "script/operations/tysettings.h"

#include "data/services/settingsstore.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"

namespace kiv {

namespace {
// The setting is read first: a read that raises leaves the array as it was.
template<class Holder, class Read> std::int32_t pushSetting(TYA *args, const TY *ty, Read read)
{
    // Without an array the setting is not read at all.
    if (!args)
        return 1;
    args->Add(Holder::Create(read(ty->Name())));
    return 0;
}
} // namespace

std::int32_t tyGetValueA::DoAfterIt(TYA *args)
{
    return pushSetting<tyrString>(args, this, &GetSettingStr);
}

std::int32_t tyGetValueN::DoAfterIt(TYA *args)
{
    return pushSetting<tyrFloat>(args, this, &GetSettingFloat);
}

std::int32_t tyGetValueI::DoAfterIt(TYA *args)
{
    return pushSetting<tyrInteger>(args, this, &GetSettingInt);
}

std::int32_t tyGetValueD::DoAfterIt(TYA *args)
{
    return pushSetting<tyrDateTime>(args, this, &GetSettingDate);
}

std::int32_t tyGetValueT::DoAfterIt(TYA *args)
{
    // Same holder class as for a date; only the read function differs.
    return pushSetting<tyrDateTime>(args, this, &GetSettingTime);
}

std::int32_t tyGetValueL::DoAfterIt(TYA *args)
{
    return pushSetting<tyrBoolean>(args, this, &GetSettingBool);
}

} // namespace kiv
