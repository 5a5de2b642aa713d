/*
 * Loads resources described by an XML manifest and hands them out by id. ParseManifest reads
 * Resources groups into three owning maps, one per resource type and keyed by id, plus a per-group
 * list of the same entries in manifest order; SetDefaults elements set the folder and id prefix
 * used by the entries after them. StartGroup and LoadNextInGroup, or LoadGroup, then walk one
 * group's list and load each entry through the image registry host, the sound host or the font
 * host. A recursive mutex guards the maps, the group cursor and the error state; the slow load
 * work runs outside it, and each result is stored under it. The first load or manifest error and
 * the first lookup error are kept until ClearErrors.
 */
#include "resources/xe_resource_manager.h"

#include "graphics/xe_dd_image.h"
#include "graphics/xe_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_xml_parser.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace FrameworkX
{

namespace
{

// Shared by every manager. Each UnloadMapGroup call and each destructor adds one, so a single
// UnloadGroup call adds three.
std::atomic<unsigned> gUnloadCount{0};
// Kept per thread, so a loader thread can choose which images it prepares for drawing without
// affecting other threads. Empty means no image is prepared.
thread_local ResourceManager::PrepareFilter tPrepareForDrawing;

bool HasAttribute(const XMLItem& item, const char* name)
{
    return item.mAttributes.find(name) != item.mAttributes.end();
}

std::string Attribute(const XMLItem& item, const char* name)
{
    auto it = item.mAttributes.find(name);
    return it == item.mAttributes.end() ? std::string() : it->second;
}

// atoi, except that a number beyond the int range stops at its end.
int AtoiText(const char* text)
{
    // Text without leading digits gives 0; for example, AtoiText("") is 0.
    return SaturateToInt(std::strtoll(text, nullptr, 10));
}

int AtoiText(const std::string& text)
{
    return AtoiText(text.c_str());
}

// atoi of the text, then of the text after each comma.
std::vector<int> ParseIntList(const std::string& text)
{
    // One value is produced for each comma, plus one more. Example: "10,20,,x" yields {10, 20, 0,
    // 0}, and an empty string yields {0}.
    std::vector<int> out;
    size_t pos = 0;
    for (;;)
    {
        out.push_back(AtoiText(text.c_str() + pos));
        const size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return out;
}

std::vector<std::string> SplitTags(const std::string& tags)
{
    std::vector<std::string> out;
    size_t pos = 0;
    // Runs of separators produce empty pieces, which are dropped: "bold, big" yields {"bold",
    // "big"}.
    while (pos < tags.size())
    {
        const size_t stop = tags.find_first_of(", \t\r\n", pos);
        const size_t end = stop == std::string::npos ? tags.size() : stop;
        if (end > pos)
            out.push_back(tags.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// The reader's reason, when there is one, after the specified text.
std::string WithDetail(const std::string& text, const std::string& detail)
{
    return detail.empty() ? text : text + " (" + detail + ")";
}

std::string FailedImageText(const std::string& path, const std::string& detail)
{
    return WithDetail(FormatString("Failed to load image: %s", path.c_str()), detail);
}

// Restores the alpha-image colour however the load ends.
class AlphaColorScope
{
public:
    explicit AlphaColorScope(uint32_t color) { ImageLib::gAlphaImageColor = color; }
    // Runs on every exit, including an exception from AcquireSharedImage, so the next image load
    // does not inherit this entry's colour.
    ~AlphaColorScope() { ImageLib::gAlphaImageColor = 0xFFFFFF; }
    AlphaColorScope(const AlphaColorScope&) = delete;
    AlphaColorScope& operator=(const AlphaColorScope&) = delete;
};

} // namespace

// ---------------------------------------------------------------------------
// Entries

void ResourceManager::SoundRes::Unload()
{
    // Resetting the id makes IsLoaded false and makes a second Unload do nothing.
    if (mSoundId >= 0 && mSoundHost)
        mSoundHost->FreeSound(mSoundId);
    mSoundId = -1;
    mSoundHost = nullptr;
}

void ResourceManager::FontRes::Unload()
{
    // Nulling both pointers lets a font be unloaded twice and loaded again later.
    delete mFont;
    mFont = nullptr;
    delete mImage;
    mImage = nullptr;
}

// ---------------------------------------------------------------------------
// Set-up

ResourceManager::ResourceManager(ImageRegistryHost* host)
    : mHost(host ? host : GetImageRegistryHost())
{
    // The image file loader is installed only for the default registry host; a host passed in is
    // used as given.
    InstallDescriptorFileLoader();
    if (mHost == &GetDefaultImageRegistryHost())
        InstallImageFileLoader(GetDefaultImageRegistryHost().GetSharedImages(), mHost);
}

ResourceManager::~ResourceManager()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // Each entry is owned by exactly one type map. The group lists hold the same pointers without
    // owning them, so they are only cleared.
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap})
    {
        for (auto& entry : *map)
        {
            entry.second->Unload();
            delete entry.second;
        }
        map->clear();
    }
    mResGroupMap.clear();
    // Null makes any further LoadNextInGroup call return false at once.
    mCurResGroupList = nullptr;
    ++gUnloadCount;
}

void ResourceManager::SetSoundHost(ResourceSoundHost* host)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mSoundHost = host;
}

void ResourceManager::SetFontHost(ResourceFontHost* host)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mFontHost = host;
}

