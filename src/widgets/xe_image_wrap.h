#pragma once
// One-pointer handle through which scripts and engine code refer to an image
// of the resource manager by id (the manager of GetHandleResourceManager). A
// handle never owns its image: the manager keeps every loaded image, and
// handles are copied and dropped freely. The emitters, buttons and screens
// build one wherever they need an image by id.
//
// A handle that holds no image answers its queries with an error instead of
// reading through a null pointer, so a script that forgot to set one gets a
// script error, not a crash.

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

    FrameworkX::Image* GetImage() const { return mImage; }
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

    FrameworkX::Image* mImage = nullptr;

private:
    const FrameworkX::Image& Held(const char* method) const;
};
