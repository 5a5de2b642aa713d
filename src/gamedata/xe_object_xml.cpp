// The XML forms of scene objects, their parts, locations, stages and emitter
// descriptions, on top of the XML value convention. Readers go through the
// node-key family, so number texts read the same way in every game file.
// Writers append value elements directly in that family's text forms: they
// fill elements they have just made, and a stage holds thousands of values.
// Custom-data keys are free texts, so a key that is no XML name is written in
// an escaped entry.

#include "gamedata/xe_object_xml.h"

#include "app/core/xe_common.h"
#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_load.h"
#include "gamedata/xe_xml_data.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace
{

// Readers answer these two values: kRead (2) when the element read in full, kNotRead (1)
// otherwise.
constexpr int kRead = XeXmlData::kRead;
constexpr int kNotRead = XeXmlData::kNotRead;

// The element of a custom-data entry whose key is no XML name; the key and
// the value are its attributes. Files written before it existed never hold it.
const char kEscapedEntry[] = "_k";

// Sends the line to the application's log when the application object exists. Before that, or
// without it, the line goes to the debug output, so messages from readers run early are not lost.
void Log(const std::string& line)
{
    if (FrameworkX::gAppBase)
        FrameworkX::gAppBase->LogLine(line);
    else
        FrameworkX::DebugPrintf("%s\n", line.c_str());
}

// The first child of that name when it is an element.
const TiXmlElement* FindElement(const TiXmlNode* parent, const std::string& name)
{
    // A null parent gives null. A first child of that name that is not an element, such as text or
    // a comment, also gives null, because ToElement rejects it. Callers therefore treat both cases
    // as a missing element.
    const TiXmlNode* child = parent ? parent->FirstChild(name.c_str()) : nullptr;
    return child ? child->ToElement() : nullptr;
}

// Builds the numbered child names the readers walk again; for example, Indexed("Location", 2)
// gives "Location2".
std::string Indexed(const char* prefix, size_t index)
{
    return prefix + std::to_string(index);
}

// --- Value elements ------------------------------------------------------------------
// The writers fill elements they have just made, so a value element is simply
// appended (the node-key writers would first look for one of the same name);
// the texts are the node-key family's.

void PutText(TiXmlElement* e, const char* name, const char* text)
{
    // LinkEndChild hands the new node to the TinyXML tree, which owns and frees it with the
    // document.
    TiXmlElement* child = new TiXmlElement(name);
    child->SetAttribute("Value", text);
    e->LinkEndChild(child);
}

void PutString(TiXmlElement* e, const char* name, const std::string& value)
{
    PutText(e, name, value.c_str());
}

void PutInt(TiXmlElement* e, const char* name, int value)
{
    // The digits fill at most 15 characters, which leaves room for the terminator; any int fits,
    // since the longest 32-bit int text, "-2147483648", is 11 characters. For example, -42 becomes
    // "-42".
    char buf[16];
    *std::to_chars(buf, buf + sizeof buf - 1, value).ptr = '\0';
    PutText(e, name, buf);
}

void PutBool(TiXmlElement* e, const char* name, bool value)
{
    PutText(e, name, value ? "1" : "0");
}

// Written as 0 when not finite: "inf" and "nan" would not read back.
float Finite(float value, const std::string& name)
{
    // Infinity or NaN is logged under the field or key name and replaced by 0, so that the file
    // still reads back; +inf is written as "0".
    if (std::isfinite(value))
        return value;
    Log("XeXmlData: the value of '" + name + "' is not a finite number; written as 0");
    return 0;
}

void PutFloat(TiXmlElement* e, const char* name, float value)
{
    PutText(e, name, XeXmlData::FormatReal(Finite(value, name)).c_str());
}

// --- Custom data entries -----------------------------------------------------------

// Value texts as the node-key family writes them.
std::string EntryText(bool value, const std::string&)
{
    // The key parameter is unused here. Every overload takes it so that WriteSection can call one
    // name for any T, and only the float form needs it for its log line.
    return value ? "1" : "0";
}

std::string EntryText(int value, const std::string&)
{
    return std::to_string(value);
}

std::string EntryText(float value, const std::string& key)
{
    return XeXmlData::FormatReal(Finite(value, key));
}

std::string EntryText(const std::string& value, const std::string&)
{
    return value;
}

// Value texts as the node-key family reads them.
template <typename T> bool ParseEntry(const char* text, T& out)
{
    // Used for bool, int and float. Whether a text counts as a number is left to ExtractNumber,
    // which is the node-key family's rule.
    return XeXmlData::ExtractNumber(text, out);
}

bool ParseEntry(const char* text, std::string& out)
{
    // Any text is a valid string value, so a string entry fails only when its Value attribute is
    // missing.
    out = text;
    return true;
}

void Store(MvCustomData& data, const std::string& key, bool value)
{
    data.SetVal(key, value);
}

void Store(MvCustomData& data, const std::string& key, int value)
{
    data.SetVal(key, value);
}

void Store(MvCustomData& data, const std::string& key, float value)
{
    // Floats go through SetValf; the others go through the SetVal overload matching their type.
    // That choice decides which section of the store receives the entry.
    data.SetValf(key, value);
}

void Store(MvCustomData& data, const std::string& key, const std::string& value)
{
    data.SetVal(key, value);
}

template <typename T, typename Next>
void WriteSection(TiXmlElement* parent, const char* sectionName, Next next)
{
    // The section element is made even when the walk yields nothing, so an empty store still
    // writes its four empty sections.
    TiXmlElement* section = NewChildElement(parent, sectionName);
    std::string key;
    T value{};
    while (next(key, value))
    {
        const std::string text = EntryText(value, key);
        // A key that IsXmlName rejects cannot be an element name. A key equal to the escape name
        // is escaped as well, so every element named "_k" in a file carries its key in the
        // attribute.
        if (XeXmlData::IsXmlName(key) && key != kEscapedEntry)
        {
            NewChildElement(section, key)->SetAttribute("Value", text);
        }
        else
        {
            TiXmlElement* entry = NewChildElement(section, kEscapedEntry);
            entry->SetAttribute("Key", key);
            entry->SetAttribute("Value", text);
        }
    }
}

// Reads every entry of the section; false when one was skipped.
template <typename T>
bool ReadSection(const TiXmlElement* parent, const char* sectionName, MvCustomData& data)
{
    // A missing section counts as whole, so a file without, say, a Floats section still reads
    // without a log line.
    const TiXmlElement* section = parent->FirstChildElement(sectionName);
    if (!section)
        return true;
    // A key is read from the first child of its name, as the node-key readers
    // take it; found in one walk, since a section may hold many thousands.
    std::unordered_map<std::string, const TiXmlNode*> firstOfName;
    // emplace keeps the first child of each name and ignores later ones. This builds in one pass
    // the same lookup a search per key would give.
    for (const TiXmlNode* child = section->FirstChild(); child; child = child->NextSibling())
        firstOfName.emplace(child->ValueStr(), child);
    bool whole = true;
    for (const TiXmlElement* entry = section->FirstChildElement(); entry;
         entry = entry->NextSiblingElement())
    {
        // The value is reset for each entry, so a failed parse never stores the previous entry's
        // value.
        T value{};
        std::string key = entry->ValueStr();
        bool read = false;
        // An escaped entry without a Key attribute keeps "_k" as its key.
        if (key == kEscapedEntry)
        {
            // Many entries share this name, so each reads its own value.
            if (const char* escapedKey = entry->Attribute("Key"))
                key = escapedKey;
            const char* text = entry->Attribute("Value");
            read = text && ParseEntry(text, value);
        }
        else
        {
            // Each plain entry takes its text from the first child of its name. When a name
            // repeats, for example two Score elements holding 3 and 5, both entries store 3.
            const char* text = KeyValue(firstOfName[key]);
            read = text && ParseEntry(text, value);
        }
        if (read)
        {
            // The store is not cleared first, so a key already present is overwritten and other
            // keys stay.
            Store(data, key, value);
        }
        else
        {
            // One bad value must not cost the entries after it.
            Log(std::string("MvCustomDataFromXml(): skipped the entry '") + key + "' of '" +
                sectionName + "': its value does not read");
            whole = false;
        }
    }
    return whole;
}

std::unique_ptr<MorvessaObject> MakeObject(const MvStageXmlForm& form)
{
    // An empty maker gives a plain object, which is the data-file form.
    return form.makeObject ? form.makeObject() : std::make_unique<MorvessaObject>();
}

[[noreturn]] void ThrowStageError(const std::string& what)
{
    // Every stage error carries the same prefix, so a caller can tell a stage load failure by its
    // message.
    throw std::runtime_error("mvStageFromXml(): Loading failed: " + what);
}

} // namespace

