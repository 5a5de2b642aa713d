// A player profile file read as the start-up reads the profile folder, given
// defaults, saved into another folder and read from there again. A file
// that is not a readable profile is skipped with a log line naming it; after
// any read there is exactly one current profile with file names of its own;
// and a profile saved and read back holds the same keys and values, and is
// saved again byte for byte as before.

#include "fuzz_documents.h"
#include "gamedata/xe_profile_manager.h"

#include <filesystem>
#include <map>
#include <vector>

using namespace xefuzz;

namespace
{

std::vector<std::string> gLog;

class Profiles : public XeProfileManager
{
protected:
    std::string user_name() const override { return "Player"; }
};

// Every key of every profile with its attributes, as the game reads them.
std::map<std::string, std::string> Keys(Profiles& profiles)
{
    std::map<std::string, std::string> out;
    std::vector<TiXmlDocument*> docs;
    profiles.get_all_profiles(docs);
    for (const TiXmlDocument* doc : docs)
    {
        std::string name;
        XeXmlData::get_string(*doc, "Name", name);
        const TiXmlNode* root = doc->FirstChild();
        for (const TiXmlElement* key = root ? root->FirstChildElement() : nullptr; key;
             key = key->NextSiblingElement())
        {
            std::string& text = out[name + "/" + key->ValueStr()];
            for (const TiXmlAttribute* a = key->FirstAttribute(); a; a = a->Next())
                text += a->NameTStr() + "=" + a->ValueStr() + ";";
        }
    }
    return out;
}

void CheckProfiles(Profiles& profiles)
{
    std::vector<TiXmlDocument*> docs;
    profiles.get_all_profiles(docs);
    XE_FUZZ_CHECK(!docs.empty(), "no profile after a read");
    TiXmlDocument* current = profiles.get_current_profile();
    XE_FUZZ_CHECK(current == profiles.find_profile(profiles.get_current_name()),
                  "the current profile is not the one of the current name");
    for (const TiXmlDocument* doc : docs)
    {
        // Any number but 0 marks the current profile.
        int isCurrent = 0;
        XE_FUZZ_CHECK(XeXmlData::get_int(*doc, "IsCurrent", isCurrent) == XeXmlData::kRead &&
                          (isCurrent != 0) == (doc == current),
                      "IsCurrent " + std::to_string(isCurrent));
        std::string saveName, saveGame;
        XeXmlData::get_string(*doc, "SaveName", saveName);
        XeXmlData::get_string(*doc, "SaveGameFile", saveGame);
        XE_FUZZ_CHECK(IsProperProfileFileName(saveName, ".xml"), "SaveName " + saveName);
        XE_FUZZ_CHECK(IsProperProfileFileName(saveGame, ".xml"), "SaveGameFile " + saveGame);
    }
}

// The folder's files, name and content.
std::map<std::string, std::string> Files(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        out[entry.path().filename().string()] = SavedContent(entry.path().string());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool sinkSet = false;
    if (!sinkSet)
    {
        SetProfileLogSink([](const std::string& line) { gLog.push_back(line); });
        sinkSet = true;
    }
    gLog.clear();
    const std::string read = FreshDir("profiles");
    const std::string saved = FreshDir("saved");
    const std::string again = FreshDir("again");
    const std::string path = read + "/Ash.xml";
    WriteInput("profiles/Ash.xml", data, size);

    Profiles first;
    first.load_profiles(read, "/");
    for (const std::string& line : gLog)
        if (line.rfind("Profile file skipped", 0) == 0)
            XE_FUZZ_CHECK(NamesFile(line, path), line);
    CheckProfiles(first);
    std::vector<TiXmlDocument*> docs;
    first.get_all_profiles(docs);
    AddAllProfileDefaults(docs);
    std::string error;
    XE_FUZZ_CHECK(!Refused([&] { first.save_profiles(saved, "/"); }, error), error);

    gLog.clear();
    Profiles second;
    second.load_profiles(saved, "/");
    XE_FUZZ_CHECK(gLog.empty(), "a saved profile reads with: " + gLog.front());
    CheckProfiles(second);
    XE_FUZZ_CHECK(second.get_current_name() == first.get_current_name(),
                  first.get_current_name() + " read back as " + second.get_current_name());
    const auto keys = Keys(first), keysBack = Keys(second);
    for (auto a = keys.begin(), b = keysBack.begin(); a != keys.end() || b != keysBack.end();
         ++a, ++b)
    {
        XE_FUZZ_CHECK(a != keys.end() && b != keysBack.end() && *a == *b,
                      a == keys.end() ? "new key " + b->first
                      : b == keysBack.end()
                          ? "lost key " + a->first
                          : a->first + " " + Difference(a->second, b->second) + " as " + b->first);
    }
    XE_FUZZ_CHECK(!Refused([&] { second.save_profiles(again, "/"); }, error), error);
    const auto files = Files(saved), filesBack = Files(again);
    XE_FUZZ_CHECK(files.size() == filesBack.size(), "another number of files");
    for (auto a = files.begin(), b = filesBack.begin(); a != files.end(); ++a, ++b)
        XE_FUZZ_CHECK(a->first == b->first && a->second == b->second,
                      a->first + " saved again as " + b->first + ": " +
                          Difference(a->second, b->second));
    return 0;
}
