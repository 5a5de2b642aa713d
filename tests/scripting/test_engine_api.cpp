/*
 * Checks the engine's script bindings from the Lua side through the ScriptTest harness. One test
 * compares each class's registered members with a fixed list. Others show that calls change the
 * engine objects handed in as globals, and that expressions give fixed values. Others cover the
 * errors that bad calls and numbers outside int raise, handles that look up resources by id across
 * an unload and reload, the argument order of the animators' setup calls, and drawing through a
 * context. Tests that use resource ids create a TestScriptApp, whose resource manager answers
 * those lookups while it lives.
 */
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

#include "script_harness.h"

#include <luabind/class_info.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace FrameworkX;
using xetest::ScriptTest;
using xetest::TestFont;
using xetest::TestScriptApp;

namespace
{

// An empty part is always found, so cases that expect "" only check that some error happened.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

using EngineApiTest = ScriptTest;

// The engine's script classes, member by member as the API lists them.
struct ClassCase
{
    const char* name;
    const char* instance; // a script expression for one
    std::vector<const char*> members;
};

// Bare types are reached through globals holding Font and Image pointers, because scripts cannot
// construct them. Members cover both methods and attributes, because the comparison reads both
// tables of class_info.
const ClassCase kEngineClasses[] = {
    {"Graphics",
     "Graphics()",
     {"PushState", "PopState", "SetFont", "SetColor", "SetDrawMode", "GetDrawMode",
      "SetColorizeImages", "SetFastStretch", "SetLinearBlend", "DrawString", "DrawStringColor",
      "DrawStringWordWrapped", "GetWordWrappedHeight", "DrawImage", "DrawImageF"}},
    {"XeImageWrap",
     "XeImageWrap()",
     {"GetImage", "GetHeight", "GetWidth", "GetNumCells", "GetCelWidth", "GetCelHeight",
      "GetAnimCel", "GetAnimCelRect", "GetCelRect", "SetImage"}},
    {"XeFontWrap",
     "XeFontWrap()",
     {"GetHeight", "GetLineSpacing", "GetAscent", "GetAscentPadding", "StringWidth", "CharWidth",
      "CharWidthKern", "SetFont"}},
    // Bare types: only their pointers pass.
    {"Font", "font", {}},
    {"Image", "image", {}},
    {"Color", "Color()", {"ToInt", "mRed", "mGreen", "mBlue", "mAlpha"}},
    {"Rect", "Rect()", {"Intersects", "Intersection", "Union", "mX", "mY", "mWidth", "mHeight"}},
    {"XeAutoMover", "XeAutoMover()", {"mAmPos",       "mAmTpos",
                                      "mAmAnimTimer", "GetPos",
                                      "GetTarget",    "GetVel",
                                      "GetAccel",     "Reset",
                                      "EndMove",      "IsMoving",
                                      "FinishedMove", "SetMovementMode",
                                      "StartMove",    "SetPositions",
                                      "SetVelAccel",  "SetCurrentPosition",
                                      "SetTarget",    "SetOverShootScale",
                                      "Move",         "Update",
                                      "SetupMove"}},
    {"XeAutoNumChgr",
     "XeAutoNumChgr()",
     {"GetVal", "GetTargetVal", "Reset", "EndChange", "IsChanging", "FinishedChange",
      "SetChangeMode", "StartChange", "SetValues", "SetVelAccel", "SetCurrent", "SetTarget",
      "SetOverShootScale", "Change", "Update", "SetupChange"}},
    {"XeVector2d", "XeVector2d(1, 2)", {"x", "y", "Normalize", "__add", "__sub", "__mul", "__div"}},
};

TEST_F(EngineApiTest, EveryClassHoldsItsListAndNothingElse)
{
    // class_info is not a plain global, so it is bound into this state first.
    luabind::bind_class_info(L);
    TestFont font;
    MemoryImage image;
    // Cast to the base types so the bare Font and Image classes are the ones class_info reports.
    SetGlobal("font", static_cast<Font*>(&font));
    SetGlobal("image", static_cast<Image*>(&image));
    for (const ClassCase& c : kEngineClasses)
    {
        // The binding's own account of the class.
        const std::string names =
            Eval(std::string("(function() local info = class_info(") + c.instance +
                 ") local names = {info.name}"
                 " for k in pairs(info.methods) do names[#names + 1] = k end"
                 " for _, k in pairs(info.attributes) do"
                 " names[#names + 1] = k end"
                 " return table.concat(names, ' ') end)()");
        // The Lua snippet joins the class name first, then method keys and attribute values, all
        // separated by spaces.
        std::istringstream words(names);
        std::string name;
        words >> name;
        EXPECT_EQ(name, c.name);
        std::vector<std::string> registered;
        // Constructors appear as __init among the methods and are left out of the comparison.
        for (std::string word; words >> word;)
            if (word != "__init") // the constructors
                registered.push_back(word);
        std::vector<std::string> listed(c.members.begin(), c.members.end());
        // pairs gives no fixed order, so both lists are sorted before comparing.
        std::sort(registered.begin(), registered.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(registered, listed) << c.name;
    }
    // The free engine functions are checked only for being present as functions.
    for (const char* function : {"XeSetFont", "XePlaySample", "XePrintLog", "XePrintCout"})
        EXPECT_EQ(Eval(std::string("type(") + function + ")"), "function") << function;
}

// Remembers what it was asked to draw, eight pixels a character.
class RecordingFont : public TestFont
{
public:
    // Appends each drawn run as text, "@x,y", and "#RRGGBB" taken from the low 24 bits of the
    // packed colour, so one string shows every run's place and colour.
    void DrawString(Graphics*, int x, int y, const std::string& text, const Color& color,
                    const Rect&) override
    {
        char at[64];
        std::snprintf(at, sizeof at, "@%d,%d#%06X ", x, y, unsigned(color.ToInt() & 0xFFFFFF));
        mDrawn += text + at;
    }
    Font* Clone() override { return new RecordingFont(*this); }

    std::string mDrawn;
};

TEST_F(EngineApiTest, EveryMemberChangesTheEnginesOwnObject)
{
    // Engine objects, handed to the script as handlers get them; each case
    // starts from fresh ones and reads back what the call did.
    MemoryImage target;
    target.Allocate(64, 64);
    RecordingFont font;
    // Held by pointer so each case can build a new context and start from default draw state.
    std::unique_ptr<Graphics> g;
    XeAutoMover m;
    XeAutoNumChgr c;
    auto f = [](float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    auto v = [&](const XeVector2d& p) { return f(p.x) + "," + f(p.y); };
    struct Case
    {
        const char* script;
        std::function<std::string()> observed;
        const char* expected;
    };
    // ToInt packs alpha into the top byte: Color(1, 2, 3, 4) gives 0x04010203 = 67174915. In the
    // DrawStringColor case, "ab" starts at x 1 in the default black. The ^FF0000^ markup turns
    // "cd" red at 1 + 2*8 = 17, and the return value 32 counts only the four visible characters at
    // 8 pixels each.
    const Case cases[] = {
        // The drawing context.
        {"g:SetFont(font)", [&] { return std::to_string(g->GetFont() == &font); }, "1"},
        {"g:SetFont(font) g:SetFont(nil)", [&] { return std::to_string(g->GetFont() == nullptr); },
         "1"},
        {"g:SetColor(Color(1, 2, 3, 4))", [&] { return std::to_string(g->GetColor().ToInt()); },
         "67174915"},
        {"g:SetColorizeImages(true)", [&] { return std::to_string(g->mColorizeImages); }, "1"},
        {"g:SetFastStretch(true)", [&] { return std::to_string(g->mFastStretch); }, "1"},
        {"g:SetLinearBlend(true)", [&] { return std::to_string(g->mLinearBlend); }, "1"},
        {"g:SetDrawMode(Graphics.DRAWMODE_ADDITIVE) assert(g:GetDrawMode() == 1)",
         [&] { return std::to_string(g->mDrawMode); }, "1"},
        // A pushed state comes back whole.
        {"g:SetColor(Color(9, 9, 9)) g:PushState() g:SetDrawMode(1) g:SetFastStretch(true)"
         " g:SetColor(Color(1, 1, 1)) g:SetFont(font) g:PopState()",
         [&]
         {
             return std::to_string(g->mDrawMode) + std::to_string(g->mFastStretch) +
                    std::to_string(g->GetFont() == nullptr) + " " +
                    std::to_string(g->GetColor().mRed);
         },
         "001 9"},
        {"g:SetFont(font) g:SetColor(Color(0, 0, 255)) g:DrawString('abc', 3, 9)",
         [&] { return font.mDrawn; }, "abc@3,9#0000FF "},
        {"g:SetFont(font) assert(g:DrawStringColor('ab^FF0000^cd', 1, 2, 0) == 32)",
         [&] { return font.mDrawn; }, "ab@1,2#000000 cd@17,2#FF0000 "},
        // Wrapped at 40 pixels, lines 12 apart from the baseline at y.
        {"g:SetFont(font) assert(g:DrawStringWordWrapped('aaaa bbbb', 5, 30, 40, 12, -1, nil) == "
         "22)",
         [&] { return font.mDrawn; }, "aaaa@5,30#000000 bbbb@5,42#000000 "},
        // The mover.
        {"m:SetMovementMode(XeAutoMover.XE_AMM_DECCEL)", [&] { return std::to_string(m.mAmMode); },
         "3"},
        {"m:SetOverShootScale(1.5)", [&] { return f(m.mAmOverShoot); }, "1.5"},
        {"m:SetPositions(XeVector2d(1, 2), XeVector2d(5, 6))"
         " assert(m:GetTarget().y == 6 and m:GetPos().x == 1)",
         [&] { return v(m.mAmPos) + " " + v(m.mAmTpos); }, "1,2 5,6"},
        {"m:SetTarget(XeVector2d(7, 8))", [&] { return v(m.mAmTpos); }, "7,8"},
        {"m:SetVelAccel(XeVector2d(1, 2), XeVector2d(3, 4))"
         " assert(m:GetVel().y == 2 and m:GetAccel().x == 3)",
         [&] { return v(m.mAmVel) + " " + v(m.mAmAccel); }, "1,2 3,4"},
        {"m:SetPositions(XeVector2d(0, 0), XeVector2d(10, 0)) m:SetMovementMode(1)"
         " assert(m:FinishedMove()) m:StartMove(5)"
         " assert(m:IsMoving() and not m:FinishedMove()) m:Move(1) m:Update(1)",
         [&] { return v(m.mAmPos) + " " + f(m.mAmAnimTimer); }, "2,0 4"},
        {"m:SetupMove(XeVector2d(10, 0), XeAutoMover.XE_AMM_LINEAR, 5) m:Move(1) m:EndMove()",
         [&]
         {
             return v(m.mAmPos) + " " + std::to_string(m.IsMoving()) +
                    std::to_string(m.FinishedMove()) + " " + v(m.mAmVel);
         },
         "2,0 01 0,0"},
        {"m:SetupMove(XeVector2d(10, 0), XeAutoMover.XE_AMM_LINEAR, 5) m:SetOverShootScale(2)"
         " m:Reset()",
         [&] { return v(m.mAmPos) + " " + std::to_string(m.mAmMode) + " " + f(m.mAmOverShoot); },
         "0,0 0 1.1"},
        // The number changer.
        {"c:SetChangeMode(XeAutoNumChgr.XE_ANCM_ACCEL)", [&] { return std::to_string(c.mAncMode); },
         "2"},
        {"c:SetValues(2, 9) assert(c:GetVal() == 2 and c:GetTargetVal() == 9)",
         [&] { return f(c.mAncVal) + " " + f(c.mAncTval); }, "2 9"},
        {"c:SetCurrent(4) c:SetTarget(6)", [&] { return f(c.mAncVal) + " " + f(c.mAncTval); },
         "4 6"},
        {"c:SetVelAccel(1, 0.5)", [&] { return f(c.mAncVel) + " " + f(c.mAncAccel); }, "1 0.5"},
        {"c:SetOverShootScale(1.25)", [&] { return f(c.mAncOverShoot); }, "1.25"},
        {"c:SetValues(0, 8) c:SetChangeMode(XeAutoNumChgr.XE_ANCM_LINEAR) "
         "assert(c:FinishedChange())"
         " c:StartChange(4) assert(c:IsChanging() and not c:FinishedChange())"
         " c:Change(1) c:Update(1) c:EndChange()",
         [&]
         {
             return f(c.mAncVal) + " " + std::to_string(c.IsChanging()) +
                    std::to_string(c.FinishedChange());
         },
         "2 01"},
        {"c:SetupChange(0, 8, 4, XeAutoNumChgr.XE_ANCM_LINEAR) c:Reset()",
         [&] {
             return f(c.mAncVal) + " " + std::to_string(c.mAncMode) +
                    std::to_string(c.IsChanging());
         },
         "0 00"},
    };
    for (const Case& k : cases)
    {
        // Every case rebinds the globals to freshly made objects, so no state set by an earlier
        // script is read back.
        g = std::make_unique<Graphics>(&target);
        m = XeAutoMover();
        c = XeAutoNumChgr();
        font.mDrawn.clear();
        SetGlobal("g", g.get());
        SetGlobal("m", &m);
        SetGlobal("c", &c);
        SetGlobal("font", static_cast<Font*>(&font));
        // A script error stops the test here, since the observed state would mean nothing.
        ASSERT_EQ(Run(k.script), "") << k.script;
        EXPECT_EQ(k.observed(), k.expected) << k.script;
    }

    // The font handle's padding, the one measure no other test reads.
    font.mTopPadding = 3;
    // GetAscentPadding needs the font looked up by id, so an app whose resources hold the font is
    // selected only for this last check.
    TestScriptApp app;
    app.mResources.mFonts["MV_FONT_BODY"] = &font;
    EXPECT_EQ(Eval("XeFontWrap('MV_FONT_BODY'):GetAscentPadding()"), "3");
}

TEST_F(EngineApiTest, ExpressionsGiveTheirValues)
{
    struct Case
    {
        const char* expression;
        const char* value;
    };
    // Constants live on class tables and are nil as globals. Dividing a vector by 0 gives an
    // infinity per component. Normalize returns the old length and scales in place: (3,4) returns
    // 5 and becomes (0.6,0.8), while the zero vector returns 0 and stays (0,0). XeAutoNumChgr(5)
    // starts at 5 with a target of 0.
    const Case cases[] = {
        // Constants are fields of their class table, never globals.
        {"Graphics.DRAWMODE_NORMAL", "0"},
        {"Graphics.DRAWMODE_ADDITIVE", "1"},
        {"DRAWMODE_ADDITIVE", "nil"},
        {"XeAutoMover.XE_AMM_LINEAR", "1"},
        {"XeAutoMover.XE_AMM_PRESET_INDEFNITE", "8"},
        {"XE_AMM_LINEAR", "nil"},
        {"XeAutoNumChgr.XE_ANCM_OVERSHOOT", "4"},
        {"XE_ANCM_OVERSHOOT", "nil"},
        // Vector arithmetic makes new vectors and leaves the operands alone.
        {"(function() local a, b = XeVector2d(1, 2), XeVector2d(3, 4) local c = a + b "
         "return c.x .. ',' .. c.y .. ' ' .. a.x .. ',' .. a.y .. ' ' .. b.x .. ',' .. b.y end)()",
         "4,6 1,2 3,4"},
        {"(function() local c = XeVector2d(1, 2) - XeVector2d(3, 5) return c.x .. ',' .. c.y "
         "end)()",
         "-2,-3"},
        {"(function() local c = XeVector2d(1, 2) * 3 return c.x .. ',' .. c.y end)()", "3,6"},
        {"(function() local c = XeVector2d(3, -6) / 2 return c.x .. ',' .. c.y end)()", "1.5,-3"},
        {"(XeVector2d(1, -1) / 0).y", "-inf"},
        {"(function() local v = XeVector2d(3, 4) local n = v:Normalize() "
         "return string.format('%g %.3f,%.3f', n, v.x, v.y) end)()",
         "5 0.600,0.800"},
        {"(function() local v = XeVector2d(0, 0) local n = v:Normalize() "
         "return string.format('%g %g,%g', n, v.x, v.y) end)()",
         "0 0,0"},
        // A method called on a class-typed property changes the owner's member.
        {"(function() local m = XeAutoMover() m.mAmPos = XeVector2d(3, 4) m.mAmPos:Normalize() "
         "return string.format('%.3f,%.3f', m:GetPos().x, m:GetPos().y) end)()",
         "0.600,0.800"},
        // Value animators.
        {"XeAutoNumChgr(5):GetVal()", "5"},
        {"XeAutoNumChgr(5):GetTargetVal()", "0"},
        {"XeAutoNumChgr():GetVal()", "0"},
        {"(function() local m = XeAutoMover() m.mAmPos.x = 7 return m:GetPos().x end)()", "7"},
        {"(function() local m = XeAutoMover() m.mAmAnimTimer = 2.5 return m.mAmAnimTimer end)()",
         "2.5"},
        // Colours: packed forms, and results above 2^31 arrive unsigned.
        {"Color():ToInt()", "4278190080"},
        {"Color(0x123456).mAlpha", "255"},
        {"Color(0x80FF0000):ToInt()", "2164195328"},
        {"Color(0x80FF0000).mRed", "255"},
        {"Color(0x123456, 7):ToInt()", "118633558"},
        {"Color(1, 2, 3):ToInt()", "4278256131"},
        {"Color(1, 2, 3, 4).mAlpha", "4"},
        {"(function() local c = Color() c.mGreen = 200 return c:ToInt() end)()", "4278241280"},
        // Rectangles: touching edges meet in an empty rectangle, a gap gives
        // all zeros.
        {"Rect(0, 0, 10, 10):Intersects(Rect(10, 0, 5, 5))", "false"},
        {"Rect(0, 0, 10, 10):Intersects(Rect(9, 9, 5, 5))", "true"},
        {"(function() local r = Rect(0, 0, 10, 10):Intersection(Rect(10, 0, 5, 5)) "
         "return r.mX .. ',' .. r.mY .. ',' .. r.mWidth .. ',' .. r.mHeight end)()",
         "10,0,0,5"},
        {"(function() local r = Rect(0, 0, 10, 10):Intersection(Rect(11, 0, 5, 5)) "
         "return r.mX .. ',' .. r.mY .. ',' .. r.mWidth .. ',' .. r.mHeight end)()",
         "0,0,0,0"},
        {"(function() local r = Rect(0, 0, 10, 10):Union(Rect(20, 5, 5, 10)) "
         "return r.mX .. ',' .. r.mY .. ',' .. r.mWidth .. ',' .. r.mHeight end)()",
         "0,0,25,15"},
        {"(function() local a = Rect(1, 2, 3, 4) local b = Rect(a) b.mX = 9 return a.mX .. b.mX "
         "end)()",
         "19"},
        {"Rect().mHeight", "0"},
        // A context of its own draws on the empty image.
        {"Graphics():GetDrawMode()", "0"},
        {"(function() local g = Graphics() g:SetDrawMode(Graphics.DRAWMODE_ADDITIVE) "
         "return Graphics(g):GetDrawMode() end)()",
         "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(EngineApiTest, BadCallsAreScriptErrors)
{
    struct Case
    {
        const char* script;
        const char* contains;
    };
    // "No matching" is the binding's overload failure, raised when no bound signature accepts the
    // arguments, for example number * vector when only vector * number is bound. "std::" shows
    // that an engine exception surfaced with its type in the text. Starting a move or change with
    // no setup throws in the engine.
    const Case cases[] = {
        {"local v = 2 * XeVector2d(1, 2)", "No matching"},
        {"local v = XeVector2d()", "No matching"},
        {"local v = XeVector2d(1, 2) + 1", "No matching"},
        {"local f = Font()", ""},
        {"local i = Image()", ""},
        // nil where an object is expected.
        {"Graphics():SetColor(nil)", "No matching"},
        {"XeAutoMover():SetTarget(nil)", "No matching"},
        {"XeSetFont(nil, 'MV_FONT_BODY')", "no Graphics"},
        // An output parameter takes nil only.
        {"local g = Graphics() XeSetFont(g, 'MV_FONT_BODY') g:GetWordWrappedHeight(100, 'a', -1, "
         "5)",
         "No matching"},
        // Text that needs the context's font.
        {"Graphics():DrawStringColor('a', 0, 0, 0)", "no font is set"},
        {"Graphics():DrawStringWordWrapped('a', 0, 0, 100, -1, 0, nil)", "no font is set"},
        {"Graphics():GetWordWrappedHeight(100, 'a', -1, nil)", "no font is set"},
        // Unknown resource ids.
        {"XeSetFont(Graphics(), 'MV_FONT_NOPE')", "Font resource not found: MV_FONT_NOPE"},
        {"XeImageWrap('MV_IMG_NOPE')", "Image resource not found: MV_IMG_NOPE"},
        {"XeImageWrap():SetImage('MV_IMG_NOPE')", "Image resource not found: MV_IMG_NOPE"},
        {"XeImageWrap('MV_IMG_EMPTY')",
         "XeImageWrap :: XeImageWrap(): Could not load image from MV_IMG_EMPTY"},
        {"XeFontWrap('MV_FONT_NOPE')", "Font resource not found: MV_FONT_NOPE"},
        {"XeFontWrap():SetFont('MV_FONT_NOPE')", "Font resource not found: MV_FONT_NOPE"},
        // Handles that hold nothing.
        {"XeImageWrap():GetWidth()", "no image"},
        {"XeImageWrap():GetCelRect(0)", "no image"},
        {"XeFontWrap():StringWidth('a')", ""},
        // A char parameter takes a number.
        {"XeFontWrap('MV_FONT_BODY'):CharWidth('A')", "No matching"},
        // An exception of the engine becomes a script error with its text.
        {"XeAutoMover():StartMove(10)", "std::"},
        {"XeAutoNumChgr():StartChange(10)", "std::"},
    };
    TestFont font;
    for (const Case& c : cases)
    {
        // The manager reports its first lookup miss until its next group
        // starts: a manager of its own for every case.
        TestScriptApp app;
        app.mResources.mFonts["MV_FONT_BODY"] = &font;
        // An id that maps to null exists but holds no image, so the XeImageWrap constructor fails
        // on it with its own message, unlike an unknown id.
        app.mResources.mImages["MV_IMG_EMPTY"] = nullptr;
        const std::string error = Run(c.script);
        EXPECT_NE(error, "") << c.script;
        EXPECT_TRUE(Contains(error, c.contains)) << c.script << ": " << error;
    }
}

TEST_F(EngineApiTest, NumbersNoIntHoldsAreScriptErrorsNamingTheFunctionAndArgument)
{
    // Before, NaN, the infinities and 1e300 became 0 and 2^32 wrapped.
    struct Case
    {
        const char* script;
        const char* error; // "" when it runs
    };
    // Numbers outside int raise an error naming the function and argument. Fractions are cut
    // toward zero: -2.9 gives -2, and 2^31 - 0.5 gives 2^31 - 1. Values from 2^31 up to 0xFFFFFFFF
    // fit 32 unsigned bits and wrap, so 2^31 gives -2^31 and 0xFFFFFFFF gives -1. 2^32 and -2^31 -
    // 1 raise the error.
    const Case cases[] = {
        {"Graphics():SetDrawMode(0/0)", "SetDrawMode(): argument 1 is "},
        {"Graphics():SetDrawMode(1/0)", "SetDrawMode(): argument 1 is inf, which no int holds"},
        {"Graphics():SetDrawMode(-1/0)", "SetDrawMode(): argument 1 is -inf"},
        {"Graphics():SetDrawMode(1e300)", "SetDrawMode(): argument 1 is 1e+300"},
        {"Graphics():SetDrawMode(2^32)", "SetDrawMode(): argument 1 is 4294967296"},
        {"Graphics():SetDrawMode(-2^31 - 1)", "argument 1 is -2147483649"},
        {"local r = Rect(0, 0, 1/0, 1)", "is inf, which no int holds"},
        {"local r = Rect() r.mWidth = 0/0", "which no int holds"},
        // The ends of the range, and fractions cut toward zero as before.
        {"local g = Graphics() g:SetDrawMode(2^31 - 1) assert(g:GetDrawMode() == 2^31 - 1)", ""},
        {"local g = Graphics() g:SetDrawMode(-2^31) assert(g:GetDrawMode() == -2^31)", ""},
        {"local g = Graphics() g:SetDrawMode(-2.9) assert(g:GetDrawMode() == -2)", ""},
        {"local g = Graphics() g:SetDrawMode(2^31 - 0.5) assert(g:GetDrawMode() == 2^31 - 1)", ""},
        // Past INT_MAX, a colour's 32 bits.
        {"local g = Graphics() g:SetDrawMode(0xFFFFFFFF) assert(g:GetDrawMode() == -1)", ""},
        {"local g = Graphics() g:SetDrawMode(2^31) assert(g:GetDrawMode() == -2^31)", ""},
    };
    for (const Case& c : cases)
    {
        const std::string error = Run(c.script);
        // A non-empty expected text needs only to appear in the error, which also holds the
        // argument value, such as NaN's, whose spelling varies.
        if (*c.error)
            EXPECT_TRUE(Contains(error, c.error)) << c.script << ": " << error;
        else
            EXPECT_EQ(error, "") << c.script;
    }
}

TEST_F(EngineApiTest, HandlesLookResourcesUpById)
{
    TestScriptApp app;
    TestFont font;
    MemoryImage grid;
    // 100 x 50 split into 4 columns and 2 rows gives 25 x 25 cels and 8 cells.
    grid.Allocate(100, 50);
    grid.mCols = 4;
    grid.mRows = 2;
    MemoryImage plain;
    plain.Allocate(30, 20);
    app.mResources.mFonts["MV_FONT_BODY"] = &font;
    app.mResources.mImages["MV_IMG_GRID"] = &grid;
    app.mResources.mImages["MV_IMG_PLAIN"] = &plain;
    app.mResources.mImages["MV_IMG_EMPTY"] = nullptr;
    auto rect = [](const std::string& e)
    {
        return "(function() local r = " + e +
               " return r.mX .. ',' .. r.mY .. ',' .. r.mWidth .. ',' .. r.mHeight end)()";
    };
    struct Case
    {
        std::string expression;
        const char* value;
    };
    // GetCelRect(5) counts row by row: 5 % 4 = 1 and 5 / 4 = 1, so the rect is 25,25.
    // GetCelRect(3, 1) takes column 3 and row 1, which is 75,25. On the single-cel plain image,
    // animation frame 7 gives cel 0 and the whole 0,0,30,20. Constructing from the null-image id
    // fails, while SetImage on that id leaves a handle whose image is nil.
    const Case cases[] = {
        {"XeImageWrap('MV_IMG_GRID'):GetWidth()", "100"},
        {"XeImageWrap('MV_IMG_GRID'):GetHeight()", "50"},
        {"XeImageWrap('MV_IMG_GRID'):GetNumCells()", "8"},
        {"XeImageWrap('MV_IMG_GRID'):GetCelWidth()", "25"},
        {"XeImageWrap('MV_IMG_GRID'):GetCelHeight()", "25"},
        {rect("XeImageWrap('MV_IMG_GRID'):GetCelRect(5)"), "25,25,25,25"},
        {rect("XeImageWrap('MV_IMG_GRID'):GetCelRect(3, 1)"), "75,25,25,25"},
        {rect("XeImageWrap('MV_IMG_PLAIN'):GetAnimCelRect(7)"), "0,0,30,20"},
        {"XeImageWrap('MV_IMG_PLAIN'):GetAnimCel(7)", "0"},
        {"XeImageWrap('MV_IMG_PLAIN'):GetNumCells()", "1"},
        {"XeImageWrap(XeImageWrap('MV_IMG_PLAIN')):GetWidth()", "30"},
        {"(function() local w = XeImageWrap() w:SetImage('MV_IMG_GRID') return w:GetWidth() end)()",
         "100"},
        {"XeImageWrap('MV_IMG_EMPTY'):GetImage() == nil", "error"},
        {"(function() local w = XeImageWrap() w:SetImage('MV_IMG_EMPTY') "
         "return w:GetImage() == nil end)()",
         "true"},
        {"XeFontWrap('MV_FONT_BODY'):StringWidth('abc')", "24"},
        {"XeFontWrap('MV_FONT_BODY'):CharWidth(65)", "8"},
        {"XeFontWrap('MV_FONT_BODY'):CharWidthKern(65, 66)", "8"},
        {"XeFontWrap('MV_FONT_BODY'):GetHeight()", "10"},
        {"XeFontWrap('MV_FONT_BODY'):GetAscent()", "8"},
        {"XeFontWrap(XeFontWrap('MV_FONT_BODY')):GetLineSpacing()", "10"},
        // The image a handle gives goes into the context.
        {"(function() local g = Graphics() "
         "g:DrawImage(XeImageWrap('MV_IMG_GRID'):GetImage(), 0, 0, Rect(25, 25, 25, 25)) "
         "return 'drawn' end)()",
         "drawn"},
    };
    for (const Case& c : cases)
    {
        const std::string value = Eval(c.expression);
        // "error" stands for any failed evaluation rather than a value.
        if (std::string(c.value) == "error")
            EXPECT_TRUE(Contains(value, "error: ")) << c.expression << ": " << value;
        else
            EXPECT_EQ(value, c.value) << c.expression;
    }
}

TEST_F(EngineApiTest, HandlesKeptAcrossAnUnloadNeverReadWhatItFreed)
{
    TestScriptApp app;
    auto image = std::make_unique<MemoryImage>();
    image->Allocate(40, 20);
    MemoryImage other;
    other.Allocate(8, 8);
    auto font = std::make_unique<TestFont>();
    app.mResources.mImages["MV_IMG_STAGE"] = image.get();
    app.mResources.mImages["MV_IMG_COMMON"] = &other;
    app.mResources.mImages["MV_IMG_EMPTY"] = nullptr;
    // The font and the stage image are owned here by unique_ptr so they can be freed after the
    // unload, just as the manager would free a stage's group.
    app.mResources.mFonts["MV_FONT_STAGE"] = font.get();
    // Script-level handles, kept as a stage's script keeps them.
    ASSERT_EQ(Run("kept = XeImageWrap('MV_IMG_STAGE') copy = XeImageWrap(kept)\n"
                  "set = XeImageWrap() set:SetImage('MV_IMG_STAGE')\n"
                  "common = XeImageWrap('MV_IMG_COMMON') font = XeFontWrap('MV_FONT_STAGE')\n"
                  "empty = XeImageWrap() empty:SetImage('MV_IMG_EMPTY') none = XeImageWrap()"),
              "");

    // The stage's group goes and the manager frees its picture and font.
    app.mResources.Unload("MV_IMG_STAGE");
    app.mResources.Unload("MV_FONT_STAGE");
    image.reset();
    font.reset();
    struct Case
    {
        const char* expression;
        const char* value; // the value, or what the error holds after "error: "
    };
    const Case gone[] = {
        {"kept:GetWidth()",
         "error: XeImageWrap :: GetWidth(): no image (MV_IMG_STAGE is not loaded)"},
        {"kept:GetImage()", "error: XeImageWrap :: GetImage(): no image (MV_IMG_STAGE"},
        {"copy:GetCelRect(0).mWidth", "error: XeImageWrap :: GetCelRect(): no image"},
        {"set:GetNumCells()", "error: XeImageWrap :: GetNumCells(): no image"},
        {"kept:GetAnimCelRect(3).mWidth", "error: XeImageWrap :: GetAnimCelRect(): no image"},
        {"font:StringWidth('ab')", "error: XeFontWrap :: StringWidth(): no font (MV_FONT_STAGE"},
        {"font:GetHeight()", "error: XeFontWrap :: GetHeight(): no font"},
        // What is still loaded is found again; what never held an image
        // answers as before.
        {"common:GetWidth()", "8"},
        {"empty:GetImage() == nil", "true"},
        {"none:GetImage() == nil", "true"},
        {"none:GetWidth()", "error: XeImageWrap :: GetWidth(): no image"},
    };
    for (const Case& c : gone)
    {
        const std::string value = Eval(c.expression);
        // An expected error matches when its text after the 7-character "error: " prefix appears
        // anywhere in the result. Any other value must match exactly.
        EXPECT_TRUE(value == c.value ||
                    (std::string(c.value).rfind("error: ", 0) == 0 && Contains(value, c.value + 7)))
            << c.expression << ": " << value;
    }

    // The group comes back with new objects: the handles find them.
    MemoryImage reloaded;
    // The reloaded image is 60 wide with 3 columns, so cel 1 starts at x 20. The handles resolve
    // this new object by id, not the freed one.
    reloaded.Allocate(60, 30);
    reloaded.mCols = 3;
    TestFont reloadedFont;
    app.mResources.mImages["MV_IMG_STAGE"] = &reloaded;
    app.mResources.mFonts["MV_FONT_STAGE"] = &reloadedFont;
    const Case back[] = {
        {"kept:GetWidth()", "60"},
        {"copy:GetCelRect(1).mX", "20"},
        {"set:GetNumCells()", "3"},
        {"font:StringWidth('ab')", "16"},
        {"(function() local g = Graphics() g:DrawImage(kept:GetImage(), 0, 0) return 'drawn' "
         "end)()",
         "drawn"},
    };
    for (const Case& c : back)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(EngineApiTest, WrappedTextTakesNilForTheWidestLine)
{
    TestScriptApp app;
    TestFont font;
    app.mResources.mFonts["MV_FONT_BODY"] = &font;
    // Eight pixels a character: "aaaa bbbb" breaks into two lines at 40.
    EXPECT_EQ(Eval("(function() local g = Graphics() XeSetFont(g, 'MV_FONT_BODY') "
                   "return g:GetWordWrappedHeight(40, 'aaaa bbbb', 12, nil) end)()"),
              Eval("(function() local g = Graphics() XeSetFont(g, 'MV_FONT_BODY') "
                   "return g:DrawStringWordWrapped('aaaa bbbb', 0, 0, 40, 12, 0, nil) end)()"));
    EXPECT_EQ(Eval("(function() local g = Graphics() XeSetFont(g, 'MV_FONT_BODY') "
                   "return g:GetWordWrappedHeight(40, 'aaaa bbbb', 12, nil) end)()"),
              "22");
    // The colour markup adds no width: "abcd" at 8 pixels a character is 32.
    EXPECT_EQ(Eval("(function() local g = Graphics() XeSetFont(g, 'MV_FONT_BODY') "
                   "return g:DrawStringColor('ab^FF0000^cd', 0, 0, 0) end)()"),
              "32");
}

// SetupChange takes start, target, time, then mode. Going 0 to 10 over 4 steps gives 2.5 after one
// step, and the change is still under way.
TEST_F(EngineApiTest, SetupChangeTakesTheTimeBeforeTheMode)
{
    // Four updates in linear mode: a quarter of the way after the first. With
    // time and mode the other way round it would be done after one.
    ASSERT_EQ(Run("c = XeAutoNumChgr()\n"
                  "c:SetupChange(0, 10, 4, XeAutoNumChgr.XE_ANCM_LINEAR)\n"
                  "c:Change(1) c:Update(1)"),
              "");
    EXPECT_EQ(Eval("c:GetVal()"), "2.5");
    EXPECT_EQ(Eval("c:IsChanging()"), "true");
    // SetupMove takes the mode before the time.
    ASSERT_EQ(Run("m = XeAutoMover()\n"
                  "m:SetupMove(XeVector2d(0, 0), XeVector2d(8, 0), XeAutoMover.XE_AMM_LINEAR, 4)\n"
                  "m:Move(1) m:Update(1)"),
              "");
    EXPECT_EQ(Eval("m:GetPos().x"), "2");
}

// An engine object with animators as properties, as scene objects have.
struct Owner
{
    XeAutoMover mMover;
    XeAutoNumChgr mAlpha;
};

TEST_F(EngineApiTest, ClassTypedPropertiesAreTheOwnersOwnMembers)
{
    // A class bound only for this test, with animator members exposed through def_readwrite.
    luabind::module(L)[luabind::class_<Owner>("Owner")
                           .def_readwrite("mMover", &Owner::mMover)
                           .def_readwrite("mAlpha", &Owner::mAlpha)];
    Owner owner;
    SetGlobal("o", &owner);
    // Each call and field write goes through o's properties and must reach owner's own members,
    // checked from C++ below.
    ASSERT_EQ(Run("o.mMover:SetupMove(XeVector2d(10, 0), XeAutoMover.XE_AMM_LINEAR, 10)\n"
                  "o.mAlpha:SetupChange(0, 255, 20, XeAutoNumChgr.XE_ANCM_LINEAR)\n"
                  "o.mMover.mAmPos.y = 3"),
              "");
    EXPECT_TRUE(owner.mMover.IsMoving());
    EXPECT_EQ(owner.mMover.mAmTpos.x, 10.0f);
    EXPECT_EQ(owner.mMover.mAmPos.y, 3.0f);
    EXPECT_EQ(owner.mAlpha.GetTargetVal(), 255.0f);

    // Assigning copies: the script's own animator stays apart afterwards.
    ASSERT_EQ(Run("local m = XeAutoMover()\n"
                  "m:SetCurrentPosition(XeVector2d(3, 4))\n"
                  "o.mMover = m\n"
                  "m:SetCurrentPosition(XeVector2d(9, 9))"),
              "");
    EXPECT_EQ(owner.mMover.mAmPos.x, 3.0f);
    EXPECT_EQ(owner.mMover.mAmPos.y, 4.0f);
    EXPECT_FALSE(owner.mMover.IsMoving());
}

TEST_F(EngineApiTest, ScriptsDrawImagesThroughTheEnginesContext)
{
    MemoryImage target;
    target.Allocate(16, 16);
    target.GetBits();
    MemoryImage sprite;
    const std::vector<uint32_t> red(16, 0xFFFF0000u);
    // A 4 x 4 sprite of opaque red.
    sprite.SetBits(red.data(), 4, 4, true);
    Graphics g(&target);
    SetGlobal("g", &g);
    SetGlobal("sprite", static_cast<Image*>(&sprite));
    // The whole sprite lands at 0..3. The 1 x 1 source rect lands only at 6,0. DrawImageF at 0,8
    // covers 0..3 by 8..11. The 3 x 3 source at 8,8 covers 8..10. A nil image draws nothing and
    // raises no error.
    ASSERT_EQ(Run("g:DrawImage(sprite, 0, 0)\n"
                  "g:DrawImage(sprite, 6, 0, Rect(0, 0, 1, 1))\n"
                  "g:DrawImageF(sprite, 0, 8)\n"
                  "g:DrawImageF(sprite, 8, 8, Rect(0, 0, 3, 3))\n"
                  "g:DrawImage(nil, 0, 0)"),
              "");
    // A pixel counts as red when bits 16-23 of the packed pixel exceed 200.
    auto red_at = [&](int x, int y) { return (target.GetBits()[y * 16 + x] >> 16 & 0xFF) > 200; };
    struct Case
    {
        int x, y;
        bool red;
    };
    const Case cases[] = {
        {0, 0, true},  {3, 3, true}, {4, 4, false}, {6, 0, true},    {7, 0, false},
        {6, 1, false}, {1, 9, true}, {9, 9, true},  {11, 11, false}, {14, 14, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(red_at(c.x, c.y), c.red) << c.x << "," << c.y;
}

} // namespace
