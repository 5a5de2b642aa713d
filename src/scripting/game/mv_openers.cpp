// The openers and the other free functions of the game's scripts. Each
// checks what a script may have passed as nil before it touches anything,
// so a bad call ends as a script error with nothing half made.

#include "scripting/game/mv_openers.h"

#include "app/engine/xe_gobj.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_book_data.h"
#include "level/mv_frame_widget.h"
#include "level/mv_info_overlay.h"
#include "level/mv_show_widget.h"
#include "level/mv_widget_dlg.h"
#include "level/xe_game_object.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "graphics/xe_memory_image.h"
#include "resources/xe_resource_manager.h"
#include "screens/mv_book_widget.h"
#include "screens/mv_cut_scene.h"
#include "screens/vu_journal_widget.h"
#include "widgets/xe_engine_dialogs.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_particle_tav.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace
{

// A level that can reach its application: a script's nil, or a level
// built without services, has none.
XeLevelHost& LevelServices(XeLevelPlayData* level, const char* function)
{
    // Both checks come first, so a nil level from a script, or a level whose mGobj is null,
    // throws; for example, LevelServices(nullptr, "AddVideoWidget") throws "AddVideoWidget(): no
    // level".
    if (!level || !level->mGobj)
        throw std::runtime_error(std::string(function) + "(): no level");
    return *level->mGobj;
}

// Turns a nil argument into a script error that names the function and the missing thing, so
// Required(nullptr, "MakeOkDlg", "application") throws "MakeOkDlg(): no application"; otherwise it
// returns the object as a reference.
template <class T> T& Required(T* object, const char* function, const char* what)
{
    if (!object)
        throw std::runtime_error(std::string(function) + "(): no " + what);
    return *object;
}

// The widget covers the level: it is found under the mouse before the
// level's own objects.
void CoverLevel(FrameworkX::Widget& widget, XeLevelPlayData& level)
{
    // The widget is placed at the level's origin and sized to the level's full mWidth by mHeight,
    // so it spans the whole level area.
    widget.Resize(0, 0, level.mWidth, level.mHeight);
}

// Builds one opaque colour from three custom ints: for part "s" and n 2 it reads "Red_s_2",
// "Green_s_2" and "Blue_s_2", converts each to float unchanged and fixes alpha at 255.
XeParticleInitInfo::ColorF ColorFromData(const MvCustomData& data, const char* part, int n)
{
    const std::string suffix = std::string("_") + part + "_" + std::to_string(n);
    return {float(data.GetInt("Red" + suffix)), float(data.GetInt("Green" + suffix)),
            float(data.GetInt("Blue" + suffix)), 255.0f};
}

// The fade of a movie over a level, in updates.
constexpr int kLevelMovieFade = 30;

} // namespace

// The script forms: the application object is the level host.
XeThreeWayDialog* MakeOkDlg(XeGobj* app, const std::string& header, const std::string& body,
                            int dialogId, FrameworkX::DialogListener* listener)
{
    // The checked XeGobj binds to XeLevelHost&, so the next call resolves to the host overload
    // instead of calling this function again.
    XeLevelHost& host = Required(app, "MakeOkDlg", "application");
    return MakeOkDlg(host, header, body, dialogId, listener);
}

XeThreeWayDialog* MakeYesNoDlg(XeGobj* app, const std::string& header, const std::string& body,
                               int dialogId, FrameworkX::DialogListener* listener)
{
    XeLevelHost& host = Required(app, "MakeYesNoDlg", "application");
    return MakeYesNoDlg(host, header, body, dialogId, listener);
}

void MakeInfoDlg(XeGobj* app, const std::string& header, const std::string& body)
{
    XeLevelHost& host = Required(app, "MakeInfoDlg", "application");
    // Id 0 and a null listener leave the answer to the application, and the dialog pointer that
    // MakeOkDlg returns is dropped.
    MakeOkDlg(host, header, body, 0, nullptr);
}

