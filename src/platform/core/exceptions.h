#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kiv {

// Base of every exception the system raises. The message is settable because the script
// interpreter appends call-trace lines to messages of this family only.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);

    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

#define KIV_EXCEPTION(Name, Base)                                                                  \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

// The silent abort: every top-level handler swallows it without a message box.
KIV_EXCEPTION(EAbort, Exception)
KIV_EXCEPTION(EConvertError, Exception)
KIV_EXCEPTION(EVariantError, Exception)
KIV_EXCEPTION(EVariantTypeCastError, EVariantError)
KIV_EXCEPTION(EVariantOverflowError, EVariantError)
KIV_EXCEPTION(EVariantBadIndexError, EVariantError)
KIV_EXCEPTION(EIntError, Exception)
KIV_EXCEPTION(EDivByZero, EIntError)
KIV_EXCEPTION(ERangeError, EIntError)
KIV_EXCEPTION(EIntOverflow, EIntError)
KIV_EXCEPTION(EMathError, Exception)
KIV_EXCEPTION(EZeroDivide, EMathError)
KIV_EXCEPTION(EOverflow, EMathError)
KIV_EXCEPTION(EInvalidOp, EMathError)
KIV_EXCEPTION(EOutOfMemory, Exception)
KIV_EXCEPTION(EStreamError, Exception)
KIV_EXCEPTION(EFCreateError, EStreamError)
KIV_EXCEPTION(EFOpenError, EStreamError)
KIV_EXCEPTION(EReadError, EStreamError)
KIV_EXCEPTION(EWriteError, EStreamError)
KIV_EXCEPTION(EFilerError, EStreamError)
KIV_EXCEPTION(EClassNotFound, EFilerError)
KIV_EXCEPTION(EInvalidImage, EFilerError)
KIV_EXCEPTION(EParserError, EFilerError)
KIV_EXCEPTION(EListError, Exception)
KIV_EXCEPTION(EStringListError, Exception)
KIV_EXCEPTION(EComponentError, Exception)
KIV_EXCEPTION(EPropertyError, Exception)
KIV_EXCEPTION(EPropertyConvertError, Exception)
KIV_EXCEPTION(EInvalidOperation, Exception)
KIV_EXCEPTION(EInvalidCast, Exception)
KIV_EXCEPTION(EDatabaseError, Exception)
KIV_EXCEPTION(EUpdateError, EDatabaseError)

#undef KIV_EXCEPTION

// File input and output; ErrorCode is the operating system's error number.
class EInOutError : public Exception
{
public:
    EInOutError(const QString &message, int errorCode);
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// Processes and other operating-system calls.
class EOSError : public Exception
{
public:
    EOSError(const QString &message, int errorCode);
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// The registry store: a value of the wrong type or a store file that cannot be read.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

// zlib streams: data that does not compress or decompress.
class EZlibError : public Exception
{
public:
    using Exception::Exception;
};

class ECompressionError : public EZlibError
{
public:
    using EZlibError::EZlibError;
};

class EDecompressionError : public EZlibError
{
public:
    using EZlibError::EZlibError;
};

// Raises the silent abort.
[[noreturn]] void Abort();

} // namespace kiv
