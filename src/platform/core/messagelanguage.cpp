/*
 * Switches the message locale and later restores it from the name handed back.
 */
#include "platform/core/messagelanguage.h"

#include <clocale>

namespace kiv {

std::string UseRussianSystemMessages()
{
    const char *current = std::setlocale(LC_MESSAGES, nullptr);
    // Copied at once, because the next setlocale call may overwrite the returned string.
    const std::string previous = current ? current : "C";
    for (const char *name : {"ru_RU.UTF-8", "ru_RU.utf8", "ru_RU"}) {
        if (std::setlocale(LC_MESSAGES, name))
            return previous;
    }
    return {};
}

void RestoreSystemMessages(const std::string &previous)
{
    if (!previous.empty())
        std::setlocale(LC_MESSAGES, previous.c_str());
}

} // namespace kiv
