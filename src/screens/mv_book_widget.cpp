// The book runs its state machine on fixed updates and its fades and opening
// animation on drawn frames. Pictures are found through image handles, so a
// missing one is reported with the handle's error when the widget is built;
// the font, texts and sounds come through the level's box services.

#include "screens/mv_book_widget.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_box_services.h"
#include "level/xe_game_object.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_fade_helpers.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace
{

// The picture's bottom edge sits this far above the level's bottom.
constexpr float kBottomBand = 80;
// An extra lift on top of kBottomBand. For example, in a level 600 high a picture 400 high gets
// its top at 600 - 80 - 400 - 10 = 110.
constexpr float kRaise = 10;

// A remembered page as the buttons can use it: never negative, and even, so
// that "previous" comes back to 0 in steps of two. A page beyond the book is
// kept; it shows nothing and "previous" leads back.
int UsablePage(int page)
{
    // For example, -3 gives 0, 5 gives 4 and 6 stays 6.
    return page < 0 ? 0 : page - page % 2;
}

void Play(XeLevelHost* gobj, const char* id)
{
    XeBoxServices& services = BoxServices(gobj);
    // A negative index means the services did not find the sound, and that case throws. A null
    // instance only skips playing.
    const int sound = services.BoxFindSound(id);
    if (sound < 0)
        throw FrameworkX::ResourceManagerException(std::string("Sound resource not found: ") + id);
    if (FrameworkX::SoundInstance* instance = services.BoxCreateInstance(sound))
        instance->Play(false, true);
}

XeLevelHost& Host(XeLevelPlayData* level, MvGameObject* object, const char* function)
{
    // The function name is put into the message so the error names the opener that was called.
    if (!level || !level->mGobj || !object)
        throw std::runtime_error(std::string(function) + "(): no level or no object");
    return *level->mGobj;
}

MvBookWidget* Show(MvBookWidget* book, XeLevelPlayData& level, const XeVector2d& closeOffset)
{
    // CreateButtons can throw on a missing button picture. At that point the level does not own
    // the book yet, so it is deleted here before the exception is rethrown.
    try
    {
        book->CreateButtons(closeOffset.x, closeOffset.y);
    }
    catch (...)
    {
        delete book;
        throw;
    }
    // The widget covers the whole level, so the shade can darken all of it.
    book->Resize(0, 0, level.mWidth, level.mHeight);
    level.AddChild(book);
    book->Invalidate();
    return book;
}

} // namespace

MvBookWidget::Layout MvBookWidget::BookLayout()
{
    Layout layout;
    layout.mPicPrefix = kBookPages;
    // The journal is animated with 18 frames. It starts on frame 1 and opens up to frame 17.
    layout.mFrameCount = 18;
    layout.mFirstFrame = 1;
    // The columns and the next and previous positions are measured from the picture's top-left
    // corner. The constructor shifts the columns, and CreateButtons adds the corner to the button
    // positions.
    layout.mLeftColumn = FrameworkX::Rect(94, 140, 247, 372);
    layout.mRightColumn = FrameworkX::Rect(410, 140, 236, 372);
    layout.mNextPos = XeVector2d(614, 516);
    layout.mPrevPos = XeVector2d(94, 516);
    layout.mCloseOffset = XeVector2d(11, -60);
    return layout;
}

MvBookWidget::Layout MvBookWidget::InfoLayout(const MvGameObject& object)
{
    // The sheet keeps the book's next and previous positions.
    Layout layout = BookLayout();
    layout.mPicPrefix = kInfoSheet;
    // A single frame makes PictureId return the prefix alone and skips the opening animation.
    layout.mFrameCount = 1;
    layout.mFirstFrame = 0;
    layout.mLeftColumn = FrameworkX::Rect(67, 92, 285, 400);
    // Both pages use the same rectangle.
    layout.mRightColumn = layout.mLeftColumn;
    layout.mCloseOffset = XeVector2d(0, 0);
    if (object.mCsData.GetBool("Paper"))
    {
        layout.mPicPrefix = kPaperSheet;
        layout.mCloseOffset = XeVector2d(-14, -56);
    }
    // Asked second, so wood wins over paper.
    if (object.mCsData.GetBool("Wood"))
    {
        layout.mPicPrefix = kWoodSheet;
        layout.mCloseOffset = XeVector2d(-14, -56);
    }
    return layout;
}

