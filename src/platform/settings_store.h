#pragma once
// The per-user settings store that stands in for the registry below
// HKEY_CURRENT_USER: keys addressed by full key paths
// ("SOFTWARE\Xenthora\MorvessaTn"), each holding typed values, kept in one
// XML file. Key paths and value names match regardless of ASCII case, with '\'
// or '/' between levels. The calls and result codes follow the registry
// functions the callers use.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

// Results.
using SettingsResult = long;
constexpr SettingsResult ERROR_SUCCESS = 0;
constexpr SettingsResult ERROR_FILE_NOT_FOUND = 2;
constexpr SettingsResult ERROR_INVALID_HANDLE = 6;
constexpr SettingsResult ERROR_WRITE_FAULT = 29;
constexpr SettingsResult ERROR_INVALID_PARAMETER = 87;
constexpr SettingsResult ERROR_MORE_DATA = 234;
constexpr SettingsResult ERROR_KEY_DELETED = 1018;

// An open key: filled by OpenKey or CreateKey, released by CloseKey.
class SettingsKey
{
public:
    bool IsOpen() const { return mOpen; }
    // The key's path with the levels' stored spelling, '\' between them.
    const std::string& Path() const { return mPath; }

private:
    friend class SettingsStore;
    std::string mPath;
    bool mOpen = false;
};

// The check the store runs on its file's text before TinyXML parses it, shared
// with every other XML reader: TinyXML recurses once per open element, so
// text nested deeper than limit elements is refused before it can run the
// parser off the stack. With utf8 set (TinyXML will read the text as UTF-8)
// the text must also be well-formed UTF-8; without it each byte is one
// character, as TinyXML reads a file in its legacy encoding. Empty when the
// text is acceptable, else why not.
std::string CheckNesting(const std::string& text, size_t limit, bool utf8 = true);
// Whether every byte from 0x80 belongs to a sequence whose lead announces
// exactly the continuation bytes that follow it, the way TinyXML steps
// through UTF-8 (0xC0, 0xC1 and bytes above 0xF4 lead nothing).
bool IsWellFormedUtf8(const std::string& text);

class SettingsStore
{
public:
    using ErrorCallback = std::function<void(const std::string&)>;

    // The user's store, $XDG_CONFIG_HOME/Xenthora/MorvessaTn/settings.xml.
    SettingsStore();
    // A store kept in the given file. The file is read at once; a missing file
    // is an empty store, a corrupt or unreadable one is read as empty and
    // reported through the error callback (standard error when none is given).
    explicit SettingsStore(const std::string& filePath, ErrorCallback onError = nullptr);
    // Writes back pending changes.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The default path of the user's store; empty when no config folder is known.
    static std::string DefaultPath();
    const std::string& FilePath() const { return mFilePath; }

    // Receives one line per problem, naming the file (standard error when
    // unset). It runs with the store locked, so it must not call the store.
    void SetErrorCallback(ErrorCallback callback);
    // Drops unsaved changes and reads the file again.
    void Reload();

    // The existing key at path; ERROR_FILE_NOT_FOUND when it does not exist.
    SettingsResult OpenKey(const std::string& path, SettingsKey& key);
    // The key at path, creating every missing level.
    SettingsResult CreateKey(const std::string& path, SettingsKey& key);
    // Closes the key and writes back pending changes (the write's result).
    SettingsResult CloseKey(SettingsKey& key);

    SettingsResult SetValue(const SettingsKey& key, const std::string& name, uint32_t type,
                            const void* data, uint32_t size);
    // Type (when asked) and stored size come back. With a null buffer only
    // those are reported; a buffer smaller than the value gives ERROR_MORE_DATA
    // with *size set to the size needed and the buffer untouched.
    SettingsResult QueryValue(const SettingsKey& key, const std::string& name, uint32_t* type,
                              void* data, uint32_t* size);
    SettingsResult DeleteValue(const SettingsKey& key, const std::string& name);
    // Deletes the key at path with everything below it (not the root).
    SettingsResult DeleteKey(const std::string& path);

    // Writes pending changes to the file, replacing it atomically.
    SettingsResult Flush();

    struct Node;

private:
    void Report(const std::string& message);
    void Load();
    Node* Find(const std::string& canonicalPath);
    SettingsResult FlushLocked();

    std::mutex mMutex;
    std::string mFilePath;
    std::unique_ptr<Node> mRoot;
    ErrorCallback mOnError;
    bool mDirty = false;
};

} // namespace platform
