// The game folder's checks (see content_check.h). The ids a file names are
// told apart by the prefixes the game's ids keep (MV_IMG_, MvSFX_, MV_FONT_,
// MV_PSYS_, MV_TXT_, MV_OBJ_, DLG_ ...) and, for the fields whose ids have
// no common prefix (a picture named by its file's old name), by the field.
// A script literal followed by ".." is the front of an id made at run time:
// some id of its kind must start with it.

#include "content_check.h"

#include "app/core/xe_common.h"
#include "gamedata/xe_puzzle_files.h"
#include "gamedata/xe_xml_data.h"
#include "resources/xe_buffer.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_properties.h"
#include "resources/xe_resource_manager.h"

// The Lua headers are C headers, so they are included with C linkage for the luaL_newstate,
// luaL_loadbuffer and lua_close calls below.
extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace contentcheck
{

namespace
{

namespace fs = std::filesystem;

// Each kind has its own set of declared ids in Checker::mIds, and a reference is judged only
// against its own kind's set. Book and Music have no prefix in KindOfId: their ids come from
// ReadDeclarations and their references from the script call patterns.
enum class Kind
{
    Image,
    Sound,
    Font,
    Emitter,
    String,
    Dialog,
    Book,
    Music,
};

// The word used in fault texts, as in "not declared as a particle system". The "?" after the
// switch covers a value outside the enumerators.
const char* KindName(Kind k)
{
    switch (k)
    {
    case Kind::Image:
        return "picture";
    case Kind::Sound:
        return "sound";
    case Kind::Font:
        return "font";
    case Kind::Emitter:
        return "particle system";
    case Kind::String:
        return "string";
    case Kind::Dialog:
        return "conversation";
    case Kind::Book:
        return "book";
    case Kind::Music:
        return "music";
    }
    return "?";
}

// The kind an id's prefix gives it; false for a word that is no id.
bool KindOfId(const std::string& id, Kind* kind)
{
    // No prefix here is the start of another, so the order of the entries does not change the
    // result. The comparison is case-sensitive: "MV_IMG_" and "MvImg_" are separate entries.
    static const std::pair<const char*, Kind> prefixes[] = {
        {"MV_IMG_", Kind::Image},  {"XE_IMG_", Kind::Image},    {"MvImg_", Kind::Image},
        {"MvSFX_", Kind::Sound},   {"MV_SFX_", Kind::Sound},    {"MV_FONT_", Kind::Font},
        {"XE_FNT_", Kind::Font},   {"MV_PSYS_", Kind::Emitter}, {"MV_TXT_", Kind::String},
        {"MV_OBJ_", Kind::String}, {"DLG_", Kind::Dialog},
    };
    // A prefix alone is no id: "MV_IMG_" fails the size test while "MV_IMG_A" is a picture. An id
    // shorter than a prefix compares unequal, so it never matches that prefix.
    for (const auto& p : prefixes)
        if (id.compare(0, std::strlen(p.first), p.first) == 0 && id.size() > std::strlen(p.first))
        {
            *kind = p.second;
            return true;
        }
    return false;
}

// True for a non-empty run of letters, digits and underscores, so a literal such as
// "MV_IMG_door.png" or one with a space is not taken as an id. The unsigned char cast keeps
// isalnum defined for bytes above 127.
bool IsWord(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Lowers byte by byte for the case-insensitive comparisons of file names and of the ".xml"
// extension.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads the whole file in binary mode, so the bytes are kept unchanged; false only when the file
// cannot be opened, leaving out untouched.
bool ReadText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The name as it is on disk below root: Exact, the name of another case
// (what is there, in found), or nothing.
enum class Found
{
    Exact,
    OtherCase,
    Missing
};

// Walks rel one part at a time, listing each folder and preferring the exact name over the first
// name that differs only in case. Empty and "." parts are skipped, so "a//b" and "./a/b" act as
// "a/b". Example: with "data/Img/x.png" on disk, rel "Data/Img/x.png" matches "data" ignoring
// case, so the result is OtherCase with found "data/Img/x.png". An empty rel gives Exact with
// found "".
Found FindPath(const std::string& root, const std::string& rel, std::string* found = nullptr)
{
    fs::path at = root;
    std::string actual;
    bool exact = true;
    std::stringstream parts(rel);
    std::string part;
    while (std::getline(parts, part, '/'))
    {
        if (part.empty() || part == ".")
            continue;
        std::error_code ec;
        // The error_code form does not throw: a part below a regular file or a missing folder
        // gives Missing.
        if (!fs::is_directory(at, ec))
            return Found::Missing;
        std::string match;
        // A folder that cannot be listed leaves the iterator at its end, so match stays empty and
        // the name counts as Missing.
        for (const fs::directory_entry& e : fs::directory_iterator(at, ec))
        {
            const std::string name = e.path().filename().string();
            // An exact name wins even when a case-insensitive match was seen earlier in the
            // listing.
            if (name == part)
            {
                match = name;
                break;
            }
            // Only the first case-insensitive candidate is kept, in whatever order the folder
            // lists its entries.
            if (match.empty() && Lower(name) == Lower(part))
                match = name;
        }
        if (match.empty())
            return Found::Missing;
        // The whole path is Exact only when every part matched exactly.
        exact = exact && match == part;
        at /= match;
        // found is assembled from the names on disk, so a message can show the case that is really
        // there.
        actual += (actual.empty() ? "" : "/") + match;
    }
    // found is written only when every part was found; on Missing it is left as the caller gave
    // it.
    if (found)
        *found = actual;
    return exact ? Found::Exact : Found::OtherCase;
}

// The manifest as the engine reads it.
class ManifestReader : public FrameworkX::ResourceManager
{
public:
    // These expose the maps the manifest parse fills, so the checker reads ids and paths as the
    // engine's own reader leaves them.
    const ResMap& Images() const { return mImageMap; }
    const ResMap& Sounds() const { return mSoundMap; }
    const ResMap& Fonts() const { return mFontMap; }
};

// Collects the properties file's texts.
class PropertyTexts : public FrameworkX::PropertyStore
{
public:
    // A later text for the same id replaces the earlier one; texts are narrowed because every
    // comparison here is on std::string.
    void SetPropertyText(const std::string& id, const std::wstring& text) override
    {
        mTexts[id] = FrameworkX::NarrowString(text);
    }
    // Boolean, integer and floating values are dropped: only text properties name files and
    // folders.
    void SetPropertyBool(const std::string&, bool) override {}
    void SetPropertyInt(const std::string&, int) override {}
    void SetPropertyDouble(const std::string&, double) override {}
    // The store must hand out an array map; the checker reads only mTexts.
    std::map<std::string, std::vector<std::string>>& StringArrayProperties() override
    {
        return mArrays;
    }

    std::map<std::string, std::string> mTexts;

private:
    std::map<std::string, std::vector<std::string>> mArrays;
};

// One id named by a file, gathered while reading and judged in CheckReferences once every
// declaration is known. With mPrefix set, any declared id of the kind that starts with mId
// satisfies it.
struct Reference
{
    std::string mFile;
    std::string mId;
    Kind mKind;
    bool mPrefix; // the front of ids made at run time
};

// Holds every table the reads build; Run's order matters because each check reads what earlier
// steps filled.
class Checker
{
public:
    // mOptions is a reference, so the Options must outlive the Checker; CheckGame keeps both
    // within one call.
    explicit Checker(const Options& options) : mOptions(options), mGame(options.mGame) {}

    // ListFiles comes first since most steps walk mFiles. ReadXmlFiles fills mDocs before
    // ReadDeclarations reads them; ReadProperties fills mDataFiles and mMusicDir, which
    // ReadDeclarations and CheckPuzzles look up; ReadManifest fills the picture, sound and font
    // ids and mPictureFiles. All references are judged only after every read.
    std::vector<std::string> Run()
    {
        ListFiles();
        ReadXmlFiles();
        ReadManifest();
        ReadProperties();
        ReadDeclarations();
        ReadScripts();
        CheckReferences();
        CheckPictures();
        CheckPuzzles();
        CheckSources();
        // Sorting gives a stable order, and unique then drops exact repeats, such as one file
        // naming the same missing file twice under one id.
        std::sort(mFaults.begin(), mFaults.end());
        mFaults.erase(std::unique(mFaults.begin(), mFaults.end()), mFaults.end());
        return mFaults;
    }

private:
    // Faults read "file: id: what"; "-" stands for the id when the fault concerns the file as a
    // whole.
    void Fault(const std::string& file, const std::string& id, const std::string& what)
    {
        mFaults.push_back(file + ": " + id + ": " + what);
    }

    // rel is relative to the game folder and uses '/' separators.
    std::string Full(const std::string& rel) const { return mGame + "/" + rel; }

    // A file some file names: it must be there with the case it is named in.
    void NeedFile(const std::string& from, const std::string& id, const std::string& rel,
                  bool folder = false)
    {
        std::string found;
        switch (FindPath(mGame, rel, &found))
        {
        // Found with exact case, the name must still be of the expected type: a folder property
        // naming a regular file gives "... is not a folder".
        case Found::Exact:
            if (fs::is_directory(Full(rel)) != folder)
                Fault(from, id, rel + (folder ? " is not a folder" : " is a folder"));
            return;
        // A name that matches only when case is ignored is a fault, and the message shows the case
        // that is really on disk.
        case Found::OtherCase:
            Fault(from, id, "names " + rel + ", which is there only as " + found);
            return;
        case Found::Missing:
            Fault(from, id, "names " + rel + ", which does not exist");
            return;
        }
    }

    // A name without extension the reader completes with the first of the
    // extensions there; the file found, or "".
    std::string NeedFileWithExtension(const std::string& from, const std::string& id,
                                      const std::string& rel, std::vector<std::string> extensions)
    {
        // A dot after the last slash means rel already has its extension and is tried alone:
        // "img/a.png" tries only itself, while "img.v2/a" tries each extension.
        const size_t dot = rel.rfind('.');
        const size_t slash = rel.rfind('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            extensions = {""};
        std::string otherCase;
        for (const std::string& ext : extensions)
        {
            std::string found;
            const Found f = FindPath(mGame, rel + ext, &found);
            // The first regular file in list order wins: with a.jpg and a.png both present, the
            // picture list (.tga, .jpg, .png, .gif) gives a.jpg.
            if (f == Found::Exact && !fs::is_directory(Full(rel + ext)))
                return rel + ext;
            // The first other-case hit is remembered for the message and reported only if no exact
            // name turns up.
            if (f == Found::OtherCase && otherCase.empty())
                otherCase = found;
        }
        // For the picture list, "img/a" gives "img/a.tga, img/a.jpg, img/a.png, img/a.gif".
        std::string tried;
        for (const std::string& ext : extensions)
            tried += (tried.empty() ? "" : ", ") + rel + ext;
        if (!otherCase.empty())
            Fault(from, id, "names " + rel + ", which is there only as " + otherCase);
        else
            Fault(from, id, "names " + rel + ", but there is no " + tried);
        // An empty result tells ReadManifest that no file exists, so the picture gets no entry in
        // mPictureFiles and CheckPictures skips it.
        return std::string();
    }

    // Gathers every regular file below the game folder as a sorted path relative to it with '/'
    // separators; every later lookup by path uses these exact strings.
    void ListFiles()
    {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(mGame, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file())
                mFiles.push_back(fs::relative(it->path(), mGame).generic_string());
        std::sort(mFiles.begin(), mFiles.end());
    }

    // Every XML file through the reader the game reads it with: the
    // properties folder's through the framework's pull reader, the rest
    // through the data reader (its nesting and size checks first).
    void ReadXmlFiles()
    {
        for (const std::string& rel : mFiles)
        {
            // The extension test ignores case, so ".XML" files are read too.
            if (rel.size() < 4 || Lower(rel.substr(rel.size() - 4)) != ".xml")
                continue;
            if (rel.compare(0, 11, "properties/") == 0)
                continue; // ReadManifest and ReadProperties
            // The document stays owned by mDocs for ReadList, the book scan and WalkData.
            auto doc = std::make_unique<TiXmlDocument>();
            try
            {
                // A file the reader refuses is reported and left out of mDocs, so its declarations
                // and references go unseen.
                XeXmlData::load(*doc, Full(rel));
            }
            catch (const std::exception& e)
            {
                Fault(rel, "-", std::string("does not read: ") + e.what());
                continue;
            }
            mDocs[rel] = std::move(doc);
        }
    }

    void ReadManifest()
    {
        // The manifest's path is fixed; its faults are filed under this name.
        const std::string rel = "properties/resources.xml";
        // Even after a failed parse, the loops below still run over whatever entries the maps
        // hold.
        if (!mManifest.ParseManifest(Full(rel)))
            Fault(rel, "-", "does not read: " + mManifest.ErrorText());
        for (const auto& e : mManifest.Images())
            mIds[Kind::Image].insert(e.first);
        for (const auto& e : mManifest.Sounds())
            mIds[Kind::Sound].insert(e.first);
        for (const auto& e : mManifest.Fonts())
            mIds[Kind::Font].insert(e.first);
        // The files each entry names.
        const std::vector<std::string> pictures = {".tga", ".jpg", ".png", ".gif"};
        for (const auto& e : mManifest.Images())
        {
            // Values in the image map are taken to be ImageRes entries, for their alpha and cel
            // fields.
            const auto* res = static_cast<const FrameworkX::ResourceManager::ImageRes*>(e.second);
            // Entries the program makes, entries without a path, and paths starting with '!' have
            // no file to check.
            if (res->mFromProgram || res->mPath.empty() || res->mPath[0] == '!')
                continue;
            // The file found is kept for CheckPictures, which opens it to test its cel layout.
            const std::string file = NeedFileWithExtension(rel, e.first, res->mPath, pictures);
            if (!file.empty())
                mPictureFiles[e.first] = file;
            // Not given, these hold the defaults' folder alone.
            for (const std::string* extra : {&res->mAlphaImage, &res->mAlphaGridImage})
                if (!extra->empty() && extra->back() != '/')
                    NeedFileWithExtension(rel, e.first, *extra, pictures);
        }
        for (const auto& e : mManifest.Sounds())
        {
            // Sounds need only the fields every entry has, so no cast is made.
            const auto* res = e.second;
            if (res->mFromProgram || res->mPath.empty() || res->mPath[0] == '!')
                continue;
            NeedFileWithExtension(rel, e.first, res->mPath, {".wav", ".mp3", ".ogg", ".au"});
        }
        for (const auto& e : mManifest.Fonts())
        {
            const auto* res = static_cast<const FrameworkX::ResourceManager::FontRes*>(e.second);
            // "!ref:" names another font by id: "!ref:MV_FONT_BIG" becomes a font reference to
            // "MV_FONT_BIG", judged later in CheckReferences. Other fonts need their file unless
            // made by the program, a system font, or marked with '!'.
            if (res->mPath.compare(0, 5, "!ref:") == 0)
                mRefs.push_back({rel, res->mPath.substr(5), Kind::Font, false});
            else if (!res->mFromProgram && !res->mSysFont && !res->mPath.empty() &&
                     res->mPath[0] != '!')
                NeedFile(rel, e.first, res->mPath);
            // A font's image is checked as named, with no extension completion.
            if (!res->mImagePath.empty())
                NeedFile(rel, e.first, res->mImagePath);
        }
    }

    void ReadProperties()
    {
        const std::string rel = "properties/default.xml";
        std::string bytes;
        // The parser reads from a Buffer, so the file's bytes are copied into one; the parsed
        // texts land in mProps.mTexts.
        if (!ReadText(Full(rel), bytes))
        {
            Fault(rel, "-", "cannot be read");
            return;
        }
        FrameworkX::Buffer buffer;
        buffer.SetBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        FrameworkX::PropertiesParser parser(&mProps);
        if (!parser.ParseBuffer(buffer, rel))
        {
            Fault(rel, "-", "does not read: " + parser.ErrorText());
            return;
        }
        // An unset property is a fault and gives "", so each caller skips its checks for it; a
        // property set to empty text gives "" with no fault.
        auto prop = [&](const std::string& id) -> std::string
        {
            const auto it = mProps.mTexts.find(id);
            if (it != mProps.mTexts.end())
                return it->second;
            Fault(rel, id, "is not set");
            return std::string();
        };
        // Every data path hangs below MvDataDir; without it the method stops here, so the music
        // and movie folders go unchecked and mDataFiles stays empty.
        const std::string data = prop("MvDataDir");
        if (data.empty())
            return;
        NeedFile(rel, "MvDataDir", data, true);
        struct Named
        {
            const char* mId;
            const char* mFolder;
            bool mIsFolder;
        };
        // Each path is the data folder, the named subfolder if any, then the value: with MvDataDir
        // "data", MvStringsFile "s.xml" gives "data/misc/s.xml", and MvBooksDir "books" gives
        // "data/books".
        static const Named named[] = {
            {"MvScriptsFile", "misc", false},           {"MvEmittersFile", "misc", false},
            {"MvStringsFile", "misc", false},           {"MvDialogsFile", "misc", false},
            {"MvCreditsFile", "misc", false},           {"MvBooksDir", "", true},
            {"MvSeqPuzzleFile", "puzzles", false},      {"MvRiddlesFile", "puzzles", false},
            {"MvPasswordPuzzleFile", "puzzles", false}, {"MvCircuitsFile", "puzzles", false},
            {"MvArcadeFile", "puzzles", false},         {"MvJigsawPuzzleDir", "puzzles", true},
            {"MvSliderPuzzleDir", "puzzles", true},
        };
        for (const Named& n : named)
        {
            const std::string value = prop(n.mId);
            if (value.empty())
                continue;
            const std::string path =
                data + "/" + (*n.mFolder ? std::string(n.mFolder) + "/" : "") + value;
            // The path is recorded even when NeedFile faulted; later steps then find no document
            // for it or skip it through fs::exists.
            NeedFile(rel, n.mId, path, n.mIsFolder);
            mDataFiles[n.mId] = path;
        }
        // The music folder is relative to the game folder, not to the data folder.
        mMusicDir = prop("MvMusicDir");
        if (!mMusicDir.empty())
            NeedFile(rel, "MvMusicDir", mMusicDir, true);
        const std::string movies = prop("MvMoviesDir");
        if (!movies.empty())
        {
            // Every text property whose id starts with "Cs" names a file in the movies folder: a
            // value v becomes movies + "/" + v.
            NeedFile(rel, "MvMoviesDir", movies, true);
            // The cut scenes by id.
            for (const auto& p : mProps.mTexts)
                if (p.first.compare(0, 2, "Cs") == 0)
                    NeedFile(rel, p.first, movies + "/" + p.second);
        }
    }

    // Keys are the exact relative paths from ListFiles, so a path that differs only in case, or a
    // file that did not parse, gives null.
    const TiXmlDocument* Doc(const std::string& rel) const
    {
        const auto it = mDocs.find(rel);
        return it == mDocs.end() ? nullptr : it->second.get();
    }

    // The ids a list declares (id attributes of the named elements), and
    // the files its Path attributes name below its SetDefaults path.
    void ReadList(const std::string& propId, const char* element, Kind kind)
    {
        // A list whose property was unset, or whose file did not parse, declares nothing.
        const auto file = mDataFiles.find(propId);
        if (file == mDataFiles.end())
            return;
        const TiXmlDocument* doc = Doc(file->second);
        if (!doc)
            return;
        std::string defaults;
        // std::function lets the lambda call itself for the children.
        std::function<void(const TiXmlElement&)> walk = [&](const TiXmlElement& e)
        {
            // A SetDefaults path holds for every element visited after it in document order until
            // another replaces it: <SetDefaults path="img"/> then Path="a.png" gives "img/a.png".
            if (std::string(e.Value()) == "SetDefaults" && e.Attribute("path"))
                defaults = e.Attribute("path");
            if (std::string(e.Value()) == element && e.Attribute("id"))
            {
                // Script elements are read for their paths only; book ids come from the book files
                // themselves.
                if (kind != Kind::Book)
                    mIds[kind].insert(e.Attribute("id"));
                // The capitalised Path attribute is checked as named, with no extension
                // completion.
                if (const char* path = e.Attribute("Path"))
                    NeedFile(file->second, e.Attribute("id"),
                             (defaults.empty() ? "" : defaults + "/") + path);
            }
            for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
                walk(*c);
        };
        if (doc->RootElement())
            walk(*doc->RootElement());
    }

    void ReadDeclarations()
    {
        // The lists' own id attributes also pass through WalkData later and become references to
        // themselves, which the declarations here satisfy.
        ReadList("MvStringsFile", "String", Kind::String);
        ReadList("MvDialogsFile", "Dialog", Kind::Dialog);
        ReadList("MvEmittersFile", "Emitter", Kind::Emitter);
        ReadList("MvScriptsFile", "Script", Kind::Book); // paths only
        // Books by the name each book file gives itself.
        const auto books = mDataFiles.find("MvBooksDir");
        // Any parsed XML file below the books folder, at any depth, is a book, and its root's
        // first BookName child gives its id.
        if (books != mDataFiles.end())
            for (const auto& d : mDocs)
                if (d.first.compare(0, books->second.size() + 1, books->second + "/") == 0)
                {
                    const TiXmlElement* root = d.second->RootElement();
                    const TiXmlElement* name = root ? root->FirstChildElement("BookName") : nullptr;
                    if (name && name->Attribute("Value"))
                        mIds[Kind::Book].insert(name->Attribute("Value"));
                    else
                        Fault(d.first, "-", "a book without a BookName");
                }
        // Music by the file's name: a module has no extension, a stream
        // is named with its ".ogg".
        if (!mMusicDir.empty())
            for (const std::string& rel : mFiles)
                if (rel.compare(0, mMusicDir.size() + 1, mMusicDir + "/") == 0)
                {
                    // The id is the path below the music folder as it stands, extension included,
                    // so a file in a subfolder is named "sub/file".
                    const std::string name = rel.substr(mMusicDir.size() + 1);
                    mIds[Kind::Music].insert(name);
                }
        // The data files' references, by prefix or by field.
        for (const auto& d : mDocs)
            if (d.second->RootElement())
                WalkData(d.first, *d.second->RootElement());
    }

    // Fields whose ids have no common prefix, by element and attribute.
    static bool KindOfField(const std::string& element, const std::string& attribute, Kind* kind,
                            bool* prefix)
    {
        // An empty element name matches any element; the first entry that matches decides the
        // kind.
        struct Field
        {
            const char* mElement; // "" for any
            const char* mAttribute;
            Kind mKind;
            bool mPrefix;
        };
        static const Field fields[] = {
            {"mSmallImage", "Value", Kind::Image, false},
            {"mBigImage", "Value", Kind::Image, false},
            {"", "SpeakerImg", Kind::Image, false},
            {"Image", "Value", Kind::Image, false},
            {"CreditImg", "Value", Kind::Image, false},
            {"mImage", "Value", Kind::Image, false},
            {"ImageId", "Value", Kind::Image, false},
            {"NextStageIcon", "Value", Kind::Image, false},
            {"SliderPrefix", "Value", Kind::Image, true},
            {"ThumbPrefix", "Value", Kind::Image, true},
            {"ImagePrefix", "Value", Kind::Image, true},
            {"", "VoiceOverID", Kind::Sound, false},
            {"StackTextFont", "Value", Kind::Font, false},
        };
        for (const Field& f : fields)
            if ((!*f.mElement || element == f.mElement) && attribute == f.mAttribute)
            {
                *kind = f.mKind;
                *prefix = f.mPrefix;
                return true;
            }
        return false;
    }

    void WalkData(const std::string& rel, const TiXmlElement& e)
    {
        // A known field makes a reference even without an id prefix or word shape, so "door.png"
        // in an Image Value is judged as a picture id; other attributes count only when they are a
        // word with an id prefix.
        for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next())
        {
            const std::string value = a->Value();
            Kind kind;
            bool prefix = false;
            // The field test comes first, so a prefixed id in a field of another kind takes the
            // field's kind: SpeakerImg="MV_TXT_A" is judged as a picture.
            if (KindOfField(e.Value(), a->Name(), &kind, &prefix))
            {
                if (!value.empty())
                    mRefs.push_back({rel, value, kind, prefix});
            }
            else if (IsWord(value) && KindOfId(value, &kind))
                mRefs.push_back({rel, value, kind, false});
        }
        for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
            WalkData(rel, *c);
    }

    // The string literals of a Lua chunk, each with whether ".." follows it.
    static std::vector<std::pair<std::string, bool>> LuaStrings(const std::string& s)
    {
        // A small scanner that skips short and long comments and long-bracket strings, collecting
        // only quoted strings.
        std::vector<std::pair<std::string, bool>> out;
        // Matches '[' then any number of '=' then '[': "[==[" gives level 2, while an index such
        // as t[1] does not match.
        auto longBracket = [&](size_t at, size_t* level) -> bool
        {
            // [[ or [=*[
            if (at >= s.size() || s[at] != '[')
                return false;
            size_t i = at + 1;
            while (i < s.size() && s[i] == '=')
                ++i;
            if (i < s.size() && s[i] == '[')
            {
                *level = i - at - 1;
                return true;
            }
            return false;
        };
        // Returns the position past the matching "]==]" for level 2; an unclosed bracket runs to
        // the end of the text.
        auto skipLong = [&](size_t at, size_t level) -> size_t
        {
            const std::string close = "]" + std::string(level, '=') + "]";
            const size_t end = s.find(close, at);
            return end == std::string::npos ? s.size() : end + close.size();
        };
        size_t i = 0;
        while (i < s.size())
        {
            size_t level = 0;
            // A "--[[" comment is skipped to its close; any other comment up to its newline, which
            // the final else then steps over.
            if (s.compare(i, 2, "--") == 0)
            {
                if (longBracket(i + 2, &level))
                    i = skipLong(i + 2, level);
                else
                {
                    const size_t nl = s.find('\n', i);
                    i = nl == std::string::npos ? s.size() : nl;
                }
            }
            else if (longBracket(i, &level))
                i = skipLong(i, level);
            else if (s[i] == '"' || s[i] == '\'')
            {
                // A short string ends at its own quote or at a newline. After a backslash the next
                // character is kept as it is, so "a\"b" gives a"b and the escaped quote does not
                // end the string.
                const char quote = s[i];
                std::string text;
                size_t j = i + 1;
                for (; j < s.size() && s[j] != quote && s[j] != '\n'; ++j)
                {
                    if (s[j] == '\\' && j + 1 < s.size())
                        ++j; // an escape is not an id character: the word test drops it
                    text += s[j];
                }
                // This steps past the closing quote, or past the newline of an unclosed string.
                i = j + 1;
                // Spaces may stand between the literal and "..": "MV_IMG_DOOR_" .. n is marked as
                // the front of an id.
                size_t k = i;
                while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k])))
                    ++k;
                out.push_back({text, s.compare(k, 2, "..") == 0});
            }
            else
                ++i;
        }
        return out;
    }

    void ReadScripts()
    {
        for (const std::string& rel : mFiles)
        {
            // Only files under scripts/, at any depth, ending in ".lua" (case-sensitive, unlike
            // the XML test).
            if (rel.compare(0, 8, "scripts/") != 0 || rel.size() < 4 ||
                rel.substr(rel.size() - 4) != ".lua")
                continue;
            std::string text;
            if (!ReadText(Full(rel), text))
            {
                Fault(rel, "-", "cannot be read");
                continue;
            }
            // Each file gets a fresh state used only to compile the chunk; nothing runs. The "@"
            // prefix makes Lua name the file in its messages.
            lua_State* L = luaL_newstate();
            if (luaL_loadbuffer(L, text.data(), text.size(), ("@" + rel).c_str()) != LUA_OK)
            {
                // On failure the error message is on top of the stack.
                const char* why = lua_tostring(L, -1);
                Fault(rel, "-", std::string("does not load under Lua 5.2: ") + (why ? why : "?"));
            }
            // The literal scan runs whether or not the chunk compiled.
            lua_close(L);
            for (const auto& literal : LuaStrings(text))
            {
                Kind kind;
                // A literal ending in '_' is also a prefix, so "MV_IMG_DOOR_" alone must start
                // some picture id.
                if (IsWord(literal.first) && KindOfId(literal.first, &kind))
                    mRefs.push_back(
                        {rel, literal.first, kind, literal.second || literal.first.back() == '_'});
            }
            // Books and music are named by plain words: known by the call.
            static const std::regex music(R"(PlayMusic\s*\(\s*"([^"]*)\")");
            // The fourth argument of AddBookWidget is the book's name when it is a literal; the
            // first two arguments may not hold commas or parentheses.
            static const std::regex book(
                R"(AddBookWidget\s*\(\s*[^,()]+,\s*[^,()]+,\s*"[^"]*"\s*,\s*"([^"]*)\")");
            // For both patterns, with PlayMusic's first literal argument as music, the first group
            // is the id; an empty literal gives an empty id, which no set holds.
            for (const auto& [re, kind] :
                 {std::make_pair(&music, Kind::Music), std::make_pair(&book, Kind::Book)})
                for (auto m = std::sregex_iterator(text.begin(), text.end(), *re);
                     m != std::sregex_iterator(); ++m)
                    mRefs.push_back({rel, (*m)[1].str(), kind, false});
        }
    }

    void CheckReferences()
    {
        for (const Reference& r : mRefs)
        {
            // operator[] makes an empty set for a kind nothing declared, so every reference of
            // that kind faults.
            const std::set<std::string>& ids = mIds[r.mKind];
            if (r.mPrefix)
            {
                // Ids starting with the prefix sort directly from it, so lower_bound finds the
                // only candidate: with ids {MV_IMG_A, MV_IMG_DOOR_1}, "MV_IMG_DOOR_" finds
                // MV_IMG_DOOR_1 and passes; with only MV_IMG_E it finds that and faults.
                const auto it = ids.lower_bound(r.mId);
                if (it == ids.end() || it->compare(0, r.mId.size(), r.mId) != 0)
                    Fault(r.mFile, r.mId,
                          std::string("no ") + KindName(r.mKind) + " id starts with it");
                continue;
            }
            if (ids.count(r.mId))
                continue;
            // If the id is declared under several other kinds, the last in map order is named.
            std::string other;
            for (const auto& k : mIds)
                if (k.first != r.mKind && k.second.count(r.mId))
                    other = KindName(k.first);
            // For example "not declared as a sound (it is a picture)".
            Fault(r.mFile, r.mId,
                  std::string("not declared as a ") + KindName(r.mKind) +
                      (other.empty() ? "" : " (it is a " + other + ")"));
        }
    }

    // Each picture splits into its cels; the fixed ones keep their sizes.
    void CheckPictures()
    {
        const std::string rel = "properties/resources.xml";
        std::map<std::string, std::pair<int, int>> sizes;
        // Only pictures whose file ReadManifest found are opened.
        for (const auto& p : mPictureFiles)
        {
            std::string error;
            std::unique_ptr<FrameworkX::ImageLib::Image> image(
                FrameworkX::ImageLib::LoadImageFile(Full(p.second), false, &error));
            if (!image)
            {
                Fault(p.second, p.first, "does not read: " + error);
                continue;
            }
            // The size is kept before the cel test, so the fixed check below still runs on a
            // picture that does not split.
            sizes[p.first] = {image->mWidth, image->mHeight};
            const auto* res = static_cast<const FrameworkX::ResourceManager::ImageRes*>(
                mManifest.Images().at(p.first));
            // Rows and columns must be positive and divide the size evenly: 128x32 in 1 row of 4
            // gives 32x32 cels, while 130x32 faults.
            if (res->mCols < 1 || res->mRows < 1 || image->mWidth % res->mCols != 0 ||
                image->mHeight % res->mRows != 0)
                Fault(p.second, p.first,
                      std::to_string(image->mWidth) + "x" + std::to_string(image->mHeight) +
                          " does not split into " + std::to_string(res->mRows) + " rows of " +
                          std::to_string(res->mCols) + " cels");
        }
        // Each fixed entry gives a cel size and then rows and columns.
        for (const FixedPicture& f : mOptions.mFixed)
        {
            const auto it = mManifest.Images().find(f.mId);
            if (it == mManifest.Images().end())
            {
                Fault(rel, f.mId, "the code needs this picture; the manifest has none");
                continue;
            }
            const auto* res = static_cast<const FrameworkX::ResourceManager::ImageRes*>(it->second);
            const auto size = sizes.find(f.mId);
            // A picture without a size was missing or unreadable, and that is already reported.
            if (size == sizes.end())
                continue; // its file's fault is given
            // max(1, ...) keeps a zero row or column count, already reported above, from dividing
            // by zero. For XE_IMG_MOUSE_ZOOM (32x32 cels, 1x4) a 128x32 file passes and a 160x32
            // file gives 40x32 and faults.
            const int w = size->second.first / std::max(1, res->mCols);
            const int h = size->second.second / std::max(1, res->mRows);
            if (res->mRows != f.mRows || res->mCols != f.mCols || w != f.mCelWidth ||
                h != f.mCelHeight)
                Fault(mPictureFiles[f.mId], f.mId,
                      "cels of " + std::to_string(w) + "x" + std::to_string(h) + " in " +
                          std::to_string(res->mRows) + "x" + std::to_string(res->mCols) +
                          "; the code needs " + std::to_string(f.mCelWidth) + "x" +
                          std::to_string(f.mCelHeight) + " in " + std::to_string(f.mRows) + "x" +
                          std::to_string(f.mCols));
        }
    }

    // Every puzzle file through the game's own loader, which refuses a
    // record its puzzle cannot play.
    void CheckPuzzles()
    {
        using Loader = std::function<void(const std::string& path)>;
        std::vector<MvSequenceInfo> sequences;
        std::vector<MvRiddleInfo> riddles;
        std::vector<MvPasswordInfo> passwords;
        std::vector<MvCircuitInfo> circuits;
        std::vector<MvArcadeInfo> mazes;
        std::vector<MvJigsawInfo> jigsaws;
        std::vector<MvSliderPuzzleInfo> sliders;
        // Each property maps to the game's loader for its file or folder; a record the loader
        // refuses surfaces as an exception.
        const std::pair<const char*, Loader> loaders[] = {
            {"MvSeqPuzzleFile", [&](const std::string& p) { LoadSequences(p, sequences); }},
            {"MvRiddlesFile", [&](const std::string& p) { LoadRiddles(p, riddles); }},
            {"MvPasswordPuzzleFile",
             [&](const std::string& p) { LoadPasswordPuzzles(p, passwords); }},
            {"MvCircuitsFile", [&](const std::string& p) { LoadCircuitPuzzles(p, circuits); }},
            {"MvArcadeFile", [&](const std::string& p) { LoadArcadePuzzles(p, mazes); }},
            {"MvJigsawPuzzleDir", [&](const std::string& p) { LoadJigsaws("/", p, jigsaws); }},
            {"MvSliderPuzzleDir",
             [&](const std::string& p) { LoadSliderPuzzleData("/", p, sliders); }},
        };
        for (const auto& [property, load] : loaders)
        {
            const auto file = mDataFiles.find(property);
            // An unset property or a missing path was already reported, so its loader is not run.
            if (file == mDataFiles.end() || !fs::exists(Full(file->second)))
                continue;
            try
            {
                load(Full(file->second));
            }
            catch (const std::exception& e)
            {
                // The loader's message is filed under the file, with the property as the id.
                Fault(file->second, property, e.what());
            }
        }
    }

    // Every file is the generator's (in its list) or a committed source:
    // the data files, the scripts, the properties and the fonts (made by
    // the generator on purpose only, so not in its list).
    void CheckSources()
    {
        // The list is read from mOptions.mChecksums; this name only labels its faults.
        const std::string list = "content/checksums.txt";
        std::string text;
        if (!ReadText(mOptions.mChecksums, text))
        {
            Fault(list, "-", "cannot be read");
            return;
        }
        std::set<std::string> made;
        std::istringstream lines(text);
        std::string line;
        // In each line longer than 66 characters, the text from offset 66 on is taken as a path;
        // shorter lines are ignored.
        while (std::getline(lines, line))
            if (line.size() > 66)
                made.insert(line.substr(66));
        // regex_match needs the whole path to match: "data/x/y.xml" is a source at any depth,
        // while "scripts/a/b.lua" and fonts in subfolders are not.
        static const std::regex sources(
            R"((data/.*\.xml|scripts/[^/]*\.lua|properties/default\.xml|fonts/[^/]*\.(txt|png)))");
        const std::set<std::string> present(mFiles.begin(), mFiles.end());
        for (const std::string& rel : mFiles)
            if (!made.count(rel) && !std::regex_match(rel, sources))
                Fault(rel, "-",
                      "has no generator (not in " + list + ") and is no committed source");
        // The reverse check: a path in the list must exist in the game folder.
        for (const std::string& rel : made)
            if (!present.count(rel))
                Fault(list, rel, "listed, but not in the game folder");
    }

    const Options& mOptions;
    const std::string mGame;
    // Collected unsorted; Run sorts them and drops repeats.
    std::vector<std::string> mFaults;
    // Sorted relative paths with '/' separators, the keys every later lookup uses.
    std::vector<std::string> mFiles;
    // Only the XML files that parsed, outside the properties folder.
    std::map<std::string, std::unique_ptr<TiXmlDocument>> mDocs;
    ManifestReader mManifest;
    PropertyTexts mProps;
    std::map<std::string, std::string> mDataFiles; // property id -> path
    std::string mMusicDir;
    // Declared ids by kind, filled by ReadManifest and ReadDeclarations.
    std::map<Kind, std::set<std::string>> mIds;
    // References from the manifest's fonts, the data files and the scripts, judged together in
    // CheckReferences.
    std::vector<Reference> mRefs;
    std::map<std::string, std::string> mPictureFiles; // id -> file
};

} // namespace