// ---------------------------------------------------------------------------
// Errors

std::string ResourceManager::ErrorText() const
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // A load or manifest error takes precedence over a lookup error.
    return mHasFailed ? mError : mLookupError;
}

bool ResourceManager::HasFailed() const
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mHasFailed;
}

bool ResourceManager::RecordError(const std::string& message)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // Always returns false, so callers can write return RecordError(...).
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = message;
    // A line and a file are added only while ParseManifest holds a reader; errors raised during
    // loading carry neither.
    if (mXMLParser)
    {
        if (mXMLParser->LineNumber() > 0)
            mError += " on Line " + std::to_string(mXMLParser->LineNumber());
        if (!mXMLParser->FileName().empty())
            mError += " in File '" + mXMLParser->FileName() + "'";
    }
    return false;
}

std::string ResourceManager::RecordLookupError(const std::string& message)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // An error recorded earlier stays and is the one reported.
    if (mHasFailed)
        return mError;
    // The first lookup failure is kept, and it is returned for later failures too.
    if (!mLookupFailed)
    {
        mLookupFailed = true;
        mLookupError = message;
    }
    return mLookupError;
}

void ResourceManager::ClearErrors()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    mError.clear();
    mHasFailed = false;
    mLookupError.clear();
    mLookupFailed = false;
}

// ---------------------------------------------------------------------------
// Reading the manifest

bool ResourceManager::ParseManifest(const std::string& file)
{
    // The parser is owned locally; mXMLParser only borrows it until this call ends.
    std::unique_ptr<XMLParser> parser(new XMLParser());
    mXMLParser = parser.get();
    // Nothing here clears earlier errors, so a failure recorded before the call also makes
    // ParseManifest return false.
    if (!mXMLParser->OpenFile(file))
        RecordError("Resource file not found: " + file);

    bool found = false;
    XMLItem item;
    // Skips everything before the first start element, which must be ResourceManifest.
    while (!mXMLParser->HasFailed())
    {
        if (!mXMLParser->ReadItem(item))
        {
            if (mXMLParser->HasFailed())
                RecordError(mXMLParser->ErrorText());
            break;
        }
        if (item.mKind == XMLITEM_START)
        {
            found = item.mName == "ResourceManifest";
            break;
        }
    }
    if (!found)
        RecordError("Expecting ResourceManifest tag");
    if (!mXMLParser->HasFailed())
        ReadGroups();
    // A reader failure ends ReadGroups' loop without being recorded there, so it is recorded here.
    if (mXMLParser->HasFailed())
        RecordError(mXMLParser->ErrorText());

    {
        // Cleared under the lock before the unique_ptr frees the parser, because RecordError reads
        // mXMLParser under the same lock.
        std::lock_guard<std::recursive_mutex> guard(mLock);
        mXMLParser = nullptr;
    }
    // Entries read after this are added to no group list.
    mCurGroupList = nullptr;
    return !HasFailed();
}

bool ResourceManager::ReadGroups()
{
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
        if (item.mKind == XMLITEM_START)
        {
            if (item.mName != "Resources")
                return RecordError("Invalid Section '" + item.mName + "'");
            mCurResGroup = Attribute(item, "id");
            if (mCurResGroup.empty())
                return RecordError("No id specified.");
            // operator[] creates the list on first use, so a repeated group id appends to the
            // existing list.
            mCurGroupList = &mResGroupMap[mCurResGroup];
            if (!ReadGroupSection())
                return false;
        }
        else if (item.mKind == XMLITEM_TEXT)
            return RecordError("Element Not Expected '" + item.mName + "'");
    }
    return true;
}