// --- Animators and click polygons ----------------------------------------------------

void XeAutoMoverToXml(TiXmlNode* parent, const XeAutoMover& mover, const std::string& name)
{
    // When no element was made, nothing is written, and the caller is not told.
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    PutInt(e, "mAmMode", mover.mAmMode);
    PutInt(e, "mAmState", mover.mAmState);
    PutFloat(e, "mAmAnimTimer", mover.mAmAnimTimer);
    PointToXml(e, "mAmPos", mover.mAmPos);
    PointToXml(e, "mAmPpos", mover.mAmPpos);
    PointToXml(e, "mAmTpos", mover.mAmTpos);
    PointToXml(e, "mAmVel", mover.mAmVel);
    PointToXml(e, "mAmAccel", mover.mAmAccel);
    PutBool(e, "mAmStartedMove", mover.mAmStartedMove);
    PutBool(e, "mAmMoving", mover.mAmMoving);
    PutBool(e, "mAmEndedMove", mover.mAmEndedMove);
    PutFloat(e, "mAmOverShoot", mover.mAmOverShoot);
}

int XeAutoMoverFromXml(XeAutoMover& mover, const TiXmlNode* parent, const std::string& name)
{
    const TiXmlElement* e = FindElement(parent, name);
    // mAmMode is required; a missing or unparsable mode ends the read before anything else is
    // touched.
    if (!e || XeXmlData::read_int(e, "mAmMode", mover.mAmMode) != kRead)
        return kNotRead;
    XeXmlData::read_int(e, "mAmState", mover.mAmState);
    XeXmlData::read_float(e, "mAmAnimTimer", mover.mAmAnimTimer);
    PointFromXml("mAmPos", e, mover.mAmPos);
    PointFromXml("mAmPpos", e, mover.mAmPpos);
    PointFromXml("mAmTpos", e, mover.mAmTpos);
    PointFromXml("mAmVel", e, mover.mAmVel);
    // mAmAccel is required. The position, previous position, target and velocity have already been
    // read by then and keep their new values.
    if (PointFromXml("mAmAccel", e, mover.mAmAccel) != kRead)
        return kNotRead;
    XeXmlData::read_bool(e, "mAmStartedMove", mover.mAmStartedMove);
    XeXmlData::read_bool(e, "mAmMoving", mover.mAmMoving);
    XeXmlData::read_bool(e, "mAmEndedMove", mover.mAmEndedMove);
    // The overshoot's result is the answer, so it is required too. A mover element without it
    // fills every other field and still returns 1.
    return XeXmlData::read_float(e, "mAmOverShoot", mover.mAmOverShoot);
}

