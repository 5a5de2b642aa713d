// The journal runs its state machine on fixed updates and its fades and
// sweep on drawn frames. Its pictures are found through image handles, the
// font, texts, emitters and sounds through the level's box services.

#include "screens/vu_journal_widget.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_box_services.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "level/xe_level_profile.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_fade_helpers.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace
{

// The page's bottom edge sits this far above the level's bottom.
constexpr float kBottomBand = 80;
// The entry starts this far below the scene picture.
constexpr int kEntryGap = 10;
const FrameworkX::Color kInk(77, 47, 47);

} // namespace

VuJournalWidget::VuJournalWidget(XeLevelHost* gobj, XeLevelPlayData* level,
                                 const std::string& picId, const std::string& closeImageId,
                                 const std::string& fontId)
    : mGobj(gobj), mPdata(level), mState(kBuilt), mPicId(picId), mCloseImageId(closeImageId),
      mFontId(fontId)
{
    const XeImageWrap page(mPicId);
    const XeImageWrap close(mCloseImageId);
    XeBoxServices& services = BoxServices(mGobj);
    if (!services.BoxFont(mFontId))
        throw FrameworkX::ResourceManagerException("Font resource not found: " + mFontId);
    const int sound = services.BoxFindSound(kSound);
    if (sound < 0)
        throw FrameworkX::ResourceManagerException(std::string("Sound resource not found: ") +
                                                   kSound);

    // Without play data the level counts as 0×0, and the page is placed against the origin.
    const float levelWidth = level ? float(level->mWidth) : 0.0f;
    const float levelHeight = level ? float(level->mHeight) : 0.0f;
    const float w = float(page.GetCelWidth());
    const float h = float(page.GetCelHeight());
    // Validates the page picture, the close picture, the font and the sound before the close
    // button is allocated. A missing resource therefore throws while the widget has no child to
    // free.
    mPicRect = FrameworkX::FRect((levelWidth - w) * 0.5f, levelHeight - kBottomBand - h, w, h);
    // The writing area is inset by the page margins. Its width is w − 92 − 94 = w − 186, and it
    // starts with zero height, so UpdateF has to grow it from the sweep before any text shows.
    mTextRect = FrameworkX::Rect(
        static_cast<int>(mPicRect.mX + float(mPageMargins.mLeft)),
        static_cast<int>(mPicRect.mY + float(mPageMargins.mTop)),
        static_cast<int>(w - float(mPageMargins.mLeft) - float(mPageMargins.mRight)), 0);
    // The sweep starts at 0, so nothing of the writing area is uncovered until the pause after the
    // fade-in ends.
    mSweep.SetValues(0, 0);

    mCloseButton = new XeWidgetButton(close.GetImage(), kCloseButtonId, this);
    // Puts the button's right edge on the page's right edge and its top on the page's top, which
    // is the page's top-right corner.
    mCloseButton->Resize(static_cast<int>(mPicRect.mX + w - float(close.GetCelWidth())),
                         static_cast<int>(mPicRect.mY), close.GetCelWidth(), close.GetCelHeight());
    // Stays hidden until the first Update, in state kBuilt, shows it and fades it in.
    mCloseButton->SetVisible(false);
    AddChild(mCloseButton);

    if (mGobj)
    {
        int stage = 0;
        // A "LoadStage" value in the level configuration wins over the profile's "CurrentStage",
        // which defaults to 0. Without a level host, mStage keeps its default of 0.
        if (XeXmlData::get_int(mGobj->LevelConfig(), "LoadStage", stage) != XeXmlData::kRead)
            stage = XeLevelProfile(*mGobj).GetInt("CurrentStage", 0);
        mStage = stage;
    }
    mLevel = level ? static_cast<int>(level->mPstate.mCurLevel) : 0;
    // BuildTexts reads both mStage and mLevel, so it must come after they are set.
    BuildTexts();

    // The sound plays only when an instance could be created. A failed instance is silently
    // skipped, unlike the missing sound that throws above.
    if (FrameworkX::SoundInstance* instance = services.BoxCreateInstance(sound))
        instance->Play(false, true);
}

VuJournalWidget::~VuJournalWidget()
{
    // Releases the children, the close button among them, and then the particle system.
    RemoveAllChildren(true, false);
    DeleteParticleSystem(mParticles);
}

VuJournalWidget* VuJournalWidget::Open(XeLevelPlayData* level)
{
    // Throws before the cursor or the level is touched.
    if (!level || !level->mGobj)
        throw std::runtime_error("AddJournalWidget(): no level");
    level->mGobj->LevelApp().ChangeCursor(FrameworkX::CURSOR_POINTER);
    auto* journal = new VuJournalWidget(level->mGobj, level, kPicture, kCloseImage, kFont);
    // Covers the whole level, so the shade fill in Draw darkens all of it.
    journal->Resize(0, 0, level->mWidth, level->mHeight);
    level->AddChild(journal);
    journal->Invalidate();
    return journal;
}