bool ResourceManager::ReadGroupSection()
{
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
        if (item.mKind == XMLITEM_START)
        {
            bool ok;
            if (item.mName == "Image")
                ok = ReadImageEntry(item);
            else if (item.mName == "Sound")
                ok = ReadSoundEntry(item);
            else if (item.mName == "Font")
                ok = ReadFontEntry(item);
            else if (item.mName == "SetDefaults")
                ok = ReadDefaults(item);
            else
                return RecordError("Invalid Section '" + item.mName + "'");
            if (!ok)
                return false;
            // Entry elements are empty: their end tag comes next.
            XMLItem end;
            // Any child element or text inside an entry fails here, and so does input that ends
            // early.
            if (!mXMLParser->ReadItem(end) || end.mKind != XMLITEM_END)
            {
                if (mXMLParser->HasFailed())
                    return RecordError(mXMLParser->ErrorText());
                return RecordError("Unexpected element found.");
            }
        }
        else if (item.mKind == XMLITEM_TEXT)
            return RecordError("Element Not Expected '" + item.mName + "'");
        else if (item.mKind == XMLITEM_END)
            return true;
    }
    return false;
}

bool ResourceManager::ReadCommonAttributes(XMLItem& item, BaseRes* res, ResMap& map)
{
    // Only the attribute's presence is checked; an empty path is accepted.
    if (!HasAttribute(item, "path"))
        return RecordError("No path specified.");
    res->mFromProgram = false;
    const std::string path = Attribute(item, "path");
    // Paths starting with '!' are markers, not files, so the default folder is not put in front of
    // them. Only "!program" marks an entry that loading, IsGroupLoaded and the named-group count
    // skip.
    if (!path.empty() && path[0] == '!')
    {
        res->mPath = path;
        res->mFromProgram = path == "!program";
    }
    else
        res->mPath = mDefaultPath + path;

    // Example: after SetDefaults with path "gfx/" and idprefix "IMG_", an Image with path
    // "ship.png" and no id gets path "gfx/ship.png" and the id "IMG_" followed by FileStem of that
    // path.
    res->mId = mDefaultIdPrefix +
               (HasAttribute(item, "id") ? Attribute(item, "id") : FileStem(res->mPath));
    res->mResGroup = mCurResGroup;
    // Ids are unique per type only, so an image and a sound may share one. On a duplicate the
    // entry is not in the map and the caller deletes it; on success the map owns it.
    if (!map.emplace(res->mId, res).second)
        return RecordError("Resource already defined.");
    if (mCurGroupList)
        mCurGroupList->push_back(res);
    return true;
}

bool ResourceManager::ReadSoundEntry(XMLItem& item)
{
    SoundRes* res = new SoundRes();
    if (!ReadCommonAttributes(item, res, mSoundMap))
    {
        delete res;
        return false;
    }
    // A value sscanf cannot read leaves the field unchanged.
    if (HasAttribute(item, "volume"))
        std::sscanf(Attribute(item, "volume").c_str(), "%lf", &res->mVolume);
    if (HasAttribute(item, "pan"))
        std::sscanf(Attribute(item, "pan").c_str(), "%d", &res->mPanning);
    return true;
}

