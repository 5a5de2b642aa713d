/*
 * Builds the widget demo's engine page: it makes the button, board and highlight pictures pixel by
 * pixel, lays its widgets over an opaque backdrop, and answers their callbacks with trace lines,
 * fades and glides. Each widget goes through Add, which keeps it in mOwned and mTopLevel and
 * records its names for the trace. The constructor fills mImages in MakePictures before any widget
 * is built, because the widgets read their pictures from there. Shown replays the entrance
 * animations each time the page appears, and a link click only raises a flag that TakeLeaveRequest
 * reads and clears.
 */
#include "engine_page.h"

#include "demo_common.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_edit.h"
#include "widgets/xe_widget_hlink.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace FrameworkX;

namespace widgetdemo
{

namespace
{

// Button ids of the page.
enum
{
    // Ids are nonzero: Add records an id name only for a nonzero id, so a widget added with 0
    // falls back to the generic name in NameOf.
    ID_FADE = 11,
    ID_GLIDE = 12,
    ID_TARGET = 13,
    ID_PLAIN = 14,
    ID_DISABLED = 15,
    ID_BOARD = 21,
    ID_LINK = 31,
};

const char* const kBoardImage = "DEMO_IMG_BOARD";
const char* const kBoardHighlight = "DEMO_IMG_BOARD_HILITE";
const char* const kBoardSound = "DEMO_SFX_BOARD";

// Where the faded and glided pair sits, and where it glides to.
constexpr int kPairLeft = 300;
// Glide toggles both buttons' x between kPairLeft and this value, while keeping their own rows.
constexpr int kPairRight = 760;
constexpr int kTargetY = 130;
constexpr int kPlainY = 200;
constexpr int kFadedAlpha = 40;
constexpr int kFadeTime = 30;
constexpr int kGlideTime = 50;
constexpr int kArrivalTime = 40;

// The board: a plank of 160 x 58 hanging on two ropes in a cel of 200 x 100,
// turned about the top of the cel by these angles in its three frames.
constexpr int kBoardW = 200;
constexpr int kBoardH = 100;
// Indexed by cel: x / kBoardW gives 0, 1 or 2 across the 600-pixel strip, so the cels lean by -6,
// 0 and 6 degrees.
const double kBoardAngles[3] = {-6.0, 0.0, 6.0};
// The pivot is the horizontal middle of the cel, near its top, midway between the two ropes at x
// 50 and 150.
constexpr double kPivotX = 100;
constexpr double kPivotY = 2;

// Distance into the resting plank (rounded corners of 6); negative outside.
double IntoPlank(double x, double y)
{
    // The resting plank spans x 20 to 180 and y 26 to 84, which centres it in the 200-wide cel.
    const double left = 20, top = 26, w = 160, h = 58, r = 6;
    const double cx = std::clamp(x, left + r, left + w - r);
    const double cy = std::clamp(y, top + r, top + h - r);
    // d is zero inside the inner rectangle, and the depth is then the distance to the nearest
    // straight side; for example (100, 55) gives min(80, 80, 29, 29) = 29.
    const double d = std::hypot(x - cx, y - cy);
    if (d > 0)
        return r - d;
    return std::min(std::min(x - left, left + w - x), std::min(y - top, top + h - y));
}

uint32_t BoardPixel(int x, int y, double degrees)
{
    // Back to the resting board.
    const double a = degrees * 3.14159265358979 / 180;
    const double dx = x + 0.5 - kPivotX, dy = y + 0.5 - kPivotY;
    // Rotates the pixel centre by the opposite angle about the pivot, so every cel is tested
    // against the same resting plank; at 0 degrees rx and ry are just the pixel centre.
    const double rx = kPivotX + dx * std::cos(a) + dy * std::sin(a);
    const double ry = kPivotY - dx * std::sin(a) + dy * std::cos(a);
    const double in = IntoPlank(rx, ry);
    if (in >= 0)
    {
        // This is the anti-aliased dark rim. Alpha rises with depth, from 1 at the edge to 255 at
        // a depth of 1.5, since int(170 * 1.49) + 1 = 254.
        if (in < 1.5)
            return Argb(int(170 * in) + 1, 60, 36, 18);
        // A solid darker band 1.5 to 4 pixels deep frames the lighter grain.
        if (in < 4)
            return Argb(255, 112, 70, 36);
        // grain lies in -14 to 14 and wavers along the plank, shifting the wood colour from row to
        // row.
        const int grain = int(14 * std::sin(ry * 0.9 + std::sin(rx * 0.045) * 2.5));
        return Argb(255, 158 + grain, 104 + grain, 56 + grain / 2);
    }
    // The ropes are two strands 3.2 pixels wide, running from above the cel's top down to just
    // past the plank's top edge. The plank test runs first, so the plank covers the rope ends. The
    // shade alternates every 3 pixels of ry.
    if (ry > -12 && ry < 28 && (std::fabs(rx - 50) < 1.6 || std::fabs(rx - 150) < 1.6))
        return int(ry + 12) / 3 % 2 ? Argb(255, 206, 186, 140) : Argb(255, 168, 148, 104);
    return 0;
}

// The warm light added over the resting plank, fading out around it.
uint32_t HighlightPixel(int x, int y)
{
    // Opaque inside the plank. Outside it the colour falls linearly to black over 6 pixels; at a
    // depth of -3, k is 0.5, giving (36, 27, 10).
    const double in = IntoPlank(x + 0.5, y + 0.5);
    if (in < -6)
        return 0;
    const double k = in >= 0 ? 1.0 : 1 + in / 6;
    return Argb(255, int(72 * k), int(54 * k), int(20 * k));
}

// A backdrop of the same colours as the first page's, with this page's
// sections and notes. Opaque, so it stops every redraw that reaches it.
// Every change of a see-through widget above redraws it whole: it is drawn
// once into a picture of its own and copied from there.
class EngineBackdrop : public Widget
{
public:
    EngineBackdrop(Font* title, Font* font, Font* small) : mTitle(title), mFont(font), mSmall(small)
    {
        mMouseVisible = false;
    }

