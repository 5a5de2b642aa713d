#pragma once
// The application's mouse cursors. A cursor number is shown in one of three
// ways: a cursor loaded from a Windows cursor file, a cursor image drawn by
// the display in software (custom cursors), or a system cursor. The software
// cursor follows the mouse between frames through a thread of its own that
// moves it on the screen every 10 ms, reading the pointer from the platform
// rather than from the main thread's messages.
//
// AppCursors owns the platform cursors (the two built-in ones and those of
// the cursor files) and the cursor thread. The application keeps the cursor
// number, the custom-cursor switch and the image table, and hands them to
// Apply.

#include "platform/cursor.h"
#include "platform/threads.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace FrameworkX
{

class DDInterface;
class Image;

// Cursor numbers 0..25 may have a software image.
constexpr int kCursorImageSlots = 26;

// The cursor thread's period.
constexpr uint32_t kCursorPassMs = 10;

// How a cursor is shown.
enum class CursorKind
{
    System,      // the system shape in mSystem
    HandBuiltIn, // the built-in pointing hand
    DragBuiltIn, // the built-in open hand
    File,        // the cursor loaded from the number's cursor file
    Image,       // the display draws the number's image; no system cursor
    None,        // no cursor at all
};

struct CursorChoice
{
    CursorKind mKind = CursorKind::System;
    platform::SystemCursor mSystem = platform::SystemCursor::Arrow;

    bool operator==(const CursorChoice& o) const
    {
        return mKind == o.mKind && (mKind != CursorKind::System || mSystem == o.mSystem);
    }
    bool operator!=(const CursorChoice& o) const { return !(*this == o); }
};

// What a number shows when it has neither a file nor an image.
CursorChoice SystemCursorFor(int number);

// The cursor for a number. hasFile: a cursor file was loaded for it;
// hasImage: it has a software image. The arrow shows while the application
// is hidden or the mouse is outside the window; with custom cursors off a
// file wins, with them on an image wins; otherwise the system cursor.
CursorChoice ChooseCursor(int number, bool hidden, bool mouseInWindow, bool customCursors,
                          bool hasFile, bool hasImage);

// The cursor thread moves the cursor on the screen at once when no present
// came for longer than a display frame and 5 ms (a next-draw time still to
// come counts as long past); otherwise the next present draws it.
bool MoveCursorAtOnce(uint32_t now, uint32_t nextDrawTime, unsigned millisPerFrame);

// What Apply needs of the application's state.
struct CursorState
{
    int mNumber = 0;
    bool mHidden = false;
    bool mMouseInWindow = false;
    bool mCustomCursors = false;
    // kCursorImageSlots entries, null = none; may itself be null.
    Image* const* mImages = nullptr;
};

// The application's values the cursor thread reads and writes; each must
// outlive the thread.
struct CursorThreadLinks
{
    // Ends the thread (the application is shutting down).
    const std::atomic<bool>* mShutdown = nullptr;
    // Frames presented so far.
    const std::atomic<int>* mDrawCount = nullptr;
    // Earliest time of the next present.
    const std::atomic<uint32_t>* mNextDrawTime = nullptr;
    // Set while the thread exists; cleared by the thread as it ends.
    std::atomic<bool>* mRunning = nullptr;
    // May be null: the thread then only waits for its end.
    DDInterface* mDisplay = nullptr;
};

class AppCursors
{
public:
    AppCursors();
    // Ends the cursor thread.
    ~AppCursors();
    AppCursors(const AppCursors&) = delete;
    AppCursors& operator=(const AppCursors&) = delete;

    // Makes the two built-in 32 by 32 cursors: the pointing hand (hot spot
    // at the finger tip, 11, 4) and the open hand (15, 10).
    bool CreateBuiltInCursors(std::string* error);
    // Loads the cursor file for a number. A file that cannot be used leaves
    // the number without one, so its system cursor shows; the reason names
    // the file.
    bool LoadCursorFile(int number, const std::string& path, std::string* error);
    bool HasCursorFile(int number) const;
    // Frees the built-in and file cursors.
    void DestroyCursors();

    // Shows the cursor for the state; nothing without a display. True when
    // the display's software cursor image changed (a present must follow).
    bool Apply(DDInterface* display, const CursorState& state);

    // Starts the cursor thread unless *links.mRunning is set; the calling
    // thread's priority is raised as well. False when it was running.
    bool StartCursorThread(const CursorThreadLinks& links);
    // Waits until the thread has ended; it ends within one 10 ms pass of
    // *mShutdown being set, or at once when called before that.
    void StopCursorThread();

    // One pass of the cursor thread at time now: when the pointer
    // (platform::ReadPointer) is away from the known cursor position, moves
    // the cursor or leaves the position to the next present. Once a frame was
    // presented the known position is the display's drawn one.
    void CursorPass(const CursorThreadLinks& links, uint32_t now, int& knownX, int& knownY);

private:
    void ThreadBody(CursorThreadLinks links);

    std::unique_ptr<platform::Cursor> mHandCursor;
    std::unique_ptr<platform::Cursor> mDraggingCursor;
    std::map<int, std::unique_ptr<platform::Cursor>> mCursorFiles;

    std::atomic<bool> mStop{false};
    platform::Thread mThread;
};

} // namespace FrameworkX
