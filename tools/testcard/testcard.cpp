// Draws a test card onto the display's screen image through the drawing
// context, presents it and saves the presented frame as a PNG.
//
//   testcard [out.png]
//   testcard --3d [out.png]
//
// XE_DISPLAY_FORMAT picks the screen's pixel format (8888, 565, 555, bgr565),
// so every software drawer can be looked at; SDL_VIDEODRIVER=offscreen runs it
// without a screen.
//
// With --3d the card is drawn twice: in software, then through the 3D device
// (whatever renderer the window has: SDL's software one, or a GL driver). The
// 3D frame is saved as out.png, the render target read back as
// out-target.png, and how far the 3D frame lies from the software one is
// printed.

#include "graphics/swraster/xe_raster.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_nine_slice.h"
#include "graphics/xe_transform.h"
#include "platform/display.h"
#include "resources/xe_image_lib.h"

#include "../common/tool_display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPi = 3.14159265358979323846;

uint32_t Argb(int a, int r, int g, int b)
{
    auto c = [](int v) { return uint32_t(std::min(255, std::max(0, v))); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Every picture of the card is made here, pixel by pixel, as surface images
// (those with alpha stay in memory by themselves).
std::unique_ptr<DDImage> MakeImage(DDInterface* display, int w, int h,
                                   uint32_t (*pixel)(int x, int y, int w, int h))
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y, w, h);
    std::unique_ptr<DDImage> image(new DDImage(display));
    image->SetBits(px.data(), w, h, true);
    return image;
}

// A five-pointed star, hard-edged: colour-keyed on the surface.
uint32_t StarPixel(int x, int y, int w, int h)
{
    const double cx = x + 0.5 - w / 2.0, cy = y + 0.5 - h / 2.0;
    const double r = std::sqrt(cx * cx + cy * cy) / (w / 2.0);
    const double a = std::atan2(cy, cx);
    const double edge = 0.55 + 0.45 * std::pow(std::fabs(std::cos(2.5 * a + kPi / 2)), 3.0);
    if (r > edge)
        return 0;
    // Black centre on purpose: the key must then move away from 0.
    if (r < 0.18)
        return Argb(255, 0, 0, 0);
    return Argb(255, 255, int(200 - 150 * r), int(40 + 60 * r));
}

// A soft ball: real alpha, shaded.
uint32_t BallPixel(int x, int y, int w, int h)
{
    const double cx = (x + 0.5) / w * 2 - 1, cy = (y + 0.5) / h * 2 - 1;
    const double d = std::sqrt(cx * cx + cy * cy);
    if (d >= 1)
        return 0;
    const double light = std::max(0.0, 1 - std::hypot(cx + 0.35, cy + 0.35));
    const int a = int(255 * std::min(1.0, (1 - d) * 4));
    return Argb(a, int(40 + 200 * light), int(90 + 160 * light), int(200 + 55 * light));
}

// A glow for additive drawing: black outside, bright in the middle.
uint32_t GlowPixel(int x, int y, int w, int h)
{
    const double cx = (x + 0.5) / w * 2 - 1, cy = (y + 0.5) / h * 2 - 1;
    const double f = std::max(0.0, 1 - std::sqrt(cx * cx + cy * cy));
    const double f2 = f * f;
    return Argb(255, int(255 * f2 * 1.2), int(170 * f2), int(60 * f2 * f));
}

// An opaque picture with detail: rings, a grid and a diagonal, for the
// stretched, rotated and transformed copies.
uint32_t PicturePixel(int x, int y, int w, int h)
{
    const double cx = x + 0.5 - w / 2.0, cy = y + 0.5 - h / 2.0;
    const int ring = int(std::sqrt(cx * cx + cy * cy) / 6) & 1;
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return Argb(255, 255, 255, 255);
    if (x % 16 == 0 || y % 16 == 0)
        return Argb(255, 30, 30, 30);
    if (std::abs(x - y) < 2)
        return Argb(255, 230, 30, 30);
    return ring ? Argb(255, 60, 160, 90) : Argb(255, 240, 220, 120);
}

// A 30x30 frame for nine-slice boxes: bevelled edges, rounded transparent
// corners, a translucent middle.
uint32_t FramePixel(int x, int y, int w, int h)
{
    const int ex = std::min(x, w - 1 - x), ey = std::min(y, h - 1 - y);
    const int e = std::min(ex, ey);
    if (ex < 4 && ey < 4 && (4 - ex) * (4 - ex) + (4 - ey) * (4 - ey) > 18)
        return 0;
    if (e < 2)
        return Argb(255, 230, 200, 120);
    if (e < 5)
        return Argb(255, 150, 100, 40);
    return Argb(190, 20, 30, 60);
}