void XeAutoNumChgrToXml(const XeAutoNumChgr& changer, TiXmlNode* parent, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    PutInt(e, "mAncMode", changer.mAncMode);
    PutInt(e, "mAncState", changer.mAncState);
    PutFloat(e, "mAncAnimTimer", changer.mAncAnimTimer);
    PutFloat(e, "mAncVal", changer.mAncVal);
    PutFloat(e, "mAncPval", changer.mAncPval);
    PutFloat(e, "mAncTval", changer.mAncTval);
    PutFloat(e, "mAncVel", changer.mAncVel);
    PutFloat(e, "mAncAccel", changer.mAncAccel);
    PutBool(e, "mAncStartedChg", changer.mAncStartedChg);
    PutBool(e, "mAncChanging", changer.mAncChanging);
    PutBool(e, "mAncDone", changer.mAncDone);
    PutFloat(e, "mAncOverShoot", changer.mAncOverShoot);
}

int XeAutoNumChgrFromXml(XeAutoNumChgr& changer, const TiXmlNode* parent, const std::string& name)
{
    const TiXmlElement* e = FindElement(parent, name);
    // Four fields are required, in order: mAncMode, mAncVal, mAncAccel and mAncOverShoot. Each
    // failure returns 1 at once.
    if (!e || XeXmlData::read_int(e, "mAncMode", changer.mAncMode) != kRead)
        return kNotRead;
    XeXmlData::read_int(e, "mAncState", changer.mAncState);
    XeXmlData::read_float(e, "mAncAnimTimer", changer.mAncAnimTimer);
    if (XeXmlData::read_float(e, "mAncVal", changer.mAncVal) != kRead)
        return kNotRead;
    XeXmlData::read_float(e, "mAncPval", changer.mAncPval);
    XeXmlData::read_float(e, "mAncTval", changer.mAncTval);
    XeXmlData::read_float(e, "mAncVel", changer.mAncVel);
    if (XeXmlData::read_float(e, "mAncAccel", changer.mAncAccel) != kRead)
        return kNotRead;
    XeXmlData::read_bool(e, "mAncStartedChg", changer.mAncStartedChg);
    XeXmlData::read_bool(e, "mAncChanging", changer.mAncChanging);
    XeXmlData::read_bool(e, "mAncDone", changer.mAncDone);
    // As with the mover, a missing overshoot makes the whole changer read as failed.
    return XeXmlData::read_float(e, "mAncOverShoot", changer.mAncOverShoot);
}

