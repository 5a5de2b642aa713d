/*
 * Builds, lays out, animates and draws the conversation box, and turns option clicks into actions.
 * The constructor fetches the box picture, the close picture and the font through BoxServices and
 * throws if any is missing. SetData stores a record; Layout must then size the box from it,
 * because Draw and MouseDown read the rects that Layout fills. Update counts owner updates through
 * the appearing, shown, switching, closing and gone states, while UpdateF steps the fade, the
 * click flash and the position each frame. Late actions wait in mLateActions until Finish runs
 * them, just before the box removes itself and hands itself to the deferred delete.
 */
#include "level/mv_widget_dlg.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_box_services.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "resources/xe_dsound_manager.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <stdexcept>

using FrameworkX::Color;
using FrameworkX::Rect;

namespace
{

// Colour table entries.
constexpr unsigned kTextColor = 0;
constexpr unsigned kHoverColor = 3;
constexpr unsigned kPressedColor = 4;
// Room between the speaker column and the text, and around the numbers.
constexpr int kSpeakerGap = 20;
constexpr int kNumberGap = 20;
constexpr int kOptionGap = 10;
constexpr int kSpeakerImageGap = 4;
// Every widening adds a tenth of the picture's width, at most this often.
constexpr int kMaxWidenings = 3;
// Options may widen the box only while it stays this much narrower than
// the level.
constexpr int kOptionWidthReserve = 200;

// Change runs only while a change is in progress; Update runs on every call.
void StepChanger(XeAutoNumChgr& changer, float dt)
{
    if (changer.IsChanging())
        changer.Change(dt);
    changer.Update(dt);
}

// The value's leading decimal integer, as atoi reads it, but held to the
// int range instead of overflowing.
int LeadingInt(const std::string& text)
{
    size_t i = 0;
    // Leading whitespace is skipped, as atoi does.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // At most one sign is read.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL + INT_MAX);
    if (negative)
        value = -value;
    // Text with no leading digits gives 0, and so does an empty string.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// "%2d." pads to two characters, so 3 gives " 3." and 12 gives "12.". The 16 bytes hold any int
// plus the dot.
std::string NumberLabel(int n)
{
    char label[16];
    std::snprintf(label, sizeof label, "%2d.", n);
    return label;
}

// BoxImage gives null for an unknown or unloaded id. This turns that null into an exception naming
// the id, so the constructor fails instead of holding a null picture.
FrameworkX::Image* NeedImage(XeBoxServices& services, const std::string& id)
{
    FrameworkX::Image* image = services.BoxImage(id);
    if (!image)
        throw std::runtime_error("MvWidgetDlg: picture " + id + " is not loaded");
    return image;
}

} // namespace

MvWidgetDlg::MvWidgetDlg(XeLevelHost* gobj, XeLevelPlayData* level, MorvessaObject* object,
                         const std::string& boxImageId, const std::string& closeImageId,
                         const std::string& fontId, const FrameworkX::Margins& margins,
                         bool closeButton)
    : mGobj(gobj), mPdata(level), mObject(object), mHasCloseButton(closeButton), mMargins(margins)
{
    // The box covers a part of the level only.
    mTranslucent = true;
    // The box starts appearing. mTimer counts mFadeTime owner updates in Update, while mAlpha goes
    // from 0 to 1 over the same count in UpdateF.
    mState = kAppearing;
    mTimer = mFadeTime;
    mAlpha.SetupChange(0.0f, 1.0f, mFadeTime, XE_ANCM_LINEAR);

    XeBoxServices& services = BoxServices(mGobj);
    mBgImage = XeImageWrap(NeedImage(services, boxImageId));
    mFont = services.BoxFont(fontId);
    if (!mFont)
        throw std::runtime_error("MvWidgetDlg: font " + fontId + " is not loaded");
    FrameworkX::Image* closeImage = NeedImage(services, closeImageId);

    // The button is always created and added, even when hidden, so SetData can show it later for a
    // dialog without options.
    mCloseButton = new XeWidgetButton(closeImage, kCloseButtonId, this);
    XeImageWrap close(closeImage);
    mCloseWidth = close.GetCelWidth();
    mCloseHeight = close.GetCelHeight();
    if (mHasCloseButton)
        mCloseButton->StartAlphaFade(0, 255, mFadeTime);
    else
    {
        mCloseButton->SetVisible(false);
        mCloseButton->SetDisabled(true);
    }
    AddChild(mCloseButton);

    // The size starts as the picture's cel; Layout replaces it.
    mWidth = mBgImage.GetCelWidth();
    mHeight = mBgImage.GetCelHeight();
}

MvWidgetDlg::~MvWidgetDlg()
{
    // A voice-over still playing after an Exit ends with the box.
    ReleaseVoice();
    // Only sounds that StartVoice loaded itself are listed here. Sounds that were found already
    // loaded are left alone.
    for (int id : mLoadedVoices)
        BoxServices(mGobj).BoxFreeSound(id);
    if (mCloseButton)
    {
        // The button is taken out of the child list before it is deleted.
        RemoveChild(mCloseButton);
        delete mCloseButton;
    }
}

void MvWidgetDlg::SetData(const MvDialogData& data)
{
    mData = data;
    // For example, "Guard" becomes "Guard:". Layout and Draw measure and draw the name with the
    // colon.
    if (!mData.mSpeakerName.empty())
        mData.mSpeakerName += ":";
    // Without an option only the close button can end the conversation (an
    // unknown dialog id gives an empty one): it is shown whatever the opener
    // asked.
    if (mData.mOptions.empty())
    {
        BoxServices(mGobj).BoxLog("MvWidgetDlg :: SetData(): the conversation has no option; its "
                                  "close button is shown\n");
        // A box already closing keeps its button hidden, since StartClosing has disabled it and
        // started its fade-out.
        if (!mHasCloseButton && mState < kClosing)
        {
            mHasCloseButton = true;
            mCloseButton->SetVisible(true);
            mCloseButton->SetDisabled(false);
            mCloseButton->StartAlphaFade(0, 255, mFadeTime);
        }
    }
}

void MvWidgetDlg::Layout()
{
    XeBoxServices& services = BoxServices(mGobj);
    const int left = mMargins.mLeft;
    const int right = mMargins.mRight;
    const int top = mMargins.mTop;
    const int bottom = mMargins.mBottom;
    const int picture = mBgImage.GetCelWidth();
    // Layout reserves the close button's width in the text row only when the button is shown.
    const int close = mHasCloseButton ? mCloseWidth : 0;

    mOptionRects.clear();
    mStretched = false;
    // Each dialog starts again from the picture, so a shorter one after a
    // switch does not keep the taller box.
    mHeight = mBgImage.GetCelHeight();
    int width = picture;

    // The speaker column is as wide as the name or the speaker picture, whichever is wider. A
    // picture that is not loaded is only logged and takes no room.
    int speaker = mData.mSpeakerName.empty() ? 0 : mFont->StringWidth(mData.mSpeakerName);
    FrameworkX::Image* face = nullptr;
    if (!mData.mSpeakerImg.empty())
    {
        face = services.BoxImage(mData.mSpeakerImg);
        if (!face)
            services.BoxLog("MvWidgetDlg :: Layout(): speaker picture " + mData.mSpeakerImg +
                            " is not loaded\n");
        else
            speaker = std::max(speaker, face->GetCelWidth());
    }
    const int gap = speaker >= 1 ? kSpeakerGap : 0;

    const int single = mFont->StringWidth(mData.mText);
    // The text should fit in two lines. While it does not, the box widens by a tenth of the
    // picture, at most kMaxWidenings times. For example, with picture 400, close 30, gap 20,
    // speaker 60 and margins 20+20, the room is 250. A text 600 wide needs two widenings: 440
    // gives room 290, which is too little, and 480 gives room 330, which is enough.
    for (int i = 0; i < kMaxWidenings; ++i)
    {
        const int available = width - close - gap - speaker - left - right;
        if (single <= 2 * available)
            break;
        width += static_cast<int>(picture / 10.0);
        mStretched = true;
    }
    // The text column is the one-line width when that fits, or else all the room left. Draw then
    // wraps the text within it.
    int text = std::min(single, width - close - gap - speaker - left - right);

    int numberColumn = kNumberGap;
    if (!mData.mOptions.empty())
    {
        const int number =
            mFont->StringWidth(NumberLabel(static_cast<int>(mData.mOptions.size()) - 1));
        numberColumn = number + kNumberGap;
        int widest = 0;
        for (const MvDialogOption& option : mData.mOptions)
            widest = std::max(widest, mFont->StringWidth(option.mText));
        // When the widest option does not fit beside the number column, the box grows to hold it
        // exactly. This happens only while the box stays kOptionWidthReserve narrower than the
        // widget: on a widget 1024 wide, needed must stay below 824.
        if (widest > width - left - right - numberColumn)
        {
            const int needed = left + right + numberColumn + widest;
            if (needed < WidgetContainer::mWidth - kOptionWidthReserve)
            {
                width = needed;
                text = width - close - left - right - gap - speaker;
                mStretched = true;
            }
        }
    }

    // This Graphics only measures wrapped heights; nothing is drawn with it.
    FrameworkX::Graphics measure;
    measure.SetFont(mFont);
    // The header is as tall as the name line plus the picture and its gap, or as the wrapped text,
    // whichever is taller.
    int header = 0;
    if (!mData.mSpeakerName.empty())
        header = mFont->GetHeight();
    if (face)
        header += XeImageWrap(face).GetCelHeight() + kSpeakerImageGap;
    if (!mData.mText.empty())
        header = std::max(header, measure.GetWordWrappedHeight(text, mData.mText, -1, nullptr));

    // The options wrap within the room right of the number column.
    const int optionWidth = width - left - right - numberColumn;
    int block = 0;
    for (const MvDialogOption& option : mData.mOptions)
    {
        const int height = measure.GetWordWrappedHeight(optionWidth, option.mText, -1, nullptr);
        // Option rects are first placed relative to the top of the option block; the loop below
        // moves them into box coordinates.
        mOptionRects.emplace_back(left + numberColumn, block, optionWidth, height);
        block += height;
    }
    block += kOptionGap;

    mNumberX = numberColumn;
    // The box only grows from the picture height set above; it never shrinks below it.
    if (top + bottom + block + header > mHeight)
    {
        mHeight = top + bottom + block + header;
        mStretched = true;
    }
    mWidth = width;

    // The box is centred across the widget, with its bottom kBottomGap above the widget's bottom.
    // For a 1024x768 widget and a 480x300 box, x is 272 and y is 388. The close button sits at the
    // box's top-right corner.
    const float x = static_cast<float>(WidgetContainer::mWidth - mWidth) * 0.5f;
    const float y = static_cast<float>(WidgetContainer::mHeight - mHeight - kBottomGap);
    mPos.SetCurrentPosition(XeVector2d(x, y));
    mCloseButton->Resize(static_cast<int>(x + static_cast<float>(mWidth - mCloseWidth)),
                         static_cast<int>(y), mCloseWidth, mCloseHeight);

    // The text, speaker and option rects use the rounded box corner.
    const int boxX = static_cast<int>(x + 0.5f);
    const int boxY = static_cast<int>(y + 0.5f);
    mSpeakerRect = Rect(boxX + left, boxY + top, speaker, header);
    mTextRect = Rect(boxX + left + speaker + gap, boxY + top, text, header);
    for (Rect& rect : mOptionRects)
    {
        rect.mX += boxX;
        rect.mY += boxY + top + header + kOptionGap;
    }
    mNumberX += boxX;
}

// The fade starts from the current alpha, so a close during appearing does not jump to opaque.
// Giving the button its normal cel as the disabled cel keeps its look unchanged while it fades.
void MvWidgetDlg::StartClosing()
{
    mTimer = mFadeTime;
    mState = kClosing;
    mAlpha.SetupChange(mAlpha.GetVal(), 0.0f, mFadeTime, XE_ANCM_LINEAR);
    mCloseButton->StartAlphaFade(255, 0, mFadeTime);
    mCloseButton->mDisabledCel = mCloseButton->mNormalCel;
    mCloseButton->SetDisabled(true);
}

void MvWidgetDlg::ButtonClicked(int id)
{
    if (id == kCloseButtonId)
        StartClosing();
}

void MvWidgetDlg::Update()
{
    // The base class update runs before the state step.
    Widget::Update();
    switch (mState)
    {
    case kAppearing:
        if (--mTimer <= 0)
            mState = kShown;
        break;
    case kShown:
        // The voice-over starts on the first shown update, so it only begins once the box has
        // appeared. Switching clears mVoiceStarted so that each dialog's voice starts.
        if (!mVoiceStarted)
        {
            mVoiceStarted = true;
            StartVoice();
        }
        break;
    case kSwitching:
        // After kSwitchUpdates updates the next record replaces the current one. Layout is run
        // again, and clicks are accepted again, because mOptionChosen stays true from the click
        // until this point.
        if (--mTimer <= 0)
        {
            SetData(mNextData);
            Layout();
            mOptionChosen = false;
            mVoiceStarted = false;
            mState = kShown;
        }
        break;
    case kClosing:
        if (--mTimer <= 0)
        {
            // Finish removes the box, so nothing after this touches it.
            mState = kGone;
            Finish();
        }
        break;
    default:
        break;
    }
}

void MvWidgetDlg::UpdateF(float frac)
{
    StepChanger(mAlpha, frac);
    StepChanger(mClickFlash, frac);
    mPos.Move(frac);
    mPos.Update(frac);
    // The box is redrawn every frame while it animates.
    Invalidate();
}

void MvWidgetDlg::Finish()
{
    if (mLatePending)
        RunLateActions();
    FrameworkX::RemoveAndDeferDelete(this);
}

void MvWidgetDlg::StartVoice()
{
    // Any earlier voice is stopped first, so a new dialog never overlaps the previous one.
    ReleaseVoice();
    if (mData.mVoiceOverId.empty())
        return;
    XeBoxServices& services = BoxServices(mGobj);
    int id = services.BoxFindSound(mData.mVoiceOverId);
    // A sound that is not loaded yet is loaded here and recorded, so the destructor frees it.
    if (id < 0)
    {
        id = services.BoxLoadSound(mData.mVoiceOverId);
        if (id >= 0)
            mLoadedVoices.push_back(id);
    }
    if (id < 0)
    {
        // A missing voice file leaves the conversation silent.
        services.BoxLog("MvWidgetDlg :: Update(): no voice-over " + mData.mVoiceOverId + "\n");
        return;
    }
    mVoice = services.BoxCreateInstance(id);
    // A null instance leaves the conversation silent.
    if (mVoice)
        mVoice->Play(false, false);
}

void MvWidgetDlg::ReleaseVoice()
{
    if (!mVoice)
        return;
    mVoice->Stop();
    mVoice->Discard();
    // Clearing the pointer makes later calls do nothing, such as the one in the destructor after a
    // click.
    mVoice = nullptr;
}

MvGameObject* MvWidgetDlg::GameObject() const
{
    return ObjectInLevel() ? dynamic_cast<MvGameObject*>(mObject) : nullptr;
}

bool MvWidgetDlg::ObjectInLevel() const
{
    // The object is looked for, never looked at: a carried object that was
    // used up while the box was open has been deleted.
    if (!mObject || !mPdata)
        return mObject != nullptr;
    // The object is matched by pointer against the level's list; a null mPdata above makes a
    // non-null object count as present.
    const auto& objects = mPdata->mLevelObjs;
    return std::find(objects.begin(), objects.end(), mObject) != objects.end();
}

void MvWidgetDlg::MouseDown(int x, int y, int clickCount)
{
    // Once closing, an option could only bring back a box that is fading
    // out with its close button gone.
    if (mOptionChosen || clickCount != 1 || mState >= kClosing)
        return;
    // The first option rect containing the point is chosen.
    int chosen = -1;
    for (size_t i = 0; i < mOptionRects.size(); ++i)
        if (mOptionRects[i].Contains(x, y))
        {
            chosen = static_cast<int>(i);
            break;
        }
    // This index check stops a mismatch between rects and options from reaching RunOptionActions.
    if (chosen < 0 || static_cast<size_t>(chosen) >= mData.mOptions.size())
        return;
    mOptionChosen = true;
    mChosenOption = chosen;
    // The flash runs from 100 to 0 over kFlashUpdates frames. While it runs, Draw shows the
    // hovered option in the pressed colour.
    mClickFlash.SetupChange(100.0f, 0.0f, kFlashUpdates, XE_ANCM_LINEAR);
    if (mVoiceStarted)
        ReleaseVoice();
    RunOptionActions();
}

void MvWidgetDlg::RunOptionActions()
{
    // A copy: a script called below may change what the box holds.
    const std::vector<std::pair<std::string, std::string>> actions =
        mData.mOptions[static_cast<size_t>(mChosenOption)].mActions;
    for (const auto& [key, value] : actions)
    {
        // The object is looked up again for each action, because an earlier script call may have
        // removed it from the level.
        MvGameObject* object = GameObject();
        // Exit only starts the fade, so the actions listed after it still run.
        if (key == "Exit")
            StartClosing();
        else if (key == "SetGlobalBoolFlagNow")
        {
            if (mPdata)
                mPdata->mCsData.SetVal(value, true);
        }
        else if (key == "SetGlobalBoolFlagLate" || key == "SetObjBoolFlagLate" ||
                 key == "ExecuteObjLuaFuncLate")
        {
            mLateActions.emplace_back(key, value);
            mLatePending = true;
        }
        else if (key == "SetObjBoolFlagNow")
        {
            if (object)
                object->mCsData.SetVal(value, true);
        }
        else if (key == "ExecuteObjLuaFuncNow")
        {
            if (object)
                object->CallScriptFunction(value);
        }
        else if (key == "LoadNextDialog")
        {
            // mNextData is filled only for a known id. An unknown id leaves the box on the current
            // dialog, and mOptionChosen stays true.
            if (BoxServices(mGobj).BoxDialog(value, mNextData))
            {
                mTimer = kSwitchUpdates;
                mState = kSwitching;
            }
        }
        else if (object)
            object->mCsData.SetVal(key, LeadingInt(value));
    }
}

void MvWidgetDlg::RunLateActions()
{
    // The late actions run once, in queue order, when Finish is called after the fade-out.
    const std::vector<std::pair<std::string, std::string>> actions = mLateActions;
    for (const auto& [key, value] : actions)
    {
        MvGameObject* object = GameObject();
        if (key == "SetGlobalBoolFlagLate")
        {
            if (mPdata)
                mPdata->mCsData.SetVal(value, true);
        }
        else if (key == "SetObjBoolFlagLate")
        {
            if (object)
                object->mCsData.SetVal(value, true);
        }
        else if (key == "ExecuteObjLuaFuncLate")
        {
            if (object)
                object->CallScriptFunction(value);
        }
    }
}

void MvWidgetDlg::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    XeBoxServices& services = BoxServices(mGobj);
    // The 0..1 fade becomes 0..255; the clamp keeps overshoot within range.
    const int alpha = std::clamp(static_cast<int>(mAlpha.GetVal() * 255.0f), 0, 255);
    const Color white(255, 255, 255, alpha);
    g->SetColorizeImages(true);
    g->SetColor(white);

