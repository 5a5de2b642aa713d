#pragma once
// The resource manifest ("properties/resources.xml") and the images, sounds
// and fonts it declares in named groups. The manifest is read once into entry
// records; groups are then loaded at once, or one entry per call on the
// loading thread so that it can count progress, and unloaded whole. Users
// reach resources by id and never free them.
//
// The loading thread and the main thread share the manager: the error state,
// the loading position and the loaded state of every entry are guarded by one
// lock, taken only briefly (never while a file is decoded). A lookup that
// misses is recorded apart from load failures, so a miss on the main thread
// never stops a group loading on the other thread.

#include "app/core/xe_common.h"
#include "graphics/xe_image.h"
#include "graphics/xe_shared_image.h"

#include <exception>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace FrameworkX
{

class Font;
class Image;
class ImageRegistryHost;
class MemoryImage;
class XMLParser;
struct XMLItem;

// Thrown by the getters for an id that is unknown or not loaded.
class ResourceManagerException : public std::exception
{
public:
    explicit ResourceManagerException(const std::string& text) : mText(text) {}
    const char* what() const noexcept override { return mText.c_str(); }

    std::string mText;
};

// What sound entries need of the sound manager. Until one is set, loading a
// sound entry fails with an error naming it.
class ResourceSoundHost
{
public:
    virtual ~ResourceSoundHost() = default;
    // A free sound id; below 0 when there is none.
    virtual int FindFreeSoundId() = 0;
    // Loads the sound file (path without extension) into the id.
    virtual bool LoadSoundAt(int id, const std::string& path) = 0;
    virtual void SetSoundBaseVolume(int id, double volume) = 0;
    virtual void SetSoundBasePan(int id, int pan) = 0;
    virtual void FreeSound(int id) = 0;
};

// What font entries need of the font code. Until one is set, loading a font
// entry fails with an error naming it. Fonts returned are owned by the caller
// and deleted through their virtual destructor.
class ResourceFontHost
{
public:
    virtual ~ResourceFontHost() = default;
    virtual Font* CreateSystemFont(const std::string& face, int pointSize, bool bold, bool italic,
                                   bool underline, bool shadow) = 0;
    // An image font read from a font descriptor file (null when none could be
    // made; one whose descriptor failed is judged by FinishFont).
    virtual Font* LoadImageFont(const std::string& descriptorPath) = 0;
    // An image font from a strip image (used, not owned) and a widths file.
    virtual Font* CreateStripFont(Image* strip, const std::string& widthsPath) = 0;
    // For an image font: false when its descriptor data is missing or did not
    // load; otherwise switches on the tags and prepares it. Other fonts: true.
    virtual bool FinishFont(Font* font, const std::vector<std::string>& tags) = 0;
};

class ResourceManager
{
public:
    enum ResType
    {
        ResType_Image = 0,
        ResType_Sound = 1,
        ResType_Font = 2,
    };

    struct BaseRes
    {
        ResType mType = ResType_Image;
        std::string mId;
        // The id of the "Resources" element that declared it, as written.
        std::string mResGroup;
        // File path, or a '!' form as written.
        std::string mPath;
        // "!program": supplied by the program, never loaded from a file.
        bool mFromProgram = false;

        BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes() = default;
        virtual void Unload() {}
    };

    struct ImageRes : BaseRes
    {
        SharedImageHandle mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mPalletize = false;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = true;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivision = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        ImageAnimation mAnimInfo;

        ImageRes() { mType = ResType_Image; }
        void Unload() override { mImage.Release(); }
    };

    struct SoundRes : BaseRes
    {
        int mSoundId = -1;
        double mVolume = -1.0; // below 0: not given
        int mPanning = 0;
        // The sound manager that holds the id while loaded.
        ResourceSoundHost* mSoundHost = nullptr;

        SoundRes() { mType = ResType_Sound; }
        void Unload() override;
    };

    struct FontRes : BaseRes
    {
        Font* mFont = nullptr;
        Image* mImage = nullptr; // strip image of a font built from one
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int mSize = 0;

        FontRes() { mType = ResType_Font; }
        void Unload() override;
    };

    // Ids compare byte by byte; group names without regard to case.
    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList, StringLessNoCase>;

    // Images are made on the host (null: the selected one). Sets up the file
    // loaders: font descriptors and, for the built-in host, shared images
    // read through the archive layer. An application host installs the image
    // loader on its own map (InstallImageFileLoader).
    explicit ResourceManager(ImageRegistryHost* host = nullptr);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Not owned; null removes the loader.
    void SetSoundHost(ResourceSoundHost* host);
    void SetFontHost(ResourceFontHost* host);

    // Reads the manifest; true when no error was recorded.
    bool ParseManifest(const std::string& file);

    // The first error of manifest reading or loading since the last start of
    // a group; while there is none, the first lookup miss. "" when neither.
    std::string ErrorText() const;
    // Manifest reading or loading failed. A lookup miss does not count: the
    // loading thread tests this to tell a failed group from a finished one.
    bool HasFailed() const;
    // Records the first error only (with the manifest's line and file while
    // it is being read); always false.
    bool RecordError(const std::string& message);

    virtual bool ReadCommonAttributes(XMLItem& item, BaseRes* res, ResMap& map);
    virtual bool ReadSoundEntry(XMLItem& item);
    virtual bool ReadImageEntry(XMLItem& item);
    virtual bool ReadFontEntry(XMLItem& item);
    virtual bool ReadDefaults(XMLItem& item);
    virtual bool ReadGroupSection();
    // Unloads the entries whose group is exactly the name (every entry for "").
    virtual void UnloadGroup(const std::string& group);
    // Goes up with every unload of entries, in any manager, and when a
    // manager goes: a holder of a pointer a lookup gave (the script handles)
    // looks its id up again once this has changed, instead of reading what
    // the unload freed.
    static unsigned UnloadCount();
    virtual void UnloadMapGroup(ResMap& map, const std::string& group);
    virtual bool LoadImageEntry(ImageRes* res);
    virtual bool LoadFontEntry(FontRes* res);
    virtual bool LoadSoundEntry(SoundRes* res);
    // Whether the pictures the calling thread loads from now on are also
    // made ready to draw (MemoryImage::PrepareForDrawing): for a loading
    // thread, whose time no frame waits for. Off until set, per thread.
    static void PrepareForDrawingOnThisThread(bool prepare);
    // The same for the pictures the filter picks by their group and id.
    using PrepareFilter = std::function<bool(const std::string& group, const std::string& id)>;
    static void PrepareForDrawingOnThisThreadIf(PrepareFilter which);
    // Loads the next entry of the started group that is not loaded yet: true
    // when it loaded, false when none is left or it failed (HasFailed tells).
    // The entry is consumed either way.
    virtual bool LoadNextInGroup();
    // Called after every successful load, outside the lock.
    virtual void OnResourceLoaded(BaseRes* res);
    // Clears the errors and makes the group (any case) current, from its
    // first entry.
    virtual void StartGroup(const std::string& group);
    // The whole group on the calling thread; true unless an error was recorded.
    virtual bool LoadGroup(const std::string& group);
    // Whether every entry of the group (any case) is loaded; true for a group
    // without entries. Leaves the loading position alone.
    bool IsGroupLoaded(const std::string& group);
    virtual SharedImageHandle GetImageOrThrow(const std::string& id);
    virtual int GetSoundOrThrow(const std::string& id);
    virtual Font* GetFontOrThrow(const std::string& id);

    // Entries of the group (exact name; all entries for ""), loaded or not;
    // program entries are counted only for "".
    int CountGroupResources(const std::string& group);
    // The loaded sound's id; -1 when unknown or not loaded.
    int FindSoundId(const std::string& id);
    // The stored path of the sound, else image, else font of that id.
    std::string FindResourcePath(const std::string& id);
    // The font of a loaded font entry; null otherwise.
    Font* FindLoadedFont(const std::string& id);
    // The image of a loaded image entry; an empty handle otherwise. Records
    // no error.
    SharedImageHandle FindLoadedImage(const std::string& id);
    // The same, only for an entry of the group (exact name).
    SharedImageHandle FindLoadedImage(const std::string& id, const std::string& group);
    // A description of the current group and the loading position.
    void DumpGroup(std::string& out);

protected:
    ImageRegistryHost* mHost;
    ResourceSoundHost* mSoundHost = nullptr;
    ResourceFontHost* mFontHost = nullptr;

    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    ResGroupMap mResGroupMap;

    // Parse-time state.
    XMLParser* mXMLParser = nullptr;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    ResList* mCurGroupList = nullptr; // the list new entries join

    // The loading position.
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupItr;
    std::string mCurLoadGroup;

    // Guards the errors, the loading position and what entries hold once
    // loaded. Re-entrant: a derived reader may record errors while reading.
    mutable std::recursive_mutex mLock;
    std::string mError;
    bool mHasFailed = false;
    std::string mLookupError;
    bool mLookupFailed = false;

private:
    bool ReadGroups();
    bool IsLoaded(const BaseRes* res) const;
    void ClearErrors();
    // The getters' miss: records it and gives the text to throw.
    std::string RecordLookupError(const std::string& message);
    bool ApplyAlphaImage(ImageRes* res, MemoryImage* image);
    bool ApplyAlphaGrid(ImageRes* res, MemoryImage* image);
    bool LoadFontEntryUnguarded(FontRes* res);
};

} // namespace FrameworkX
