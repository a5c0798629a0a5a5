#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/classes/twriter.h"
#include "platform/core/streamstring.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kiv {

// The component as our writer writes it in text.
inline QString writeFormText(TComponent *root)
{
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(root);
    return output.DataString();
}

// The texts are the same; a difference is reported by its first line.
inline void expectSameFormText(const QString &written, const QString &expected)
{
    const QStringList want = expected.split(QStringLiteral("\r\n"));
    const QStringList got = written.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
        if (want[i] != got[i]) {
            ADD_FAILURE() << "line " << i + 1 << ": want '" << want[i].toStdString() << "' got '"
                          << got[i].toStdString() << "'";
            break;
        }
    }
    EXPECT_EQ(written, expected);
}

} // namespace kiv