MvBookWidget::MvBookWidget(XeLevelHost* gobj, XeLevelPlayData* level, MvGameObject* object,
                           const std::string& key, const Layout& layout, const std::string& fontId)
    : mGobj(gobj), mPdata(level), mObject(object), mKey(key), mState(kBuilt),
      mLeftColumn(layout.mLeftColumn), mRightColumn(layout.mRightColumn),
      mPicPrefix(layout.mPicPrefix), mFrameCount(layout.mFrameCount), mCloseImageId(kCloseImage),
      mNextImageId(kNextImage), mPrevImageId(kPrevImage), mFontId(fontId),
      mNextPos(layout.mNextPos), mPrevPos(layout.mPrevPos)
{
    // The frame changer starts on the first frame, so PictureId names that frame's picture.
    mFrame.SetValues(float(layout.mFirstFrame), float(layout.mFirstFrame));
    // The picture's cel size places the widget, so it must exist before anything else is set up.
    const XeImageWrap picture(PictureId());
    // The font is checked here as well, because Draw would otherwise quietly skip all the text.
    if (!BoxServices(mGobj).BoxFont(mFontId))
        throw FrameworkX::ResourceManagerException("Font resource not found: " + mFontId);

    // Without a level the picture is placed against a zero size.
    const float levelWidth = level ? float(level->mWidth) : 0.0f;
    const float levelHeight = level ? float(level->mHeight) : 0.0f;
    const float w = float(picture.GetCelWidth());
    const float h = float(picture.GetCelHeight());
    // The picture is centred horizontally. For example, a 700x500 picture in an 800x600 level
    // lands at (50, 10).
    mPicRect =
        FrameworkX::FRect((levelWidth - w) * 0.5f, levelHeight - kBottomBand - h - kRaise, w, h);
    // The offsets are truncated to whole pixels; with the picture at (50, 10), the book's left
    // column moves from (94, 140) to (144, 150).
    const int dx = static_cast<int>(mPicRect.mX);
    const int dy = static_cast<int>(mPicRect.mY);
    for (FrameworkX::Rect* column : {&mLeftColumn, &mRightColumn})
    {
        column->mX += dx;
        column->mY += dy;
    }

    // The sound is only looked up after the picture and font checks have passed, and a missing
    // sound throws.
    Play(mGobj, kSound);
    FrameworkX::GetWidgetAppHost()->ChangeCursor(FrameworkX::CURSOR_POINTER);

    // Only "LastPage" is read back. The stored "MaxPage" is not read, so the maximum restarts from
    // the restored page.
    if (mObject && mObject->mCsData.IfExistsInt("LastPage"))
        mPage = UsablePage(mObject->mCsData.GetInt("LastPage"));
    mMaxPage = mPage;
}

MvBookWidget::~MvBookWidget()
{
    RemoveAllChildren(true, false);
    // The particle system is released together with the widget.
    DeleteParticleSystem(mParticles);
}

MvBookWidget* MvBookWidget::OpenBook(XeLevelPlayData* level, MvGameObject* object,
                                     const std::string& key, const std::string& bookName,
                                     const std::string& fontId)
{
    // The level and object are checked before anything is allocated.
    XeLevelHost& host = Host(level, object, "AddBookWidget");
    host.LevelApp().ChangeCursor(FrameworkX::CURSOR_POINTER);
    const Layout layout = BookLayout();
    auto* book = new MvBookWidget(&host, level, object, key, layout, fontId);
    // The pages must be in place before Show, because CreateButtons decides from PageCount whether
    // page buttons are made.
    book->LoadPages(bookName);
    return Show(book, *level, layout.mCloseOffset);
}

MvBookWidget* MvBookWidget::OpenBook(XeLevelPlayData* level, MvGameObject* object,
                                     const std::string& key, const MvBookPages& pages,
                                     const std::string& fontId)
{
    XeLevelHost& host = Host(level, object, "AddBookWidget");
    host.LevelApp().ChangeCursor(FrameworkX::CURSOR_POINTER);
    const Layout layout = BookLayout();
    auto* book = new MvBookWidget(&host, level, object, key, layout, fontId);
    // The pages are set before Show for the same reason: the button count depends on them.
    book->SetPages(pages);
    return Show(book, *level, layout.mCloseOffset);
}

