#include "platform/crash.h"

#include "platform/dialogs.h"
#include "platform/folders.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <string>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform
{

// --- Report text -----------------------------------------------------------------

CrashText::CrashText(char* buffer, size_t capacity) : mBuffer(buffer), mCapacity(capacity)
{
    if (mCapacity > 0)
        mBuffer[0] = '\0';
}

void CrashText::Append(const char* text, size_t length)
{
    if (mCapacity == 0)
        return;
    // One byte stays free for the terminator.
    const size_t room = mCapacity - 1 - mSize;
    if (length > room)
        length = room;
    std::memcpy(mBuffer + mSize, text, length);
    mSize += length;
    mBuffer[mSize] = '\0';
}

void CrashText::Append(const char* text)
{
    if (text)
        Append(text, std::strlen(text));
}

void CrashText::AppendChar(char c)
{
    Append(&c, 1);
}

namespace
{
void AppendDigits(CrashText& out, uint64_t value, unsigned base, int minDigits, const char* digits)
{
    char tmp[32];
    int n = 0;
    do
    {
        tmp[n++] = digits[value % base];
        value /= base;
    } while (value != 0 && n < 32);
    while (n < minDigits && n < 32)
        tmp[n++] = '0';
    char text[32];
    for (int i = 0; i < n; ++i)
        text[i] = tmp[n - 1 - i];
    out.Append(text, size_t(n));
}
} // namespace

void CrashText::AppendHex(uint64_t value, int minDigits)
{
    AppendDigits(*this, value, 16, minDigits, "0123456789ABCDEF");
}

void CrashText::AppendLowerHex(uint64_t value)
{
    AppendDigits(*this, value, 16, 1, "0123456789abcdef");
}

void CrashText::AppendDecimal(uint64_t value, int minDigits)
{
    AppendDigits(*this, value, 10, minDigits, "0123456789");
}

// --- Exception names -------------------------------------------------------------

namespace
{
struct ExceptionName
{
    uint32_t mCode;
    const char* mName;
};

// Searched in this order; the first match wins.
const ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};
} // namespace

uint32_t CrashCodeForSignal(int signal, int siCode, bool stackOverflow)
{
    switch (signal)
    {
    case SIGSEGV:
        return stackOverflow ? kCrashStackOverflow : kCrashAccessViolation;
    case SIGBUS:
        return siCode == BUS_ADRALN ? kCrashMisalignment : kCrashInPageError;
    case SIGFPE:
        switch (siCode)
        {
        case FPE_INTDIV:
            return kCrashIntegerDivideByZero;
        case FPE_INTOVF:
            return kCrashIntegerOverflow;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0xC0000090;
        }
    case SIGILL:
        return siCode == ILL_PRVOPC || siCode == ILL_PRVREG ? kCrashPrivilegedInstruction
                                                            : kCrashIllegalInstruction;
    case SIGTRAP:
        return siCode == TRAP_TRACE ? kCrashSingleStep : kCrashBreakpoint;
    default:
        return kCrashAbort;
    }
}

const char* CrashExceptionName(uint32_t code)
{
    for (const ExceptionName& entry : kExceptionNames)
        if (entry.mCode == code)
            return entry.mName;
    return nullptr;
}

void AppendCrashHeadline(CrashText& out, uint32_t code, uint64_t address, uint32_t threadId)
{
    const char* name = CrashExceptionName(code);
    if (name)
    {
        out.Append("Exception: ");
        out.Append(name);
        out.Append(" (code 0x");
    }
    else
        out.Append("Unknown exception: (code 0x");
    out.AppendLowerHex(code);
    out.Append(") at address ");
    out.AppendHex(address, 16);
    out.Append(" in thread ");
    out.AppendHex(threadId, 1);
    out.Append("\r\n");
}

void AppendElapsedTime(CrashText& out, uint32_t seconds)
{
    out.AppendDecimal(seconds / 3600, 2);
    out.AppendChar(':');
    out.AppendDecimal(seconds / 60 % 60, 2);
    out.AppendChar(':');
    out.AppendDecimal(seconds % 60, 2);
}

