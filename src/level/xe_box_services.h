#pragma once
// What the level's boxes and effects (the info boxes, the help box, the info
// line) need of the application: pictures and fonts by resource id, emitter
// descriptions, texts and colours of the data tables, sound effects, the
// voice-overs they load and free themselves, the log and the screen size.
//
// The running game serves them from the level services of the application
// object the box was given; a test selects services of its own for the whole
// process instead.

#include "graphics/xe_color.h"
#include "widgets/xe_particle_init_info.h"

#include <string>
#include <vector>

class MvDialogData;
class XeLevelHost;

namespace FrameworkX
{
class Font;
class Image;
class SoundInstance;
} // namespace FrameworkX

class XeBoxServices
{
public:
    virtual ~XeBoxServices() = default;

    // Null when the id is unknown or not loaded.
    virtual FrameworkX::Image* BoxImage(const std::string& id) = 0;
    virtual FrameworkX::Font* BoxFont(const std::string& id) = 0;
    // Replaces out with the descriptions; false, out untouched, for an
    // unknown id.
    virtual bool BoxEmitterInfos(const std::string& id, std::vector<XeParticleInitInfo>& out) = 0;
    virtual std::string BoxString(const std::string& id) = 0;
    // An entry of the colour table; white past its end.
    virtual FrameworkX::Color BoxColor(unsigned index) = 0;
    // Plays once and releases itself; an unknown id plays nothing.
    virtual void BoxPlaySfx(const std::string& id) = 0;
    // The sound id of a loaded resource, -1 when it is not loaded.
    virtual int BoxFindSound(const std::string& id) = 0;
    // Loads the resource's file as a new sound; -1 when it cannot.
    virtual int BoxLoadSound(const std::string& id) = 0;
    virtual void BoxFreeSound(int soundId) = 0;
    // An instance of a loaded sound, not yet playing; null when none is free.
    virtual FrameworkX::SoundInstance* BoxCreateInstance(int soundId) = 0;
    virtual void BoxLog(const std::string& text) = 0;
    virtual int BoxScreenWidth() = 0;
    virtual int BoxScreenHeight() = 0;
    // The conversation of that id from the dialogs file; false, out
    // untouched, for an unknown id.
    virtual bool BoxDialog(const std::string& id, MvDialogData& out) = 0;
    // Seconds of a loaded sound; 0 when it has no length or is not loaded.
    virtual float BoxSoundDuration(int soundId) = 0;
};

// The services a box of that application object uses: the selected ones
// when a test has selected some, else the application's (a null
// application gives services that find nothing and play nothing).
XeBoxServices& BoxServices(XeLevelHost* gobj);
// Selects services for the whole process; null goes back to the
// application's.
void SelectBoxServices(XeBoxServices* services);