void MvClickPolyToXml(const MvClickPoly& poly, TiXmlNode* parent, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    // An inactive polygon is written as well, so the list keeps its indices across a save.
    PutBool(e, "mActive", poly.mActive);
    PolygonToXml(e, "mPoly", poly.mPoly);
}

namespace
{

int ReadClickPoly(MvClickPoly& poly, const TiXmlElement* e)
{
    if (!e)
        return kNotRead;
    // mActive is optional and keeps its value when missing; the polygon's corners decide the
    // result.
    XeXmlData::read_bool(e, "mActive", poly.mActive);
    return PolygonFromXml("mPoly", poly.mPoly, e);
}

// Appends the polygons prefix0, prefix1, ... up to the first that does not read.
void ReadClickPolys(const TiXmlElement* parent, const char* prefix, std::vector<MvClickPoly>& out)
{
    // NumberedChildren yields prefix0, prefix1 and so on. Each polygon is built fresh and pushed
    // only when it reads, so a failing one is neither appended nor followed.
    for (const TiXmlNode* child : NumberedChildren(parent, prefix))
    {
        MvClickPoly poly;
        if (ReadClickPoly(poly, child->ToElement()) != kRead)
            break;
        out.push_back(std::move(poly));
    }
}

} // namespace

int MvClickPolyFromXml(MvClickPoly& poly, const TiXmlNode* parent, const std::string& name)
{
    return ReadClickPoly(poly, FindElement(parent, name));
}

// --- Custom data -------------------------------------------------------------------

void MvCustomDataToXml(TiXmlNode* parent, MvCustomData& data, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    // Each section's walk is restarted right before it is written. This moves the store's cursors,
    // which is why the writer takes a mutable store.
    data.StartBoolIter();
    WriteSection<bool>(e, "Bools", [&](std::string& k, bool& v) { return data.GetNext(k, v); });
    data.StartIntIter();
    WriteSection<int>(e, "Ints", [&](std::string& k, int& v) { return data.GetNext(k, v); });
    data.StartFloatIter();
    WriteSection<float>(e, "Floats", [&](std::string& k, float& v) { return data.GetNextf(k, v); });
    data.StartStringIter();
    WriteSection<std::string>(e, "Strings",
                              [&](std::string& k, std::string& v) { return data.GetNext(k, v); });
}