    void Draw(Graphics* g) override
    {
        // The picture is redrawn only when its size differs from the widget's, which includes the
        // first Draw after Resize. Later draws only copy it.
        if (mPicture.GetWidth() != mWidth || mPicture.GetHeight() != mHeight)
        {
            mPicture.Allocate(mWidth, mHeight);
            Graphics picture(&mPicture);
            DrawContent(&picture);
        }
        g->DrawImage(&mPicture, 0, 0);
    }

private:
    Font* mTitle;
    Font* mFont;
    Font* mSmall;
    MemoryImage mPicture;

    void DrawContent(Graphics* g)
    {
        g->SetColor(kBackdrop);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetFont(mTitle);
        g->SetColor(kCaption);
        g->DrawString("Engine buttons", 30, 48);
        g->SetFont(mFont);
        g->SetColor(kText);
        g->DrawString("Buttons that fade and glide, a menu board and a hyperlink.", 270, 44);
        g->SetColor(kCaption);
        g->DrawString("Page Up: the toolkit page", 800, 44);
        // These frames enclose the widgets the constructor places: the buttons at y 110 to 250,
        // the board at (160, 390), and the field and link from x 560.
        DrawSection(g, mFont, 20, 80, 984, 230, "Fading and gliding buttons");
        DrawSection(g, mFont, 20, 330, 480, 280, "Menu board");
        DrawSection(g, mFont, 520, 330, 484, 280, "Text field and hyperlink");
        DrawSection(g, mFont, 20, 626, 984, 132, "Dispatch trace");
        g->SetFont(mSmall);
        g->SetColor(kText);
        g->DrawString("Fade and Glide act on the two buttons on the right; they still click "
                      "while faded.",
                      300, 284);
        g->DrawString("Only the plank answers the mouse: it swings and lights up.", 40, 590);
        g->DrawString("The field and the link arrive whenever this page is shown.", 560, 590);
    }
};

} // namespace

void EnginePage::MakePictures(DDInterface* display)
{
    // Four nine-part cels: normal, hover, pressed, disabled.
    mPictures.push_back(
        MakeImage(display, 4 * 60, 36,
                  [](int x, int y)
                  {
                      // The pressed cel's bottom colour is the normal cel's top colour, so
                      // pressing reverses the light of the gradient.
                      const uint32_t top[4] = {0x5A6FA8, 0x7C94D8, 0x24305A, 0x6A6A6A};
                      const uint32_t bottom[4] = {0x2C3A6A, 0x40528E, 0x5A6FA8, 0x4A4A4A};
                      const int cel = x / 60;
                      return BoxPixel(x % 60, y, 60, 36, 9, top[cel], bottom[cel], 0xD0D8F0, 255);
                  }));
    // This splits the 240-pixel strip into four cels, each 60 pixels wide.
    mPictures.back()->mCols = 4;
    mImages["DEMO_IMG_ENGINE_BUTTON"] = mPictures.back().get();
    // Three cels the button's own size: normal, hover, pressed.
    mPictures.push_back(MakeImage(display, 3 * 140, 44,
                                  [](int x, int y)
                                  {
                                      // As with the engine button, the pressed cel ends on the
                                      // normal cel's top colour.
                                      const uint32_t top[3] = {0x4E9A62, 0x6CC282, 0x28603A};
                                      const uint32_t bottom[3] = {0x245A34, 0x3A7A4C, 0x4E9A62};
                                      const int cel = x / 140;
                                      return BoxPixel(x % 140, y, 140, 44, 12, top[cel],
                                                      bottom[cel], 0xE0F4E6, 255);
                                  }));
    mPictures.back()->mCols = 3;
    mImages["DEMO_IMG_TARGET"] = mPictures.back().get();
    // The board is a 600 x 100 strip whose three cels are the same plank at the three
    // kBoardAngles.
    mPictures.push_back(MakeImage(
        display, 3 * kBoardW, kBoardH,
        [](int x, int y) { return BoardPixel(x % kBoardW, y, kBoardAngles[x / kBoardW]); }));
    mPictures.back()->mCols = 3;
    mImages[kBoardImage] = mPictures.back().get();
    // A single cel the size of one board cel, matching the board in its resting pose.
    mPictures.push_back(MakeImage(display, kBoardW, kBoardH, HighlightPixel));
    mImages[kBoardHighlight] = mPictures.back().get();
}

template <typename W> W* EnginePage::Add(W* widget, int id, const std::string& name)
{
    // The widget is kept in mOwned and listed in mTopLevel. mNames keys it by pointer, and
    // mIdNames keys it by id for NameOf.
    mOwned.emplace_back(widget);
    mTopLevel.push_back(widget);
    mNames[widget] = name;
    if (id)
        mIdNames[id] = name;
    return widget;
}

EnginePage::EnginePage(DDInterface* display, Font* title, Font* font, Font* small, Trace trace)
    : mTrace(std::move(trace))
{
    MakePictures(display);

    EngineBackdrop* backdrop = Add(new EngineBackdrop(title, font, small), 0, "backdrop");
    // The backdrop covers the whole 1024 x 768 screen.
    backdrop->Resize(0, 0, kWidth, kHeight);

    // Stretched cels: the 60 x 36 cels drawn as nine-part boxes of 170 x 40.
    Image* strip = mImages["DEMO_IMG_ENGINE_BUTTON"];
    // The lambda captures strip, font and this by reference, so it is valid only while the
    // constructor runs.
    auto engineButton = [&](int id, const char* name, const char* label, int y)
    {
        XeWidgetButton* b = Add(new XeWidgetButton(strip, id, this), id, name);
        b->mLabel = label;
        b->SetFont(font);
        b->SetColorAt(ButtonWidget::COLOR_LABEL, Color(235, 240, 255));
        b->SetColorAt(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 240, 170));
        b->mHandCursor = true;
        // The hover look fades, which also redraws it: entering an engine
        // button asks for no redraw of its own.
        b->mFadeInSpeed = 0.15;
        b->mFadeOutSpeed = 0.1;
        b->Resize(40, y, 170, 40);
        return b;
    };
    mFadeButton = engineButton(ID_FADE, "fade button", "Fade out", 110);
    mGlideButton = engineButton(ID_GLIDE, "glide button", "Glide", 160);
    engineButton(ID_DISABLED, "disabled button", "Disabled", 210)->SetDisabled(true);