void AppendCrashBoxText(CrashText& out, const char* reportPath, bool copied)
{
    out.Append(kCrashHeaderText);
    out.Append("\r\n\r\nThe program has to close.");
    if (reportPath && reportPath[0])
    {
        out.Append(" A report of the error was written to\r\n");
        out.Append(reportPath);
        out.Append(copied ? "\r\nand copied to the clipboard." : "");
    }
    else
        out.Append(copied ? " A report of the error could not be written to a file; it was "
                            "copied to the clipboard."
                          : " A report of the error could not be written.");
}

uint32_t CurrentThreadId()
{
    return uint32_t(syscall(SYS_gettid));
}

// --- Handler state ----------------------------------------------------------------
// Everything the handler reads is prepared beforehand in fixed storage: it
// must not allocate.

namespace
{

constexpr size_t kPathMax = 4096;
constexpr size_t kReportMax = 64 * 1024;
constexpr int kMaxFrames = 64;
// Big enough for the report's second stage (demangling, the box) too.
constexpr size_t kAltStackSize = 1024 * 1024;
constexpr const char kReportName[] = "crash.txt";
// The most the work after the fault may take before it counts as stuck.
constexpr unsigned kReportSeconds = 5;

std::atomic<bool> gInstalled{false};
std::atomic<CrashReportHost*> gHost{nullptr};
// The thread reporting a crash (0: none).
std::atomic<uint32_t> gReporter{0};

char gFolder[kPathMax];
char gFallback[kPathMax];
char gProgramPath[kPathMax];
char gLibraryLines[512];
// The report's path: a folder and "/crash.txt".
char gWrittenPath[kPathMax + sizeof(kReportName) + 1];

struct Registers
{
    bool mValid = false;
    uint64_t mGeneral[14] = {}; // RAX RBX RCX RDX RSI RDI R8..R15
    uint64_t mRip = 0, mRsp = 0, mRbp = 0, mFlags = 0;
    uint16_t mCs = 0, mSs = 0, mDs = 0, mEs = 0, mFs = 0, mGs = 0;
};

struct CrashState
{
    uint32_t mCode = 0;
    uint64_t mAddress = 0;
    uint32_t mThread = 0;
    Registers mRegs;
    void* mFrames[kMaxFrames];
    int mFrameCount = 0;
    int mFirstFrame = 0;
};

CrashState gState;
char gReport[kReportMax];
char gImproved[kReportMax];

// Copies a path into one of the fixed buffers. A path too long for it would
// come out cut, naming another place: it is refused and dst left empty.
bool CopyPath(char* dst, const char* src)
{
    const size_t length = std::strlen(src);
    if (length >= kPathMax)
    {
        dst[0] = '\0';
        return false;
    }
    std::memcpy(dst, src, length + 1);
    return true;
}

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

void WriteStderr(const char* text)
{
    WriteAll(2, text, std::strlen(text));
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    if (back && (!slash || back > slash))
        slash = back;
    return slash ? slash + 1 : path;
}

// The module holding an address, and the address as (load segment counted
// from 1, offset in it); all 0 / empty when no module holds it.
struct ModuleSpot
{
    const char* mPath = "";
    uint64_t mBase = 0;
    unsigned mSection = 0;
    uint64_t mOffset = 0;
    bool mFound = false;
};

int FindModule(struct dl_phdr_info* info, size_t, void* data)
{
    ModuleSpot* spot = static_cast<ModuleSpot*>(data);
    const uint64_t address = spot->mOffset;
    unsigned loads = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        ++loads;
        const uint64_t start = info->dlpi_addr + ph.p_vaddr;
        if (address < start || address - start >= ph.p_memsz)
            continue;
        spot->mPath = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : gProgramPath;
        spot->mBase = info->dlpi_addr;
        spot->mSection = loads;
        spot->mOffset = address - start;
        spot->mFound = true;
        return 1;
    }
    return 0;
}

ModuleSpot LocateAddress(uint64_t address)
{
    ModuleSpot spot;
    spot.mOffset = address;
    dl_iterate_phdr(&FindModule, &spot);
    if (!spot.mFound)
        spot = ModuleSpot();
    return spot;
}

