#pragma once
// A readable document over the running level: a book whose page picture
// plays an opening animation and then shows two pages at a time with next
// and previous buttons, or a single info sheet. It darkens the level, fades
// the page picture and then the text in, and on closing remembers the page
// in the opening object's custom data ("LastPage", "MaxPage"), sets the
// level's Bools[key] and removes itself.
//
// States run on fixed updates; the fades and the animation frame move on
// drawn frames.

#include "gamedata/xe_book_data.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_widget.h"

#include <string>

class MvGameObject;
class XeLevelHost;
class XeLevelPlayData;
class XeWidgetButton;

class MvBookWidget : public FrameworkX::Widget, public FrameworkX::ButtonListener
{
public:
    enum State
    {
        kBuilt = 0,
        kFadingIn = 1,
        kOpening = 2,
        kWaiting = 3,
        kReading = 4,
        kClicked = 5,
        kFadingOut = 6,
        kGone = 7,
    };
    static constexpr int kCloseButtonId = 0;
    static constexpr int kNextButtonId = 1;
    static constexpr int kPrevButtonId = 2;
    static constexpr int kFadeInUpdates = 30;
    static constexpr int kOpeningUpdates = 60;
    static constexpr int kTextFadeUpdates = 6;
    static constexpr int kButtonFadeUpdates = 20;
    static constexpr int kFadeOutUpdates = 20;
    static constexpr float kShadeMax = 160;
    static constexpr const char* kSound = "MvSFX_gen_CloseLook";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kNextImage = "MV_IMG_CMN_BOOK_NEXT";
    static constexpr const char* kPrevImage = "MV_IMG_CMN_BOOK_PREV";
    static constexpr const char* kBookPages = "MV_IMG_CMN_common_journal";
    static constexpr const char* kInfoSheet = "MV_IMG_CMN_INFO_BG";
    static constexpr const char* kPaperSheet = "MV_IMG_CMN_INFO_BG1";
    static constexpr const char* kWoodSheet = "MV_IMG_CMN_INFO_BG2";

    // Where the pictures, pages and buttons of one kind of document go.
    struct Layout
    {
        std::string mPicPrefix;
        int mFrameCount = 1;
        int mFirstFrame = 0;
        FrameworkX::Rect mLeftColumn;
        FrameworkX::Rect mRightColumn;
        XeVector2d mNextPos;
        XeVector2d mPrevPos;
        // The close button's offset from the picture's lower right corner.
        XeVector2d mCloseOffset;
    };
    // The book of the openers, and the info sheet of an object ("Paper" or
    // "Wood" in its custom data choose the sheet and move the close button).
    static Layout BookLayout();
    static Layout InfoLayout(const MvGameObject& object);

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mPdata = nullptr;
    MvGameObject* mObject = nullptr; // not owned
    std::string mKey;
    int mState = kBuilt;
    int mTimer = 0;
    bool mTwoPages = true;
    XeAutoNumChgr mPicAlpha;  // 0..255
    XeAutoNumChgr mShade;     // 0..160
    XeAutoNumChgr mTextAlpha; // 0..1, times the picture's alpha
    FrameworkX::FRect mPicRect;
    FrameworkX::Rect mLeftColumn;
    FrameworkX::Rect mRightColumn;
    std::string mPicPrefix;
    int mFrameCount = 1;
    XeAutoNumChgr mFrame;
    std::string mCloseImageId;
    std::string mNextImageId;
    std::string mPrevImageId;
    std::string mFontId;
    // Children, owned; the page buttons exist only for three pages or more.
    XeWidgetButton* mCloseButton = nullptr;
    XeWidgetButton* mNextButton = nullptr;
    XeWidgetButton* mPrevButton = nullptr;
    XeVector2d mNextPos;
    XeVector2d mPrevPos;
    MvBookPages mPages;
    int mPage = 0; // the left page shown
    int mMaxPage = 0;
    XeParticleSystem mParticles; // empty unless filled

    // Places the first page picture in the level, plays the close-look
    // sound, sets the pointer cursor and takes up the object's remembered
    // page. A missing picture throws the image handle's error, a missing
    // sound the resource manager's.
    MvBookWidget(XeLevelHost* gobj, XeLevelPlayData* level, MvGameObject* object,
                 const std::string& key, const Layout& layout, const std::string& fontId);
    ~MvBookWidget() override;

    // The openers of the scripts: a book by name (an unknown or empty name
    // leaves it empty), a book of the script's pages, and an info sheet by
    // name. Each builds the widget, fills it, creates its buttons, covers
    // the level with it and adds it. A null level or object throws a
    // runtime error, missing pictures their errors, before anything is added.
    static MvBookWidget* OpenBook(XeLevelPlayData* level, MvGameObject* object,
                                  const std::string& key, const std::string& bookName,
                                  const std::string& fontId);
    static MvBookWidget* OpenBook(XeLevelPlayData* level, MvGameObject* object,
                                  const std::string& key, const MvBookPages& pages,
                                  const std::string& fontId);
    static MvBookWidget* OpenInfo(XeLevelPlayData* level, MvGameObject* object,
                                  const std::string& key, const std::string& bookName,
                                  const std::string& fontId);

    void SetPages(const MvBookPages& pages) { mPages = pages; }
    // The data tables' book of that name; nothing for an empty name, and an
    // unknown name leaves the pages empty.
    void LoadPages(const std::string& bookName);
    // The close button near the picture's lower right corner moved by the
    // offset, and the page buttons when there are enough pages; all hidden
    // and disabled until the reading starts.
    void CreateButtons(float dx, float dy);

    int PageCount() const { return int(mPages.mPages.size()); }
    // The picture drawn now: the prefix with the frame number for an
    // animated book, else the prefix itself.
    std::string PictureId() const;

    // --- Widget ---------------------------------------------------------------
    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;

    // --- ButtonListener ---------------------------------------------------------
    void ButtonClicked(int id) override;

private:
    void DrawPage(FrameworkX::Graphics* g, int page, const FrameworkX::Rect& column, int alpha);
    void ShowButton(XeWidgetButton* button);
};
