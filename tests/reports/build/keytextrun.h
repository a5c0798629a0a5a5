#pragma once

// A key text (UTF-8) run over a handler table, with its messages kept and the run object shown
// to the caller at its end.

#include "platform/core/codepage.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace kiv::reporttest {

inline bool RunKeyText(const TKeyProcArray &procs, const std::string &text, QStringList &messages,
    const std::function<void(TRF &)> &inspect = {})
{
    messages.clear();
    std::unique_ptr<TReports> reports;
    const bool done = RunReportByKey(
        toAnsi(QString::fromStdString(text)), reports,
        [&messages](const AnsiString &m) { messages.append(fromAnsi(m)); }, &procs,
        [&inspect](TRF &rf) {
            if (inspect)
                inspect(rf);
        });
    VornStopped = false;
    return done;
}

} // namespace kiv::reporttest
