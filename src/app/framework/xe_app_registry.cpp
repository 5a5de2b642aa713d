// The user settings below the application's key of the settings store (the
// registry of the original platform): a writer, a reader and an eraser of
// typed values, and the loading and saving of the settings at start-up, at
// shutdown and, for the options panel, during the run. Nothing here reports a
// failure beyond its result.

#include "app/framework/xe_app_base.h"

#include "app/core/xe_common.h"
#include "platform/settings_store.h"

#include <cmath>
#include <limits>

namespace FrameworkX
{

using namespace platform;

namespace
{

// A value name may carry subkeys before its last backslash.
void SplitValueName(const std::string& base, const std::string& name, std::string& keyPath,
                    std::string& valueName)
{
    // For name "Window\Left" the key becomes base\Window and the value name Left. With no
    // backslash, the key is base and the value name is the whole name.
    keyPath = base;
    valueName = name;
    const size_t pos = name.rfind('\\');
    if (pos != std::string::npos)
    {
        keyPath += "\\" + name.substr(0, pos);
        valueName = name.substr(pos + 1);
    }
}

// A level in hundredths, cut toward zero.
int Hundredths(double level)
{
    // Cut toward zero, so 0.756 gives 75. NaN fails both comparisons and, not being above 0, gives
    // 0; past the int range, positive levels give INT_MAX and negative ones give 0.
    const double v = std::trunc(level * 100);
    if (!(v > std::numeric_limits<int>::min()) || !(v < std::numeric_limits<int>::max()))
        return v > 0 ? std::numeric_limits<int>::max() : 0;
    return int(v);
}

} // namespace

SettingsStore& LumoAppBase::GetSettingsStore()
{
    // The store is made on first use, and its messages go to the log.
    if (!mSettingsStore)
        mSettingsStore = std::make_unique<SettingsStore>(
            SettingsStore::DefaultPath(), [this](const std::string& line) { LogLine(line); });
    return *mSettingsStore;
}

bool LumoAppBase::WriteRegData(const std::string& name, uint32_t type, const void* data,
                               uint32_t size)
{
    // With no registry path nothing is written. The key is opened, or created when missing, and
    // the result is true once a key was had, whatever SetValue returned.
    if (mRegistryPath.empty())
        return false;
    std::string path;
    std::string value;
    SplitValueName(StripTrailingSlash("SOFTWARE\\" + mRegistryPath), name, path, value);
    SettingsStore& store = GetSettingsStore();
    SettingsKey key;
    if (store.OpenKey(path, key) != ERROR_SUCCESS && store.CreateKey(path, key) != ERROR_SUCCESS)
        return false;
    store.SetValue(key, value, type, data, size);
    store.CloseKey(key);
    return true;
}

bool LumoAppBase::WriteRegString(const std::string& name, const std::string& text)
{
    // The size includes the terminating NUL.
    return WriteRegData(name, REG_SZ, text.c_str(), uint32_t(text.size() + 1));
}

bool LumoAppBase::WriteRegInt(const std::string& name, int value)
{
    // The int is stored as its 32 bits, so negative values come back unchanged through
    // ReadRegInt's cast.
    const uint32_t dword = uint32_t(value);
    return WriteRegData(name, REG_DWORD, &dword, 4);
}

bool LumoAppBase::WriteRegBool(const std::string& name, bool value)
{
    return WriteRegInt(name, value ? 1 : 0);
}

void LumoAppBase::EraseRegValue(const std::string& name)
{
    if (mRegistryPath.empty())
        return;
    std::string path;
    std::string value;
    SplitValueName(StripTrailingSlash("SOFTWARE\\" + mRegistryPath), name, path, value);
    SettingsStore& store = GetSettingsStore();
    SettingsKey key;
    // A missing key means there is nothing to erase.
    if (store.OpenKey(path, key) != ERROR_SUCCESS)
        return;
    store.DeleteValue(key, value);
    store.CloseKey(key);
}

bool LumoAppBase::ReadRegData(const std::string& name, uint32_t* type, void* buffer, uint32_t* size)
{
    if (mRegistryPath.empty())
        return false;
    std::string path;
    std::string value;
    SplitValueName(StripTrailingSlash("SOFTWARE\\" + mRegistryPath), name, path, value);
    SettingsStore& store = GetSettingsStore();
    SettingsKey key;
    if (store.OpenKey(path, key) != ERROR_SUCCESS)
        return false;
    const SettingsResult result = store.QueryValue(key, value, type, buffer, size);
    store.CloseKey(key);
    return result == ERROR_SUCCESS;
}

bool LumoAppBase::ReadRegInt(const std::string& name, int& out)
{
    uint32_t type = REG_NONE;
    uint32_t dword = 0;
    uint32_t size = 4;
    // A missing value or one of another type leaves out untouched and returns false, so callers
    // keep their defaults.
    if (!ReadRegData(name, &type, &dword, &size) || type != REG_DWORD)
        return false;
    out = int(dword);
    return true;
}

bool LumoAppBase::ReadRegBool(const std::string& name, bool& out)
{
    int value = 0;
    if (!ReadRegInt(name, value))
        return false;
    out = value != 0;
    return true;
}

void LumoAppBase::LoadRegistrySettings()
{
    // The flag is set even when no key is known, so later saves still go through
    // WriteRegistrySettings, whose writes then return false.
    mRegistryLoaded = true;
    // A RegistryKey property, when present, replaces the current path.
    mRegistryPath = GetPropertyTextOr("RegistryKey", mRegistryPath);
    if (mRegistryPath.empty())
        return;
    int value = 0;
    if (ReadRegInt("MusicVolume", value))
        mMusicVolume = value / 100.0;
    if (ReadRegInt("SfxVolume", value))
        mSfxVolume = value / 100.0;
    // Muted or not: a damaged count must not keep the game silent for good.
    if (ReadRegInt("Muted", value))
        mMuteCount = value > 0 ? 1 : 0;
    if (ReadRegInt("ScreenMode", value))
        mIsWindowed = value == 0;
    if (ReadRegInt("PreferredX", value))
        mPreferredX = value;
    if (ReadRegInt("PreferredY", value))
        mPreferredY = value;
    if (ReadRegInt("CustomCursors", value))
        UseCustomCursors(value != 0);
    bool flag = false;
    if (ReadRegBool("WaitForVSync", flag))
        mWaitForVSync = flag;
    // InProgress is written as 1 here and set back to 0 only by the shutdown save, so it stays 1
    // until SaveRegistrySettings runs.
    WriteRegInt("InProgress", 1);
}

void LumoAppBase::SaveRegistrySettings()
{
    WriteRegistrySettings(true);
}

void LumoAppBase::SaveRegistrySettingsNow()
{
    // Only after loading, so the running defaults cannot overwrite stored values that were never
    // read.
    if (mRegistryLoaded)
        WriteRegistrySettings(false);
}

void LumoAppBase::WriteRegistrySettings(bool shutdown)
{
    WriteRegInt("MusicVolume", Hundredths(mMusicVolume));
    WriteRegInt("SfxVolume", Hundredths(mSfxVolume));
    // Automatic mutes are not saved: with a mute count of 2, one of them automatic, the count is 1
    // and Muted is stored as 1.
    WriteRegInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    WriteRegInt("ScreenMode", mIsWindowed ? 0 : 1);
    WriteRegInt("PreferredX", mPreferredX);
    WriteRegInt("PreferredY", mPreferredY);
    WriteRegInt("CustomCursors", mCustomCursors ? 1 : 0);
    if (shutdown)
        WriteRegInt("InProgress", 0);
    WriteRegInt("WaitForVSync", mWaitForVSync ? 1 : 0);
}

} // namespace FrameworkX
