#pragma once
// The typed key/value store that scripts, the level and the puzzles keep their
// facts in: four independent ordered maps (int, float, bool, text), each with
// a walk cursor of its own. Keys are free texts; a key may even be empty when
// set, but no reader ever finds the empty key, so "" reads as absent.
//
// The cursors are map iterators: inserting keeps a walk valid (a key that
// sorts after the cursor is still visited), and a store is only ever walked
// after a start call on that very store. A copy, an assignment or Clear
// leaves the cursors unset, and a step on an unset cursor simply ends.

#include <map>
#include <string>

class MvCustomData
{
public:
    MvCustomData() = default;
    MvCustomData(const MvCustomData& other);
    MvCustomData& operator=(const MvCustomData& other);

    bool IfExistsBool(const std::string& key) const;
    bool IfExistsInt(const std::string& key) const;
    bool IfExistsFloat(const std::string& key) const;
    bool IfExistsString(const std::string& key) const;

    // Absent and empty keys read as false, 0, 0.0 and the empty text; asking
    // never inserts.
    bool GetBool(const std::string& key) const;
    int GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    std::string GetString(const std::string& key) const;

    void SetVal(const std::string& key, bool value);
    void SetVal(const std::string& key, int value);
    void SetValf(const std::string& key, float value);
    void SetVal(const std::string& key, const std::string& value);
    // Without it a string literal would pick the bool setter (a pointer
    // converts to bool before it converts to std::string).
    void SetVal(const std::string& key, const char* value) { SetVal(key, std::string(value)); }

    void StartBoolIter();
    void StartIntIter();
    void StartFloatIter();
    void StartStringIter();

    // One walk step: at the end (or on an unset cursor) false with both out
    // arguments untouched; otherwise the entry at the cursor, which moves on.
    bool GetNext(std::string& key, bool& value);
    bool GetNext(std::string& key, int& value);
    bool GetNextf(std::string& key, float& value);
    bool GetNext(std::string& key, std::string& value);

    void Clear();

private:
    template <typename T> struct Walked
    {
        std::map<std::string, T> mMap;
        typename std::map<std::string, T>::const_iterator mCursor;
        bool mStarted = false;

        Walked() = default;
        // Copies the entries only: a cursor belongs to the map it points into.
        Walked(const Walked& o) : mMap(o.mMap) {}
        Walked& operator=(const Walked& o)
        {
            mMap = o.mMap;
            mStarted = false;
            return *this;
        }

        bool Has(const std::string& key) const { return !key.empty() && mMap.count(key) != 0; }
        T Get(const std::string& key) const
        {
            if (key.empty())
                return T();
            auto it = mMap.find(key);
            return it == mMap.end() ? T() : it->second;
        }
        void Start()
        {
            mCursor = mMap.begin();
            mStarted = true;
        }
        bool Next(std::string& key, T& value)
        {
            if (!mStarted || mCursor == mMap.end())
                return false;
            key = mCursor->first;
            value = mCursor->second;
            ++mCursor;
            return true;
        }
        void Clear()
        {
            mMap.clear();
            mStarted = false;
        }
    };

    Walked<int> mInts;
    Walked<float> mFloats;
    Walked<bool> mBools;
    Walked<std::string> mStrings;
};

// The slider panel's object keeps its sliders' pictures in its custom data:
// "SliderPrefix" and "ThumbPrefix" each followed by the slider's id, 1 to
// "Count" (held to the panel's five places). Both the panel and the level's
// check of a save name them through these.
constexpr int kSliderPanelPlaces = 5;
int MvSliderPanelCount(const MvCustomData& data);
std::string MvSliderPanelTrack(const MvCustomData& data, int id);
std::string MvSliderPanelThumb(const MvCustomData& data, int id);