// A tiny checker, blown up nearest and smooth.
uint32_t CheckerPixel(int x, int y, int, int)
{
    static const uint32_t colours[4] = {0xFFE04040, 0xFF40C040, 0xFF4060E0, 0xFFF0F0F0};
    return colours[(x + 2 * y) & 3];
}

void DrawBackground(Graphics& g)
{
    for (int y = 0; y < kHeight; ++y)
    {
        g.SetColor(Color(16 + y * 24 / kHeight, 24 + y * 40 / kHeight, 48 + y * 50 / kHeight));
        g.FillRect(0, y, kWidth, 1);
    }
    // Grid of translucent lines.
    g.SetColor(Color(255, 255, 255, 40));
    for (int x = 0; x <= kWidth; x += 64)
        g.DrawLine(x, 0, x, kHeight - 1);
    for (int y = 0; y <= kHeight; y += 64)
        g.DrawLine(0, y, kWidth - 1, y);
}

void DrawBarsAndRamps(Graphics& g)
{
    // Colour bars.
    const Color bars[8] = {Color(255, 255, 255), Color(255, 255, 0), Color(0, 255, 255),
                           Color(0, 255, 0),     Color(255, 0, 255), Color(255, 0, 0),
                           Color(0, 0, 255),     Color(0, 0, 0)};
    for (int i = 0; i < 8; ++i)
    {
        g.SetColor(bars[i]);
        g.FillRect(32 + i * 120, 24, 120, 80);
    }
    // Grey ramp in 16 steps and a channel ramp per colour.
    for (int i = 0; i < 16; ++i)
    {
        const int v = i * 17;
        g.SetColor(Color(v, v, v));
        g.FillRect(32 + i * 60, 112, 60, 24);
    }
    for (int i = 0; i < 240; ++i)
    {
        const int v = i * 255 / 239;
        g.SetColor(Color(v, 0, 0));
        g.FillRect(32 + i * 4, 140, 4, 8);
        g.SetColor(Color(0, v, 0));
        g.FillRect(32 + i * 4, 148, 4, 8);
        g.SetColor(Color(0, 0, v));
        g.FillRect(32 + i * 4, 156, 4, 8);
    }
    // Translucent and additive fills over the bars.
    g.SetColor(Color(0, 0, 0, 128));
    g.FillRect(32, 64, 480, 20);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColor(Color(0, 0, 160));
    g.FillRect(512, 64, 480, 20);
    g.SetDrawMode(DRAWMODE_NORMAL);
}

void DrawLines(Graphics& g)
{
    // A starburst of opaque lines, with translucent and additive rings of
    // lines around it.
    const int cx = 150, cy = 300;
    for (int i = 0; i < 48; ++i)
    {
        const double a = i * 2 * kPi / 48;
        const int x = cx + int(std::lround(std::cos(a) * 100));
        const int y = cy + int(std::lround(std::sin(a) * 100));
        g.SetColor(i % 2 ? Color(255, 255, 255) : Color(255, 200, 0));
        g.DrawLine(cx, cy, x, y);
    }
    g.SetColor(Color(255, 64, 64, 160));
    for (int i = 0; i < 24; ++i)
    {
        const double a0 = i * 2 * kPi / 24, a1 = (i + 1) * 2 * kPi / 24;
        g.DrawLine(cx + int(std::cos(a0) * 110), cy + int(std::sin(a0) * 110),
                   cx + int(std::cos(a1) * 110), cy + int(std::sin(a1) * 110));
    }
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColor(Color(60, 120, 255));
    for (int i = 0; i < 36; ++i)
    {
        const double a0 = i * 2 * kPi / 36, a1 = (i + 1) * 2 * kPi / 36;
        g.DrawLine(cx + int(std::cos(a0) * 118), cy + int(std::sin(a0) * 118),
                   cx + int(std::cos(a1) * 118), cy + int(std::sin(a1) * 118));
    }
    g.SetDrawMode(DRAWMODE_NORMAL);
    // Outlined rectangles.
    g.SetColor(Color(255, 255, 255));
    g.DrawRect(30, 180, 240, 240);
    g.SetColor(Color(0, 255, 128, 128));
    g.DrawRect(36, 186, 228, 228);
}

