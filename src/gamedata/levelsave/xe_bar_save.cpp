// The inventory bar's and its slots' records in the level save.

#include "gamedata/levelsave/xe_level_save.h"

#include "gamedata/xe_xml_data.h"

namespace
{

constexpr int kRead = XeXmlData::kRead;
constexpr int kNotRead = XeXmlData::kNotRead;

} // namespace

// Writes the slot as a child element of parent called name, and writes nothing if that child
// cannot be made. The slot's size is stored as four flat values with the prefix mDim_. The mover
// comes last, as its own child element mMover.
void MvObjSlotToXml(const MvObjSlot& slot, TiXmlNode* parent, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    XeXmlData::write_int("mId", e, slot.mId);
    XeXmlData::write_uint("mUpdateCount", e, slot.mUpdateCount);
    XeXmlData::write_bool("mOccupied", e, slot.mOccupied);
    XeXmlData::write_bool("mDraw", e, slot.mDraw);
    XeXmlData::write_string("mImgName", e, slot.mImgName);
    XeXmlData::write_int("mDim_mHeight", e, slot.mDim.mHeight);
    XeXmlData::write_int("mDim_mWidth", e, slot.mDim.mWidth);
    XeXmlData::write_int("mDim_mX", e, slot.mDim.mX);
    XeXmlData::write_int("mDim_mY", e, slot.mDim.mY);
    XeAutoMoverToXml(e, slot.mMover, "mMover");
}

namespace
{

// A slot counts as read only when both mId and mImgName are present. Any other field that is
// missing keeps the value the slot already had. A null element returns kNotRead, and so does a
// numbered child that is not an element. On failure the fields read before it have already been
// changed. The result of reading the mover is ignored here, unlike in the bar reader.
int ReadSlot(MvObjSlot& slot, const TiXmlElement* e)
{
    if (!e || XeXmlData::read_int(e, "mId", slot.mId) != kRead)
        return kNotRead;
    XeXmlData::read_uint(e, "mUpdateCount", slot.mUpdateCount);
    XeXmlData::read_bool(e, "mOccupied", slot.mOccupied);
    XeXmlData::read_bool(e, "mDraw", slot.mDraw);
    if (XeXmlData::read_string("mImgName", e, slot.mImgName) != kRead)
        return kNotRead;
    XeAutoMoverFromXml(slot.mMover, e, "mMover");
    XeXmlData::read_int(e, "mDim_mHeight", slot.mDim.mHeight);
    XeXmlData::read_int(e, "mDim_mWidth", slot.mDim.mWidth);
    XeXmlData::read_int(e, "mDim_mX", slot.mDim.mX);
    XeXmlData::read_int(e, "mDim_mY", slot.mDim.mY);
    return kRead;
}

} // namespace

// A missing child reaches ReadSlot as null and gives kNotRead.
int MvObjSlotFromXml(MvObjSlot& slot, const TiXmlNode* parent, const std::string& name)
{
    return ReadSlot(slot, FindChildElement(parent, name));
}

// The slots are written as Slot0, Slot1, and so on, in vector order, so the numbers start at 0 and
// leave no gap.
void MvObjectBarToXml(const MvObjectBar& bar, TiXmlNode* parent, const std::string& name)
{
    TiXmlElement* e = NewChildElement(parent, name);
    if (!e)
        return;
    XeXmlData::write_int("mState", e, bar.mState);
    XeXmlData::write_int("mAnimTimer", e, bar.mAnimTimer);
    XeXmlData::write_uint("mUpdateCount", e, bar.mUpdateCount);
    XeAutoMoverToXml(e, bar.mMover, "mMover");
    for (size_t i = 0; i < bar.mSlots.size(); ++i)
        MvObjSlotToXml(bar.mSlots[i], e, "Slot" + std::to_string(i));
}

// The bar needs mState and its mover; mAnimTimer and mUpdateCount are optional. Slots are appended
// to bar.mSlots, which is never cleared here. The bar still counts as read when some or all of its
// slots fail.
int MvObjectBarFromXml(MvObjectBar& bar, const TiXmlNode* parent, const std::string& name)
{
    const TiXmlElement* e = FindChildElement(parent, name);
    if (!e || XeXmlData::read_int(e, "mState", bar.mState) != kRead)
        return kNotRead;
    XeXmlData::read_int(e, "mAnimTimer", bar.mAnimTimer);
    XeXmlData::read_uint(e, "mUpdateCount", bar.mUpdateCount);
    if (XeAutoMoverFromXml(bar.mMover, e, "mMover") != kRead)
        return kNotRead;
    for (const TiXmlNode* child : NumberedChildren(e, "Slot", true))
    {
        MvObjSlot slot; // fields the file leaves out start at their defaults
        // A slot without mId or mImgName ends the list, and every later slot is dropped even if it
        // would read.
        if (ReadSlot(slot, child->ToElement()) != kRead)
            break;
        bar.mSlots.push_back(slot);
    }
    return kRead;
}