int MvCustomDataFromXml(const std::string& name, MvCustomData& data, const TiXmlNode* parent)
{
    const TiXmlElement* e = FindChildElement(parent, name);
    if (!e)
        return kNotRead;
    // Every section is read even when one has a bad entry.
    const bool bools = ReadSection<bool>(e, "Bools", data);
    const bool ints = ReadSection<int>(e, "Ints", data);
    const bool floats = ReadSection<float>(e, "Floats", data);
    const bool strings = ReadSection<std::string>(e, "Strings", data);
    return bools && ints && floats && strings ? kRead : kNotRead;
}

// --- Scene objects -----------------------------------------------------------------

void MorvessaObject::ToXml(TiXmlNode* parent, const std::string& name) const
{
    // The element pointer is dropped; derived objects that add children call WriteState
    // themselves.
    WriteState(parent, name);
}

int MorvessaObject::FromXml(const TiXmlNode* parent, const std::string& name)
{
    return FromElement(FindElement(parent, name));
}

int MorvessaObject::FromElement(const TiXmlElement* e)
{
    // The base object requires mAlpha; derived readers may call ReadState with false.
    return ReadState(e, true);
}

TiXmlElement* MorvessaObject::WriteState(TiXmlNode* parent, const std::string& name) const
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return nullptr;
    // The fields are written in a fixed order. Readers look them up by name, so the order matters
    // only for how the file looks.
    PutInt(e, "mId", mId);
    PutInt(e, "mState", mState);
    PutInt(e, "mStateTimer", mStateTimer);
    PutInt(e, "mZ", mZ);
    PutInt(e, "mCurImg", mCurImg);
    PutInt(e, "mCurCell", mCurCell);
    PutInt(e, "mUpdateCount", mUpdateCount);
    PutBool(e, "mIsDone", mIsDone);
    PutBool(e, "mDiscovered", mDiscovered);
    PutBool(e, "mMouseOver", mMouseOver);
    PutBool(e, "mPsysRelative", mPsysRelative);
    XeAutoMoverToXml(e, mMover, "mMover");
    PutString(e, "mName", mName);
    PutString(e, "mType", mType);
    PutString(e, "mScriptTag", mScriptTag);
    PutString(e, "mBigImage", mBigImage);
    PutString(e, "mSmallImage", mSmallImage);
    PutString(e, "mDrawer", mDrawer);
    PointToXml(e, "mBigPos", mBigPos);
    PointToXml(e, "mFrmPos", mFrmPos);
    XeAutoNumChgrToXml(mSize, e, "mSize");
    XeAutoNumChgrToXml(mAngle, e, "mAngle");
    XeAutoNumChgrToXml(mAlpha, e, "mAlpha");
    PutInt(e, "mCurScrPoly", mCurScrPoly);
    PutInt(e, "mCurZoomPoly", mCurZoomPoly);
    // Polygons become mScrHspots0, mScrHspots1 and so on. ReadClickPolys stops at the first
    // missing number, so a list of three reads back as three.
    for (size_t i = 0; i < mScrHspots.size(); ++i)
        MvClickPolyToXml(mScrHspots[i], e, Indexed("mScrHspots", i));
    for (size_t i = 0; i < mZoomHspots.size(); ++i)
        MvClickPolyToXml(mZoomHspots[i], e, Indexed("mZoomHspots", i));
    // The writer walks the store it is given; a copy keeps our own walks where
    // they are.
    MvCustomData data(mCsData);
    MvCustomDataToXml(e, data, "mCsData");
    return e;
}