void VuJournalWidget::BuildTexts()
{
    char id[64];
    // For example, stage 2 and level 3 give "MV_JE_STG2_LV3". Negative values are printed with
    // their sign.
    std::snprintf(id, sizeof id, "MV_JE_STG%d_LV%d", mStage, mLevel);
    mEntry = BoxServices(mGobj).BoxString(id);

    // Only the stages the table has: a stage index past its end (a hand-made
    // configuration or profile) must not read beyond it.
    int n = mLevel + 1;
    if (mGobj)
    {
        const auto& stages = mGobj->LevelData().Stages();
        const int known = std::clamp(mStage, 0, static_cast<int>(stages.size()));
        // Adds the location counts of every stage before the current one. Null stage entries count
        // as zero locations.
        for (int s = 0; s < known; ++s)
            if (stages[size_t(s)])
                n += static_cast<int>(stages[size_t(s)]->mLocations.size());
    }
    // For example, level 3 with 4 and 5 locations in stages 0 and 1 gives n = 3 + 1 + 4 + 5 = 13,
    // and so "MV_IMG_CMN_SCENE13". The %2.2d format pads a single digit, so n = 7 gives "SCENE07".
    std::snprintf(id, sizeof id, "MV_IMG_CMN_SCENE%2.2d", n);
    mScenePicId = id;
}

void VuJournalWidget::SetupParticleSystem()
{
    std::vector<XeParticleInitInfo> infos;
    // Called from Update when the pause ends, so the line starts emitting together with the sweep.
    if (!BoxServices(mGobj).BoxEmitterInfos(kLine, infos))
        throw std::runtime_error("VuJournalWidget::SetupParticleSystem(): Could not load emitter");
    CreateParticleSystem(infos, mParticles);
    // Restarted right after creation, so emission begins at once.
    RestartParticleSystem(mParticles);
}

// --- Widget ---------------------------------------------------------------------------

void VuJournalWidget::Update()
{
    Widget::Update();
    switch (mState)
    {
    // This state lasts a single update. The first Update starts the page, shade and button fades,
    // all over kFadeInUpdates.
    case kBuilt:
        mState = kFadingIn;
        mTimer = kFadeInUpdates;
        XeStartLinear(mPicAlpha, 0, 255, kFadeInUpdates);
        XeStartLinear(mShade, 0, kShadeMax, kFadeInUpdates);
        mCloseButton->SetVisible(true);
        mCloseButton->StartAlphaFade(0, 255, kFadeInUpdates);
        break;
    case kFadingIn:
        // Each timed state counts down one per fixed update, so a timer set to N ends exactly N
        // updates later. That makes 30 updates of fade-in and then 5 of pause.
        if (--mTimer == 0)
        {
            mState = kPause;
            mTimer = kPauseUpdates;
        }
        break;
    case kPause:
        if (--mTimer == 0)
        {
            mState = kShown;
            // The sweep's target is the writing area's full height, the page height minus the top
            // and bottom margins. A 500-pixel page gives 500 − 105 − 154 = 241.
            const float full =
                mPicRect.mHeight - float(mPageMargins.mBottom) - float(mPageMargins.mTop);
            // Starts from 10 below the current value, −10 the first time. The text rect's height
            // is briefly negative, which Draw clamps to 0.
            XeStartLinear(mSweep, mSweep.GetVal() - 10, full, kSweepUpdates);
            SetupParticleSystem();
        }
        break;
    // ButtonClicked sets the timer to 1, so the fade-out begins on the next update. The fade-out
    // may start from any state before kClicked.
    case kClicked:
        if (--mTimer == 0)
        {
            mState = kFadingOut;
            mTimer = kFadeOutUpdates;
            // Fades from the current values, so a click during the fade-in fades out from where it
            // was, without a jump.
            XeStartLinear(mPicAlpha, mPicAlpha.GetVal(), 0, kFadeOutUpdates);
            XeStartLinear(mShade, mShade.GetVal(), 0, kFadeOutUpdates);
            mCloseButton->StartAlphaFade(255, 0, kFadeOutUpdates);
        }
        break;
    case kFadingOut:
        if (--mTimer == 0)
        {
            mState = kGone;
            // Hands the widget over for deletion later. mState kGone falls into the default branch
            // of the switch, where nothing more happens.
            FrameworkX::RemoveAndDeferDelete(this);
        }
        break;
    default:
        break;
    }
    // Steps the particle system on every fixed update, whatever the state.
    UpdateParticleSystem(mParticles, 1);
}

