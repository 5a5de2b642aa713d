/*
 * Builds the path of the music module and wraps a handle from dlopen: Open loads only an explicit
 * path, Symbol looks names up in it, and the destructor closes the handle.
 */
#include "platform/folders.h"
#include "platform/music_module.h"

#include <dlfcn.h>

namespace platform
{

std::string MusicModulePath(const std::string& folder)
{
    // If both the folder and ProgramFolder are empty, the result is the bare module name, which
    // Open then refuses.
    std::string dir = folder.empty() ? ProgramFolder() : folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + kMusicModuleName;
}

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::string& path, std::string* error)
{
    // A name without a slash would make dlopen search the library path; only
    // the file named is ever loaded.
    if (path.find('/') == std::string::npos)
    {
        if (error)
            *error = path + ": not a path";
        return nullptr;
    }
    // Clears any earlier error so the dlerror call after a failed dlopen reports this one.
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        if (error)
        {
            const char* why = dlerror();
            *error = why ? why : path + ": cannot be loaded";
        }
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, path));
}

SharedLibrary::~SharedLibrary()
{
    dlclose(mHandle);
}

void* SharedLibrary::Symbol(const char* name) const
{
    return dlsym(mHandle, name);
}

} // namespace platform