    const XeVector2d pos = mPos.GetPos();
    FrameworkX::Image* box = mBgImage.GetImage();
    const Rect cel = mBgImage.GetCelRect(0);
    // A stretched box draws cel 0 as a nine-slice over mWidth by mHeight. Otherwise the picture is
    // drawn at its own size.
    if (mStretched)
        g->DrawNineSlice(
            Rect(static_cast<int>(pos.x + 0.5f), static_cast<int>(pos.y + 0.5f), mWidth, mHeight),
            cel, box);
    else
        g->DrawImage(box, static_cast<int>(pos.x), static_cast<int>(pos.y), cel);

    // Table colours take the box's fade alpha, so the text fades with the box.
    auto atAlpha = [alpha](Color color)
    {
        color.mAlpha = alpha;
        return color;
    };
    const Color textColor = atAlpha(services.BoxColor(kTextColor));
    g->SetFont(mFont);
    g->SetColor(textColor);
    const int ascent = mFont->GetAscent();

    // The speaker column draws the name and then, below it, the picture centred in the column and
    // drawn in white.
    int columnY = mSpeakerRect.mY;
    if (!mData.mSpeakerName.empty())
    {
        g->DrawStringWordWrapped(mData.mSpeakerName, mSpeakerRect.mX, columnY + ascent,
                                 mSpeakerRect.mWidth, -1, 0, nullptr);
        columnY += mFont->GetHeight();
    }
    if (!mData.mSpeakerImg.empty())
        if (FrameworkX::Image* face = services.BoxImage(mData.mSpeakerImg))
        {
            const XeImageWrap wrap(face);
            g->SetColor(white);
            g->DrawImage(face, mSpeakerRect.mX + (mSpeakerRect.mWidth - wrap.GetCelWidth()) / 2,
                         columnY + kSpeakerImageGap, wrap.GetCelRect(0));
            g->SetColor(textColor);
        }
    if (!mData.mText.empty())
        g->DrawStringWordWrapped(mData.mText, mTextRect.mX, mTextRect.mY + ascent, mTextRect.mWidth,
                                 -1, -1, nullptr);

