// The demo game's scripts against its stage files: every script of the list
// runs in the game's script host, every script tag a stage object names is a
// table that answers every handler the game object calls, and the two info
// handlers answer with the keys 0 and 1. A missing table or handler would
// end the game at the first call.

#include "gobj_fixture.h"

#include "app/core/xe_string.h"
#include "scripting/game/mv_lua.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace xetest;

namespace
{

const std::string kGame = std::string(XE_TEST_DATA_DIR) + "/../game/";

const char* const kHandlers[] = {
    "OnInit",   "OnLoad",     "OnSave",       "OnLevelLoad",   "OnLevelExit",
    "OnMoused", "OnUnMoused", "OnMouseEnter", "OnMouseLeave",  "OnUpdate",
    "OnDraw",   "NormalSize", "OnClick",      "GetCursorInfo", "GetParticleSystemInfo"};

// The script files of data/misc/scripts.xml, in the order of their ids.
std::vector<std::string> ScriptFiles()
{
    TiXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile((kGame + "data/misc/scripts.xml").c_str()));
    std::vector<std::string> files;
    const TiXmlElement* list = doc.RootElement()->FirstChildElement("Resources");
    for (const TiXmlElement* s = list->FirstChildElement("Script"); s;
         s = s->NextSiblingElement("Script"))
        files.push_back(kGame + "scripts/" + s->Attribute("Path"));
    return files;
}

// Every mScriptTag under the element, database objects included.
void CollectTags(const TiXmlElement* e, std::set<std::string>& tags)
{
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        if (std::string(c->Value()) == "mScriptTag")
            tags.insert(c->Attribute("Value"));
        CollectTags(c, tags);
    }
}

TEST(DemoScripts, EveryStageScriptTagAnswersEveryHandler)
{
    TempDir dir;
    TestGobj game;
    game.fpath.cfg_file_path = XeUtf8ToWide(dir.Path() + "/cfg.xml");
    game.fpath.profile_dir = XeUtf8ToWide(dir.Path() + "/profiles");
    game.mLua = new MvLua();
    game.mLua->Init();
    game.mLua->RegisterFunctions();
    game.ExposeGlobalsToScript();

    const std::vector<std::string> files = ScriptFiles();
    ASSERT_GE(files.size(), 2u);
    for (const std::string& file : files)
    {
        const std::string text = ReadFileBytes(file);
        ASSERT_FALSE(text.empty()) << file;
        // Lua 5.1 and 5.2 read escapes differently: none are written.
        EXPECT_EQ(text.find('\\'), std::string::npos) << file;
        EXPECT_NO_THROW(game.mLua->RunScript(text)) << file;
    }

    std::set<std::string> tags;
    for (const char* stage : {"data/Stage00.xml", "data/Stage01.xml"})
    {
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile((kGame + stage).c_str())) << stage;
        CollectTags(doc.RootElement(), tags);
    }
    ASSERT_FALSE(tags.empty());
    for (const std::string& tag : tags)
        for (const char* handler : kHandlers)
            EXPECT_NO_THROW(game.mLua->RunScript("assert(type(" + tag + ") == 'table' and type(" +
                                                 tag + "." + handler + ") == 'function')"))
                << tag << "." << handler;

    // The defaults: a click is not taken, the cursor is a number and the
    // sparkle an id, under the keys 0 and 1.
    EXPECT_NO_THROW(game.mLua->RunScript("assert(ScnBase.OnClick(nil, '', nil, 0, 0, 0) == false)\n"
                                         "local c = ScnBase.GetCursorInfo(nil, 0, '')\n"
                                         "assert(c[0] == true and c[1] == XeGobj.CURSOR_HAND)\n"
                                         "local p = ScnBase.GetParticleSystemInfo(nil, 0, '')\n"
                                         "assert(p[0] == true and type(p[1]) == 'string')"));

    // The lantern's gauges: fire low and water high while it is cold, both
    // at 70 once it burns again. The relit lantern ends the game as soon as
    // its closing text is read, so its second reading is checked here.
    EXPECT_NO_THROW(game.mLua->RunScript("local f, w = TideLantern.Readings(false)\n"
                                         "assert(f == 15 and w == 95)\n"
                                         "f, w = TideLantern.Readings(true)\n"
                                         "assert(f == 70 and w == 70)"));
}

} // namespace
