// Script classes of the drawing code: the drawing context, the image and
// font handles, the bare font and image types that pass between scripts and
// bound functions, colours and rectangles. Text calls that measure with the context's font check
// that it has one: a script that forgot its font gets an error, not a crash.

#include "graphics/xe_color.h"
#include "graphics/xe_font.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_api.h"
#include "widgets/xe_font_wrap.h"
#include "widgets/xe_image_wrap.h"

#include <stdexcept>
#include <string>

using FrameworkX::Color;
using FrameworkX::Font;
using FrameworkX::Graphics;
using FrameworkX::Image;
using FrameworkX::Rect;

namespace
{

// Throws with the call's name, so the script error says which method lacked a font, e.g.
// "Graphics:DrawStringColor(): no font is set". Each of the three wrappers below calls it before
// the context is asked to draw or measure.
void RequireFont(const Graphics& g, const char* call)
{
    // Only a GetFont() result that tests false is refused; nothing else about the font is
    // examined.
    if (!g.GetFont())
        throw std::runtime_error(std::string("Graphics:") + call + "(): no font is set");
}

// A free function whose first parameter is the Graphics, so the binding treats it as a method and
// the receiver of g:DrawStringColor(...) lands in g. The context's result is passed back
// unchanged.
int DrawStringColor(Graphics& g, const std::string& text, int x, int y, int oldColor)
{
    RequireFont(g, "DrawStringColor");
    return g.DrawStringColor(text, x, y, oldColor);
}

// The wrap width, spacing, justification and maxWidth pass straight through to the context's
// method; the font check is the only thing added.
int DrawStringWordWrapped(Graphics& g, const std::string& text, int x, int y, int wrapWidth,
                          int lineSpacing, int justification, int* maxWidth)
{
    RequireFont(g, "DrawStringWordWrapped");
    return g.DrawStringWordWrapped(text, x, y, wrapWidth, lineSpacing, justification, maxWidth);
}

// The argument order differs from DrawStringWordWrapped: the wrap width comes before the text, as
// in Graphics::GetWordWrappedHeight.
int GetWordWrappedHeight(Graphics& g, int wrapWidth, const std::string& text, int lineSpacing,
                         int* maxWidth)
{
    RequireFont(g, "GetWordWrappedHeight");
    return g.GetWordWrappedHeight(wrapWidth, text, lineSpacing, maxWidth);
}

} // namespace

