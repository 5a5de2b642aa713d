// Developer tool: draws a page of text with every demo font (the body, title
// and strip image fonts and the system font) through the drawing context:
// colour tags, left, centred and right justification and word-wrapped
// paragraphs. The fonts come through the resource manifest as the game loads
// them.
//
//   textpage [-C <game folder>] [-o <out.png>] [--show <seconds>]
//
// The page is drawn into a memory image and saved as <out.png> (default
// "textpage.png"). When a window can be had, it is drawn again on the
// display's screen surface (system fonts then take their surface path),
// presented, saved as <out>-screen.png and kept up for the given seconds.
// SDL_VIDEODRIVER=offscreen runs the screen part without a display.

#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_memory_image.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "resources/xe_font_loader.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"

#include "../common/tool_display.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace FrameworkX;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Fonts
{
    Font* body;
    Font* title;
    Font* titlePlain;
    Font* legacy;
    Font* sys;
    Font* sysBold;
    // The title font at other sizes: rescaled layers.
    std::unique_ptr<Font> title16;
    std::unique_ptr<Font> title12;
};

const char kParagraph[] =
    "The lamp by the window throws a ^F0C060^warm circle^oldclr^ over the desk, where a brass "
    "instrument lies half taken apart. Its dials read ^70C8FF^north by north-east^oldclr^, "
    "though the needle has not moved in years. A note in a careful hand says: \x93Wind the "
    "key three times, then wait for the bell.\x94 Somewhere below, a door creaks open and "
    "closes again.\nA new line keeps its  leading spaces; a very-long-word-that-cannot-break "
    "is cut where it overflows.";

void Background(Graphics& g)
{
    for (int y = 0; y < kHeight; ++y)
    {
        const int t = y * 255 / kHeight;
        g.SetColor(Color(38 - t * 20 / 255, 34 - t * 18 / 255, 54 - t * 28 / 255));
        g.FillRect(0, y, kWidth, 1);
    }
}

// A translucent panel behind a block of text.
void Panel(Graphics& g, int x, int y, int w, int h)
{
    g.SetColor(Color(255, 255, 255, 24));
    g.FillRect(x, y, w, h);
    g.SetColor(Color(255, 255, 255, 70));
    g.DrawRect(x, y, w - 1, h - 1);
}

// A paragraph in a panel sized by measuring it first.
void Paragraph(Graphics& g, Font* font, int x, int y, int width, int justification,
               const Color& color)
{
    g.SetFont(font);
    int widest = 0;
    const int height = g.GetWordWrappedHeight(width, kParagraph, -1, &widest);
    Panel(g, x - 8, y - 8, width + 16, height + 16);
    g.SetColor(color);
    const int baseline = y + font->GetAscent() - font->GetAscentPadding();
    g.DrawStringWordWrapped(kParagraph, x, baseline, width, -1, justification, nullptr);
}

void DrawPage(Graphics& g, Fonts& f, const char* where)
{
    Background(g);

    g.SetFont(f.title);
    g.SetColor(Color(250, 212, 120));
    g.DrawTaggedString("The Morvessa Text Page", 0, 58, kWidth, 0, true, 0, -1, 0xFFFFFFFF);

    g.SetFont(f.title16.get());
    g.SetColor(Color(150, 210, 255));
    g.DrawTaggedString("Title font at 16 points, rescaled", 40, 104, 0, -1, true, 0, -1,
                       0xFFFFFFFF);
    g.SetFont(f.title12.get());
    g.SetColor(Color(255, 180, 150));
    g.DrawTaggedString("12 points: no outline there", 0, 104, kWidth - 40, 1, true, 0, -1,
                       0xFFFFFFFF);
    g.SetFont(f.titlePlain);
    g.SetColor(Color(200, 240, 170));
    g.DrawTaggedString("Tagged NoOutline at 24", 0, 146, kWidth, 0, true, 0, -1, 0xFFFFFFFF);

    // Colour tags and cp1252 text in the body font.
    g.SetFont(f.body);
    const int step = f.body->GetLineSpacing();
    int y = 190;
    g.SetColor(Color(235, 230, 220));
    g.DrawStringColor("Body font with kerning: AVATAR, Tomato, WAY, P.T. Yearly.", 40, y, -1);
    y += step;
    g.DrawStringColor("Colour tags: ^FF9040^amber^oldclr^, ^60C0FF^sky blue^oldclr^ and "
                      "^80E080^green^oldclr^ words; two carets give one: ^^.",
                      40, y, -1);
    y += step;
    g.mColorTags = false;
    g.DrawStringColor("Tags switched off: ^FF0000^ stays as written.", 40, y, -1);
    g.mColorTags = true;
    y += step;
    // Split literals keep a following letter out of the hex escapes.
    g.DrawStringColor("cp1252: Caf\xE9 cr\xE8me br\xFBl\xE9"
                      "e, \x93quoted\x94 \x96 na\xEFve \x85 \xFC"
                      "ber Stra\xDF"
                      "e; mapped to plain letters: \xE1\xF1\xF3\xED",
                      40, y, -1);

    // Justification inside a frame, in the body and the system font.
    const int boxX = 560, boxY = 516, boxW = 424;
    Panel(g, boxX, boxY, boxW, 92);
    const char* lines[] = {"Left aligned", "^FFD080^Centred^oldclr^ in the frame", "Right aligned"};
    for (int j = 0; j < 3; ++j)
    {
        g.SetFont(j == 1 ? f.sys : f.body);
        g.SetColor(Color(240, 240, 240));
        // Justification -1 left, 0 centre, 1 right.
        g.DrawTaggedString(lines[j], boxX + 12, boxY + 24 + j * 26, boxW - 24, j - 1, true, 0, -1,
                           0xFFFFFFFF);
    }

    // Word-wrapped paragraphs: the body font left aligned, the system font
    // centred.
    Paragraph(g, f.body, 48, 300, 440, -1, Color(230, 226, 214));
    Paragraph(g, f.sys, 552, 300, 424, 0, Color(214, 226, 240));

    // The strip font and the system font's bold shadowed form.
    g.SetFont(f.legacy);
    g.SetColor(Color(255, 255, 255));
    g.DrawStringColor("Legacy strip font: hello, world! 0123", 40, 560, -1);
    g.SetColor(Color(255, 140, 140));
    g.DrawStringColor("tinted: ^A0FFA0^green^oldclr^ and red", 40, 590, -1);
    g.SetFont(f.sysBold);
    g.SetColor(Color(255, 236, 160));
    g.DrawStringColor("System font Tahoma 12, bold with a shadow (DejaVu Sans here).", 40, 680, -1);
    g.SetFont(f.sys);
    g.SetColor(Color(170, 170, 190));
    g.DrawTaggedString(where, 0, 750, kWidth - 20, 1, true, 0, -1, 0xFFFFFFFF);
}

