#include "app/core/xe_log.h"

#include "app/core/xe_string.h"
#include "platform/files.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<XeLogSink*> gLogSink{nullptr};
} // namespace

void XeSetLogSink(XeLogSink* sink)
{
    gLogSink = sink;
}

void XeNotifyLogSink(const std::string& text)
{
    if (XeLogSink* sink = gLogSink.load())
        sink->LogWritten(text);
}

XeLog::XeLog(const std::string& fileName, bool unitbuf, bool append)
{
    if (!fileName.empty())
        OpenFile(fileName, unitbuf, append);
}

void XeLog::Open(const std::wstring& path, bool unitbuf, bool append)
{
    FrameworkX::CritSectGuard guard(mWriteLock);
    if (is_open())
        close();
    if (path.empty())
        return;
    std::string narrow;
    try
    {
        narrow = XeWideToUtf8(path);
    }
    catch (const std::exception&)
    {
        // A path that is no text cannot name a file: the log stays closed.
        setstate(std::ios::failbit);
        return;
    }
    OpenFile(narrow, unitbuf, append);
}

void XeLog::OpenFile(const std::string& path, bool, bool append)
{
    std::fstream::open(platform::NormalizePath(path),
                       std::ios::out | (append ? std::ios::app : std::ios::trunc));
    // Always unit-buffered, whatever the opener asked: the lines before a
    // kill, a crash or a hang are the ones that tell what happened, and the
    // log is small enough to write through.
    if (is_open())
        setf(std::ios::unitbuf);
}

void XeLog::WriteFormat(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return;
    XeNotifyLogSink(buffer);
    FrameworkX::CritSectGuard guard(mWriteLock);
    *this << buffer;
}

XeLog& XeLog::WriteString(const std::string& text)
{
    XeNotifyLogSink(text);
    FrameworkX::CritSectGuard guard(mWriteLock);
    *this << text;
    return *this;
}

XeLog& XeLog::WriteChars(const char* text)
{
    if (!text)
        return *this;
    XeNotifyLogSink(text);
    FrameworkX::CritSectGuard guard(mWriteLock);
    *this << text;
    return *this;
}

void XeLog::WriteUnheard(const std::string& text)
{
    FrameworkX::CritSectGuard guard(mWriteLock);
    *this << text;
}

void XeLog::WriteWide(const std::wstring& text)
{
    WriteString(XeWideToUtf8(text));
}