bool ResourceManager::ReadImageEntry(XMLItem& item)
{
    ImageRes* res = new ImageRes();
    if (!ReadCommonAttributes(item, res, mImageMap))
    {
        delete res;
        return false;
    }
    if (HasAttribute(item, "alphaimage"))
        res->mAlphaImage = mDefaultPath + Attribute(item, "alphaimage");
    if (HasAttribute(item, "alphagrid"))
        res->mAlphaGridImage = mDefaultPath + Attribute(item, "alphagrid");
    res->mVariant = Attribute(item, "variant");
    res->mPalletize = HasAttribute(item, "dopal");
    res->mA4R4G4B4 = HasAttribute(item, "a4r4g4b4");
    // Flags are set by the attribute's presence, whatever its value; noa8r8g8b8 turns its flag
    // off.
    res->mA8R8G8B8 = !HasAttribute(item, "noa8r8g8b8");
    res->mDDSurface = HasAttribute(item, "ddsurface");
    // nobits wins over the others. Otherwise the 3D or the 2D variant is chosen by the host's mode
    // when the manifest is read, not when the image is loaded.
    if (HasAttribute(item, "nobits"))
        res->mPurgeBits = true;
    else if (mHost->Is3DActive())
        res->mPurgeBits = HasAttribute(item, "nobits3d");
    else
        res->mPurgeBits = HasAttribute(item, "nobits2d");
    res->mMinimizeSubdivision = HasAttribute(item, "minsubdivide");
    // A failed grid check below returns false with the entry already in mImageMap, which owns it,
    // so it is not deleted. The product is taken in 64 bits because, for example, 100000 by 100000
    // cels gives 10^10, which is beyond int.
    if (HasAttribute(item, "rows"))
        res->mRows = AtoiText(Attribute(item, "rows"));
    if (HasAttribute(item, "cols"))
        res->mCols = AtoiText(Attribute(item, "cols"));
    // The animation below is built for the larger of the two counts; a grid
    // no image can hold would only cost memory. Counts below 1 are taken as 1
    // where the cels are computed.
    if (res->mRows > ImageLib::kMaxImageSide || res->mCols > ImageLib::kMaxImageSide ||
        uint64_t(std::max(res->mRows, 1)) * uint64_t(std::max(res->mCols, 1)) >
            ImageLib::kMaxImagePixels)
        return RecordError(FormatString(
            "Image grid of %d rows and %d cols is larger than any image", res->mRows, res->mCols));
    if (HasAttribute(item, "alphacolor"))
    {
        unsigned int color = 0;
        // Only a value that parses as hex replaces the default colour.
        if (std::sscanf(Attribute(item, "alphacolor").c_str(), "%x", &color) == 1)
            res->mAlphaColor = color;
    }

    int type = ImageAnimation::ANIM_NONE;
    if (HasAttribute(item, "anim"))
    {
        // Case-insensitive: "Loop" and "LOOP" both give ANIM_LOOP.
        const std::string anim = LowerCased(Attribute(item, "anim"));
        if (anim == "none")
            type = ImageAnimation::ANIM_NONE;
        else if (anim == "once")
            type = ImageAnimation::ANIM_ONCE;
        else if (anim == "loop")
            type = ImageAnimation::ANIM_LOOP;
        else if (anim == "pingpong")
            type = ImageAnimation::ANIM_PINGPONG;
        else
            return RecordError("Invalid animation type.");
    }
    res->mAnimInfo.mAnimType = type;
    if (type != ImageAnimation::ANIM_NONE)
    {
        // Missing delay attributes read as 0 through AtoiText("").
        res->mAnimInfo.mFrameDelay = AtoiText(Attribute(item, "framedelay"));
        const int beginDelay = AtoiText(Attribute(item, "begindelay"));
        const int endDelay = AtoiText(Attribute(item, "enddelay"));
        if (HasAttribute(item, "perframedelay"))
            res->mAnimInfo.mPerFrameDelays = ParseIntList(Attribute(item, "perframedelay"));
        if (HasAttribute(item, "framemap"))
            res->mAnimInfo.mFrameMap = ParseIntList(Attribute(item, "framemap"));
        // The frame count is the larger grid side: 1 row and 8 cols give 8 frames.
        res->mAnimInfo.Build(std::max(res->mRows, res->mCols), beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ReadFontEntry(XMLItem& item)
{
    FontRes* res = new FontRes();
    if (!ReadCommonAttributes(item, res, mFontMap))
    {
        delete res;
        return false;
    }
    res->mImagePath = Attribute(item, "image");
    res->mTags = Attribute(item, "tags");
    // Paths starting with "!sys:" already skipped the default folder, so "!sys:Arial" leaves
    // "Arial" as the font name.
    if (res->mPath.compare(0, 5, "!sys:") == 0)
    {
        res->mSysFont = true;
        res->mPath = res->mPath.substr(5);
        res->mSize = HasAttribute(item, "size") ? AtoiText(Attribute(item, "size")) : 0;
        if (res->mSize < 1)
            return RecordError("SysFont needs point size");
        res->mBold = HasAttribute(item, "bold");
        res->mItalic = HasAttribute(item, "italic");
        res->mShadow = HasAttribute(item, "shadow");
        res->mUnderline = HasAttribute(item, "underline");
    }
    else
        res->mSysFont = false;
    return true;
}

bool ResourceManager::ReadDefaults(XMLItem& item)
{
    if (HasAttribute(item, "path"))
    {
        // An empty path means no default folder, not the root folder.
        const std::string path = StripTrailingSlash(Attribute(item, "path"));
        // Example: "gfx/" and "gfx" both become "gfx/".
        mDefaultPath = path.empty() ? std::string() : path + "/";
    }
    if (HasAttribute(item, "idprefix"))
        mDefaultIdPrefix = StripTrailingSlash(Attribute(item, "idprefix"));
    return true;
}

// ---------------------------------------------------------------------------
// Loading

bool ResourceManager::IsLoaded(const BaseRes* res) const
{
    switch (res->mType)
    {
    case ResType_Image:
        return static_cast<const ImageRes*>(res)->mImage.GetImage() != nullptr;
    case ResType_Sound:
        return static_cast<const SoundRes*>(res)->mSoundId != -1;
    case ResType_Font:
        return static_cast<const FontRes*>(res)->mFont != nullptr;
    }
    return false;
}

void ResourceManager::StartGroup(const std::string& group)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    ClearErrors();
    mCurResGroup = group;
    // An unknown group name creates an empty list, so the walk ends at once.
    mCurResGroupList = &mResGroupMap[group];
    mCurResGroupItr = mCurResGroupList->begin();
}

bool ResourceManager::LoadGroup(const std::string& group)
{
    ClearErrors();
    StartGroup(group);
    // LoadNextInGroup returns false both at the end of the list and on a failure; HasFailed tells
    // the two apart.
    while (LoadNextInGroup())
    {
    }
    return !HasFailed();
}

bool ResourceManager::IsGroupLoaded(const std::string& group)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    auto it = mResGroupMap.find(group);
    // A group the manifest never named counts as loaded, and so does an empty group.
    if (it == mResGroupMap.end())
        return true;
    return std::all_of(it->second.begin(), it->second.end(),
                       [this](const BaseRes* res) { return res->mFromProgram || IsLoaded(res); });
}

bool ResourceManager::LoadNextInGroup()
{
    BaseRes* res = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        if (mHasFailed || !mCurResGroupList)
            return false;
        while (mCurResGroupItr != mCurResGroupList->end())
        {
            BaseRes* candidate = *mCurResGroupItr;
            // The cursor moves past the entry before the entry is loaded, so the next call does
            // not retry a failed entry.
            ++mCurResGroupItr;
            if (candidate->mFromProgram || IsLoaded(candidate))
                continue;
            res = candidate;
            break;
        }
    }
    // The load below runs without mLock, so lookups on other threads are not blocked meanwhile.
    if (!res)
        return false;
    switch (res->mType)
    {
    case ResType_Image:
        return LoadImageEntry(static_cast<ImageRes*>(res));
    case ResType_Sound:
        return LoadSoundEntry(static_cast<SoundRes*>(res));
    case ResType_Font:
        return LoadFontEntry(static_cast<FontRes*>(res));
    }
    return false;
}