    // The target's 140 x 44 cels match its size exactly, so they are drawn without stretching.
    mTarget =
        Add(new XeWidgetButton(mImages["DEMO_IMG_TARGET"], ID_TARGET, this), ID_TARGET, "target");
    mTarget->mLabel = "Target";
    mTarget->SetFont(font);
    mTarget->SetColorAt(ButtonWidget::COLOR_LABEL, Color(240, 255, 244));
    mTarget->SetColorAt(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 255, 200));
    mTarget->mFadeInSpeed = 0.15;
    mTarget->mFadeOutSpeed = 0.1;
    mTarget->Resize(kPairLeft, kTargetY, 140, 44);
    // This button is built without a picture, which gives the plain look its label names.
    mPlain = Add(new XeWidgetButton(this, ID_PLAIN), ID_PLAIN, "plain button");
    mPlain->mLabel = "Plain look";
    mPlain->SetFont(font);
    mPlain->Resize(kPairLeft, kPlainY, 140, 34);

    mBoard =
        Add(new MvWidgetButton(ID_BOARD, this, kBoardImage, 12, kBoardSound, this, kBoardHighlight),
            ID_BOARD, "board");
    mBoard->mLabel = "Play";
    mBoard->SetFont(font);
    mBoard->SetColorAt(ButtonWidget::COLOR_LABEL, Color(60, 30, 10));
    mBoard->SetColorAt(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 236, 180));
    // Inside the resting plank, a little narrower at the bottom.
    mBoard->mClickPoly = {XeVector2d(22, 28), XeVector2d(178, 28), XeVector2d(172, 82),
                          XeVector2d(28, 82)};
    mBoard->Resize(160, 390, kBoardW, kBoardH);

    // The field is added with id 0, so it gets no id name. EditTextEntered prints the raw id
    // instead.
    mEdit = Add(new XeWidgetEdit(this), 0, "engine field");
    mEdit->SetFont(font);
    mEdit->Resize(560, 392, 300, 28);
    mEdit->SetText("Type here, then Enter");
    mLink = Add(new XeWidgetHyperlink(ID_LINK, this), ID_LINK, "link");
    mLink->mLabel = "Back to the toolkit page";
    mLink->SetFont(font);
    mLink->mColor = Color(150, 190, 255);
    mLink->mOverColor = Color(255, 220, 140);
    mLink->mUnderlineSize = 0; // underlined only while hovered
    mLink->mLabelJustify = 2;
    mLink->Resize(560, 470, 240, 24);
}