bool SaveBits(const uint32_t* bits, int w, int h, const std::string& path)
{
    ImageLib::Image out;
    std::string error;
    if (!bits || !out.Allocate(w, h))
    {
        std::fprintf(stderr, "textpage: nothing to save for %s\n", path.c_str());
        return false;
    }
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        out.mBits[i] = bits[i] | 0xFF000000u;
    if (!ImageLib::WritePng(path, &out, &error))
    {
        std::fprintf(stderr, "textpage: %s\n", error.c_str());
        return false;
    }
    std::printf("textpage: saved %s\n", path.c_str());
    return true;
}

// Draws the page on the display's screen surface and shows it; false when
// that failed after a window was had.
bool ShowOnScreen(Fonts& fonts, const std::string& path, int seconds)
{
    std::string error;
    xetool::ToolDisplay tool(kWidth, kHeight);
    const xetool::ToolDisplay::Status status = tool.Open("Text page", error);
    if (status == xetool::ToolDisplay::NO_WINDOW)
    {
        std::printf("textpage: no window (%s): memory page only\n", error.c_str());
        return true;
    }
    if (status != xetool::ToolDisplay::OPENED)
    {
        std::fprintf(stderr, "textpage: %s\n", error.c_str());
        return false;
    }
    DDInterface& display = tool.Display();
    DDImage* screen = display.GetScreenImage();
    {
        Graphics g(screen);
        DrawPage(g, fonts, "Drawn on the screen surface");
    }
    if (!display.Redraw())
    {
        std::fprintf(stderr, "textpage: present failed: %s\n", display.mErrorString.c_str());
        return false;
    }
    const bool saved = SaveBits(screen->GetBits(), kWidth, kHeight, path);
    for (int waited = 0; waited < seconds * 10; ++waited)
    {
        platform::SleepMs(100);
        display.Redraw();
    }
    return saved;
}

std::string ScreenPath(const std::string& out)
{
    const size_t dot = out.rfind('.');
    const size_t slash = out.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return out + "-screen.png";
    return out.substr(0, dot) + "-screen" + out.substr(dot);
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = XE_SOURCE_DIR "/game";
    std::string outPath = "textpage.png";
    int seconds = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-C" && i + 1 < argc)
            folder = argv[++i];
        else if (arg == "-o" && i + 1 < argc)
            outPath = argv[++i];
        else if (arg == "--show" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else
        {
            std::fprintf(stderr, "usage: textpage [-C <game folder>] [-o <out.png>] "
                                 "[--show <seconds>]\n");
            return 2;
        }
    }
    // Saved files are named from where the tool was started.
    const std::string start = platform::CurrentDirectory();
    if (!outPath.empty() && outPath[0] != '/')
        outPath = start + "/" + outPath;
    if (!platform::SetCurrentDirectory(folder))
    {
        std::fprintf(stderr, "textpage: cannot enter %s\n", folder.c_str());
        return 1;
    }

    FontLoader loader;
    ResourceManager resources;
    resources.SetFontHost(&loader);
    if (!resources.ParseManifest(XE_SOURCE_DIR "/tools/textpage/fonts.xml") ||
        !resources.LoadGroup("Fonts"))
    {
        std::fprintf(stderr, "textpage: %s\n", resources.ErrorText().c_str());
        return 1;
    }
    Fonts fonts{resources.GetFontOrThrow("MV_FONT_BODY"),
                resources.GetFontOrThrow("MV_FONT_TITLE"),
                resources.GetFontOrThrow("MV_FONT_TITLE_PLAIN"),
                resources.GetFontOrThrow("MV_FONT_LEGACY"),
                resources.GetFontOrThrow("MV_FONT_SYS"),
                resources.GetFontOrThrow("MV_FONT_SYS_BOLD"),
                nullptr,
                nullptr};
    fonts.title16.reset(fonts.title->Clone());
    static_cast<ImageFont*>(fonts.title16.get())->SetPointSize(16);
    fonts.title12.reset(fonts.title->Clone());
    static_cast<ImageFont*>(fonts.title12.get())->SetPointSize(12);

    MemoryImage page;
    page.Allocate(kWidth, kHeight);
    {
        Graphics g(&page);
        DrawPage(g, fonts, "Drawn into a memory image");
    }
    if (!SaveBits(page.GetBits(), kWidth, kHeight, outPath))
        return 1;
    return ShowOnScreen(fonts, ScreenPath(outPath), seconds) ? 0 : 1;
}
