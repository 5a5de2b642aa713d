#pragma once
// The run log: a plain text file, one per run. Each writer formats its own
// line; the log adds no time stamp. A log that could not be opened swallows
// every write.
//
// The main thread and the loading thread both write: each Write call is one
// locked insertion, so a line written in one call is never torn. Writing
// through the inherited stream operators bypasses that lock, and the sink.
//
// A process-wide sink hears the text of every Write call of every log,
// whether its file opened or not: the whole-game test driver waits on it.

#include "app/core/xe_common.h"

#include <fstream>
#include <string>

// Implemented by the test driver. Called from any thread that writes a log.
class XeLogSink
{
public:
    virtual ~XeLogSink() = default;
    // A piece of text as written: a line, part of one or several.
    virtual void LogWritten(const std::string& text) = 0;
};

// Null removes the sink.
void XeSetLogSink(XeLogSink* sink);
// Hands text to the sink (for writers that keep no log file of their own).
void XeNotifyLogSink(const std::string& text);

class XeLog : public std::fstream
{
public:
    // An empty name opens nothing.
    explicit XeLog(const std::string& fileName = std::string(), bool unitbuf = false,
                   bool append = false);

    // Closes the current file, then opens path (when not empty), truncating
    // unless append is set. Every write reaches the file at once, unitbuf or
    // not: the log must survive a kill or a crash.
    void Open(const std::wstring& path, bool unitbuf, bool append);

    // At most 2047 characters; longer output is cut. No line end is added.
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    XeLog& WriteString(const std::string& text);
    XeLog& WriteChars(const char* text);
    void WriteWide(const std::wstring& text);
    // Into the file alone, for text the sink has heard already.
    void WriteUnheard(const std::string& text);

private:
    void OpenFile(const std::string& path, bool unitbuf, bool append);

    FrameworkX::CriticalSectionLock mWriteLock;
};
