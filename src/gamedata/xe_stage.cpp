// Stage containers and the stage file loader. The loader's messages keep the
// game's own wording so a data author can match them, and end with the file's
// path: the start-up error is all an author sees.

#include "gamedata/xe_stage.h"

#include "gamedata/xe_object_xml.h"
#include "gamedata/xe_xml_data.h"

#include <new>
#include <stdexcept>

namespace
{

// Room for a typical location or stage without growing.
constexpr size_t kReservedEntries = 20;

} // namespace

MvLocation::MvLocation(const std::string& name) : mName(name)
{
    mObjects.reserve(kReservedEntries);
}

void MvLocation::Clear()
{
    mObjects.clear();
    mVisited = false;
    mName.clear();
}

std::unique_ptr<MvLocation> MvLocation::Copy(const MvObjectCopier& copyObject) const
{
    auto copy = std::make_unique<MvLocation>(mName);
    copy->mState = mState;
    copy->mVisited = mVisited;
    for (const auto& object : mObjects)
        copy->mObjects.push_back(copyObject(*object));
    return copy;
}

MvStage::MvStage(const std::string& name) : mName(name)
{
    mLocations.reserve(kReservedEntries);
    mDbObjects.reserve(kReservedEntries);
}

void MvStage::Clear()
{
    mLocations.clear();
    mDbObjects.clear();
    mName.clear();
    mImageGrp.clear();
    mState = 0;
    mUniqueId = 0;
    mStartLevel = 0;
    mLastStage = false;
}

std::unique_ptr<MvStage> MvStage::Copy(const MvObjectCopier& copyObject) const
{
    auto copy = std::make_unique<MvStage>(mName);
    copy->mState = mState;
    copy->mLastStage = mLastStage;
    copy->mUniqueId = mUniqueId;
    copy->mStartLevel = mStartLevel;
    copy->mImageGrp = mImageGrp;
    for (const auto& location : mLocations)
        copy->mLocations.push_back(location->Copy(copyObject));
    for (const auto& object : mDbObjects)
        copy->mDbObjects.push_back(copyObject(*object));
    return copy;
}

std::unique_ptr<MorvessaObject> CopyPlainObject(const MorvessaObject& source)
{
    return std::make_unique<MorvessaObject>(source);
}

std::unique_ptr<MvStage> MvLoadStage(const std::string& path)
{
    const std::string base = "MvLoadStage(): Stage loading failed: ";
    const std::string where = " (in \"" + path + "\")";

    std::unique_ptr<MvStage> stage;
    try
    {
        stage = std::make_unique<MvStage>();
    }
    catch (const std::exception& e)
    {
        throw std::runtime_error(base + "Out of memory for MvStage: " + e.what() + where);
    }

    TiXmlDocument document;
    try
    {
        XeXmlData::load(document, path);
    }
    catch (const std::bad_alloc& e)
    {
        throw std::runtime_error(base + "Failed to load XmlDoc: (BadAlloc) " + e.what() + where);
    }
    catch (const std::runtime_error& e)
    {
        throw std::runtime_error(base + "Failed to load XmlDoc: (RunTimeError) " + e.what() +
                                 where);
    }
    catch (...)
    {
        throw std::runtime_error(base + "Failed to load XmlDoc: (Unknown Error)" + where);
    }

    // A declaration or comment before the root is the likely cause when the
    // first node is no element; say so, since the stage reader cannot.
    const TiXmlNode* first = document.FirstChild();
    const TiXmlElement* root = first ? first->ToElement() : nullptr;
    const std::string rootHint =
        root ? where : " (in \"" + path + "\", which must begin with its root element)";
    const std::string wrapped = base + "Failed to load MvStage from the Xml document: ";
    try
    {
        mvStageFromXml(root, *stage, "GameStage");
    }
    catch (const std::bad_alloc& e)
    {
        throw std::runtime_error(wrapped + "(BadAlloc): " + e.what() + rootHint);
    }
    catch (const std::runtime_error& e)
    {
        throw std::runtime_error(wrapped + "(RunTimeError): " + e.what() + rootHint);
    }
    catch (...)
    {
        throw std::runtime_error(wrapped + "(Unknown Error)" + rootHint);
    }
    return stage;
}