void AppendLogical(CrashText& out, const ModuleSpot& spot)
{
    out.AppendHex(spot.mSection, 4);
    out.AppendChar(':');
    out.AppendHex(spot.mOffset, 8);
}

// One line per frame: address, logical address, module, name+displacement.
// Names come raw from the symbol table in the first stage (demangling
// allocates) and demangled in the second.
void AppendStack(CrashText& out, bool demangle)
{
    for (int i = gState.mFirstFrame; i < gState.mFrameCount; ++i)
    {
        const uint64_t pc = reinterpret_cast<uintptr_t>(gState.mFrames[i]);
        // Return addresses point past their call, which may be the next
        // function's first byte.
        const uint64_t lookup = i == gState.mFirstFrame || pc == 0 ? pc : pc - 1;
        ModuleSpot spot = LocateAddress(lookup);
        if (spot.mFound)
            spot.mOffset += pc - lookup;
        out.AppendHex(pc, 16);
        out.Append("  ");
        AppendLogical(out, spot);
        out.AppendChar(' ');
        out.Append(spot.mFound ? BaseName(spot.mPath) : "?");
        Dl_info info{};
        if (spot.mFound && dladdr(reinterpret_cast<void*>(lookup), &info) && info.dli_sname)
        {
            out.AppendChar(' ');
            char* readable = nullptr;
            if (demangle)
            {
                int status = 0;
                readable = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            }
            out.Append(readable ? readable : info.dli_sname);
            // Not even free(nullptr) in the first stage.
            if (readable)
                std::free(readable);
            out.AppendChar('+');
            out.AppendHex(pc - reinterpret_cast<uintptr_t>(info.dli_saddr), 1);
        }
        out.Append("\r\n");
    }
}

void AppendRegister(CrashText& out, const char* name, uint64_t value, const char* after)
{
    out.Append(name);
    out.AppendChar(':');
    out.AppendHex(value, 16);
    out.Append(after);
}

void AppendRegisters(CrashText& out)
{
    const Registers& r = gState.mRegs;
    if (!r.mValid)
        return;
    static const char* const kNames[14] = {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "R8",
                                           "R9",  "R10", "R11", "R12", "R13", "R14", "R15"};
    for (int i = 0; i < 6; ++i)
        AppendRegister(out, kNames[i], r.mGeneral[i], i == 5 ? "\r\n" : " ");
    for (int i = 6; i < 14; ++i)
        AppendRegister(out, kNames[i], r.mGeneral[i], i == 9 || i == 13 ? "\r\n" : " ");
    AppendRegister(out, "RIP", r.mRip, " ");
    AppendRegister(out, "RSP", r.mRsp, "  ");
    AppendRegister(out, "RBP", r.mRbp, "\r\n");
    const struct
    {
        const char* mName;
        uint16_t mValue;
    } segments[] = {{"CS", r.mCs}, {"SS", r.mSs}, {"DS", r.mDs},
                    {"ES", r.mEs}, {"FS", r.mFs}, {"GS", r.mGs}};
    for (int i = 0; i < 6; ++i)
    {
        out.Append(segments[i].mName);
        out.AppendChar(':');
        out.AppendHex(segments[i].mValue, 4);
        out.Append(i == 5 ? "\r\n" : " ");
    }
    out.Append("Flags:");
    out.AppendHex(r.mFlags, 8);
    out.Append("\r\n\r\n");
}

void AppendSystem(CrashText& out, CrashReportHost* host)
{
    struct utsname name;
    if (uname(&name) == 0)
    {
        out.Append("System Ver: ");
        out.Append(name.sysname);
        out.AppendChar(' ');
        out.Append(name.release);
        out.Append(" Build ");
        out.Append(name.version);
        out.AppendChar(' ');
        out.Append(name.machine);
        out.Append("\r\n");
    }
    if (host)
        out.Append(gLibraryLines);
}