MvBookWidget* MvBookWidget::OpenInfo(XeLevelPlayData* level, MvGameObject* object,
                                     const std::string& key, const std::string& bookName,
                                     const std::string& fontId)
{
    XeLevelHost& host = Host(level, object, "AddInfoWidget");
    host.LevelApp().ChangeCursor(FrameworkX::CURSOR_POINTER);
    // Host has already thrown on a null object, so this dereference is not reached with one.
    const Layout layout = InfoLayout(*object);
    auto* sheet = new MvBookWidget(&host, level, object, key, layout, fontId);
    sheet->LoadPages(bookName);
    return Show(sheet, *level, layout.mCloseOffset);
}

void MvBookWidget::LoadPages(const std::string& bookName)
{
    if (bookName.empty() || !mGobj)
        return;
    MvBookPages pages;
    // GetBook fills a local copy, so a failed lookup leaves mPages as it was.
    if (mGobj->LevelData().GetBook(bookName, pages))
        mPages = pages;
}

std::string MvBookWidget::PictureId() const
{
    if (mFrameCount <= 1)
        return mPicPrefix;
    // The frame value is truncated and clamped. For example, with 18 frames, 17.9 gives frame 17
    // and a negative value gives 0.
    const int frame = std::clamp(static_cast<int>(mFrame.GetVal()), 0, mFrameCount - 1);
    return mPicPrefix + std::to_string(frame);
}

void MvBookWidget::CreateButtons(float dx, float dy)
{
    const int x = static_cast<int>(mPicRect.mX);
    const int y = static_cast<int>(mPicRect.mY);
    auto make = [this](const std::string& imageId, int id, int bx, int by)
    {
        // The image handle supplies both the button's picture and its size.
        const XeImageWrap image(imageId);
        auto* button = new XeWidgetButton(image.GetImage(), id, this);
        button->Resize(bx, by, image.GetCelWidth(), image.GetCelHeight());
        // Every button starts hidden and disabled; ShowButton reveals them once the reading
        // begins.
        button->SetVisible(false);
        button->SetDisabled(true);
        AddChild(button);
        return button;
    };
    // Earlier buttons are removed and deleted, so a second call does not leave duplicates.
    for (XeWidgetButton** old : {&mCloseButton, &mNextButton, &mPrevButton})
        if (*old)
        {
            RemoveChild(*old);
            delete *old;
            *old = nullptr;
        }

    // The close image is looked up here only for its width. The button's right edge then lines up
    // with the picture's right edge, shifted by dx.
    const XeImageWrap close(mCloseImageId);
    mCloseButton =
        make(mCloseImageId, kCloseButtonId,
             static_cast<int>(mPicRect.mX + mPicRect.mWidth - float(close.GetCelWidth()) + dx),
             static_cast<int>(mPicRect.mY + mPicRect.mHeight + dy));
    // One spread holds two pages when mTwoPages is set, or one page when it is not, so fewer pages
    // need no paging.
    if (PageCount() < (mTwoPages ? 3 : 2))
        return;
    mPrevButton = make(mPrevImageId, kPrevButtonId, static_cast<int>(mPrevPos.x + float(x)),
                       static_cast<int>(mPrevPos.y + float(y)));
    mNextButton = make(mNextImageId, kNextButtonId, static_cast<int>(mNextPos.x + float(x)),
                       static_cast<int>(mNextPos.y + float(y)));
}

void MvBookWidget::ShowButton(XeWidgetButton* button)
{
    // A null button is skipped, because the page buttons may never have been made.
    if (!button)
        return;
    button->SetVisible(true);
    button->SetDisabled(false);
    button->StartAlphaFade(0, 255, kButtonFadeUpdates);
}

// --- Widget ---------------------------------------------------------------------------

