#pragma once

// What a script library registered, read from the recording host's log: the lines counted by
// their first word, the names of one kind in order, and the checks the library tests share.
#include "support/fakeclsroot.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>

namespace kiv::scripttest {

class RegistrationLogTest : public testing::Test
{
protected:
    // The log lines by their first word.
    std::map<QString, int> kinds() const
    {
        std::map<QString, int> counts;
        for (const QString &line : host->log)
            ++counts[line.section(u' ', 0, 0)];
        return counts;
    }

    // The names of the log's lines of one kind, in order.
    QStringList names(const QString &kind) const
    {
        QStringList found;
        for (const QString &line : host->log) {
            if (line.section(u' ', 0, 0) == kind)
                found.append(line.section(u' ', 1, 1));
        }
        return found;
    }

    std::shared_ptr<FakeClsRoot> host = std::make_shared<FakeClsRoot>();
};

// Classes come before every member.
inline void expectClassesFirst(const QStringList &log)
{
    bool membersBegun = false;
    for (const QString &line : log) {
        if (line.startsWith(QStringLiteral("ClassDescOf ")))
            EXPECT_FALSE(membersBegun) << line.toStdString() << " after a member";
        else
            membersBegun = true;
    }
}

inline void expectLines(const QStringList &log, std::initializer_list<QString> lines)
{
    for (const QString &line : lines)
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
}

} // namespace kiv::scripttest