// The first copy (allocating nothing) and the improved one.
void BuildReport(CrashText& out, bool demangle)
{
    CrashReportHost* host = gHost.load();
    AppendCrashHeadline(out, gState.mCode, gState.mAddress, gState.mThread);
    const ModuleSpot spot = LocateAddress(gState.mAddress);
    out.Append("Module: ");
    out.Append(spot.mFound ? BaseName(spot.mPath) : "?");
    out.Append("\r\nLogical Address: ");
    AppendLogical(out, spot);
    out.Append("\r\n\r\n");
    AppendStack(out, demangle);
    out.Append("\r\n");
    AppendRegisters(out);
    AppendSystem(out, host);
    if (host)
    {
        char lines[4096];
        CrashText product(lines, sizeof(lines));
        host->AppendCrashReportLines(product, !demangle);
        if (product.Size() > 0)
        {
            out.Append("\r\n");
            out.Append(product.Data(), product.Size());
        }
    }
}

// Writes folder/crash.txt through a temporary file and a rename, so a
// reader never sees half a report; false when the folder refuses it.
bool WriteReportIn(const char* folder, const char* text, size_t size)
{
    if (!folder[0])
        return false;
    char path[sizeof(gWrittenPath)];
    char temp[sizeof(gWrittenPath) + 8];
    CrashText p(path, sizeof(path));
    p.Append(folder);
    p.AppendChar('/');
    p.Append(kReportName);
    CrashText t(temp, sizeof(temp));
    t.Append(path);
    t.Append(".new");
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    WriteAll(fd, text, size);
    // The report ends with one line end, CR LF like its lines.
    WriteAll(fd, "\r\n", 2);
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    if (!ok || rename(temp, path) != 0)
    {
        unlink(temp);
        return false;
    }
    std::memcpy(gWrittenPath, path, p.Size() + 1);
    return true;
}

// The folder the report went to (gFolder or gFallback); null when neither
// took it.
const char* WriteReport(const char* text, size_t size)
{
    if (WriteReportIn(gFolder, text, size))
        return gFolder;
    if (WriteReportIn(gFallback, text, size))
        return gFallback;
    return nullptr;
}

