#pragma once

#include "platform/classes/componentstreaming.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/classes/treader.h"
#include "platform/classes/twriter.h"
#include "platform/core/streamstring.h"
#include "platform/core/strutils.h"
#include "streamingfixture.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>

namespace kiv::streamingfixture {

// A double's bits, so that equal means the same value, sign of zero included.
inline std::uint64_t bitsOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// A text written with "\n" as the component text with CR LF line ends.
inline QString crlf(const char *text)
{
    return QString::fromUtf8(text).replace(u'\n', QStringLiteral("\r\n"));
}

inline QByteArray toBinary(const QString &text)
{
    TStringStream input(text);
    TMemoryStream output;
    ObjectTextToBinary(&input, &output);
    return output.bytes();
}

inline QString toText(const QByteArray &binary)
{
    TMemoryStream input(binary);
    TStringStream output;
    ObjectBinaryToText(&input, &output);
    return output.DataString();
}

inline QString writeText(TComponent *root)
{
    TStringStream output;
    TWriter writer(&output, sofText);
    writer.WriteRootComponent(root);
    return output.DataString();
}

inline OwnedPtr<TComponent> readStream(const QByteArray &bytes)
{
    TMemoryStream input(bytes);
    TReader reader(&input);
    return OwnedPtr<TComponent>(reader.ReadRootComponent(nullptr));
}

inline OwnedPtr<TComponent> readText(const QString &text)
{
    return readStream(text.toUtf8());
}

template<class T = TStreamPanel> T *child(TComponent *owner, const char *name)
{
    return static_cast<T *>(owner->FindComponent(QString::fromLatin1(name)));
}

// Registers the fixture classes, clears the trace, and keeps a second module "Other" owning
// "Table1" that the global resolver finds by name.
class StreamingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerStreamingFixture();
        trace() = StreamTrace();
        m_other.reset(TStreamForm::Create(nullptr));
        m_other->SetName(QStringLiteral("Other"));
        TStreamTimer::Create(m_other.get())->SetName(QStringLiteral("Table1"));
        s_other = m_other.get();
        RegisterFindGlobalComponentProc(&findOther);
    }
    void TearDown() override
    {
        UnregisterFindGlobalComponentProc(&findOther);
        s_other = nullptr;
    }

    static TComponent *findOther(const QString &name)
    {
        return s_other && AnsiSameText(s_other->Name(), name) ? s_other : nullptr;
    }

    static inline TComponent *s_other = nullptr;
    OwnedPtr<TStreamForm> m_other;
};

} // namespace kiv::streamingfixture