void DrawSprites(Graphics& g, Image* star, Image* ball, Image* glow)
{
    // Checkerboard under the sprites shows what blends.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            g.SetColor((x + y) % 2 ? Color(200, 200, 200) : Color(90, 90, 90));
            g.FillRect(300 + x * 40, 180 + y * 40, 40, 40);
        }
    // Colour-keyed stars, the last one half outside the clip.
    g.DrawImage(star, 304, 184);
    g.DrawImage(star, 384, 200);
    g.PushState();
    g.ClipRect(300, 180, 320, 160);
    g.DrawImage(star, 580, 290);
    g.PopState();
    // Alpha balls over the board.
    g.DrawImage(ball, 470, 184);
    g.DrawImage(ball, 520, 220);
    g.DrawImageF(ball, 440.5f, 262.25f);
    // Additive glow, overlapping.
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImage(glow, 640, 170);
    g.DrawImage(glow, 700, 190);
    g.DrawImage(glow, 670, 240);
    g.SetColorizeImages(true);
    g.SetColor(Color(80, 160, 255));
    g.DrawImage(glow, 820, 200);
    g.SetColorizeImages(false);
    g.SetDrawMode(DRAWMODE_NORMAL);
}

void DrawTintedAndGrey(Graphics& g, Image* picture, Image* star, Image* ball)
{
    g.SetColorizeImages(true);
    const Color tints[5] = {Color(255, 255, 255), Color(255, 120, 120), Color(120, 255, 120),
                            Color(128, 128, 128), Color(255, 255, 255, 110)};
    for (int i = 0; i < 5; ++i)
    {
        g.SetColor(tints[i]);
        g.DrawImage(picture, 300 + i * 72, 352, Rect(0, 0, 64, 64));
        g.DrawImage(star, 300 + i * 72, 424);
        g.DrawImage(ball, 300 + i * 72 + 8, 480);
    }
    g.SetColorizeImages(false);
}

void DrawTransformed(Graphics& g, Image* picture, Image* checker)
{
    // Stretched: nearest, smooth, and a picture squeezed down.
    g.SetFastStretch(true);
    g.DrawImageStretched(checker, Rect(680, 330, 96, 96), Rect(0, 0, 4, 4));
    g.SetFastStretch(false);
    g.DrawImageStretched(checker, Rect(784, 330, 96, 96), Rect(0, 0, 4, 4));
    g.DrawImageStretched(picture, Rect(888, 330, 112, 56), Rect(0, 0, 128, 128));
    g.SetFastStretch(true);
    g.DrawImageStretchedFlipped(picture, Rect(888, 392, 112, 56), Rect(0, 0, 128, 128), true);
    g.SetFastStretch(false);

    // Rotated about their centres.
    for (int i = 0; i < 3; ++i)
        g.DrawImageRotatedF(picture, 40.0f + i * 150, 560.0f, (i + 1) * kPi / 8, 64.0f, 64.0f);

    // Transformed: rotated and scaled (a matrix), mirrored, scaled only.
    Transform2D t;
    t.Scale(0.8f, 1.2f);
    t.RotateDeg(-25);
    g.SetLinearBlend(true);
    g.DrawImageTransformedF(picture, t, 560.0f, 640.0f);
    g.SetLinearBlend(false);
    Transform2D mirror;
    mirror.Scale(-1, 1);
    g.DrawImageTransformed(picture, mirror, 720.0f, 640.0f);
    Transform2D small;
    small.Scale(0.5f, 0.5f);
    small.Translate(3, 4);
    g.DrawImageTransformed(picture, small, 830.0f, 600.0f);
}

void DrawBoxes(Graphics& g, Image* frame)
{
    g.DrawNineSlice(Rect(40, 430, 220, 100), frame);
    DrawNineSliceBox(0, Rect(830, 650, 170, 90), &g, Rect(0, 0, 30, 30), frame);
    g.DrawNineSlice(Rect(880, 460, 120, 130), frame);
}

bool SaveFrame(const platform::PresentedFrame& frame, const std::string& path, std::string& error)
{
    ImageLib::Image out;
    if (!out.Allocate(frame.mWidth, frame.mHeight))
    {
        error = "cannot hold the frame";
        return false;
    }
    for (size_t i = 0; i < frame.mPixels.size(); ++i)
        out.mBits[i] = platform::PixelToArgb(frame.mPixels[i], frame.mFormat);
    return ImageLib::WritePng(path, &out, &error);
}

