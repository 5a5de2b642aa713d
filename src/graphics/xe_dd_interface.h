#pragma once
// The one display of the application: the screen surfaces, the off-screen
// "DrawSurface" every frame is drawn into, the screen's pixel format with the
// lookup tables the software blitters use, and the present.

#include "app/core/xe_common.h"
#include "graphics/xe_d3d_interface.h"
#include "graphics/xe_d3d_tester.h"
#include "graphics/xe_dx_errors.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_native_display.h"
#include "platform/display.h"
#include "platform/threads.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class Window;
}

namespace FrameworkX
{

class DDImage;
class Image;
class MemoryImage;

// What the display needs of the application object, which implements it.
class DisplayHost
{
public:
    virtual ~DisplayHost() = default;
    // Size of the draw buffer (the game always draws 1024 by 768).
    virtual int GetDrawWidth() const = 0;
    virtual int GetDrawHeight() const = 0;
    // Bits per pixel asked for the full-screen mode.
    virtual int GetFullScreenBits() const = 0;
    // Size of the software cursor's save areas.
    virtual int GetCursorAreaWidth() const = 0;
    virtual int GetCursorAreaHeight() const = 0;
    // The full-screen present may flip pages.
    virtual bool IsFullScreenPageFlip() const = 0;
    // A system message box is up over the full-screen display.
    virtual bool IsSystemPopupShown() const = 0;
    // Vertical sync cannot be trusted for timing (never cleared).
    virtual void SetVSyncBroken() = 0;
    // Game side of the mouse coordinate mapping.
    virtual void SetMouseMapGame(const TRect<int>& rect) = 0;
    // Updates run so far: picks the cel of an animated cursor. Read by the
    // cursor thread too.
    virtual int GetUpdateCount() const { return 0; }

    // --- The 3D side. Values of the application's settings key, named as
    // the settings writer names them ("Test3D\\RuntimeError"); false when
    // nothing was written or found. Reading follows the settings store: a
    // null buffer asks for type and size only.
    virtual bool WriteSettingData(const std::string&, uint32_t, const void*, uint32_t)
    {
        return false;
    }
    virtual bool ReadSettingData(const std::string&, uint32_t*, void*, uint32_t*) { return false; }
    // The window is minimised: nothing can be drawn in 3D.
    virtual bool IsWindowMinimized() const { return false; }
    // The hardware 3D test is asked for, or automatic 3D.
    virtual bool IsHardware3DTestWanted() const { return false; }
    virtual bool IsAutoEnable3D() const { return false; }
    // Video memory in megabytes the 3D test asks for.
    virtual int GetMinVidMem3D() const { return 6; }
    virtual int GetRecVidMem3D() const { return 14; }
    // The hardware 3D test ran afresh in this Init.
    virtual void Hardware3DTested() {}
    // One line for the log (3D test outcome, fall-backs).
    virtual void LogDisplayLine(const std::string&) {}
};

// Set by every surface creation: the screen's channels lie blue below green
// below red.
extern std::atomic<bool> gDisplayRGBOrder;

class DDInterface : public NativeDisplay
{
public:
    // Results of Init.
    enum
    {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    DisplayHost* mApp;
    bool mIs3D = false;
    // Re-entrant; also guards the image registry and the shared-image map.
    platform::RecursiveLock mDisplayLock;
    std::atomic<bool> mInRedraw{false};
    // The screen shows what the screen surface holds. A frame presented
    // straight from the draw surface leaves the screen surface behind; the
    // cursor thread must not draw on it then (guarded by mDisplayLock).
    bool mScreenOnPrimary = true;
    // The cursor thread had to leave a move to the display's thread, which
    // alone can bring the screen surface up to date (PresentPending).
    bool mMoveWaiting = false;
    // What the cursor thread changed on the screen surface since the last
    // present, asked to be shown (a present from the draw surface drops
    // those requests, so it sends this part as well).
    Rect mMovedArea;

    std::unique_ptr<platform::Display> mDD;
    platform::SurfacePtr mPrimarySurface;
    platform::SurfacePtr mSecondarySurface; // back buffer of the full-screen flip chain
    platform::SurfacePtr mDrawSurface;

    int mWidth = 0;
    int mHeight = 0;
    AspectRatio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    AspectRatio mDesktopAspect;
    bool mIsWidescreen = false;
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    AspectRatio mDisplayAspect;
    // Where the draw buffer lands on the screen surface.
    TRect<int> mPresentationRect;
    int mFullScreenBits = 0;
    std::atomic<unsigned> mRefreshRate{60};
    std::atomic<unsigned> mMillisPerFrame{16};

    // Additive clamp tables: index = sum of two channel values, entry = the
    // sum saturated at the channel's maximum.
    std::vector<int> mRedAddTable;
    std::vector<int> mGreenAddTable;
    std::vector<int> mBlueAddTable;
    // 8-bit channel value to the screen's channel bits.
    int mRedConvTable[256] = {};
    int mGreenConvTable[256] = {};
    int mBlueConvTable[256] = {};

    bool mInitialized = false;
    platform::Window* mHWnd = nullptr;
    bool mIsWindowed = false;

    // The software cursor (its save areas are made by Init).
    int mCursorWidth;
    int mCursorHeight;
    std::atomic<int> mCursorX{0};
    std::atomic<int> mCursorY{0};
    std::atomic<int> mCursorDrawnX{0};
    std::atomic<int> mCursorDrawnY{0};
    Image* mCursorImage = nullptr;
    bool mHasCursorArea = false;
    platform::SurfacePtr mOldCursorArea;
    platform::SurfacePtr mNewCursorArea;
    // Surface images on the two save areas, for drawing the cursor into them.
    std::unique_ptr<DDImage> mOldCursorAreaImage;
    std::unique_ptr<DDImage> mNewCursorAreaImage;
    // The draw surface as an image: what every frame is drawn onto.
    std::unique_ptr<DDImage> mScreenImage;

