#include "platform/core/codepage.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornpathcheck.h"

#include <gtest/gtest.h>
#include <string>

using namespace kiv;

namespace {

// The name as written and as expanded with the variables below; the fault's start ("" when the
// name is taken).
TEST(FileNameValueFault, ValuesMayNotLeaveTheFolderWhatTheAuthorWroteMay)
{
    TDefs defs;
    defs.SetVar("Name", "-", vkUser, true);
    defs.SetVar("A", "-", vkUser, true);
    defs.SetVar("B", "-", vkUser, true);
    defs.SetVar("RepFile", "-", vkSystem, true);
    defs.SetVar("Picked", "-", vkUser, true).FromFileItem = true;
    struct Case
    {
        const char16_t *written;
        const char16_t *expanded;
        TEnvRefs env;
        const char16_t *fault;
    };
    const Case cases[] = {
        {u"out/report.txt", u"out/report.txt", TEnvRefs::Kept, u""},
        {u"../shared/report.txt", u"../shared/report.txt", TEnvRefs::Kept, u""},
        {u"/tmp/x/%Name.txt", u"/tmp/x/Смирнов Д'Арк.txt", TEnvRefs::Kept, u""},
        {u"out/%Name", u"out/sub/dir.txt", TEnvRefs::Kept, u""},
        {u"%RepFile", u"/tmp/kiv/r.txt", TEnvRefs::Kept, u""},
        // The file the user chose in a dialog's file item; only where it opens the name.
        {u"%Picked", u"/home/u/Отчёты/r.txt", TEnvRefs::Kept, u""},
        {u"out/%Picked", u"out//home/u/r.txt", TEnvRefs::Kept, u"значение вносит в имя абсолютный"},
        {u"out/\\[x\\].txt", u"out/[x].txt", TEnvRefs::Kept, u""},
        {u"%TEMP%/x", u"%TEMP%/x", TEnvRefs::Expanded, u""},
        {u"out/%Name%", u"out/%HOME%", TEnvRefs::Kept, u""},
        {u"out/%Name.txt", u"out/../../etc/x.txt", TEnvRefs::Kept,
            u"значение вносит в имя переход"},
        {u"out/[=Name].txt", u"out/..\\x.txt", TEnvRefs::Kept, u"значение вносит в имя переход"},
        {u"out/[%Name]", u"out/..", TEnvRefs::Kept, u"значение вносит в имя переход"},
        // A value and a literal dot make the step together.
        {u"out/%A.%B", u"out/../x", TEnvRefs::Kept, u"значение вносит в имя переход"},
        {u"%Name.txt", u"/etc/cron.d/x.txt", TEnvRefs::Kept, u"значение вносит в имя абсолютный"},
        {u"%Name/x", u"C:/x", TEnvRefs::Kept, u"значение вносит в имя абсолютный"},
        {u"out/%Name", u"out//etc/passwd", TEnvRefs::Kept, u"значение вносит в имя абсолютный"},
        {u"out/%Name.txt", u"out/a\tb.txt", TEnvRefs::Kept, u"значение вносит в имя управляющий"},
        {u"out/%Name.txt", u"out/a\nb.txt", TEnvRefs::Kept, u"значение вносит в имя управляющий"},
        {u"out/%Name", u"out/%HOME%", TEnvRefs::Expanded, u"значение вносит в имя знак"},
        // A format command's text is a value too.
        {u"out/[*A.NAME].txt", u"out/../x.txt", TEnvRefs::Kept, u"значение вносит в имя переход"},
        // Literal text that is not found where it was written: the whole name counts as values.
        {u"out/%Name", u"elsewhere/../x", TEnvRefs::Kept, u"значение вносит в имя переход"},
    };
    for (const Case &c : cases) {
        const QString written = QString::fromUtf16(c.written);
        const QString fault = fromAnsi(FileNameValueFault(
            toAnsi(written), toAnsi(QString::fromUtf16(c.expanded)), &defs, c.env));
        const QString wanted = QString::fromUtf16(c.fault);
        if (wanted.isEmpty())
            EXPECT_TRUE(fault.isEmpty()) << written.toStdString() << ": " << fault.toStdString();
        else
            EXPECT_TRUE(fault.startsWith(wanted))
                << written.toStdString() << ": " << fault.toStdString();
    }
}

} // namespace