void ResourceManager::PrepareForDrawingOnThisThread(bool prepare)
{
    if (prepare)
        tPrepareForDrawing = [](const std::string&, const std::string&) { return true; };
    else
        tPrepareForDrawing = nullptr;
}

void ResourceManager::PrepareForDrawingOnThisThreadIf(PrepareFilter which)
{
    tPrepareForDrawing = std::move(which);
}

// Called after each entry's result is stored; it does nothing here.
void ResourceManager::OnResourceLoaded(BaseRes*) {}

bool ResourceManager::LoadImageEntry(ImageRes* res)
{
    try
    {
        // created reports whether this call made the image rather than finding it already shared.
        // Alpha masks are applied only then, so an image shared by two entries is not masked
        // twice.
        bool created = false;
        SharedImageHandle handle;
        {
            AlphaColorScope color(res->mAlphaColor);
            handle = mHost->AcquireSharedImage(res->mPath, res->mVariant, &created);
        }
        MemoryImage* image = handle.GetImage();
        if (!image)
            return RecordError(
                FailedImageText(res->mPath, created ? LastSharedImageLoadError() : std::string()));
        if (created)
        {
            if (!res->mAlphaImage.empty() && !ApplyAlphaImage(res, image))
                return false;
            if (!res->mAlphaGridImage.empty() && !ApplyAlphaGrid(res, image))
                return false;
        }
        {
            // The image may be shared with entries already loaded and drawn.
            std::lock_guard<DisplayLock> display(mHost->GetDisplayLock());
            image->UpdateAlphaFlags();
            image->mPurgeBits = res->mPurgeBits;
            DDImage* surfaceImage = handle.GetDDImage();
            // The surface path applies only to images without alpha.
            if (res->mDDSurface)
            {
                image->UpdateAlphaFlags();
                if (!image->mHasAlpha)
                {
                    // Dropping the bits below then builds the surface.
                    if (surfaceImage)
                        surfaceImage->mWantsSurface = true;
                    image->mPurgeBits = true;
                }
            }
            if (res->mPalletize)
            {
                // Palettising would drop a surface an earlier entry built;
                // the palette is made at the next restore instead.
                if (surfaceImage && surfaceImage->mSurface)
                    image->mWantsPalette = true;
                else
                    image->Palletize();
            }
            // These bits are added to mTextureFlags; bits set by an earlier entry sharing the
            // image stay set.
            if (res->mA4R4G4B4)
                image->mTextureFlags |= 4;
            if (res->mA8R8G8B8)
                image->mTextureFlags |= 8;
            if (res->mMinimizeSubdivision)
                image->mTextureFlags |= 1;
            if (res->mAnimInfo.mAnimType != ImageAnimation::ANIM_NONE)
            {
                // This entry's animation replaces any animation already on the shared image.
                delete image->mAnimation;
                image->mAnimation = nullptr;
                image->mAnimation = new ImageAnimation(res->mAnimInfo);
            }
            // A grid below one cel would divide by zero in the cel arithmetic.
            image->mRows = std::max(1, res->mRows);
            image->mCols = std::max(1, res->mCols);
            // Runs after every flag and palette step, since those steps use the bits.
            if (image->mPurgeBits)
                image->DropBits();
            // The filter receives the group and the id. When no filter is installed, the image is
            // not prepared.
            if (tPrepareForDrawing && tPrepareForDrawing(res->mResGroup, res->mId))
                image->PrepareForDrawing();
        }
        {
            std::lock_guard<std::recursive_mutex> guard(mLock);
            // Stored last and under mLock, so IsLoaded sees the entry only once it is fully set
            // up.
            res->mImage = handle;
        }
        OnResourceLoaded(res);
        return true;
    }
    catch (const std::exception& e)
    {
        return RecordError(FailedImageText(res->mPath, e.what()));
    }
}