void MvBookWidget::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kBuilt:
        // The first update starts the shade and the picture fade-in, both running 30 updates.
        mState = kFadingIn;
        mTimer = kFadeInUpdates;
        XeStartLinear(mPicAlpha, 0, 255, kFadeInUpdates);
        XeStartLinear(mShade, 0, kShadeMax, kFadeInUpdates);
        // A document without an animation shows its text from the start.
        if (mFrameCount == static_cast<int>(mFrame.GetVal()) + 1)
            mTextAlpha.SetValues(1, 1);
        break;
    case kFadingIn:
        if (--mTimer == 0)
        {
            const int f = static_cast<int>(mFrame.GetVal());
            // If there is nothing left to animate, the opening is skipped and the widget waits 5
            // updates before reading.
            if (f < 0 || f >= mFrameCount - 1)
            {
                mState = kWaiting;
                mTimer = 5;
            }
            else
            {
                mState = kOpening;
                mTimer = kOpeningUpdates;
                // For the book this animates frames 1 to 17 over 60 updates.
                XeStartLinear(mFrame, float(f), float(mFrameCount - 1), kOpeningUpdates);
            }
        }
        break;
    case kOpening:
        if (--mTimer == 0)
        {
            mState = kWaiting;
            // The wait lasts as long as the text fade, so the buttons appear as the text finishes
            // fading in.
            mTimer = kTextFadeUpdates;
            XeStartLinear(mTextAlpha, 0, 1, kTextFadeUpdates);
        }
        break;
    case kWaiting:
        if (--mTimer == 0)
        {
            mState = kReading;
            ShowButton(mCloseButton);
            // For example, with 5 pages, page 2 shows "next" (2 < 3) but page 4 does not. A
            // restored page beyond the book shows only "previous".
            if (mPage < PageCount() - 2)
                ShowButton(mNextButton);
            if (mPage >= 2)
                ShowButton(mPrevButton);
        }
        break;
    case kClicked:
        if (--mTimer == 0)
        {
            // kClicked is set with a timer of 1, so the fade-out starts on the first update after
            // the click.
            mState = kFadingOut;
            mTimer = kFadeOutUpdates;
            // The fades start from the current values, so they continue smoothly from wherever
            // they are.
            XeStartLinear(mPicAlpha, mPicAlpha.GetVal(), 0, kFadeOutUpdates);
            XeStartLinear(mShade, mShade.GetVal(), 0, kFadeOutUpdates);
            if (mCloseButton)
                mCloseButton->StartAlphaFade(255, 0, kFadeOutUpdates);
            for (XeWidgetButton* button : {mNextButton, mPrevButton})
            {
                // A page button whose alpha is 0, or one that was never made, gets no fade.
                const int alpha = button ? XeFadeAlpha(button->mAlpha) : 0;
                if (alpha > 0)
                    button->StartAlphaFade(alpha, 0, kFadeOutUpdates);
            }
        }
        break;
    case kFadingOut:
        if (--mTimer == 0)
        {
            mState = kGone;
            // The level's flag under mKey is set only once the fade-out has finished.
            if (mPdata)
                mPdata->mCsData.SetVal(mKey, true);
            // The deletion is deferred because this Update still goes on to use mParticles below.
            FrameworkX::RemoveAndDeferDelete(this);
        }
        break;
    default:
        break;
    }
    // The particles step once per fixed update; UpdateF moves them every frame.
    UpdateParticleSystem(mParticles, 1);
}

void MvBookWidget::UpdateF(float pScaleFactor)
{
    // The four changers advance every drawn frame by the frame's fraction, while Update's timers
    // decide when each one starts.
    for (XeAutoNumChgr* changer : {&mPicAlpha, &mShade, &mFrame, &mTextAlpha})
    {
        changer->Change(pScaleFactor);
        changer->Update(pScaleFactor);
    }
    MoveParticleSystem(mParticles, pScaleFactor);
}

void MvBookWidget::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    // The shade darkens the whole widget, and so the whole level.
    g->SetColor(FrameworkX::Color(0, 0, 0, XeAlpha255(mShade.GetVal())));
    g->FillRect(0, 0, mWidth, mHeight);

    const int a = XeAlpha255(mPicAlpha.GetVal());
    {
        FrameworkX::GraphicsStateScope pictureScope(g);
        // The clip uses the rectangle measured from the first picture.
        g->ClipRect(static_cast<int>(mPicRect.mX), static_cast<int>(mPicRect.mY),
                    static_cast<int>(mPicRect.mWidth), static_cast<int>(mPicRect.mHeight));
        g->SetColorizeImages(true);
        g->SetColor(FrameworkX::Color(255, 255, 255, a));
        // A picture that is missing at draw time is skipped rather than thrown.
        if (FrameworkX::Image* picture = XeFindImageOrNull(PictureId()))
            g->DrawImage(picture, static_cast<int>(mPicRect.mX), static_cast<int>(mPicRect.mY),
                         picture->GetCelRect(0));
    }

    FrameworkX::Font* font = BoxServices(mGobj).BoxFont(mFontId);
    // The text alpha is scaled by the picture alpha; for example, 0.5 of 200 gives 100. This makes
    // the text fade out together with the picture.
    const int t = XeAlpha255(mTextAlpha.GetVal() * float(a));
    if (font && t > 0)
    {
        g->SetFont(font);
        // DrawPage ignores pages outside the book, so with an odd page count the last right-hand
        // page stays blank.
        DrawPage(g, mPage, mLeftColumn, t);
        DrawPage(g, mPage + 1, mRightColumn, t);
    }
    DrawParticleSystem(g, mParticles);
}

