#pragma once
// The crash handler: a fault on any thread (SEGV, BUS, FPE, ILL, ABRT, TRAP)
// or an exception that nothing catches ends here. The handler writes a plain
// text report, "crash.txt", with only async-signal-safe work (no allocation,
// no lock the crashed thread may hold), then improves it (demangled names),
// lets the application hide itself and copy the report, shows the
// "Fatal Error!" box and ends the process with the original signal. The work
// after the first copy may wait on a lock the fault left held (a fault
// inside the allocator); it is given a few seconds, then the process ends
// without the box.
//
// The box says what happened and where the report is, not the report: a
// system box cannot scroll, and the report's long lines made it wider and
// taller than the screen.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

// Text of the report, appended into a fixed buffer: safe inside a signal
// handler. Text beyond the capacity is dropped.
class CrashText
{
public:
    CrashText(char* buffer, size_t capacity);

    void Append(const char* text);
    void Append(const char* text, size_t length);
    void AppendChar(char c);
    // Upper-case hexadecimal, at least minDigits digits.
    void AppendHex(uint64_t value, int minDigits);
    // Lower-case hexadecimal, no padding.
    void AppendLowerHex(uint64_t value);
    // Decimal, at least minDigits digits (zero padded).
    void AppendDecimal(uint64_t value, int minDigits = 1);

    const char* Data() const { return mBuffer; }
    size_t Size() const { return mSize; }

private:
    char* mBuffer;
    size_t mCapacity;
    size_t mSize = 0;
};

// The application's part of a report. Set while an application object exists.
class CrashReportHost
{
public:
    virtual ~CrashReportHost() = default;
    // The product lines, appended on the crashed thread. With safeOnly (the
    // first copy of the report, before the file exists) only
    // async-signal-safe work: no allocation, no lock.
    virtual void AppendCrashReportLines(CrashText& out, bool safeOnly) = 0;
    // After the file is written, still on the crashed thread: hide the game
    // without waiting for any lock.
    virtual void HideForCrash() = 0;
    // After the file is written: the report for the clipboard (best effort);
    // true when it was copied.
    virtual bool CopyCrashReport(const std::string& report) = 0;
};

// Exception codes the report names (the values Windows gives them).
constexpr uint32_t kCrashAccessViolation = 0xC0000005;
constexpr uint32_t kCrashInPageError = 0xC0000006;
constexpr uint32_t kCrashIllegalInstruction = 0xC000001D;
constexpr uint32_t kCrashPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kCrashStackOverflow = 0xC00000FD;
constexpr uint32_t kCrashBreakpoint = 0x80000003;
constexpr uint32_t kCrashSingleStep = 0x80000004;
constexpr uint32_t kCrashMisalignment = 0x80000002;
constexpr uint32_t kCrashIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kCrashIntegerOverflow = 0xC0000095;
// Codes the name table does not know.
constexpr uint32_t kCrashAbort = 0x40000015;
constexpr uint32_t kCrashUncaughtException = 0xE06D7363;

// The code reported for a signal; siCode is the signal's si_code and
// stackOverflow tells that a SEGV hit the stack's guard.
uint32_t CrashCodeForSignal(int signal, int siCode, bool stackOverflow);
// The name of a code, null when the table lacks it.
const char* CrashExceptionName(uint32_t code);
// The report's first line, CR LF included.
void AppendCrashHeadline(CrashText& out, uint32_t code, uint64_t address, uint32_t threadId);
// "hh:mm:ss" of a number of seconds; hours go past 24.
void AppendElapsedTime(CrashText& out, uint32_t seconds);

// The report's header text, first in the box.
constexpr const char kCrashHeaderText[] = "An unexpected error has occured!";
// The text of the "Fatal Error!" box: the header, that the program ends, and
// where the report went (reportPath null or empty: no file took it).
void AppendCrashBoxText(CrashText& out, const char* reportPath, bool copied);

// Installs the handlers for the process and gives the calling thread its
// alternate stack. Safe to call again.
void InstallCrashHandler();
// Whether InstallCrashHandler ran.
bool CrashHandlerInstalled();
// Null removes the host.
void SetCrashReportHost(CrashReportHost* host);
// Where "crash.txt" goes: folder, or fallback when folder cannot take it.
// Empty names keep the defaults (the program folder, the per-user folder).
void SetCrashReportFolders(const std::string& folder, const std::string& fallback);

// Gives the calling thread an alternate stack for the handler (a stack
// overflow cannot run it on the thread's own), for the object's lifetime.
// platform::Thread does this for its threads.
class CrashThreadStack
{
public:
    CrashThreadStack();
    ~CrashThreadStack();
    CrashThreadStack(const CrashThreadStack&) = delete;
    CrashThreadStack& operator=(const CrashThreadStack&) = delete;

private:
    void* mStack = nullptr;
    size_t mSize = 0;
    // The stack the thread had before (a sanitizer's), given back after.
    void* mOldStack = nullptr;
    size_t mOldSize = 0;
    int mOldFlags = 0;
};

// The kernel's id of the calling thread.
uint32_t CurrentThreadId();

// The linked media library's version ("SDL Ver: 2.26.5" without the label).
std::string MediaLibraryVersion();

} // namespace platform