XeEntryDialog* MakeEntryDlg(XeGobj* app, const std::string& header, int dialogId,
                            FrameworkX::DialogListener* listener, const std::string& entryText,
                            bool backdrop, int backdropUpdates)
{
    XeLevelHost& host = Required(app, "MakeEntryDlg", "application");
    return MakeEntryDlg(host, header, dialogId, listener, entryText, backdrop, backdropUpdates);
}

void AddInfoOverlayWidget(XeLevelPlayData* level, const std::string& key, const std::string& textId,
                          const std::string& soundId)
{
    XeLevelHost& services = LevelServices(level, "AddInfoOverlayWidget");
    // Looked up first so that a missing one leaves nothing behind.
    const XeImageWrap emblem("MV_IMG_CMN_InfoOverlayMorvessa");
    const XeImageWrap strip("MV_IMG_CMN_InfoOverlayTextStrip");
    services.LevelApp().ChangeCursor(FrameworkX::CURSOR_POINTER);
    // The unique_ptr owns the overlay while it is sized and started, so if either step throws, the
    // overlay is deleted before the level has seen it.
    auto overlay = std::make_unique<MvInfoOverlayWidget>(
        &services, level, "MV_IMG_CMN_InfoOverlay", "MV_IMG_CMN_InfoOverlayTextStrip",
        "MV_IMG_CMN_InfoOverlayMorvessa", "MV_FONT_LINE_INFO_TEXT", XeVector2d(0.0f, 560.0f),
        XeVector2d(50.0f, 20.0f), textId, soundId, key);
    CoverLevel(*overlay, *level);
    overlay->Start();
    // Ownership passes to the level here: the pointer is released first and then handed to
    // AddChild.
    MvInfoOverlayWidget* added = overlay.release();
    level->AddChild(added);
    // The overlay is marked for redraw only after it is started and has become a child of the
    // level.
    added->Invalidate();
}

void AddVideoWidget(XeLevelPlayData* level, const std::string& movieId)
{
    // This check runs first, so a nil level throws before the cursor changes or the scene is made.
    XeLevelHost& services = LevelServices(level, "AddVideoWidget");
    FrameworkX::LumoAppBase& app = services.LevelApp();
    app.ChangeCursor(FrameworkX::CURSOR_POINTER);
    auto scene = std::make_unique<MvCutScene>(&services, true);
    CoverLevel(*scene, *level);
    MvCutScene* added = scene.release();
    // The scene joins the level before StartMovie runs. The path is the MvMoviesDir property, a
    // backslash and the property named by movieId, so "movies" and "intro.ogv" give
    // movies\intro.ogv.
    level->AddChild(added);
    // An unknown id names no file: the scene logs that and ends at once.
    added->StartMovie(kLevelMovieFade, app.GetPropertyText("MvMoviesDir") + "\\" +
                                           app.GetPropertyText(movieId));
}

void MakeFrameWidget(XeLevelPlayData* level, MorvessaObject* object, int fadeInTime,
                     int fadeOutTime, int x, int y)
{
    // These two calls are made only for their checks: the level, with its mGobj, and the object
    // must exist before Open is reached.
    LevelServices(level, "MakeFrameWidget");
    Required(object, "MakeFrameWidget", "object");
    MvFrameWidget::Open(level, object, fadeInTime, fadeOutTime, x, y);
}

void AddShowWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key)
{
    LevelServices(level, "AddShowWidget");
    Required(object, "AddShowWidget", "object");
    MvShowWidget::Open(level, object, key);
}

void AddDialogWidget(XeLevelPlayData* level, MvGameObject* object, const MvDialogData& dialog,
                     bool closable)
{
    XeLevelHost& services = LevelServices(level, "AddDialogWidget");
    Required(object, "AddDialogWidget", "object");
    services.LevelApp().ChangeCursor(FrameworkX::CURSOR_POINTER);
    auto box = std::make_unique<MvWidgetDlg>(&services, level, object, "MV_IMG_CMN_dialogbox",
                                             "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE", "MV_FONT_DLG_TXT",
                                             FrameworkX::Margins{30, 30, 30, 30}, closable);
    CoverLevel(*box, *level);
    // The level receives the box while the unique_ptr still owns it, so a failing SetData or
    // Layout can remove it from the level and let the unique_ptr delete it.
    MvWidgetDlg* added = box.get();
    level->AddChild(added);
    try
    {
        // Layout runs after SetData so that it lays out the conversation that was just set.
        added->SetData(dialog);
        added->Layout();
    }
    catch (...)
    {
        // A box without its conversation would stay over the level.
        level->RemoveChild(added);
        throw;
    }
    // The level becomes the box's sole owner only after both steps have succeeded.
    box.release();
    added->Invalidate();
}

void AddDialogWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& dialogId,
                     bool closable)
{
    XeLevelHost& services = LevelServices(level, "AddDialogWidget");
    MvDialogData dialog;
    // GetDialog fills the default-made record and its result is not checked, so an unknown id
    // reaches the box as that empty record.
    services.LevelData().GetDialog(dialogId, dialog);
    // The record overload repeats the level check and also performs the object check.
    AddDialogWidget(level, object, dialog, closable);
}

void AddBookWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key,
                   const std::string& bookName, const std::string& fontId)
{
    LevelServices(level, "AddBookWidget");
    Required(object, "AddBookWidget", "object");
    MvBookWidget::OpenBook(level, object, key, bookName, fontId);
}

void AddBookWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key,
                   const MvBookPages& pages, const std::string& fontId)
{
    LevelServices(level, "AddBookWidget");
    Required(object, "AddBookWidget", "object");
    MvBookWidget::OpenBook(level, object, key, pages, fontId);
}

void AddInfoWidget(XeLevelPlayData* level, MvGameObject* object, const std::string& key,
                   const std::string& bookName, const std::string& fontId)
{
    LevelServices(level, "AddInfoWidget");
    Required(object, "AddInfoWidget", "object");
    MvBookWidget::OpenInfo(level, object, key, bookName, fontId);
}

void AddJournalWidget(XeLevelPlayData* level, XeGobj* app)
{
    LevelServices(level, "AddJournalWidget");
    // The application object is only checked here; Open takes the level alone.
    Required(app, "AddJournalWidget", "application object");
    VuJournalWidget::Open(level);
}

void ChangeParticleSystemColor(XeLevelPlayData* level, MvGameObject* object,
                               const std::string& emitterId, int n)
{
    const char* const fn = "ChangeParticleSystemColor";
    XeLevelHost& services = LevelServices(level, fn);
    MvGameObject& obj = Required(object, fn, "object");

    std::vector<XeParticleInitInfo> infos;
    // The lookup runs before mPsysId is touched, so an unknown emitterId throws and leaves the
    // object unchanged.
    if (!services.LevelData().FindEmitterInfos(emitterId, infos))
        throw std::runtime_error(
            "MvGameObject::SetupParticleSystem(): Could not find emitter info for Id " + emitterId);
    obj.mPsysId = emitterId;
    // Only the first emitter is recoloured; with an empty list nothing is recoloured, but the
    // system is still rebuilt from that empty list.
    if (!infos.empty())
    {
        XeParticleInitInfo& first = infos.front();
        first.mStartColor = ColorFromData(obj.mCsData, "s", n);
        first.mMidColor = ColorFromData(obj.mCsData, "m", n);
        first.mEndColor = ColorFromData(obj.mCsData, "e", n);
    }
    // Rebuilds the object's mPsys from the infos, with the new colours held in the first one.
    CreateParticleSystem(infos, obj.mPsys);
}

// The checked application object passes its profile manager to the overload that takes the
// manager.
bool GetCurrentProfileDataBool(XeGobj* gobj, const std::string& key)
{
    return GetCurrentProfileDataBool(
        Required(gobj, "GetCurrentProfileDataBool", "application object").mProfileManager, key);
}

void SetCurrentProfileData(XeGobj* gobj, const std::string& key, const std::string& value)
{
    // A nil application object throws; otherwise the write goes through that object's profile
    // manager.
    SetCurrentProfileData(
        Required(gobj, "SetCurrentProfileData", "application object").mProfileManager, key, value);
}