    // The mouse as the application last saw it, in this widget's coordinates.
    bool haveMouse = false;
    int mouseX = 0;
    int mouseY = 0;
    // Without a manager there is no mouse position, so no option shows hover.
    if (mManager)
    {
        const FrameworkX::Point at = GetScreenPos();
        mouseX = mManager->mLastMouseX - at.mX;
        mouseY = mManager->mLastMouseY - at.mY;
        haveMouse = true;
    }
    const size_t count = std::min(mOptionRects.size(), mData.mOptions.size());
    for (size_t i = 0; i < count; ++i)
    {
        const Rect& rect = mOptionRects[i];
        const std::string& optionText = mData.mOptions[i].mText;
        const bool hovered = haveMouse && rect.Contains(mouseX, mouseY);
        Color color = textColor;
        if (hovered)
        {
            // A hovered option turns dark while the flash runs or once the box is switching or
            // closing.
            const bool dark = mState > kShown || mClickFlash.IsChanging();
            color = atAlpha(services.BoxColor(dark ? kPressedColor : kHoverColor));
        }
        g->SetColor(color);
        // Labels count from 1, so the first option reads " 1.".
        g->DrawString(NumberLabel(static_cast<int>(i) + 1), mNumberX, rect.mY + ascent);
        g->DrawStringWordWrapped(optionText, rect.mX, rect.mY + ascent, rect.mWidth, -1, -1,
                                 nullptr);
        if (hovered)
        {
            FrameworkX::GraphicsStateScope glow(g);
            g->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
            // A second, additive pass at grey 80 makes the hovered option glow. Its alpha is
            // 100/255 of the box alpha: 100 when the box is opaque.
            g->SetColor(Color(80, 80, 80, alpha * 100 / 255));
            g->DrawStringWordWrapped(optionText, rect.mX, rect.mY + ascent, rect.mWidth, -1, -1,
                                     nullptr);
        }
    }
}
