#pragma once

#include "platform/core/posixfile.h"
#include "platform/core/stream.h"

#include <QString>

#include <cstdint>

namespace kiv {

// Open modes. Only fmCreate creates or truncates; the fmOpen modes need an existing file and keep
// its content. The sharing flags are accepted and ignored.
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareCompat = 0x0000;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;
inline constexpr std::uint16_t fmCreate = 0xFF00;

// A stream over a file. Failing to create raises EFCreateError, failing to open EFOpenError.
class TFileStream : public TStream
{
public:
    TFileStream(const QString &fileName, std::uint16_t mode);
    ~TFileStream() override;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    const QString &FileName() const { return m_file.fileName(); }
    int Handle() const { return m_file.descriptor(); }

private:
    PosixFile m_file;
};

} // namespace kiv