    // The screen shows the whole draw buffer as of the last present, so
    // the next may send only what changed (cleared by Init and failures).
    bool mScreenComplete = false;
    // Test runs (XE_CHECK_PRESENTS set): every present checks that the draw
    // buffer changed nowhere outside the part it sends, against a copy kept
    // of the buffer as last presented, and ends the program when it did.
    bool mCheckPresents = false;
    std::vector<uint8_t> mCheckFrame;

    // "<step>: <error name>" of the last failure.
    std::string mErrorString;

    // Draws every frame while mIs3D; made with the display.
    std::unique_ptr<D3DInterface> mD3DInterface;
    // Made by the first hardware 3D test, kept to the end.
    std::unique_ptr<D3DTester> mD3DTester;

    explicit DDInterface(DisplayHost* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Builds the display for the mode on the window; a RESULT_ code.
    int Init(platform::Window* window, bool windowed);
    // Releases every surface and the display object.
    void Cleanup();
    // Presents the draw buffer; false when nothing could be presented.
    // redrawn: the part of it drawn since the last call (null: all of it).
    // Only that part and the cursor's old and new places are sent, unless
    // the screen may show something else (a fresh display, a failed present).
    bool Redraw(const Rect* redrawn = nullptr);
    // The draw surface can be shown as it is, with no copy into the screen
    // surface first: it has the screen surface's size and format and lands
    // at its own place.
    bool DrawSurfaceFitsScreen() const;
    // That, and no software cursor is set: the frame is shown untouched.
    // With a cursor, windowed or flipped frames are shown from the draw
    // surface too, with the cursor drawn in for the present.
    bool PresentsFromDrawSurface() const;
    // The draw target of every frame; null before the first successful Init.
    DDImage* GetScreenImage() const { return mScreenImage.get(); }

    // Runs the hardware 3D test once, when the application asks for it or
    // for automatic 3D, and sets mIs3D from it; false when it did not run.
    bool RunD3DTest(platform::Window* window);
    // An image's textures go (the image is going away or changed kind).
    void Remove3DData(MemoryImage* image);

    static std::string ResultToString(int result);
    // False for a success code; else stores "<what>: <error name>" and is true.
    bool CheckDXError(HRESULT hr, const std::string& what);
    // The one way surfaces are made.
    HRESULT CreateSurface(const platform::SurfaceDesc& desc, platform::SurfacePtr& out);

    // The software cursor's image (not owned; null = none). False when it is
    // the image already; nothing is redrawn.
    bool SetCursorImage(Image* image);
    // An image going away stops being the cursor image.
    void ForgetCursorImage(const Image* image);
    // From the cursor thread: the latest mouse position. Unless a present is
    // running, the cursor moves on the screen at once and the changed part
    // of the screen is presented by the next PresentPending (which makes
    // the move itself when the screen surface is behind what shows).
    void SetCursorPos(int x, int y);
    // On the display's thread: shows what the cursor thread changed, and
    // makes the move it had to leave to this thread.
    bool PresentPending();
    // Saves what lies under the cursor at the drawn position and draws the
    // cursor onto the surface (the draw surface or the screen). The screen
    // surface is the window's client area, so toScreen moves nothing.
    void DrawCursor(platform::Surface* surface, bool toScreen);
    // Puts back what DrawCursor saved.
    void RestoreCursorArea(platform::Surface* surface);
    // Moves a cursor shown on the screen surface to (x, y).
    void MoveCursor(platform::Surface* surface, int x, int y);

    // a is wider than b.
    static bool IsWiderAspect(const AspectRatio& a, const AspectRatio& b);
    // Where a draw buffer lands on a wider desktop: full height, centred.
    static TRect<int> WidescreenPresentation(int drawWidth, int drawHeight, int desktopWidth,
                                             int desktopHeight);

private:
    void BuildTables();
    // A new surface image on a surface of this display, forced opaque.
    DDImage* AdoptSurface(const platform::SurfacePtr& surface);
    // The cursor area centred on a position.
    Rect CursorArea(int x, int y) const;
    // The part of the draw buffer a present sends (see Redraw), before the
    // cursor's new place is added.
    Rect PartToSend(const Rect* redrawn) const;
    // The check of XE_CHECK_PRESENTS, before a present of sent and after a
    // successful one.
    void CheckUnsentPart(const Rect& sent);
    void KeepCheckFrame();
    // The cel of the cursor image shown now.
    Rect CursorCel() const;
    // The screen surface made to hold what the window shows again (display's
    // thread only); false when that cannot be read.
    bool CatchUpScreenSurface();
    // Moves the cursor shown on the up-to-date screen surface to (x, y) and
    // presents the part changed.
    void MoveShownCursor(int x, int y);
    // Copies the part v of the surface into a save area at (ox, oy); when
    // that fails, once more with v cut to the screen. False when nothing
    // could be saved.
    bool SaveUnderCursor(platform::Surface* surface, platform::Surface* area, Rect& v, int& ox,
                         int& oy);
    // The cursor's cel centred in a save area, moved by (dx, dy).
    void DrawCursorCel(DDImage* area, int dx, int dy);
};

} // namespace FrameworkX