int MorvessaObject::ReadState(const TiXmlElement* e, bool alphaRequired)
{
    if (!e)
        return kNotRead;
    // Seven parts are required, and each ends the read at once with the earlier fields changed:
    // mId, mUpdateCount, mMover, mName, mSmallImage, mSize and mAngle. mAlpha is required only
    // when alphaRequired is set.
    if (XeXmlData::read_int(e, "mId", mId) != kRead)
        return kNotRead;
    XeXmlData::read_int(e, "mState", mState);
    XeXmlData::read_int(e, "mStateTimer", mStateTimer);
    XeXmlData::read_int(e, "mZ", mZ);
    XeXmlData::read_int(e, "mCurImg", mCurImg);
    XeXmlData::read_int(e, "mCurCell", mCurCell);
    if (XeXmlData::read_int(e, "mUpdateCount", mUpdateCount) != kRead)
        return kNotRead;
    XeXmlData::read_bool(e, "mIsDone", mIsDone);
    XeXmlData::read_bool(e, "mDiscovered", mDiscovered);
    XeXmlData::read_bool(e, "mMouseOver", mMouseOver);
    XeXmlData::read_bool(e, "mPsysRelative", mPsysRelative);
    if (XeAutoMoverFromXml(mMover, e, "mMover") != kRead)
        return kNotRead;
    if (XeXmlData::read_string("mName", e, mName) != kRead)
        return kNotRead;
    XeXmlData::read_string("mType", e, mType);
    XeXmlData::read_string("mScriptTag", e, mScriptTag);
    XeXmlData::read_string("mBigImage", e, mBigImage);
    if (XeXmlData::read_string("mSmallImage", e, mSmallImage) != kRead)
        return kNotRead;
    XeXmlData::read_string("mDrawer", e, mDrawer);
    PointFromXml("mBigPos", e, mBigPos);
    PointFromXml("mFrmPos", e, mFrmPos);
    if (XeAutoNumChgrFromXml(mSize, e, "mSize") != kRead ||
        XeAutoNumChgrFromXml(mAngle, e, "mAngle") != kRead)
        return kNotRead;
    // The alpha read runs before alphaRequired is tested, so even when it is optional, whatever it
    // reads is kept.
    if (XeAutoNumChgrFromXml(mAlpha, e, "mAlpha") != kRead && alphaRequired)
        return kNotRead;
    XeXmlData::read_int(e, "mCurScrPoly", mCurScrPoly);
    XeXmlData::read_int(e, "mCurZoomPoly", mCurZoomPoly);
    // Polygons are appended to the existing lists. Reading into an object that already has
    // polygons therefore adds to them, and a polygon that fails to read only shortens the list.
    ReadClickPolys(e, "mScrHspots", mScrHspots);
    ReadClickPolys(e, "mZoomHspots", mZoomHspots);
    // The custom-data result is ignored, so a bad entry is logged and skipped but never fails the
    // object.
    MvCustomDataFromXml("mCsData", mCsData, e);
    return kRead;
}

// --- Locations and stages ----------------------------------------------------------

void MvLocationToXml(TiXmlNode* parent, const MvLocation& location, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    PutInt(e, "mState", location.mState);
    PutString(e, "mName", location.mName);
    PutBool(e, "mVisited", location.mVisited);
    for (size_t i = 0; i < location.mObjects.size(); ++i)
        location.mObjects[i]->ToXml(e, Indexed("MorvessaObject", i));
}

namespace
{

int ReadLocation(const TiXmlElement* e, MvLocation& location, const MvStageXmlForm& form)
{
    if (!e)
        return kNotRead;
    // Every location field is optional; only the objects can make the read fail.
    XeXmlData::read_int(e, "mState", location.mState);
    XeXmlData::read_string("mName", e, location.mName);
    XeXmlData::read_bool(e, "mVisited", location.mVisited);
    for (const TiXmlNode* child : NumberedChildren(e, "MorvessaObject"))
    {
        std::unique_ptr<MorvessaObject> object = MakeObject(form);
        // A child that is not an element reaches FromElement as null and fails. The objects read
        // before it stay in the location, but the failing one is dropped.
        if (object->FromElement(child->ToElement()) != kRead)
            return kNotRead;
        location.mObjects.push_back(std::move(object));
    }
    return kRead;
}

} // namespace