// Draws the card on a display opened in 2D or 3D and presents it.
bool DrawCard(bool use3D, platform::PresentedFrame& frame, platform::TargetPixels& target,
              std::string& error)
{
    xetool::ToolDisplay tool(kWidth, kHeight);
    const xetool::ToolDisplay::Status status = tool.Open("Test card", error, use3D);
    if (status != xetool::ToolDisplay::OPENED)
    {
        if (status == xetool::ToolDisplay::NO_WINDOW)
            error = "no window: " + error;
        return false;
    }
    DDInterface& display = tool.Display();
    display.mDD->SetKeepPresentedFrame(true);

    DDImage* screen = display.GetScreenImage();
    {
        std::unique_ptr<DDImage> star = MakeImage(&display, 72, 72, StarPixel);
        std::unique_ptr<DDImage> ball = MakeImage(&display, 56, 56, BallPixel);
        std::unique_ptr<DDImage> glow = MakeImage(&display, 120, 120, GlowPixel);
        std::unique_ptr<DDImage> picture = MakeImage(&display, 128, 128, PicturePixel);
        std::unique_ptr<DDImage> frameImage = MakeImage(&display, 30, 30, FramePixel);
        std::unique_ptr<DDImage> checker = MakeImage(&display, 4, 4, CheckerPixel);

        Graphics g(screen);
        DrawBackground(g);
        DrawBarsAndRamps(g);
        DrawLines(g);
        DrawSprites(g, star.get(), ball.get(), glow.get());
        DrawTintedAndGrey(g, picture.get(), star.get(), ball.get());
        DrawTransformed(g, picture.get(), checker.get());
        DrawBoxes(g, frameImage.get());
        if (use3D)
        {
            // Read before the present closes the frame: the target keeps it.
            display.mD3DInterface->EndScene();
            if (platform::Failed(display.mD3DInterface->mD3DDevice->ReadTarget(target)))
            {
                error = "render target read-back failed";
                return false;
            }
        }
    }

    if (!display.Redraw())
    {
        error = "present failed: " + display.mErrorString;
        return false;
    }
    if (use3D)
    {
        frame.mWidth = target.mWidth;
        frame.mHeight = target.mHeight;
        frame.mFormat = platform::FormatOf(platform::PixelLayout::XRGB8888);
        frame.mPixels = target.mPixels;
        return true;
    }
    if (!display.mDD->ReadPresentedFrame(frame))
    {
        error = "no presented frame";
        return false;
    }
    return true;
}

// How far two frames of the same size lie apart: the largest and the mean
// channel difference, and the share of pixels within the tolerance.
void Compare(const platform::PresentedFrame& a, const platform::PresentedFrame& b)
{
    constexpr int kTolerance = 24;
    int worst = 0;
    double sum = 0;
    size_t within = 0;
    const size_t n = std::min(a.mPixels.size(), b.mPixels.size());
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t p = platform::PixelToArgb(a.mPixels[i], a.mFormat);
        const uint32_t q = platform::PixelToArgb(b.mPixels[i], b.mFormat);
        int pixelWorst = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const int d = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            pixelWorst = std::max(pixelWorst, d);
            sum += d;
        }
        worst = std::max(worst, pixelWorst);
        within += pixelWorst <= kTolerance;
    }
    std::printf("testcard: 3D against software: %.2f%% of pixels within %d, mean channel "
                "difference %.3f, largest %d\n",
                n ? 100.0 * double(within) / double(n) : 0.0, kTolerance,
                n ? sum / double(3 * n) : 0.0, worst);
}

} // namespace

int main(int argc, char** argv)
{
    bool use3D = false;
    std::string outPath = "testcard.png";
    for (int i = 1; i < argc; ++i)
    {
        if (std::string(argv[i]) == "--3d")
            use3D = true;
        else
            outPath = argv[i];
    }
    InitTriangleFillTable();

    std::string error;
    platform::PresentedFrame software;
    platform::TargetPixels target;
    if (!DrawCard(false, software, target, error))
    {
        std::fprintf(stderr, "testcard: %s\n", error.c_str());
        return 1;
    }
    platform::PresentedFrame presented = software;
    if (use3D)
    {
        if (!DrawCard(true, presented, target, error))
        {
            std::fprintf(stderr, "testcard: 3D: %s\n", error.c_str());
            return 1;
        }
        platform::PresentedFrame readBack = presented;
        const std::string targetPath =
            outPath.substr(0, outPath.rfind(".png") == std::string::npos ? outPath.size()
                                                                          : outPath.rfind(".png")) +
            "-target.png";
        if (!SaveFrame(readBack, targetPath, error))
        {
            std::fprintf(stderr, "testcard: %s\n", error.c_str());
            return 1;
        }
        Compare(software, presented);
    }
    if (!SaveFrame(presented, outPath, error))
    {
        std::fprintf(stderr, "testcard: %s\n", error.c_str());
        return 1;
    }
    std::printf("testcard: %dx%d, %d-bit%s, saved %s\n", presented.mWidth, presented.mHeight,
                presented.mFormat.mBits, use3D ? ", 3D" : "", outPath.c_str());
    std::fflush(stdout);
    return 0;
}
