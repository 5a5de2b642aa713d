/*
 * Keeps the selected ScriptAppServices in a file-wide pointer and sends printing and samples
 * through it, falling back to standard output or silence while it is null. The resource lookups go
 * to the handle resource manager and throw the manager's exception both for an unknown id and
 * while no manager exists.
 */
#include "scripting/xe_script_app.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_toolkit_services.h"

#include <iostream>
#include <stdexcept>

namespace
{

ScriptAppServices* gScriptAppServices = nullptr;

// Without a manager every id is unknown, as for the script handles.
FrameworkX::ResourceManager& Resources(const char* kind, const std::string& id)
{
    // A missing manager gives, for example, "Sound resource not found: click", with the same
    // exception type the manager throws, so callers catch one kind either way.
    FrameworkX::ResourceManager* manager = GetHandleResourceManager();
    if (!manager)
        throw FrameworkX::ResourceManagerException(std::string(kind) +
                                                   " resource not found: " + id);
    return *manager;
}

} // namespace

ScriptAppServices* GetScriptAppServices()
{
    return gScriptAppServices;
}

void SetScriptAppServices(ScriptAppServices* services)
{
    gScriptAppServices = services;
}

void XePrintLog(const std::string& text)
{
    if (gScriptAppServices)
    {
        gScriptAppServices->WriteLog("Script: " + text);
        return;
    }
    std::cout << "Script: " << text << std::endl;
}

void XePrintCout(const std::string& text)
{
    std::cout << "Script: " << text << std::endl;
}

void XePlaySample(const std::string& id)
{
    // Returns before the lookup, so without services even an unknown id passes silently.
    if (!gScriptAppServices)
        return;
    const int sound = XeGetSound(id);
    gScriptAppServices->PlaySoundById(sound);
}

void XeSetFont(FrameworkX::Graphics* g, const std::string& id)
{
    // Checked so that a nil context from a script becomes an error naming the font instead of a
    // call through null.
    if (!g)
        throw std::runtime_error("XeSetFont(): no Graphics given for the font " + id);
    g->SetFont(XeGetFont(id));
}

FrameworkX::Image* XeGetImage(const std::string& id)
{
    // The manager keeps the image: the reference is dropped at once.
    FrameworkX::SharedImageHandle handle = Resources("Image", id).GetImageOrThrow(id);
    return handle.GetImage();
}

int XeGetSound(const std::string& id)
{
    return Resources("Sound", id).GetSoundOrThrow(id);
}

FrameworkX::Font* XeGetFont(const std::string& id)
{
    return Resources("Font", id).GetFontOrThrow(id);
}
