#pragma once
// Mouse cursors: the system's own shapes, colour cursors made from pixels,
// Windows monochrome cursors (AND and XOR planes) and Windows cursor files.
//
// Reading cursor files and converting pixels needs no video system and may
// run on any thread. Making, showing and freeing cursors belongs to the main
// thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// Cursor pixels as 0xAARRGGBB, row after row, top row first, with the hot
// spot inside the picture.
struct CursorPixels
{
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    std::vector<uint32_t> mPixels;
};

// Largest cursor side accepted from a file (what the file format can state).
constexpr int kMaxCursorSide = 256;

// Decodes a Windows cursor file held in memory: the entry closest to 32 by
// 32, stored as a device-independent bitmap of 1, 4, 8, 24 or 32 bits per
// pixel with its AND mask, or as a PNG picture. False with the reason in
// *error when the data is not a cursor file or is damaged.
bool ReadCursorFile(const uint8_t* data, size_t size, CursorPixels& out, std::string* error);

// The same for a file on disk ('\' separators and case-insensitive names are
// accepted); the reason names the file.
bool LoadCursorFile(const std::string& path, CursorPixels& out, std::string* error);

// Monochrome planes in Windows order: rows top first, each padded to 16 bits,
// bit 7 of a byte the leftmost pixel. AND 1 with XOR 0 shows the screen, AND
// 0 shows black (XOR 0) or white (XOR 1); AND 1 with XOR 1 inverts the
// screen, which colour cursors cannot do, so it becomes opaque black.
std::vector<uint32_t> MonochromeToArgb(const uint8_t* andPlane, const uint8_t* xorPlane, int width,
                                       int height);
// Bytes per row of such a plane.
constexpr size_t MonochromeStride(int width)
{
    return width > 0 ? (size_t(width) + 15) / 16 * 2 : 0;
}

enum class SystemCursor
{
    Arrow,
    IBeam,
    No,
    SizeAll,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    Wait,
    Hand,
};

class Cursor
{
public:
    // A colour cursor; null with the reason in *error when the pixels are
    // unusable or the video system refuses.
    static std::unique_ptr<Cursor> CreateColor(const CursorPixels& pixels, std::string* error);
    // A cursor from monochrome planes (see MonochromeToArgb).
    static std::unique_ptr<Cursor> CreateMonochrome(const uint8_t* andPlane,
                                                    const uint8_t* xorPlane, int width, int height,
                                                    int hotX, int hotY, std::string* error);
    // A colour cursor from a cursor file; null with the reason on failure.
    static std::unique_ptr<Cursor> FromFile(const std::string& path, std::string* error);

    // One of the system's shapes, made on first use and kept by the layer
    // for the rest of the run; never null. Where the video system has no
    // such shape it stands for the default cursor.
    static const Cursor* System(SystemCursor which);

    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    struct Native;

private:
    Cursor();
    std::unique_ptr<Native> mNative;
    friend void ShowCursor(const Cursor* cursor);
};

// Shows the cursor over the window; null hides the mouse cursor. Destroying
// the cursor shown puts the arrow in its place.
void ShowCursor(const Cursor* cursor);
// The cursor last given to ShowCursor (null: hidden or never set).
const Cursor* ShownCursor();

} // namespace platform