bool ResourceManager::ApplyAlphaImage(ImageRes* res, MemoryImage* image)
{
    std::string error;
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::LoadImageFile(res->mAlphaImage, true, &error));
    if (!alpha)
        return RecordError(FailedImageText(res->mAlphaImage, error));
    if (alpha->mWidth != image->mWidth || alpha->mHeight != image->mHeight)
        return RecordError(FormatString("AlphaImage size mismatch between %s and %s",
                                        res->mPath.c_str(), res->mAlphaImage.c_str()));
    std::lock_guard<DisplayLock> display(mHost->GetDisplayLock());
    uint32_t* bits = image->GetBits();
    const size_t n = size_t(image->mWidth) * size_t(image->mHeight);
    for (size_t i = 0; i < n; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | ((alpha->mBits[i] & 0xFF) << 24);
    image->MarkBitsChanged();
    return true;
}

bool ResourceManager::ApplyAlphaGrid(ImageRes* res, MemoryImage* image)
{
    std::string error;
    std::unique_ptr<ImageLib::Image> grid(
        ImageLib::LoadImageFile(res->mAlphaGridImage, true, &error));
    if (!grid)
        return RecordError(FailedImageText(res->mAlphaGridImage, error));
    const int rows = std::max(1, res->mRows);
    const int cols = std::max(1, res->mCols);
    // Example: a 256x64 image with 1 row and 4 cols has 64x64 cels, so the mask must be 64x64.
    // With width 250 the cels are 62 wide and the 2 rightmost columns stay unmasked.
    const int celWidth = image->mWidth / cols;
    const int celHeight = image->mHeight / rows;
    if (grid->mWidth != celWidth || grid->mHeight != celHeight)
        return RecordError(FormatString("GridAlphaImage size mismatch between %s and %s",
                                        res->mPath.c_str(), res->mAlphaGridImage.c_str()));
    std::lock_guard<DisplayLock> display(mHost->GetDisplayLock());
    uint32_t* bits = image->GetBits();
    const size_t stride = size_t(image->mWidth);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            for (int y = 0; y < celHeight; ++y)
            {
                // Pixel (x, y) of cel (row, col) lies at image row row*celHeight+y and image
                // column col*celWidth+x.
                uint32_t* dst =
                    bits + (size_t(row) * celHeight + y) * stride + size_t(col) * celWidth;
                const uint32_t* src = grid->mBits + size_t(y) * celWidth;
                for (int x = 0; x < celWidth; ++x)
                    dst[x] = (dst[x] & 0x00FFFFFF) | ((src[x] & 0xFF) << 24);
            }
    image->MarkBitsChanged();
    return true;
}

