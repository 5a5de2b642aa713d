// The close button's element "mCb", the last child of a game object's state.

#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_xml_data.h"
#include "level/xe_close_button.h"

// Writes the button's values under name. The rectangle goes out as four floats, the position
// through PointToXml, and the alpha as a number-changer child.
void MvObjCloseBtnToXml(TiXmlNode* parent, const std::string& name, const MvObjCloseBtn& button)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    XeXmlData::write_int("mState", e, button.mState);
    XeXmlData::write_int("mTimer", e, button.mTimer);
    XeXmlData::write_int("mDisTimer", e, button.mDisTimer);
    XeXmlData::write_int("mAreaMode", e, button.mAreaMode);
    PointToXml(e, "mPos", button.mPos);
    FRectToXml(e, "mRect", button.mRect.mX, button.mRect.mY, button.mRect.mWidth,
               button.mRect.mHeight);
    XeXmlData::write_float("mRad", e, button.mRad);
    XeAutoNumChgrToXml(button.mAlpha, e, "mAlpha");
}

// Only a missing element fails. Once the element is found, every field is optional and keeps its
// current value when absent, so the result is then always kRead.
int MvObjCloseBtnFromXml(MvObjCloseBtn& button, const TiXmlNode* parent, const std::string& name)
{
    const TiXmlElement* e = FindChildElement(parent, name);
    if (!e)
        return XeXmlData::kNotRead;
    XeXmlData::read_int(e, "mState", button.mState);
    XeXmlData::read_int(e, "mTimer", button.mTimer);
    XeXmlData::read_int(e, "mDisTimer", button.mDisTimer);
    XeXmlData::read_int(e, "mAreaMode", button.mAreaMode);
    PointFromXml("mPos", e, button.mPos);
    // The array is seeded with the button's own rectangle, so any part that FRectFromXml does not
    // overwrite keeps its old value. The rectangle is then rebuilt from all four entries.
    float rect[4] = {button.mRect.mX, button.mRect.mY, button.mRect.mWidth, button.mRect.mHeight};
    FRectFromXml("mRect", rect, e);
    button.mRect = FrameworkX::FRect(rect[0], rect[1], rect[2], rect[3]);
    XeXmlData::read_float(e, "mRad", button.mRad);
    XeAutoNumChgrFromXml(button.mAlpha, e, "mAlpha");
    return XeXmlData::kRead;
}