int MvLocationFromXml(const std::string& name, MvLocation& location, const TiXmlNode* parent,
                      const MvStageXmlForm& form)
{
    return ReadLocation(FindElement(parent, name), location, form);
}

void mvStageToXml(TiXmlNode* parent, const MvStage& stage, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    // mStartLevel is always written, even though a reader may skip it through its form.
    PutInt(e, "mState", stage.mState);
    PutString(e, "mName", stage.mName);
    PutInt(e, "mUniqueId", stage.mUniqueId);
    PutBool(e, "mLastStage", stage.mLastStage);
    PutInt(e, "mStartLevel", stage.mStartLevel);
    PutString(e, "mImageGrp", stage.mImageGrp);
    for (size_t i = 0; i < stage.mLocations.size(); ++i)
        MvLocationToXml(e, *stage.mLocations[i], Indexed("Location", i));
    for (size_t i = 0; i < stage.mDbObjects.size(); ++i)
        stage.mDbObjects[i]->ToXml(e, Indexed("DbObject", i));
}

void mvStageFromXml(const TiXmlNode* parent, MvStage& stage, const std::string& name,
                    const MvStageXmlForm& form)
{
    // The child is looked up directly, not through FindElement, so that a missing name and a node
    // that is not an element give different errors.
    const TiXmlNode* node = parent ? parent->FirstChild(name.c_str()) : nullptr;
    if (!node)
        ThrowStageError("The Node [" + name + "] not found.");
    const TiXmlElement* e = node->ToElement();
    if (!e)
        ThrowStageError("The Node [" + name + "] is not an TiXmlElement.");

    XeXmlData::read_int(e, "mState", stage.mState);
    XeXmlData::read_string("mName", e, stage.mName);
    XeXmlData::read_int(e, "mUniqueId", stage.mUniqueId);
    // When the form clears readStartLevel, the stage keeps the mStartLevel it already had, even
    // though the file holds one.
    if (form.readStartLevel)
        XeXmlData::read_int(e, "mStartLevel", stage.mStartLevel);
    // mLastStage is the only required stage field; the other fields keep their old values when
    // missing.
    if (XeXmlData::read_bool(e, "mLastStage", stage.mLastStage) != kRead)
        ThrowStageError("Failed to load mLastStage");
    XeXmlData::read_string("mImageGrp", e, stage.mImageGrp);

    for (const TiXmlNode* child : NumberedChildren(e, "Location"))
    {
        auto location = std::make_unique<MvLocation>();
        // A location is filled completely before it is pushed, so a failing one is not added. The
        // exception leaves the earlier locations in the stage.
        if (ReadLocation(child->ToElement(), *location, form) != kRead)
            ThrowStageError("Failed to load location [" + child->ValueStr() + "]");
        stage.mLocations.push_back(std::move(location));
    }
    for (const TiXmlNode* child : NumberedChildren(e, "DbObject"))
    {
        std::unique_ptr<MorvessaObject> object = MakeObject(form);
        if (object->FromElement(child->ToElement()) != kRead)
            ThrowStageError("Failed to load Object [" + child->ValueStr() + "]");
        stage.mDbObjects.push_back(std::move(object));
    }
}

// --- Emitter descriptions ----------------------------------------------------------

