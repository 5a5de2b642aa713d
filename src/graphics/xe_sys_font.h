#pragma once
// A font of the system, named by its face, drawn through the platform's font
// service. Into a surface image the text is blended straight onto the
// surface, opaque and one pixel lower than elsewhere; into any other image it
// becomes a temporary image with alpha drawn through the context, so that
// its translation, clip, scale and draw mode apply.

#include "graphics/xe_font.h"

#include <memory>
#include <string>

namespace platform
{
class SystemFont;
}

namespace FrameworkX
{

class DDImage;
class LumoAppBase;

// Character sets callers name; text is always cp1252 here, so they only
// document what the caller wants.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

// Point size to pixels: a * b / c rounded half away from zero; -1 when c is
// 0 or the result does not fit.
int MulDiv(int a, int b, int c);

class SysFont : public Font
{
public:
    // Stands in for the font handle; null when no font file could be opened
    // (the font then measures 0 and draws nothing).
    std::unique_ptr<platform::SystemFont> mGdiFont;
    LumoAppBase* mOwnerApp = nullptr;
    // A black copy one pixel right and down goes under the text.
    bool mShadowed = false;
    // Every pass is drawn again one pixel further right.
    bool mDoubleStrike = false;

    // The resource manager's form: the global application, 96 pixels per inch.
    SysFont(const std::string& face, int pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    // The form of overlays, dialogs and widgets: not bold, italic or
    // underlined; the screen's resolution, which is 96 pixels per inch here.
    SysFont(LumoAppBase* app, const std::string& face, int pointSize, int charSet = ANSI_CHARSET);
    SysFont(const SysFont&) = delete;
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    // The widest line: line breaks start a new line, as the measuring of
    // multi-line text does.
    int StringWidth(const std::string& text) override;
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override;
    // Same face and size; neither shadowed nor double struck.
    Font* Clone() override;

    // The em height in pixels asked of the font service.
    int GetPixelHeight() const { return mPixelHeight; }

private:
    SysFont() = default;
    void Init(LumoAppBase* app, const std::string& face, int pointSize, bool bold, bool italic,
              bool underline, bool useScreenResolution);
    void DrawOnSurface(Graphics* g, DDImage* image, int x, int y, const std::string& text,
                       const Color& color, const Rect& clip);
    void DrawIntoImage(Graphics* g, int x, int y, const std::string& text, const Color& color);

    int mPixelHeight = 0;
};

} // namespace FrameworkX
