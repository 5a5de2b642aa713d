// The per-user paths. The base folder is the one the framework's per-user
// data folder also uses ($XDG_DATA_HOME), so cfg_dir names the same folder as
// the framework's application-data folder.

#include "app/engine/xe_file_paths.h"

#include "app/core/xe_string.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <stdexcept>

int FindLastOf(const std::wstring& text, const wchar_t* set, int count)
{
    if (set == nullptr || count <= 0 || text.empty())
        return -1;
    for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i)
        for (int k = 0; k < count; ++k)
            if (text[static_cast<size_t>(i)] == set[k])
                return i;
    return -1;
}

namespace
{

void DropTrailingBackslash(std::wstring& path)
{
    const int last = FindLastOf(path, L"\\", 1);
    if (last >= 0 && last == static_cast<int>(path.size()) - 1)
        path.erase(static_cast<size_t>(last));
}

} // namespace

int XeFilePaths::load_file_paths(const std::string& appKey, const std::string& profileDirName,
                                 int folderId)
{
    // Only the roaming application data exists here; any other id has no
    // folder, as the shell would answer for an unknown one.
    std::string baseText = folderId == CSIDL_APPDATA ? platform::UserDataFolder() : std::string();
    if (baseText.empty())
        throw std::runtime_error(std::string("XeFilePaths :: load_file_paths():") +
                                 " SHGetFolderPathW() Failed");
    // A name from the properties becomes a folder: keep it inside ours.
    if (!profileDirName.empty() && !platform::IsBareFileName(profileDirName))
        throw std::runtime_error("XeFilePaths :: load_file_paths(): the profile folder name \"" +
                                 profileDirName + "\" is not a plain folder name");

    std::wstring base = XeUtf8ToWide(baseText);
    while (!base.empty() && (base.back() == L'/'))
        base.pop_back();
    DropTrailingBackslash(base);

    std::wstring key = XeUtf8ToWide(appKey);
    const std::wstring profile = XeUtf8ToWide(profileDirName);
    DropTrailingBackslash(key);

    cfg_dir = base + L"\\" + key;
    cfg_file_path = cfg_dir + L"\\" + L"cfg.xml";
    log_file = cfg_dir + L"\\" + L"log.txt";
    profile_dir = cfg_dir + L"\\" + profile;
    save_dir = cfg_dir + L"\\" + L"saves";
    return 2;
}