// The table is built once on the first call, and the returned reference stays valid for the life
// of the program.
const std::vector<FixedPicture>& GameFixedPictures()
{
    // Cel size, then rows x cols: the bar's slots, the help box's two
    // pointer rows, the overlay's emblem, the buttons' looks and the
    // puzzle panels whose layouts are placed on them. Panels whose widgets
    // take their size from the picture are left out.
    static const std::vector<FixedPicture> fixed = {
        {"XE_IMG_MOUSE_ZOOM", 32, 32, 1, 4},
        {"MV_IMG_CMN_OBJ_BAR", 1024, 100, 1, 1},
        {"MV_IMG_CMN_HELP_BOX", 400, 260, 2, 1},
        {"MV_IMG_CMN_ZOOM_BOX", 560, 420, 1, 1},
        {"MV_IMG_CMN_ZOOM_BOX_CLOSE", 40, 40, 1, 3},
        {"MV_IMG_CMN_INFO_BOX", 480, 150, 1, 1},
        {"MV_IMG_CMN_InfoOverlay", 1024, 768, 1, 1},
        {"MV_IMG_CMN_InfoOverlayTextStrip", 1024, 160, 1, 1},
        {"MV_IMG_CMN_InfoOverlayMorvessa", 96, 96, 4, 6},
        {"MV_IMG_CMN_MovieBorder", 1024, 768, 1, 1},
        {"MV_IMG_INTF_DIALOG_BUTTON", 150, 44, 1, 3},
        {"MV_IMG_INTF_GAME_SCR_BUTTON", 130, 80, 1, 3},
        {"MV_IMG_MENU_PLAY", 190, 110, 1, 3},
        {"MV_IMG_S0_BG_HALL", 1024, 768, 1, 1},
        {"MV_IMG_S0_BG_WORKSHOP", 1024, 768, 2, 1},
        {"s05_sc02_safe_bg", 600, 420, 1, 1},
        {"sc06_scr_puzzle_bg", 460, 500, 1, 1},
        {"MV_IMG_S0_CIRCUIT_PANEL", 340, 340, 1, 1},
        {"MvImg_S0_sc6_scr_circuit_breaker", 48, 48, 1, 1},
        {"sc11_panel_bg", 420, 340, 1, 1},
        {"MV_IMG_STG5_SC4_WIDGET_BG", 480, 160, 1, 1},
        {"MV_IMG_CMN_SLIDER_BG", 444, 436, 1, 1},
        {"MV_IMG_S0_GATELOCK_0", 420, 300, 1, 1},
        {"sc03_seq_widget_bg", 564, 300, 1, 1},
        {"MV_IMG_S0_STAR_RUNES", 72, 90, 1, 6},
        {"sc9_story_bg", 1024, 768, 1, 1},
        {"s06_sc01_vault_bg", 1024, 768, 1, 1},
        {"MV_IMG_CMN_PASSWORD_BG", 330, 330, 1, 1},
        {"WG_widget_bg", 480, 330, 1, 1},
        {"MV_IMG_CMN_mobo_bg", 1024, 768, 1, 1},
        {"arcade_bg", 1024, 768, 1, 1},
        {"MV_IMG_STG5_SC5_SCR_WIDGET_BG", 320, 320, 1, 1},
        {"MV_IMG_CMN_portal_meter_bg", 340, 260, 1, 1},
        {"sc01_wg_bg1", 1024, 768, 1, 1},
    };
    return fixed;
}

// Each call builds a fresh Checker, so nothing carries over between calls; the faults come back
// sorted and without repeats.
std::vector<std::string> CheckGame(const Options& options)
{
    return Checker(options).Run();
}

} // namespace contentcheck
