// The settings store's file: read when the store opens, then a value written
// back and the file read again, which must read cleanly whatever it held.

#include "fuzz_support.h"
#include "platform/settings_store.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform;
    const std::string path = xefuzz::WriteInput("settings.xml", data, size);
    std::vector<std::string> problems;
    {
        // The store reports while it reads the file on opening, so every line collected here must
        // name the file.
        SettingsStore store(path, [&](const std::string& line) { problems.push_back(line); });
        for (const std::string& line : problems)
            XE_FUZZ_CHECK(xefuzz::NamesFile(line, path), line);
        SettingsKey key;
        if (store.OpenKey("SOFTWARE\\Xenthora\\MorvessaTn", key) == ERROR_SUCCESS)
        {
            // A two-step read: the first call, with no buffer, is for the size in bytes, and the
            // second reads into a buffer of that size.
            uint32_t type = 0, bytes = 0;
            store.QueryValue(key, "Volume", &type, nullptr, &bytes);
            std::vector<uint8_t> buffer(bytes);
            store.QueryValue(key, "Volume", &type, buffer.data(), &bytes);
            store.CloseKey(key);
        }
        // Creating the key must work whatever the input held.
        XE_FUZZ_CHECK(store.CreateKey("SOFTWARE\\Xenthora\\MorvessaTn", key) == ERROR_SUCCESS,
                      "CreateKey");
        const uint32_t volume = 70;
        store.SetValue(key, "Volume", REG_DWORD, &volume, sizeof volume);
        // The failure message treats closing the key as writing the file, so this checks the
        // write.
        XE_FUZZ_CHECK(store.CloseKey(key) == ERROR_SUCCESS, "writing " + path);
    }
    problems.clear();
    // What was just written must read back with no problem reported.
    SettingsStore again(path, [&](const std::string& line) { problems.push_back(line); });
    XE_FUZZ_CHECK(problems.empty(), problems.empty() ? "" : problems.front());
    SettingsKey key;
    uint32_t volume = 0, bytes = sizeof volume;
    // The key is given with "/" and other letter case than the one written, and "volume" in lower
    // case, so the lookup must accept both; bytes starts as the capacity of volume.
    XE_FUZZ_CHECK(again.OpenKey("SOFTWARE/xenthora/morvessatn", key) == ERROR_SUCCESS &&
                      again.QueryValue(key, "volume", nullptr, &volume, &bytes) == ERROR_SUCCESS &&
                      volume == 70,
                  "the value written is not read back");
    return 0;
}
