#pragma once
// The script functions the host provides itself (printing, sounds, the font
// of a context) and the lookups of resources by id that they share with other
// engine code. The lookups use the resource manager the script handles use
// (GetHandleResourceManager); the log and the sounds of the application
// object go through ScriptAppServices. While no services are selected the
// application object does not exist yet: printing goes to the standard output
// and samples stay silent.

#include <string>

namespace FrameworkX
{
class Font;
class Graphics;
class Image;
} // namespace FrameworkX

// What the script host needs of the application object: its run log and its
// sound effects. The game's application object implements it and selects
// itself with SetScriptAppServices while it exists.
class ScriptAppServices
{
public:
    virtual ~ScriptAppServices() = default;
    // Appends the text to the run log as it is (no line end is added).
    virtual void WriteLog(const std::string& text) = 0;
    // Plays the sound of the sound manager's id once.
    virtual void PlaySoundById(int id) = 0;
};

// Null while no application object exists.
ScriptAppServices* GetScriptAppServices();
void SetScriptAppServices(ScriptAppServices* services);

// "Script: " and the text into the log with no line end; without the
// application object, "Script: ", the text and a line end to the standard
// output. Never throws for want of the application object.
void XePrintLog(const std::string& text);
// "Script: ", the text and a line end to the standard output, flushed.
void XePrintCout(const std::string& text);
// Plays the sound of the resource id once; nothing without the application
// object. An unknown id throws the resource manager's error.
void XePlaySample(const std::string& id);
// The context's font becomes the font of the resource id.
void XeSetFont(FrameworkX::Graphics* g, const std::string& id);

// Lookups in the application's resource manager; an unknown id (any id while
// no manager is selected) throws the manager's ResourceManagerException. The
// manager keeps what they return.
FrameworkX::Image* XeGetImage(const std::string& id);
int XeGetSound(const std::string& id);
FrameworkX::Font* XeGetFont(const std::string& id);