void VuJournalWidget::UpdateF(float pScaleFactor)
{
    for (XeAutoNumChgr* changer : {&mPicAlpha, &mShade, &mSweep})
        changer->Change(pScaleFactor);
    // The uncovered height is taken after Change has applied this frame's fraction and before
    // Update.
    mTextRect.mHeight = static_cast<int>(mSweep.GetVal());
    for (XeAutoNumChgr* changer : {&mPicAlpha, &mShade, &mSweep})
        changer->Update(pScaleFactor);
    MoveParticleSystem(mParticles, pScaleFactor);
    // Once the sweep has finished, emitter 0 stops. The empty check keeps this from running while
    // there are no emitters.
    if (!mSweep.IsChanging() && !mParticles.mEmitters.empty())
        StopParticleSystemEmission(0, mParticles, false);
}

void VuJournalWidget::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    // The shade fills the whole widget, with alpha between 0 and kShadeMax.
    g->SetColor(FrameworkX::Color(0, 0, 0, XeAlpha255(mShade.GetVal())));
    g->FillRect(0, 0, mWidth, mHeight);

    const FrameworkX::Rect page(static_cast<int>(mPicRect.mX), static_cast<int>(mPicRect.mY),
                                static_cast<int>(mPicRect.mWidth),
                                static_cast<int>(mPicRect.mHeight));
    // The page picture and the ink share this alpha, so they fade together.
    const int a = XeAlpha255(mPicAlpha.GetVal());
    {
        FrameworkX::GraphicsStateScope pageScope(g);
        g->ClipRect(page.mX, page.mY, page.mWidth, page.mHeight);
        g->SetColorizeImages(true);
        g->SetColor(FrameworkX::Color(255, 255, 255, a));
        if (FrameworkX::Image* picture = XeFindImageOrNull(mPicId))
            g->DrawImage(picture, page.mX, page.mY, picture->GetCelRect(0));

        // Only what the sweep has uncovered.
        g->ClipRect(mTextRect.mX, mTextRect.mY, mTextRect.mWidth, std::max(0, mTextRect.mHeight));
        // Stays 0 when the scene picture is missing, and the entry then starts at the top of the
        // writing area.
        int sceneHeight = 0;
        if (FrameworkX::Image* scene = XeFindImageOrNull(mScenePicId))
        {
            const FrameworkX::Rect cel = scene->GetCelRect(0);
            sceneHeight = cel.mHeight;
            // Centres the scene horizontally in the writing area: x + (area width − cel width) /
            // 2.
            g->DrawImage(scene, mTextRect.mX + (mTextRect.mWidth - cel.mWidth) / 2, mTextRect.mY,
                         cel);
        }
        if (FrameworkX::Font* font = BoxServices(mGobj).BoxFont(mFontId))
        {
            g->SetFont(font);
            g->SetColor(FrameworkX::Color(kInk.mRed, kInk.mGreen, kInk.mBlue, a));
            // The font ascent is added so the first line of the entry sits kEntryGap below the
            // scene.
            g->DrawStringWordWrapped(mEntry, mTextRect.mX,
                                     mTextRect.mY + sceneHeight + kEntryGap + font->GetAscent(),
                                     mTextRect.mWidth, -1, -1, nullptr);
        }
    }
    // Drawn after the page scope has closed, so the particles are clipped to the page only, not to
    // the swept part.
    FrameworkX::GraphicsStateScope particleScope(g);
    g->ClipRect(page.mX, page.mY, page.mWidth, page.mHeight);
    DrawParticleSystem(g, mParticles);
}

// --- ButtonListener ----------------------------------------------------------------------

void VuJournalWidget::ButtonClicked(int id)
{
    // Only the close button counts, and only once. Every click from kClicked onward is ignored.
    if (id != kCloseButtonId || mState >= kClicked)
        return;
    mState = kClicked;
    mTimer = 1;
    // Emitter 1 is stopped only when there is one and emission is not yet done.
    if (!IsParticleSystemEmissionDone(mParticles) && mParticles.mEmitters.size() > 1)
        StopParticleSystemEmission(1, mParticles, false);
    // The disabled look is copied from the normal look, so the disabled button fades out
    // unchanged.
    mCloseButton->mDisabledImage = mCloseButton->mNormalImage;
    mCloseButton->mDisabledCel = mCloseButton->mNormalCel;
    mCloseButton->SetDisabled(true);
    BoxServices(mGobj).BoxPlaySfx(kSound);
}
