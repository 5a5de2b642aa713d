#pragma once
// The drawing context every draw operation receives. It binds a destination
// image and holds the translation, scale, clip, colour, font, draw mode and
// drawing flags; each operation translates and clips, then calls one drawing
// slot of the destination image. A stack of saved states lets nested drawing
// code change the state and put it back.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FrameworkX
{

class Font;

// Everything a PushState saves; copied as a whole.
class GraphicsState
{
public:
    Image* mImage = nullptr; // destination, never null
    float mTranslateX = 0;
    float mTranslateY = 0;
    // Scale of plain image drawing about a point fixed in destination pixels.
    float mScaleX = 1;
    float mScaleY = 1;
    float mScaleOriginX = 0;
    float mScaleOriginY = 0;
    Rect mClip; // destination pixels
    Color mColor = Color(0, 0, 0, 255);
    Font* mFont = nullptr; // not owned
    int mDrawMode = DRAWMODE_NORMAL;
    // Images are multiplied by mColor instead of White.
    bool mColorizeImages = false;
    bool mFastStretch = false;
    // Caret colour tags in text are honoured.
    bool mColorTags = true;
    // Bilinear filtering for matrix and transformed drawing.
    bool mLinearBlend = false;
};

class Graphics : public GraphicsState
{
public:
    // A null image means the empty 0x0 image, which clips everything away
    // (a context for measuring text).
    explicit Graphics(Image* image = nullptr);
    // The other's current state with an empty stack.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    Graphics* Clone() const;

    void PushState();
    // Nothing when the stack is empty.
    void PopState();

    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool on) { mColorizeImages = on; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool on) { mFastStretch = on; }
    void SetLinearBlend(bool on) { mLinearBlend = on; }

    void Translate(int dx, int dy);
    void TranslateF(float dx, float dy);
    // The origin is fixed in destination pixels at the moment of the call.
    void SetScale(float sx, float sy, float originX, float originY);
    // The translated rectangle cut to the destination image.
    void SetClipRect(int x, int y, int w, int h);
    void SetClipRect(const Rect& rect);
    // Narrows the clip to the translated rectangle; it can only shrink.
    void ClipRect(int x, int y, int w, int h);

    // Nothing when the colour is fully transparent.
    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& rect);
    // The outline covers w+1 by h+1 pixels.
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& rect);
    void DrawLine(int x1, int y1, int x2, int y2);
    // Cuts the line to the clip rectangle (the right and bottom edges are
    // exclusive); false when nothing is left.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;
    // Whether the rectangle, in the context's own coordinates, covers the
    // whole clip as drawn at whole pixels and unscaled: what an opaque
    // picture there leaves of anything under it.
    bool CoversClip(const Rect& local) const;

    // Image drawing draws nothing unless the source rectangle lies inside the
    // image. Only the two DrawImage forms apply the context's scale.
    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const Rect& src);
    void DrawImageFlipped(Image* image, int x, int y, const Rect& src);
    void DrawImageStretched(Image* image, const Rect& dest, const Rect& src);
    void DrawImageStretchedFlipped(Image* image, const Rect& dest, const Rect& src, bool mirror);
    void DrawImageF(Image* image, float x, float y);
    void DrawImageF(Image* image, float x, float y, const Rect& src);
    // under drawn at the origin without colour, then image at (x, y) as
    // DrawImageF draws it: the same pixels, in one pass over them where the
    // target can (an opaque picture under an image drawn tinted).
    void DrawImageFOnto(Image* under, Image* image, float x, float y);
    // DrawImage(image, x, y) scaled over under's pixels, which are put down
    // first where it reaches, in one pass over them; covered gets where
    // (empty: nowhere). False, drawing nothing, unscaled or where the target
    // cannot.
    bool DrawImageOnto(const PixelsBeneath& under, Image* image, int x, int y, Rect* covered);
    // The whole image when src is null.
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                          const Rect* src = nullptr);
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX,
                           float centerY, const Rect* src = nullptr);
    void DrawImageWithMatrix(Image* image, const Matrix3x3& matrix, const Rect& src, float x,
                             float y);
    // The source's centre goes to (x, y) before the transform's
    // post-translation. The integer form rounds to whole pixels.
    void DrawImageTransformed(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageTransformed(Image* image, const Transform2D& transform, const Rect& src, float x,
                              float y);
    void DrawImageTransformedF(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageTransformedF(Image* image, const Transform2D& transform, const Rect& src, float x,
                               float y);
    // A box over dest: corners of a third of the source drawn once, edges and
    // centre tiled and clipped to their part of dest.
    void DrawNineSlice(const Rect& dest, Image* image);
    void DrawNineSlice(const Rect& dest, const Rect& src, Image* image);
    // Opaque pixels 0xFFRRGGBB of a width x height picture at (x, y),
    // written by the caller straight into the destination where it takes
    // them (Image::WriteOpaquePixels), as an unscaled DrawImage in white
    // would show that picture: write(bits, pitch, part) fills part, the
    // picture's visible part in its own coordinates, from its first pixel,
    // pitch pixels a row. True when done, nothing visible included; false,
    // calling nothing, when the context scales, tints images or draws other
    // than normally, or the destination cannot take them: the caller then
    // draws the picture.
    using PartWriter = std::function<void(uint32_t* bits, ptrdiff_t pitch, const Rect& part)>;
    bool WriteOpaquePixels(int x, int y, int width, int height, const PartWriter& write);

    // Text through mFont. A caret starts an eight-character colour tag while
    // mColorTags is set: "^RRGGBB^" switches to that colour (keeping the
    // alpha), "^oldclr^" back to the colour the text started with, and "^^"
    // stands for one caret. Justification: 0 centre, 1 right, else left.
    // Line spacing -1 means the font's.

    // (x, y) is the left end of the baseline. Only this call tolerates a
    // context without a font (it draws nothing).
    void DrawString(const std::string& text, int x, int y);
    int StringWidth(const std::string& text);
    // Draws (or only measures) length characters from offset (the rest when
    // length is negative or too long). Tags change mColor and the change
    // stays. oldColor 0xFFFFFFFF means the current colour. Returns the width.
    int DrawTaggedString(const std::string& text, int x, int y, int width, int justification,
                         bool draw, int offset, int length, uint32_t oldColor);
    // Left aligned, the whole text; returns the width.
    int DrawStringColor(const std::string& text, int x, int y, int oldColor);
    // One line of a wrapped paragraph; -1, drawing nothing, for an empty line.
    int DrawWrappedLine(const std::string& text, int offset, int length, int x, int y, int width,
                        int justification, uint32_t oldColor);
    // Breaks at the last space before the overflowing character or at a
    // newline, draws the lines in view and returns the height from rect.y to
    // the bottom of the last line. mColor is restored. maxWidth (may be null)
    // receives the widest line.
    int DrawWrappedText(const Rect& rect, const std::string& text, int lineSpacing,
                        int justification, int* maxWidth);
    // (x, y) is the start of the first line's baseline.
    int DrawStringWordWrapped(const std::string& text, int x, int y, int wrapWidth, int lineSpacing,
                              int justification, int* maxWidth);
    // The height DrawWrappedText would use with this font, drawing nothing.
    int GetWordWrappedHeight(int width, const std::string& text, int lineSpacing, int* maxWidth);

    // The destination of contexts made without an image (text measuring).
    static bool IsEmptyImage(const Image* image);

    // Whether an image is the display's Direct3D draw surface; transformed
    // drawing at float positions takes the matrix path there. The display's
    // image kind installs its test; without one no image is.
    using Is3DTargetTest = bool (*)(const Image* image);
    static void SetIs3DTargetTest(Is3DTargetTest test);

private:
    std::vector<GraphicsState> mStateStack;

    // The colour image blits are multiplied by.
    const Color& ImageColor() const;
    Rect ScaledDest(int X, int Y, const Rect& src) const;
    void DrawTransformed(Image* image, const Transform2D& transform, const Rect& src, float x,
                         float y, bool floatForm);
};

// Pushes the state when made and pops it when left, however the block ends.
class GraphicsStateScope
{
public:
    explicit GraphicsStateScope(Graphics* g);
    ~GraphicsStateScope();
    GraphicsStateScope(const GraphicsStateScope&) = delete;
    GraphicsStateScope& operator=(const GraphicsStateScope&) = delete;

private:
    Graphics* mGraphics;
};

} // namespace FrameworkX
