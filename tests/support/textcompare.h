#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

namespace kivtest {

// A written form text against the one read: names the first line that differs, then compares the
// whole so that a difference in length fails too.
inline void expectSameLines(const QString &written, const QString &text)
{
    const QStringList want = text.split(QStringLiteral("\r\n"));
    const QStringList got = written.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
        if (want[i] != got[i]) {
            ADD_FAILURE() << "line " << i + 1 << ": want '" << want[i].toStdString() << "' got '"
                          << got[i].toStdString() << "'";
            break;
        }
    }
    EXPECT_EQ(written, text);
}

} // namespace kivtest
