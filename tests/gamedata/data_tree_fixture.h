#pragma once
// Small data folders written by the tests, an owner that answers from a map
// of properties and keeps its log, and a music player that records its loads.

#include "gamedata/xe_data_owner.h"
#include "platform/files.h"
#include "resources/xe_music_interface.h"

#include "../support/xe_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace datatree
{

// A file's content that makes a folder instead.
inline const std::string kFolder = "<folder>";

using Files = std::vector<std::pair<std::string, std::string>>;

// Writes each file under root, making its folders; later entries replace
// earlier ones of the same name.
inline void Write(const std::string& root, const Files& files)
{
    for (const auto& [name, content] : files)
    {
        const std::string path = root + "/" + name;
        if (content == kFolder)
        {
            ASSERT_TRUE(platform::MakeDirectories(path)) << path;
            continue;
        }
        const size_t slash = path.rfind('/');
        ASSERT_TRUE(platform::MakeDirectories(path.substr(0, slash))) << path;
        ASSERT_TRUE(xetest::WriteFileBytes(path, content)) << path;
    }
}

class FakeMusic : public FrameworkX::MusicInterface
{
public:
    bool mLoads = true;
    std::vector<std::pair<int, std::string>> mLoaded;

    bool LoadTrack(int id, const std::string& file) override
    {
        mLoaded.emplace_back(id, file);
        return mLoads;
    }
};

class FakeOwner : public MvDataOwner
{
public:
    std::map<std::string, std::string> mProps;
    FrameworkX::MusicInterface* mMusic = nullptr;
    std::vector<std::string> mLog;

    std::string GetPropertyText(const std::string& id) override
    {
        const auto it = mProps.find(id);
        return it == mProps.end() ? std::string() : it->second;
    }
    FrameworkX::MusicInterface* GetMusicInterface() override { return mMusic; }
    void LogLine(const std::string& line) override { mLog.push_back(line); }

    // The log lines that contain text.
    int LinesWith(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : mLog)
            n += line.find(text) != std::string::npos;
        return n;
    }
};

// Makes a folder current for the object's lifetime: the data paths are
// relative to the program folder.
class CurrentFolder
{
public:
    explicit CurrentFolder(const std::string& path) : mOld(platform::CurrentDirectory())
    {
        EXPECT_TRUE(platform::SetCurrentDirectory(path)) << path;
    }
    ~CurrentFolder() { platform::SetCurrentDirectory(mOld); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string mOld;
};

} // namespace datatree
