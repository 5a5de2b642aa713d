// The application's named properties read from the properties file: typed
// maps the file reader fills, and the text getters everybody else uses.

#include "app/framework/xe_app_base.h"

#include "app/core/xe_common.h"
#include "resources/xe_buffer.h"
#include "resources/xe_pak.h"
#include "resources/xe_properties.h"
#include "resources/xe_resource_manager.h"

#include <cstdio>

namespace FrameworkX
{

std::string LumoAppBase::GetPropertyText(const std::string& id)
{
    return GetPropertyTextOr(id, std::string());
}

// A missing id returns the fallback; stored text is wide and is narrowed on the way out.
std::string LumoAppBase::GetPropertyTextOr(const std::string& id, const std::string& fallback)
{
    const auto it = mStringProperties.find(id);
    return it == mStringProperties.end() ? fallback : NarrowString(it->second);
}

void LumoAppBase::SetPropertyText(const std::string& id, const std::wstring& text)
{
    mStringProperties[id] = text;
}

void LumoAppBase::SetPropertyBool(const std::string& id, bool value)
{
    mBoolProperties[id] = value;
}

void LumoAppBase::SetPropertyInt(const std::string& id, int value)
{
    mIntProperties[id] = value;
}

void LumoAppBase::SetPropertyDouble(const std::string& id, double value)
{
    mDoubleProperties[id] = value;
}

// Reads the whole file through the archive layer: it seeks to the end for the size, back to the
// start, then does one read. An empty file counts as readable. A failed open, a negative size or a
// short read shows an error popup with the path appended. That popup uses the
// UNABLE_OPEN_PROPERTIES text when it is already known, and English otherwise.
bool LumoAppBase::LoadProperties(const std::string& path)
{
    std::string bytes;
    bool readable = false;
    if (PakFile* file = ArchiveOpen(path))
    {
        ArchiveSeek(file, 0, SEEK_END);
        const long size = ArchiveTell(file);
        ArchiveSeek(file, 0, SEEK_SET);
        if (size >= 0)
        {
            bytes.resize(size_t(size));
            // &bytes[0] is used only when size is above 0, which the size == 0 test guarantees.
            readable = size == 0 || ArchiveRead(&bytes[0], 1, int(size), file) == int(size);
        }
        ArchiveClose(file);
    }
    if (!readable)
    {
        ShowErrorPopup(
            GetPropertyTextOr("UNABLE_OPEN_PROPERTIES", "Unable to open properties file ") + path);
        return false;
    }
    Buffer buffer;
    buffer.SetBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The parser is given the application itself; on failure its own error text is shown.
    PropertiesParser parser(this);
    if (parser.ParseBuffer(buffer, path))
        return true;
    ShowErrorPopup(parser.ErrorText());
    return false;
}

bool LumoAppBase::LoadProperties()
{
    return LoadProperties("properties\\default.xml");
}

void LumoAppBase::LoadResourceManifest()
{
    // A failed manifest shows the resource error and ends the process.
    if (!mResourceManager->ParseManifest("properties\\resources.xml"))
        ShowResourceError(true);
}

void LumoAppBase::ShowResourceError(bool exitAfter)
{
    // The text is taken before the thread check, so a queued popup carries the error as it was at
    // this moment.
    const std::string text = mResourceManager->ErrorText();
    if (!IsMainThread())
    {
        // Shown by the main thread at its next message step.
        QueuedPopup popup;
        popup.mText = text;
        popup.mErrorPopup = true;
        popup.mExitAfter = exitAfter;
        QueuePopup(popup);
        return;
    }
    ShowErrorPopup(text);
    if (exitAfter)
        EndProcess(1);
}

} // namespace FrameworkX
