#include "controls/grids/kivdbgridrules.h"

#include "controls/grids/efirstinvalidgridoperation.h"

#include <array>
#include <cstdlib>

namespace kiv {

using namespace Qt::StringLiterals;

int FieldMapCapacityFor(int capacity, int count)
{
    if (count > kFieldMapCapacityLimit - 1)
        throw EFirstInvalidGridOperation(u"Too many columns"_s);
    if (count < capacity)
        return capacity;
    // 64 bits so that doubling near the limit cannot overflow.
    long long grown = capacity == 0 ? 8 : 2LL * capacity;
    if (grown < count + 1LL)
        grown = count + 1LL;
    if (grown > kFieldMapCapacityLimit)
        grown = kFieldMapCapacityLimit;
    return int(grown);
}

bool FastScrollOff(const QString &setting)
{
    return setting == u"N"_s || setting == u"0"_s;
}

int FastScrollIntervalFor(const QString &setting, int given, int current)
{
    if (FastScrollOff(setting))
        return current;
    int number = 1;
    if (!setting.isEmpty() && setting.at(0).isDigit() && setting.at(0).unicode() < 128) {
        qsizetype end = 0;
        while (end < setting.size() && setting.at(end).unicode() < 128 && setting.at(end).isDigit())
            ++end;
        bool ok = false;
        const int parsed = setting.left(end).toInt(&ok);
        // A number too long for an integer still asks for fast scrolling.
        number = ok ? parsed : kFieldMapCapacityLimit;
    }
    if (given < 1 || number < 2)
        return given;
    return number;
}

TColor DBGridRowColor(int value)
{
    static constexpr std::array<TColor, 16> kColors
        = {0x000000, 0x800000, 0x008000, 0xFFFF00, 0x0000FF, 0x800080, 0x000080, 0xC0C0C0, 0x808080,
            0xFF0000, 0x00FF00, 0xFFFF00, 0x8888FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (value >= 16 || value == -1)
        return value;
    // |v| of the most negative integer does not fit; its remainder is that of any multiple of 16.
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    return kColors[std::size_t(magnitude % 16)];
}

} // namespace kiv