EnginePage::~EnginePage() = default;

void EnginePage::Shown()
{
    // The field starts 52 pixels above its place (y 340 against 392) and the link starts 220
    // pixels to the right. Both glide in and fade up over kArrivalTime.
    mBoard->StartFadeIn();
    mEdit->Move(560, 340);
    mEdit->mMover.SetupMove(XeVector2d(560, 392), XE_AMM_DECCEL, kArrivalTime);
    mEdit->StartAlphaFade(0, 255, kArrivalTime);
    mLink->Move(780, 470);
    mLink->mMover.SetupMove(XeVector2d(560, 470), XE_AMM_DECCEL, kArrivalTime);
    mLink->StartAlphaFade(0, 255, kArrivalTime);
}

bool EnginePage::TakeLeaveRequest()
{
    // Read and clear: each link click yields true once.
    const bool requested = mLeaveRequested;
    mLeaveRequested = false;
    return requested;
}

std::string EnginePage::NameOf(int id) const
{
    auto it = mIdNames.find(id);
    // An unnamed id such as 0 reads as "button 0".
    return it == mIdNames.end() ? "button " + std::to_string(id) : it->second;
}

void EnginePage::ButtonPressed(int id)
{
    mTrace(NameOf(id) + " pressed");
}

void EnginePage::ButtonClicked(int id)
{
    mTrace(NameOf(id) + " clicked");
    switch (id)
    {
    case ID_FADE:
    {
        // The direction is chosen from the state before the toggle. The first click fades from 255
        // to 40 and relabels the button "Fade in"; the next click fades back to 255.
        const int from = mFadedOut ? kFadedAlpha : 255;
        const int to = mFadedOut ? 255 : kFadedAlpha;
        mTarget->StartAlphaFade(from, to, kFadeTime);
        mPlain->StartAlphaFade(from, to, kFadeTime);
        mFadedOut = !mFadedOut;
        mFadeButton->mLabel = mFadedOut ? "Fade in" : "Fade out";
        // The label changed without any change of look, so the button is invalidated to draw the
        // new text.
        mFadeButton->Invalidate();
        break;
    }
    case ID_GLIDE:
    {
        // The first click sends the pair to x 760 and the next brings it back to 300. The y values
        // stay fixed.
        const float x = float(mGlidedAway ? kPairLeft : kPairRight);
        mTarget->mMover.SetupMove(XeVector2d(x, kTargetY), XE_AMM_DECCEL, kGlideTime);
        mPlain->mMover.SetupMove(XeVector2d(x, kPlainY), XE_AMM_DECCEL, kGlideTime);
        mGlidedAway = !mGlidedAway;
        break;
    }
    case ID_LINK:
        // Leaving removes this page's widgets: not from inside their input.
        mLeaveRequested = true;
        break;
    default:
        break;
    }
}

void EnginePage::ButtonHoverStart(int id)
{
    mTrace(NameOf(id) + " hover start");
}

void EnginePage::ButtonHoverEnd(int id)
{
    mTrace(NameOf(id) + " hover end");
}

void EnginePage::EditTextEntered(int id, const std::string& text)
{
    mTrace("engine field " + std::to_string(id) + " entered \"" + text + "\"");
}

Image* EnginePage::FindButtonImage(const std::string& id)
{
    auto it = mImages.find(id);
    // A missing id throws rather than returning null, so a misspelt picture name stops
    // construction.
    if (it == mImages.end())
        throw std::runtime_error("Image resource not found: " + id);
    return it->second;
}

void EnginePage::PlayHoverSound(const std::string& soundId)
{
    // No sound is played here; the request only appears in the trace.
    mTrace("sound " + soundId);
}

} // namespace widgetdemo
