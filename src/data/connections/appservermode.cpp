/*
 * Reads an application-server mode from a connection text and keeps it for the whole process.
 * SetAppServerMode parses and stores it; the query functions read the same slot, which holds 0
 * until then.
 */
#include "data/connections/appservermode.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

int &appServerModeSlot()
{
    static int mode = 0;
    return mode;
}

} // namespace

int ParseAppServerMode(const QString &connectionText)
{
    const QString text = connectionText.toUpper();
    static const QString key = u"APPSERVER"_s;
    // Hits not followed by an equals sign are passed over: in "AppServerName=x;AppServer =Dx" the
    // first meets "N", the second skips a space and gives 2.
    for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        qsizetype equals = at + key.size();
        while (equals < text.size() && text[equals] == u' ')
            ++equals;
        if (equals >= text.size() || text[equals] != u'=')
            continue;
        const qsizetype valueAt = equals + 1;
        // Blanks after the equals sign are not skipped, so "AppServer= S" gives 0.
        const QChar first = valueAt < text.size() ? text[valueAt] : QChar(u' ');
        if (first == u'S')
            return 1;
        if (first == u'D')
            return 2;
        if (first == u'L')
            return 3;
        // The first key with an equals sign decides; later ones are not tried.
        return 0;
    }
    return 0;
}

void SetAppServerMode(const QString &connectionText)
{
    appServerModeSlot() = ParseAppServerMode(connectionText);
}

int AppServerMode()
{
    return appServerModeSlot();
}

bool AppServerActive()
{
    return appServerModeSlot() != 0;
}

bool AppServerModeSD()
{
    return appServerModeSlot() == 1 || appServerModeSlot() == 2;
}

IInterface *AppServerAsInterface()
{
    return nullptr;
}

void ResetAppServerMode()
{
    appServerModeSlot() = 0;
}

} // namespace kiv