void MvBookWidget::DrawPage(FrameworkX::Graphics* g, int page, const FrameworkX::Rect& column,
                            int alpha)
{
    // This also covers a restored page beyond the end of the book.
    if (page < 0 || page >= PageCount())
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->ClipRect(column.mX, column.mY, column.mWidth, column.mHeight);
    g->SetColorizeImages(true);
    // This is the font Draw set just before calling.
    FrameworkX::Font* font = g->GetFont();
    int y = column.mY;
    for (const MvBookParagraph& para : mPages.mPages[size_t(page)])
    {
        // For example, a gap of 2 lines at a font height of 20 pixels leaves 40 pixels above the
        // paragraph.
        const int gap = para.mGapLines * font->GetHeight();
        if (para.mIsPicture)
        {
            FrameworkX::Image* picture = XeFindImageOrNull(para.mText);
            if (!picture)
                continue;
            const FrameworkX::Rect cel = picture->GetCelRect(0);
            int x = column.mX;
            // Alignment 1 centres and 2 right-aligns; any other value stays left. For example, a
            // 100-wide cel in a 247-wide column at x 144 centres at 144 + 123 - 50 = 217.
            if (para.mAlign == 1)
                x = column.mX + column.mWidth / 2 - cel.mWidth / 2;
            else if (para.mAlign == 2)
                x = column.mX + column.mWidth - cel.mWidth;
            g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
            g->DrawImage(picture, x, y + gap, cel);
            y += gap + cel.mHeight;
        }
        else
        {
            g->SetColor(
                FrameworkX::Color(para.mColor.mRed, para.mColor.mGreen, para.mColor.mBlue, alpha));
            // The baseline sits one ascent below the gap, and the returned value from the wrapped
            // draw advances y. Text below the column is cut off by the clip.
            y += gap + g->DrawStringWordWrapped(para.mText, column.mX, y + gap + font->GetAscent(),
                                                column.mWidth, -1, -1, nullptr);
        }
    }
}

// --- ButtonListener ----------------------------------------------------------------------

void MvBookWidget::ButtonClicked(int id)
{
    switch (id)
    {
    case kNextButtonId:
        // Moving forward always leaves a page behind, so "previous" is shown.
        ShowButton(mPrevButton);
        mPage += 2;
        // For example, with 5 pages, stepping from 2 to 4 reaches 4 >= 3, so "next" is hidden and
        // disabled.
        if (mNextButton && mPage >= PageCount() - 2)
        {
            mNextButton->SetDisabled(true);
            mNextButton->SetVisible(false);
            mNextButton->StartAlphaFade(255, 0, kButtonFadeUpdates);
        }
        break;
    case kPrevButtonId:
        ShowButton(mNextButton);
        // The page never goes below 0, even after a restored page.
        mPage = std::max(0, mPage - 2);
        if (mPrevButton && mPage == 0)
        {
            mPrevButton->SetDisabled(true);
            mPrevButton->SetVisible(false);
        }
        break;
    case kCloseButtonId:
        mMaxPage = std::max(mMaxPage, mPage);
        if (mObject)
        {
            // The next opening passes "LastPage" through UsablePage.
            mObject->mCsData.SetVal("LastPage", mPage);
            mObject->mCsData.SetVal("MaxPage", mMaxPage);
        }
        mState = kClicked;
        mTimer = 1;
        if (!IsParticleSystemEmissionDone(mParticles) && mParticles.mEmitters.size() > 1)
            StopParticleSystemEmission(1, mParticles, false);
        if (mCloseButton)
        {
            // The disabled close button keeps its normal look while the widget fades out.
            mCloseButton->mDisabledImage = mCloseButton->mNormalImage;
            mCloseButton->mDisabledCel = mCloseButton->mNormalCel;
            mCloseButton->SetDisabled(true);
        }
        // Disabling the page buttons stops any page change during the fade-out.
        for (XeWidgetButton* button : {mNextButton, mPrevButton})
            if (button)
                button->SetDisabled(true);
        BoxServices(mGobj).BoxPlaySfx(kSound);
        break;
    default:
        break;
    }
    // For example, stepping from page 2 to page 4 raises mMaxPage to 4.
    mMaxPage = std::max(mMaxPage, mPage);
}
