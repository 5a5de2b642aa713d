// xedata stage: reads a stage file as the game does (MvLoadStage), prints
// every location, object and click polygon, and with -o writes the stage back
// in the same layout: a root element holding the "GameStage" element. Writing
// what it read and reading it again gives the same bytes, which makes the
// writers and readers of the stage checkable against each other.

#include "xedata_modes.h"

#include "app/core/xe_exception.h"
#include "gamedata/xe_object_xml.h"
#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* YesNo(bool value)
{
    return value ? "yes" : "no";
}

void PrintPolygons(const char* kind, const std::vector<MvClickPoly>& polys)
{
    for (size_t i = 0; i < polys.size(); ++i)
    {
        std::printf("      %s polygon %zu%s:", kind, i, polys[i].mActive ? " (active)" : "");
        for (const XeVector2d& p : polys[i].mPoly)
            std::printf(" (%g, %g)", double(p.x), double(p.y));
        std::printf("\n");
    }
}

void PrintObject(size_t index, const MorvessaObject& o)
{
    const XeVector2d pos = o.mMover.GetPos();
    std::printf("    object %zu: id %d \"%s\" type \"%s\" script \"%s\" image \"%s\" at (%g, %g) "
                "z %d\n",
                index, o.mId, o.mName.c_str(), o.mType.c_str(), o.mScriptTag.c_str(),
                o.mSmallImage.c_str(), double(pos.x), double(pos.y), o.mZ);
    if (!o.mBigImage.empty())
        std::printf("      close-up \"%s\" at (%g, %g), frame at (%g, %g)\n", o.mBigImage.c_str(),
                    double(o.mBigPos.x), double(o.mBigPos.y), double(o.mFrmPos.x),
                    double(o.mFrmPos.y));
    PrintPolygons("screen", o.mScrHspots);
    PrintPolygons("zoom", o.mZoomHspots);
}

void PrintStage(const MvStage& stage)
{
    std::printf("stage \"%s\": state %d, unique id %d, start level %d, last stage %s, "
                "image group \"%s\"\n",
                stage.mName.c_str(), stage.mState, stage.mUniqueId, stage.mStartLevel,
                YesNo(stage.mLastStage), stage.mImageGrp.c_str());
    for (size_t i = 0; i < stage.mLocations.size(); ++i)
    {
        const MvLocation& location = *stage.mLocations[i];
        std::printf("  location %zu \"%s\": state %d, visited %s, %zu objects\n", i,
                    location.mName.c_str(), location.mState, YesNo(location.mVisited),
                    location.mObjects.size());
        for (size_t j = 0; j < location.mObjects.size(); ++j)
            PrintObject(j, *location.mObjects[j]);
    }
    std::printf("  database objects: %zu\n", stage.mDbObjects.size());
    for (size_t j = 0; j < stage.mDbObjects.size(); ++j)
        PrintObject(j, *stage.mDbObjects[j]);
}

// The name of the file's root element; the stage loader has read the file
// already, so it parses.
std::string RootName(const std::string& path)
{
    TiXmlDocument document;
    XeXmlData::load(document, path);
    return document.FirstChild() ? document.FirstChild()->ValueStr() : std::string();
}

} // namespace

int RunStageMode(const std::vector<std::string>& args)
{
    std::string in, out, rootName;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "-n" && i + 1 < args.size())
            rootName = args[++i];
        else if (in.empty() && !args[i].empty() && args[i][0] != '-')
            in = args[i];
        else
            return 2;
    }
    if (in.empty())
        return 2;
    if (!rootName.empty() && !XeXmlData::IsXmlName(rootName))
    {
        std::fprintf(stderr, "xedata: '%s' is not an element name\n", rootName.c_str());
        return 2;
    }

    try
    {
        std::unique_ptr<MvStage> stage = MvLoadStage(in);
        PrintStage(*stage);
        if (out.empty())
            return 0;
        if (rootName.empty())
            rootName = RootName(in);
        TiXmlDocument document;
        mvStageToXml(NewChildElement(&document, rootName), *stage, "GameStage");
        XeXmlData::write(document, out);
        std::printf("written to %s\n", out.c_str());
        return 0;
    }
    catch (const XeException& e)
    {
        std::fprintf(stderr, "xedata: %s\n", e.MessageUtf8().c_str());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "xedata: %s\n", e.what());
    }
    return 1;
}