// The casts pick one overload each of DrawImage, DrawImageF and GetCelRect by parameter types.
// Without them, taking the address of an overloaded member would be ambiguous.
void RegisterGraphicsApi(lua_State* L)
{
    using namespace luabind;
    using DrawAt = void (Graphics::*)(Image*, int, int);
    using DrawPartAt = void (Graphics::*)(Image*, int, int, const Rect&);
    using DrawAtF = void (Graphics::*)(Image*, float, float);
    using DrawPartAtF = void (Graphics::*)(Image*, float, float, const Rect&);
    using CelAt = Rect (XeImageWrap::*)(int) const;
    using CelAtColumnRow = Rect (XeImageWrap::*)(int, int) const;

    // Each overload pair shares one Lua name and is told apart by argument count: three or four
    // after the receiver, the fourth a Rect for drawing part of an image. The integer and float
    // forms keep separate names because both take plain Lua numbers. The three checked text calls
    // are bound in place of the Graphics methods of the same names.
    module(L)[class_<Graphics>("Graphics")
                  .enum_("constants")[value("DRAWMODE_NORMAL", FrameworkX::DRAWMODE_NORMAL),
                                      value("DRAWMODE_ADDITIVE", FrameworkX::DRAWMODE_ADDITIVE)]
                  .def(constructor<>())
                  .def(constructor<const Graphics&>())
                  .def("PushState", &Graphics::PushState)
                  .def("PopState", &Graphics::PopState)
                  .def("SetFont", &Graphics::SetFont)
                  .def("SetColor", &Graphics::SetColor)
                  .def("SetDrawMode", &Graphics::SetDrawMode)
                  .def("GetDrawMode", &Graphics::GetDrawMode)
                  .def("SetColorizeImages", &Graphics::SetColorizeImages)
                  .def("SetFastStretch", &Graphics::SetFastStretch)
                  .def("SetLinearBlend", &Graphics::SetLinearBlend)
                  .def("DrawString", &Graphics::DrawString)
                  .def("DrawStringColor", &DrawStringColor)
                  .def("DrawStringWordWrapped", &DrawStringWordWrapped)
                  .def("GetWordWrappedHeight", &GetWordWrappedHeight)
                  .def("DrawImage", static_cast<DrawAt>(&Graphics::DrawImage))
                  .def("DrawImage", static_cast<DrawPartAt>(&Graphics::DrawImage))
                  .def("DrawImageF", static_cast<DrawAtF>(&Graphics::DrawImageF))
                  .def("DrawImageF", static_cast<DrawPartAtF>(&Graphics::DrawImageF))];

    // GetCelRect takes either one cel index or a column and a row. The other getters and SetImage
    // bind the wrapper's own methods directly.
    module(L)[class_<XeImageWrap>("XeImageWrap")
                  .def(constructor<>())
                  .def(constructor<const XeImageWrap&>())
                  .def(constructor<const std::string&>())
                  .def("GetImage", &XeImageWrap::GetImage)
                  .def("GetHeight", &XeImageWrap::GetHeight)
                  .def("GetWidth", &XeImageWrap::GetWidth)
                  .def("GetNumCells", &XeImageWrap::GetNumCells)
                  .def("GetCelWidth", &XeImageWrap::GetCelWidth)
                  .def("GetCelHeight", &XeImageWrap::GetCelHeight)
                  .def("GetAnimCel", &XeImageWrap::GetAnimCel)
                  .def("GetAnimCelRect", &XeImageWrap::GetAnimCelRect)
                  .def("GetCelRect", static_cast<CelAt>(&XeImageWrap::GetCelRect))
                  .def("GetCelRect", static_cast<CelAtColumnRow>(&XeImageWrap::GetCelRect))
                  .def("SetImage", &XeImageWrap::SetImage)];

    // As with the image wrapper, a script can make this one empty, as a copy, or from a string.
    module(L)[class_<XeFontWrap>("XeFontWrap")
                  .def(constructor<>())
                  .def(constructor<const XeFontWrap&>())
                  .def(constructor<const std::string&>())
                  .def("GetHeight", &XeFontWrap::GetHeight)
                  .def("GetLineSpacing", &XeFontWrap::GetLineSpacing)
                  .def("GetAscent", &XeFontWrap::GetAscent)
                  .def("GetAscentPadding", &XeFontWrap::GetAscentPadding)
                  .def("StringWidth", &XeFontWrap::StringWidth)
                  .def("CharWidth", &XeFontWrap::CharWidth)
                  .def("CharWidthKern", &XeFontWrap::CharWidthKern)
                  .def("SetFont", &XeFontWrap::SetFont)];

    // Bare types: only pointers to them pass between scripts and the engine.
    module(L)[class_<Font>("Font"), class_<Image>("Image")];

    // Four constructors take one to four ints. The channel fields are writable from scripts, so a
    // colour can be made and then adjusted in place.
    module(L)[class_<Color>("Color")
                  .def(constructor<>())
                  .def(constructor<int>())
                  .def(constructor<int, int>())
                  .def(constructor<int, int, int>())
                  .def(constructor<int, int, int, int>())
                  .def("ToInt", &Color::ToInt)
                  .def_readwrite("mRed", &Color::mRed)
                  .def_readwrite("mGreen", &Color::mGreen)
                  .def_readwrite("mBlue", &Color::mBlue)
                  .def_readwrite("mAlpha", &Color::mAlpha)];

    // The copy constructor lets a script make a separate rectangle instead of sharing one. The
    // four fields are writable, alongside the Intersects, Intersection and Union methods.
    module(L)[class_<Rect>("Rect")
                  .def(constructor<>())
                  .def(constructor<const Rect&>())
                  .def(constructor<int, int, int, int>())
                  .def("Intersects", &Rect::Intersects)
                  .def("Intersection", &Rect::Intersection)
                  .def("Union", &Rect::Union)
                  .def_readwrite("mX", &Rect::mX)
                  .def_readwrite("mY", &Rect::mY)
                  .def_readwrite("mWidth", &Rect::mWidth)
                  .def_readwrite("mHeight", &Rect::mHeight)];
}
