#pragma once
// The per-user folders and files of the game: one folder under the user's
// data folder holds the configuration, the log, the player profiles and the
// level saves. The paths join their parts with a backslash, as the game's
// data and logs always show them; the file layer turns that into the
// platform's separator when a file is opened.

#include <string>

// The shell's folder id of the per-user roaming application data (the only
// one the game asks for).
constexpr int CSIDL_APPDATA = 0x1a;

// The index of the last character of text that is one of the count first
// characters of set; -1 when the set or the text is empty or nothing matches.
int FindLastOf(const std::wstring& text, const wchar_t* set, int count);

struct XeFilePaths
{
    std::wstring cfg_dir = L"game_data";
    std::wstring cfg_file_path = L"cfg.xml";
    std::wstring log_file = L"log.txt";
    std::wstring profile_dir = L"profiles";
    std::wstring save_dir = L"saves";

    // Builds the five paths under the user's data folder for the application
    // key ("Company\Product", a trailing backslash ignored) and the profile
    // folder name; returns 2. Throws std::runtime_error when the data folder
    // is unknown (no home) and when the profile folder name is not a bare
    // folder name (it comes from the properties and must stay inside the
    // game's folder).
    int load_file_paths(const std::string& appKey, const std::string& profileDirName, int folderId);
};