bool ResourceManager::LoadSoundEntry(SoundRes* res)
{
    try
    {
        // The host is read under the lock but used outside it.
        ResourceSoundHost* host;
        {
            std::lock_guard<std::recursive_mutex> guard(mLock);
            host = mSoundHost;
        }
        const std::string failed = FormatString("Failed to load sound: %s", res->mPath.c_str());
        if (!host)
            return RecordError(failed + " (no sound manager for sound '" + res->mId + "')");
        const int id = host->FindFreeSoundId();
        if (id < 0)
            return RecordError("Out of free sound ids");
        if (!host->LoadSoundAt(id, res->mPath))
            return RecordError(failed);
        // A negative volume leaves the base volume unset, and pan 0 leaves the sound unpanned.
        if (res->mVolume >= 0)
            host->SetSoundBaseVolume(id, res->mVolume);
        if (res->mPanning != 0)
            host->SetSoundBasePan(id, res->mPanning);
        {
            std::lock_guard<std::recursive_mutex> guard(mLock);
            // The id and host are stored together, so Unload frees the id on the host that
            // allocated it.
            res->mSoundId = id;
            res->mSoundHost = host;
        }
        OnResourceLoaded(res);
        return true;
    }
    catch (const std::exception& e)
    {
        return RecordError(
            WithDetail(FormatString("Failed to load sound: %s", res->mPath.c_str()), e.what()));
    }
}

bool ResourceManager::LoadFontEntry(FontRes* res)
{
    try
    {
        return LoadFontEntryUnguarded(res);
    }
    catch (const std::exception& e)
    {
        return RecordError(
            WithDetail(FormatString("Failed to load font: %s", res->mPath.c_str()), e.what()));
    }
}

bool ResourceManager::LoadFontEntryUnguarded(FontRes* res)
{
    ResourceFontHost* host;
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        host = mFontHost;
    }
    const std::string failed = FormatString("Failed to load font: %s", res->mPath.c_str());
    if (!host)
        return RecordError(failed + " (no font loader for font '" + res->mId + "')");

    std::unique_ptr<Image> strip;
    std::unique_ptr<Font> font;
    // Sources are tried in order: a system font, a strip image when an image attribute is given, a
    // "!ref:" clone, and then an image font read from the path.
    if (res->mSysFont)
        font.reset(host->CreateSystemFont(res->mPath, res->mSize, res->mBold, res->mItalic,
                                          res->mUnderline, res->mShadow));
    else if (!res->mImagePath.empty())
    {
        std::string error;
        strip.reset(LoadMemoryImage(res->mImagePath, mHost, &error));
        if (!strip)
            return RecordError(FailedImageText(res->mImagePath, error));
        font.reset(host->CreateStripFont(strip.get(), res->mPath));
    }
    else if (res->mPath.compare(0, 5, "!ref:") == 0)
    {
        const std::string refId = res->mPath.substr(5);
        // The referenced font must already be loaded, so its entry has to come earlier in this
        // group or belong to a group loaded before.
        Font* ref = FindLoadedFont(refId);
        if (!ref)
            return RecordError("Ref font not found: " + refId);
        font.reset(ref->Clone());
    }
    else
        font.reset(host->LoadImageFont(res->mPath));

    // Both unique_ptrs free the font and the strip on every failing return. On success ownership
    // passes to the entry, and FontRes::Unload frees them.
    if (!font || !host->FinishFont(font.get(), SplitTags(res->mTags)))
        return RecordError(failed);
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        res->mFont = font.release();
        res->mImage = strip.release();
    }
    OnResourceLoaded(res);
    return true;
}

// ---------------------------------------------------------------------------
// Unloading

void ResourceManager::UnloadGroup(const std::string& group)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // An empty group name unloads every entry. Entries stay in the maps and in their groups, so a
    // group can be loaded again.
    UnloadMapGroup(mImageMap, group);
    UnloadMapGroup(mSoundMap, group);
    UnloadMapGroup(mFontMap, group);
}

unsigned ResourceManager::UnloadCount()
{
    return gUnloadCount.load();
}

void ResourceManager::UnloadMapGroup(ResMap& map, const std::string& group)
{
    // mLock is recursive, so locking it again under UnloadGroup's lock is allowed.
    std::lock_guard<std::recursive_mutex> guard(mLock);
    for (auto& entry : map)
        if (group.empty() || entry.second->mResGroup == group)
            entry.second->Unload();
    ++gUnloadCount;
}