// Gives the signal a plain handler and lets this thread take it.
void HandleOnThisThread(int signal, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

[[noreturn]] void EndWithSignal(int signal)
{
    HandleOnThisThread(signal, SIG_DFL);
    raise(signal);
    _exit(128 + signal);
}

// A second fault while reporting ends the process at once; a fault on another
// thread waits for the report under way to end the process.
bool TakeReport(int signal)
{
    const uint32_t self = CurrentThreadId();
    uint32_t expected = 0;
    if (gReporter.compare_exchange_strong(expected, self))
        return true;
    if (expected == self)
    {
        WriteStderr("Fatal Error! A second fault inside the crash handler.\n");
        EndWithSignal(signal);
    }
    for (;;)
        pause();
}

// The report's work can hang where no fault shows: the crashed frame may
// hold a lock it needs, the allocator's above all (a fault inside malloc),
// and waiting for it never ends. An alarm bounds everything up to the box;
// when it rings the process ends as the fault would have ended it, with the
// first copy of the report on disk (the work before it takes no lock the
// crashed frame can hold, so it is written).
std::atomic<int> gReportSignal{0};

void OnReportStuck(int)
{
    WriteStderr("Fatal Error! The crash report could not be finished");
    if (gWrittenPath[0])
    {
        WriteStderr("; it is in ");
        WriteStderr(gWrittenPath);
    }
    WriteStderr(".\n");
    EndWithSignal(gReportSignal.load());
}

void ArmReportAlarm(int signal)
{
    gReportSignal.store(signal);
    // At least this thread takes it (threads of the media library block it).
    HandleOnThisThread(SIGALRM, &OnReportStuck);
    alarm(kReportSeconds);
}

// The report's second stage, once the first copy is on disk (in folder, null
// when no folder took it): work that may allocate and lock. A fault in it
// only ends the process sooner; a wait that never ends, the alarm. Kept
// apart from the first stage, which allocates nothing, so that tools that
// check what a signal handler calls can tell the two (sanitizer_excuses.h).
[[noreturn]] __attribute__((noinline)) void FinishReport(int signal, const char* folder)
{
    // A block of this size comes from the allocator's shared pool under its
    // lock, never from a per-thread cache: if the fault left that lock held,
    // the process stops here, before anything shows, rather than in the box.
    void* volatile probe = std::malloc(kReportMax);
    std::free(probe);
    CrashText improved(gImproved, sizeof(gImproved));
    BuildReport(improved, true);
    if (folder)
        WriteReportIn(folder, improved.Data(), improved.Size());
    bool copied = false;
    if (CrashReportHost* host = gHost.load())
    {
        host->HideForCrash();
        copied = host->CopyCrashReport(std::string(improved.Data(), improved.Size()));
    }
    char boxText[kPathMax + 512];
    CrashText box(boxText, sizeof(boxText));
    AppendCrashBoxText(box, folder ? gWrittenPath : nullptr, copied);
    const bool quiet = IsNonInteractive();
    // The box waits for the user: no alarm from here on.
    alarm(0);
    // Where nobody sees the box, standard error (a test's or a service's log)
    // keeps the whole report.
    if (quiet)
    {
        WriteStderr("Fatal Error! ");
        WriteStderr(improved.Data());
        WriteStderr("\n");
    }
    ShowMessageBox(nullptr, box.Data(), "Fatal Error!", MB_OK | MB_ICONERROR);
    EndWithSignal(signal);
}

// The report, the application's part, the box, then the end.
[[noreturn]] void Report(int signal)
{
    ArmReportAlarm(signal);
    CrashText first(gReport, sizeof(gReport));
    BuildReport(first, false);
    FinishReport(signal, WriteReport(first.Data(), first.Size()));
}

void CaptureRegisters(const ucontext_t* context, bool fromSignal)
{
#if defined(__x86_64__)
    Registers& r = gState.mRegs;
    const greg_t* g = context->uc_mcontext.gregs;
    const int order[14] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_R8,
                           REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 14; ++i)
        r.mGeneral[i] = uint64_t(g[order[i]]);
    r.mRip = uint64_t(g[REG_RIP]);
    r.mRsp = uint64_t(g[REG_RSP]);
    r.mRbp = uint64_t(g[REG_RBP]);
    r.mFlags = uint64_t(g[REG_EFL]);
    const uint64_t csgsfs = uint64_t(g[REG_CSGSFS]);
    r.mCs = uint16_t(csgsfs);
    r.mGs = uint16_t(csgsfs >> 16);
    r.mFs = uint16_t(csgsfs >> 32);
    // The kernel keeps these fixed for user code; they are the same now.
    uint16_t ss = 0, ds = 0, es = 0;
    asm volatile("mov %%ss, %0" : "=r"(ss));
    asm volatile("mov %%ds, %0" : "=r"(ds));
    asm volatile("mov %%es, %0" : "=r"(es));
    r.mSs = ss;
    r.mDs = ds;
    r.mEs = es;
    r.mValid = true;
    if (!fromSignal)
    {
        // A saved context carries no segments and flags: take the current ones.
        uint16_t cs = 0, fs = 0, gs = 0;
        uint64_t flags = 0;
        asm volatile("mov %%cs, %0" : "=r"(cs));
        asm volatile("mov %%fs, %0" : "=r"(fs));
        asm volatile("mov %%gs, %0" : "=r"(gs));
        asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
        r.mCs = cs;
        r.mFs = fs;
        r.mGs = gs;
        r.mFlags = flags;
    }
    gState.mAddress = r.mRip;
#else
    (void)context;
    (void)fromSignal;
#endif
}

// The stack from the faulting frame on: the walk starts inside the handler.
// skip counts this function's own frame and its callers' in the handler.
__attribute__((noinline)) void CaptureStack(uint64_t faultPc, int skip)
{
    gState.mFrameCount = backtrace(gState.mFrames, kMaxFrames);
    gState.mFirstFrame = skip < gState.mFrameCount ? skip : 0;
    for (int i = 0; i < gState.mFrameCount; ++i)
        if (faultPc && reinterpret_cast<uintptr_t>(gState.mFrames[i]) == faultPc)
        {
            gState.mFirstFrame = i;
            break;
        }
}