namespace
{

void ReadParticleInfo(const TiXmlNode* node, XeParticleInitInfo& info)
{
    // This is the only failing case: every field below is optional and keeps its previous value
    // when missing.
    const TiXmlElement* e = node->ToElement();
    if (!e)
        throw std::runtime_error("XeParticleInfoFromXml(): Loading failed: The Node [" +
                                 node->ValueStr() + "] is not an TiXmlElement.");

    XeXmlData::read_int(e, "mMaxAge", info.mMaxAge);
    XeXmlData::read_bool(e, "mUndying", info.mUndying);
    XeXmlData::read_float(e, "mSpawnRate", info.mSpawnRate);
    XeXmlData::read_int(e, "mBmode", info.mBmode);
    XeXmlData::read_int(e, "mGenShape", info.mGenShape);
    XeXmlData::read_int(e, "mMaxLife", info.mMaxLife);
    XeXmlData::read_int(e, "mMinLife", info.mMinLife);
    XeXmlData::read_float(e, "mMaxStartSize", info.mMaxStartSize);
    XeXmlData::read_float(e, "mMinStartSize", info.mMinStartSize);
    XeXmlData::read_float(e, "mMidSize", info.mMidSize);
    XeXmlData::read_float(e, "mEndSize", info.mEndSize);
    // Each color is written in place through the array's data pointer.
    ColorFromXml("mStartColor", info.mStartColor.data(), e);
    ColorFromXml("mMidColor", info.mMidColor.data(), e);
    ColorFromXml("mEndColor", info.mEndColor.data(), e);
    XeXmlData::read_float(e, "mColorVariance", info.mColorVariance);
    XeXmlData::read_float(e, "mMaxAngle", info.mMaxAngle);
    XeXmlData::read_float(e, "mMinAngle", info.mMinAngle);
    XeXmlData::read_float(e, "mMaxRot", info.mMaxRot);
    XeXmlData::read_float(e, "mMinRot", info.mMinRot);
    XeXmlData::read_float(e, "mDirection", info.mDirection);
    XeXmlData::read_float(e, "mSpread", info.mSpread);
    XeXmlData::read_float(e, "mMaxSpeed", info.mMaxSpeed);
    XeXmlData::read_float(e, "mMinSpeed", info.mMinSpeed);
    XeXmlData::read_float(e, "mMaxRadAccel", info.mMaxRadAccel);
    XeXmlData::read_float(e, "mMinRadAccel", info.mMinRadAccel);
    XeXmlData::read_float(e, "mMaxTanAccel", info.mMaxTanAccel);
    XeXmlData::read_float(e, "mMinTanAccel", info.mMinTanAccel);
    XeXmlData::read_float(e, "mGravity", info.mGravity);
    XeXmlData::read_bool(e, "mRelative", info.mRelative);
    PointFromXml("mPos", e, info.mPos);
    PolygonFromXml("mPts", info.mPts, e);
    // The current rectangle seeds the array, so a missing mRect keeps it. The array is read in x,
    // y, width, height order and rebuilt in that same order.
    float rect[4] = {info.mRect.mX, info.mRect.mY, info.mRect.mWidth, info.mRect.mHeight};
    FRectFromXml("mRect", rect, e);
    info.mRect = FrameworkX::FRect(rect[0], rect[1], rect[2], rect[3]);
    XeXmlData::read_float(e, "mR", info.mR);
    XeXmlData::read_string("mImage", e, info.mImage);
    XeXmlData::read_string("mName", e, info.mName);
}

} // namespace

bool XeParticleInfoFromXml(const std::string& name, XeParticleInitInfo& info,
                           const TiXmlNode* parent)
{
    // A missing child gives false. A child that is not an element reaches ReadParticleInfo and
    // throws instead.
    const TiXmlNode* node = parent ? parent->FirstChild(name.c_str()) : nullptr;
    if (!node)
        return false;
    ReadParticleInfo(node, info);
    return true;
}

void XeParticleInitInfoListFromXml(const std::string& fileName,
                                   std::vector<XeParticleInitInfo>& out)
{
    TiXmlDocument document;
    LoadDataFile(document, fileName);
    // The document's first child is taken as the root. When it is not an element, the list is
    // returned unchanged.
    const TiXmlNode* first = document.FirstChild();
    const TiXmlElement* root = first ? first->ToElement() : nullptr;
    if (!root)
        return;
    for (const TiXmlNode* child : NumberedChildren(root, "XeParticleInitInfo"))
    {
        // Each description starts from a fresh XeParticleInitInfo, so fields missing from one
        // entry take the type's defaults rather than the previous entry's values.
        XeParticleInitInfo info;
        ReadParticleInfo(child, info);
        out.push_back(std::move(info));
    }
}