// ---------------------------------------------------------------------------
// Lookups

SharedImageHandle ResourceManager::GetImageOrThrow(const std::string& id)
{
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        auto it = mImageMap.find(id);
        // An entry that exists but is not loaded also throws.
        if (it != mImageMap.end() && IsLoaded(it->second))
            return static_cast<ImageRes*>(it->second)->mImage;
    }
    // The message is the first lookup error since ClearErrors, or an earlier load error. After
    // failed lookups of "a" and then "b", both exceptions name "a".
    throw ResourceManagerException(
        RecordLookupError(FormatString("Image resource not found: %s", id.c_str())));
}

int ResourceManager::GetSoundOrThrow(const std::string& id)
{
    {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        auto it = mSoundMap.find(id);
        if (it != mSoundMap.end() && IsLoaded(it->second))
            return static_cast<SoundRes*>(it->second)->mSoundId;
    }
    throw ResourceManagerException(
        RecordLookupError(FormatString("Sound resource not found: %s", id.c_str())));
}

Font* ResourceManager::GetFontOrThrow(const std::string& id)
{
    if (Font* font = FindLoadedFont(id))
        return font;
    throw ResourceManagerException(
        RecordLookupError(FormatString("Font resource not found: %s", id.c_str())));
}

Font* ResourceManager::FindLoadedFont(const std::string& id)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    auto it = mFontMap.find(id);
    // Returns null for an unknown id and for an unloaded font.
    return it == mFontMap.end() ? nullptr : static_cast<FontRes*>(it->second)->mFont;
}

SharedImageHandle ResourceManager::FindLoadedImage(const std::string& id)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    auto it = mImageMap.find(id);
    // Unlike GetImageOrThrow, there is no load check here; the entry's stored handle is returned
    // as it is.
    return it == mImageMap.end() ? SharedImageHandle() : static_cast<ImageRes*>(it->second)->mImage;
}

SharedImageHandle ResourceManager::FindLoadedImage(const std::string& id, const std::string& group)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    auto it = mImageMap.find(id);
    // The entry must also belong to the given group.
    if (it == mImageMap.end() || it->second->mResGroup != group)
        return SharedImageHandle();
    return static_cast<ImageRes*>(it->second)->mImage;
}

int ResourceManager::CountGroupResources(const std::string& group)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // The empty name counts every entry, "!program" ones included, while a named group leaves them
    // out.
    if (group.empty())
        return int(mImageMap.size() + mSoundMap.size() + mFontMap.size());
    int count = 0;
    for (const ResMap* map : {&mImageMap, &mSoundMap, &mFontMap})
        for (const auto& entry : *map)
            if (entry.second->mResGroup == group && !entry.second->mFromProgram)
                ++count;
    return count;
}

int ResourceManager::FindSoundId(const std::string& id)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    auto it = mSoundMap.find(id);
    // Also -1 for a known but unloaded sound, since Unload resets the id.
    return it == mSoundMap.end() ? -1 : static_cast<SoundRes*>(it->second)->mSoundId;
}

std::string ResourceManager::FindResourcePath(const std::string& id)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // Sounds are searched first, then images, then fonts, so an id shared by several types gives
    // the sound's path.
    for (const ResMap* map : {&mSoundMap, &mImageMap, &mFontMap})
    {
        auto it = map->find(id);
        if (it != map->end())
            return it->second->mPath;
    }
    return std::string();
}

void ResourceManager::DumpGroup(std::string& out)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    const int count = mCurResGroupList ? int(mCurResGroupList->size()) : 0;
    out = FormatString("About to dump %d elements from current res group name %s\r\n", count,
                       mCurResGroup.c_str());
    if (mCurResGroupList)
    {
        for (auto it = mCurResGroupList->begin(); it != mCurResGroupList->end(); ++it)
        {
            const BaseRes* res = *it;
            out += FormatString("%s: %s\r\n", res->mId.c_str(), res->mPath.c_str());
            if (res->mFromProgram)
                out += "     res is from program\r\n";
            else if (res->mType == ResType_Image)
                out += "     res is an image\r\n";
            else if (res->mType == ResType_Sound)
                out += "     res is a sound\r\n";
            else
                out += "     res is a font\r\n";
            // Marks where the load cursor stands: it points to the entry after the one just
            // written.
            if (std::next(it) == mCurResGroupItr)
                out += "iterator has reached mCurResGroupItr\r\n";
        }
    }
    out += "Done dumping resources\r\n";
}

} // namespace FrameworkX
