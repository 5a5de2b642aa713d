// xedata profiles: runs one profiles-dialog action on a profile folder the way
// the game does (load, add the default progress keys, act, save), so the
// folder's files can be checked by eye or by a script. Typed names are cleaned
// as the dialog cleans them. The manager's log lines go to standard error.

#include "xedata_modes.h"

#include "app/core/xe_exception.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "platform/files.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The separator handed to the profile manager and to the directory listing, matching the '/' this
// file uses when it joins paths itself.
const char kSeparator[] = "/";

// A failure of the command, reported with the file it concerns.
struct CommandError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The read's status is ignored and the string starts empty, so this is used only for messages and
// the listing, where an unreadable key may show as blank.
std::string Key(const TiXmlDocument& doc, const std::string& key)
{
    std::string value;
    XeXmlData::get_string(doc, key, value);
    return value;
}

// Makes the folder absolute and trims trailing slashes while keeping a lone root, e.g. "saves/"
// run from "/home/u" gives "/home/u/saves/" and then "/home/u/saves".
std::string AbsoluteFolder(const std::string& folder)
{
    std::string path = platform::NormalizePath(folder);
    if (path.empty() || path[0] != '/')
        path = platform::CurrentDirectory() + "/" + path;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Fails the command when the profile is missing. Select, rename and delete call this only for that
// check and drop the returned document.
TiXmlDocument& Existing(XeProfileManager& profiles, const std::string& name,
                        const std::string& folder)
{
    TiXmlDocument* doc = profiles.find_profile(name);
    if (!doc)
        throw CommandError(folder + ": no profile named '" + name + "'");
    return *doc;
}

// Cleans a typed name as the dialog would. A name that cleans down to nothing is rejected rather
// than passed to the manager.
std::string TypedName(const std::string& typed, const std::string& folder)
{
    const std::string name = CleanProfileName(typed);
    if (name.empty())
        throw CommandError(folder + ": '" + typed + "' holds no character a profile name may hold");
    return name;
}

// Runs the command; false when its arguments do not fit it.
bool RunCommand(XeProfileManager& profiles, const std::string& folder,
                const std::vector<std::string>& args)
{
    // args[0] is the folder and args[1] the command, which RunProfilesMode ensures exist; count is
    // the number of words after the command, so "create Ann" gives 1.
    const std::string& command = args[1];
    const size_t count = args.size() - 2;
    auto arg = [&](size_t i) -> const std::string& { return args[2 + i]; };

    // "list" changes nothing; the listing is printed by PrintFolder after the save.
    if (command == "list" && count == 0)
        return true;
    if (command == "create" && count == 1)
    {
        const std::string name = TypedName(arg(0), folder);
        // A false result is reported as a name clash. The new profile is selected before its
        // default keys are added.
        if (!profiles.create_profile(name, false))
            throw CommandError(folder + ": a profile named '" + name + "' exists");
        profiles.select_profile(name);
        AddProfileDefaults(*profiles.find_profile(name));
        return true;
    }
    if (command == "select" && count == 1)
    {
        Existing(profiles, arg(0), folder);
        profiles.select_profile(arg(0));
        return true;
    }
    if (command == "rename" && count == 2)
    {
        Existing(profiles, arg(0), folder);
        const std::string name = TypedName(arg(1), folder);
        // Renaming to the same cleaned name is refused before the manager is asked; any refusal by
        // rename_profile is reported as a clash with another profile.
        if (name == arg(0))
            throw CommandError(folder + ": '" + arg(0) + "' has that name already");
        if (!profiles.rename_profile(arg(0), name, folder, kSeparator))
            throw CommandError(folder + ": '" + name + "' is another player's name");
        return true;
    }
    if (command == "delete" && count == 1)
    {
        Existing(profiles, arg(0), folder);
        // A refusal by delete_profile is reported as the last profile remaining.
        if (!profiles.delete_profile(arg(0), folder, kSeparator))
            throw CommandError(folder + ": the last profile cannot be deleted");
        return true;
    }
    if (command == "get" && count == 2)
    {
        TiXmlDocument& doc = Existing(profiles, arg(0), folder);
        std::string value;
        // Only a successful read prints; the error names the profile's SaveName file inside the
        // folder.
        if (XeXmlData::get_string(doc, arg(1), value) != XeXmlData::kRead)
            throw CommandError(folder + "/" + Key(doc, "SaveName") + ": no key '" + arg(1) + "'");
        std::printf("%s\n", value.c_str());
        return true;
    }
    if (command == "set" && count == 3)
    {
        TiXmlDocument& doc = Existing(profiles, arg(0), folder);
        try
        {
            // Errors from setting the key are rethrown with the profile's file path so the message
            // says which file was concerned.
            SetProfileData(doc, arg(1), arg(2));
        }
        catch (const std::runtime_error& e)
        {
            throw CommandError(folder + "/" + Key(doc, "SaveName") + ": " + e.what());
        }
        return true;
    }
    // An unknown command or the wrong word count ends with false, which the caller turns into exit
    // status 2.
    return false;
}

// The current profile is marked with '*', and every file in the folder follows so the saved result
// can be checked.
void PrintFolder(XeProfileManager& profiles, const std::string& folder)
{
    std::vector<TiXmlDocument*> docs;
    profiles.get_all_profiles(docs);
    std::printf("profiles in %s:\n", folder.c_str());
    for (TiXmlDocument* doc : docs)
    {
        const std::string name = Key(*doc, "Name");
        std::printf("  %c %s  SaveName=%s  SaveGameFile=%s\n",
                    name == profiles.get_current_name() ? '*' : ' ', name.c_str(),
                    Key(*doc, "SaveName").c_str(), Key(*doc, "SaveGameFile").c_str());
    }
    std::vector<std::string> files;
    list_directory_files(folder, kSeparator, files);
    std::printf("files in %s:\n", folder.c_str());
    for (const std::string& file : files)
        std::printf("  %s\n", file.c_str());
}

} // namespace

int RunProfilesMode(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return 2;
    const std::string folder = AbsoluteFolder(args[0]);
    // The sink is set before the manager exists, so all of its log lines reach standard error.
    SetProfileLogSink([](const std::string& line)
                      { std::fprintf(stderr, "xedata: %s\n", line.c_str()); });

    XeProfileManager profiles;
    try
    {
        // The game makes its folders before it reads them.
        create_path_directories(folder);
        // The check follows the creation attempt, so a path that names an existing plain file is
        // still refused.
        if (!platform::IsDirectory(folder))
            throw CommandError(folder + ": not a folder");
        profiles.load_profiles(folder, kSeparator);
        std::vector<TiXmlDocument*> docs;
        profiles.get_all_profiles(docs);
        // Defaults go into every loaded profile before any command runs, so the save writes them
        // even for "list".
        AddAllProfileDefaults(docs);
        // A command that does not fit its arguments returns before the save, so the profiles are
        // not written back.
        if (!RunCommand(profiles, folder, args))
            return 2;
        profiles.save_profiles(folder, kSeparator);
    }
    catch (const XeException& e)
    {
        std::fprintf(stderr, "xedata profiles: %s: %s\n", folder.c_str(), e.MessageUtf8().c_str());
        return 1;
    }
    catch (const CommandError& e)
    {
        // The CommandError text already names the folder. This handler must stay ahead of
        // std::exception, which would also catch it.
        std::fprintf(stderr, "xedata profiles: %s\n", e.what());
        return 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "xedata profiles: %s: %s\n", folder.c_str(), e.what());
        return 1;
    }
    // Reached only after the save has succeeded.
    PrintFolder(profiles, folder);
    return 0;
}
