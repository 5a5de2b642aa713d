#pragma once
// The handle through which scripts and engine code refer to an image of the
// resource manager by id (the manager of GetHandleResourceManager). A
// handle never owns its image: the manager keeps every loaded image, and
// handles are copied and dropped freely. The emitters, buttons and screens
// build one wherever they need an image by id.
//
// A handle that holds no image answers its queries with an error instead of
// reading through a null pointer, so a script that forgot to set one gets a
// script error, not a crash.
//
// A script may keep a handle across the unload of its image's group (a
// script-level variable outlives the stage). So a handle made from an id
// keeps the id too, and once the manager has unloaded anything since the
// lookup it looks the id up again before it reads: it finds the image anew
// when the group is back, and answers with its error while it is not,
// never through the freed pointer. A handle made from a pointer is the
// engine's, which keeps the image for as long as it holds the handle.

#include "graphics/xe_geometry.h"

#include <string>

namespace FrameworkX
{
class Image;
} // namespace FrameworkX

class XeImageWrap
{
public:
    XeImageWrap() = default;
    explicit XeImageWrap(FrameworkX::Image* image) : mImage(image) {}
    // The manager's image of that id. An unknown id throws the manager's
    // ResourceManagerException; an entry without an image throws
    // std::runtime_error naming the id.
    explicit XeImageWrap(const std::string& id);

    // Looks the id up as the constructor does; an entry without an image
    // stores null instead of throwing.
    void SetImage(const std::string& id);

    // Null for a handle without an image; an error when its id's image has
    // been unloaded and is not back.
    FrameworkX::Image* GetImage() const;
    int GetWidth() const;
    int GetHeight() const;
    // Columns x rows of the cel grid.
    int GetNumCells() const;
    int GetCelWidth() const;
    int GetCelHeight() const;
    // Cels are numbered row by row.
    FrameworkX::Rect GetCelRect(int index) const;
    FrameworkX::Rect GetCelRect(int column, int row) const;
    // The cel the image's animation shows at that time (0 without one).
    int GetAnimCel(int time) const;
    FrameworkX::Rect GetAnimCelRect(int time) const;

    // Checked against the manager's unloads before every read (Current).
    mutable FrameworkX::Image* mImage = nullptr;

private:
    // The image as of now: looked up again by id when the manager has
    // unloaded something since the last lookup; null while it is not loaded.
    FrameworkX::Image* Current() const;
    const FrameworkX::Image& Held(const char* method) const;

    // The id the image was looked up by; empty for a handle made from a
    // pointer, which is never looked up again.
    std::string mId;
    // ResourceManager::UnloadCount when mImage was last found.
    mutable unsigned mUnloads = 0;
};
