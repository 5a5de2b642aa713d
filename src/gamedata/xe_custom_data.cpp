/*
 * Each call forwards to the matching Walked map of its type, so the four maps never share a key,
 * an order or a cursor; the file also adds the slider panel's readers of its custom data.
 */
#include "gamedata/xe_custom_data.h"

#include <algorithm>

// Each Walked copy takes only the entries, so every cursor of the new store is unset and a walk on
// it needs a start call first.
MvCustomData::MvCustomData(const MvCustomData& other)
    : mInts(other.mInts), mFloats(other.mFloats), mBools(other.mBools), mStrings(other.mStrings)
{
}

MvCustomData& MvCustomData::operator=(const MvCustomData& other)
{
    // Assigning a store to itself keeps its entries and its walks.
    if (this == &other)
        return *this;
    // Each Walked assignment clears its started flag, so a walk in progress on this store ends at
    // its next step.
    mInts = other.mInts;
    mFloats = other.mFloats;
    mBools = other.mBools;
    mStrings = other.mStrings;
    return *this;
}

bool MvCustomData::IfExistsBool(const std::string& key) const
{
    return mBools.Has(key);
}
bool MvCustomData::IfExistsInt(const std::string& key) const
{
    return mInts.Has(key);
}
bool MvCustomData::IfExistsFloat(const std::string& key) const
{
    return mFloats.Has(key);
}
bool MvCustomData::IfExistsString(const std::string& key) const
{
    return mStrings.Has(key);
}

// Get tests the empty key before searching, so GetBool("") is false even after SetVal("", true)
// has stored an entry under it.
bool MvCustomData::GetBool(const std::string& key) const
{
    return mBools.Get(key);
}
int MvCustomData::GetInt(const std::string& key) const
{
    return mInts.Get(key);
}
float MvCustomData::GetFloat(const std::string& key) const
{
    return mFloats.Get(key);
}
std::string MvCustomData::GetString(const std::string& key) const
{
    return mStrings.Get(key);
}

void MvCustomData::SetVal(const std::string& key, bool value)
{
    // Overwriting an existing key keeps its place in the map's order, so a walk already past that
    // key does not visit it again.
    mBools.mMap[key] = value;
}
void MvCustomData::SetVal(const std::string& key, int value)
{
    mInts.mMap[key] = value;
}
void MvCustomData::SetValf(const std::string& key, float value)
{
    mFloats.mMap[key] = value;
}
void MvCustomData::SetVal(const std::string& key, const std::string& value)
{
    mStrings.mMap[key] = value;
}

void MvCustomData::StartBoolIter()
{
    mBools.Start();
}
void MvCustomData::StartIntIter()
{
    mInts.Start();
}
void MvCustomData::StartFloatIter()
{
    mFloats.Start();
}
void MvCustomData::StartStringIter()
{
    mStrings.Start();
}

bool MvCustomData::GetNext(std::string& key, bool& value)
{
    return mBools.Next(key, value);
}
bool MvCustomData::GetNext(std::string& key, int& value)
{
    return mInts.Next(key, value);
}
bool MvCustomData::GetNextf(std::string& key, float& value)
{
    return mFloats.Next(key, value);
}
bool MvCustomData::GetNext(std::string& key, std::string& value)
{
    return mStrings.Next(key, value);
}

// Clears the entries and unsets the cursor of all four maps together; no single type can be
// cleared alone.
void MvCustomData::Clear()
{
    mInts.Clear();
    mFloats.Clear();
    mBools.Clear();
    mStrings.Clear();
}

int MvSliderPanelCount(const MvCustomData& data)
{
    // A missing or negative count gives 0 and a count of 9 gives 5, so a caller looping over ids 1
    // to the result stays within the panel's places.
    return std::clamp(data.GetInt("Count"), 0, kSliderPanelPlaces);
}

std::string MvSliderPanelTrack(const MvCustomData& data, int id)
{
    // With SliderPrefix "Track" and id 3 this yields "Track3"; a missing prefix reads as empty and
    // yields just "3".
    return data.GetString("SliderPrefix") + std::to_string(id);
}

std::string MvSliderPanelThumb(const MvCustomData& data, int id)
{
    return data.GetString("ThumbPrefix") + std::to_string(id);
}