bool IsStackOverflow(uint64_t faultAddress)
{
    // The guard below the stack is hit just under the stack pointer.
    const uint64_t sp = gState.mRegs.mRsp;
    return gState.mRegs.mValid && faultAddress < sp + 4096 && faultAddress + (1u << 20) > sp;
}

__attribute__((noinline)) void OnSignal(int signal, siginfo_t* info, void* context)
{
    TakeReport(signal);
    gState.mThread = CurrentThreadId();
    CaptureRegisters(static_cast<const ucontext_t*>(context), true);
    const uint64_t faultAddress = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    const bool overflow = signal == SIGSEGV && IsStackOverflow(faultAddress);
    gState.mCode = CrashCodeForSignal(signal, info ? info->si_code : 0, overflow);
    CaptureStack(gState.mAddress, 2);
    Report(signal);
}

[[noreturn]] __attribute__((noinline)) void OnTerminate()
{
    TakeReport(SIGABRT);
    gState.mThread = CurrentThreadId();
    // A saved context leaves the scratch registers out: they read as 0.
    static ucontext_t context;
    std::memset(&context, 0, sizeof(context));
    if (getcontext(&context) == 0)
        CaptureRegisters(&context, false);
    gState.mCode = kCrashUncaughtException;
    // From the runtime's terminate call, which the throw made.
    CaptureStack(0, 2);
    Report(SIGABRT);
}

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

void* NewAltStack(size_t* size)
{
    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return nullptr;
    stack_t ss{};
    ss.ss_sp = stack;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0)
    {
        munmap(stack, kAltStackSize);
        return nullptr;
    }
    *size = kAltStackSize;
    return stack;
}

} // namespace

// --- Installation -------------------------------------------------------------------

void InstallCrashHandler()
{
    if (gInstalled.exchange(true))
        return;
    char self[kPathMax];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
    self[len > 0 ? len : 0] = '\0';
    CopyPath(gProgramPath, self);
    if (!gFolder[0])
        CopyPath(gFolder, ProgramFolder().c_str());
    if (!gFallback[0])
        CopyPath(gFallback, UserDataFolder().c_str());
    CrashText libraries(gLibraryLines, sizeof(gLibraryLines));
    libraries.Append("SDL Ver: ");
    libraries.Append(MediaLibraryVersion().c_str());
    libraries.Append("\r\nglibc Ver: ");
    libraries.Append(gnu_get_libc_version());
    libraries.Append("\r\n");

    // The first walk loads the unwinder, which allocates: not in the handler.
    void* warm[4];
    backtrace(warm, 4);
    Dl_info info;
    dladdr(reinterpret_cast<void*>(&InstallCrashHandler), &info);

    size_t size = 0;
    NewAltStack(&size); // the main thread's, kept for the whole run

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(&OnTerminate);
}

bool CrashHandlerInstalled()
{
    return gInstalled.load();
}

void SetCrashReportHost(CrashReportHost* host)
{
    gHost.store(host);
}

void SetCrashReportFolders(const std::string& folder, const std::string& fallback)
{
    if (!folder.empty())
        CopyPath(gFolder, folder.c_str());
    if (!fallback.empty())
        CopyPath(gFallback, fallback.c_str());
}

CrashThreadStack::CrashThreadStack()
{
    if (!gInstalled.load())
        return;
    stack_t old{};
    if (sigaltstack(nullptr, &old) != 0)
        return;
    mStack = NewAltStack(&mSize);
    mOldStack = old.ss_sp;
    mOldSize = old.ss_size;
    mOldFlags = old.ss_flags & SS_DISABLE;
}

CrashThreadStack::~CrashThreadStack()
{
    if (!mStack)
        return;
    stack_t old{};
    old.ss_sp = mOldStack;
    old.ss_size = mOldSize;
    old.ss_flags = mOldFlags;
    sigaltstack(&old, nullptr);
    munmap(mStack, mSize);
}

} // namespace platform
