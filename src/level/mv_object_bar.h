#pragma once
// The inventory bar: the strip at the bottom of the level screen that holds
// the objects the player has picked up. It slides up into view and down out
// of it (four states, a slide reversed halfway takes as long as it had run),
// keeps a row of square slots and makes every object placed in a slot follow
// the slot. Scripts fill and empty the slots; the bar never decides what goes
// where. The level updates, moves, draws and feeds clicks to it, and saves
// it: the level save writes mState, mAnimTimer, mUpdateCount, the mover and
// the slots, and finds each slot's object again by its id (RelinkSlots).
//
// Slots live behind stable pointers: a slot a script holds stays valid while
// other slots are added or removed.

#include "graphics/xe_geometry.h"
#include "level/xe_game_object_host.h"
#include "widgets/xe_auto_mov.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class MorvessaObject;
class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class Graphics;
class Image;
} // namespace FrameworkX

// What the bar needs of the application and of its level: its pictures, its
// slide sound, the update interval, the screen height, the level's mouse
// and whether the level's info box is up. The running game gets one over
// its level services and the level's fields (MvObjectBar::Init with the
// level host); tests give their own.
class MvObjectBarHost
{
public:
    virtual ~MvObjectBarHost() = default;
    // Null when the id is unknown or not loaded.
    virtual FrameworkX::Image* BarImage(const std::string& id) = 0;
    // One play through the application's sound manager, released when done.
    virtual void PlayBarSound(const std::string& id) = 0;
    // One play through the level's sound player.
    virtual void PlayLevelSfx(const std::string& id) = 0;
    // Milliseconds per update.
    virtual int BarFrameTime() = 0;
    virtual int BarScreenHeight() = 0;
    // The level's info box is showing or closing.
    virtual bool LevelInfoAlive() = 0;
    // The level's last mouse position, the object held at the mouse and the
    // object under it.
    virtual MvLevelMouseState LevelMouse() = 0;
    // The level forgets which object is under the mouse.
    virtual void ClearLevelMouseOver() = 0;
};

class MvObjectBar
{
public:
    // One square of the bar's row.
    class MvObjSlot
    {
    public:
        XeLevelPlayData* mLevel = nullptr; // set when added or relinked; not saved
        int mId = -1;                      // after a save was read, the id of the object it holds
        unsigned mUpdateCount = 0;
        bool mOccupied = false;
        bool mDraw = false;              // draw the placeholder image mImgName
        std::string mImgName;            // resource id of the placeholder image
        MorvessaObject* mPobj = nullptr; // not owned, not saved
        XeAutoMover mMover;              // the slot's position and slides
        FrameworkX::Rect mDim;           // the slot's square when it was added

        XeVector2d GetPos() const { return mMover.GetPos(); }
        void Update();
        void Move(float pScale);
    };

    // The slots, each behind its own allocation; reads like a vector of
    // slots.
    class SlotList
    {
        using Owned = std::vector<std::unique_ptr<MvObjSlot>>;

        template <class Base, class T> class Iter
        {
        public:
            using iterator_category = std::bidirectional_iterator_tag;
            using value_type = MvObjSlot;
            using difference_type = std::ptrdiff_t;
            using pointer = T*;
            using reference = T&;

            explicit Iter(Base it) : mIt(it) {}
            T& operator*() const { return **mIt; }
            T* operator->() const { return mIt->get(); }
            Iter& operator++()
            {
                ++mIt;
                return *this;
            }
            Iter& operator--()
            {
                --mIt;
                return *this;
            }
            bool operator==(const Iter& o) const { return mIt == o.mIt; }
            bool operator!=(const Iter& o) const { return mIt != o.mIt; }

        private:
            Base mIt;
        };

    public:
        using iterator = Iter<Owned::iterator, MvObjSlot>;
        using const_iterator = Iter<Owned::const_iterator, const MvObjSlot>;

        size_t size() const { return mSlots.size(); }
        bool empty() const { return mSlots.empty(); }
        MvObjSlot& operator[](size_t i) { return *mSlots[i]; }
        const MvObjSlot& operator[](size_t i) const { return *mSlots[i]; }
        MvObjSlot& back() { return *mSlots.back(); }
        iterator begin() { return iterator(mSlots.begin()); }
        iterator end() { return iterator(mSlots.end()); }
        const_iterator begin() const { return const_iterator(mSlots.begin()); }
        const_iterator end() const { return const_iterator(mSlots.end()); }

        void push_back(const MvObjSlot& slot)
        {
            mSlots.push_back(std::make_unique<MvObjSlot>(slot));
        }
        MvObjSlot& emplace_back()
        {
            mSlots.push_back(std::make_unique<MvObjSlot>());
            return *mSlots.back();
        }
        // New slots are default slots.
        void resize(size_t n);
        void clear() { mSlots.clear(); }
        void erase(size_t i) { mSlots.erase(mSlots.begin() + std::ptrdiff_t(i)); }

    private:
        Owned mSlots;
    };

    // States of mState.
    static constexpr int kShown = 0;
    static constexpr int kHiding = 1;
    static constexpr int kHidden = 2;
    static constexpr int kShowing = 3;
    // Modes of mMode.
    static constexpr int kModeAutomatic = 1;
    static constexpr int kModeManual = 2;

    // No more slots fit on the bar.
    static constexpr size_t kMaxSlots = 15;
    static constexpr int kSlotStep = 56;      // slot squares are this far apart
    static constexpr int kSlideTime = 40;     // updates of a slide by a rule or the tab
    static constexpr int kCloseUpTime = 10;   // updates of the row closing up on a removal
    static constexpr int kVisibleHeight = 21; // of a hidden bar
    static constexpr int kWorkingHeight = 80;
    static constexpr const char* kImageId = "MV_IMG_CMN_OBJ_BAR";
    static constexpr const char* kSlideSoundId = "MvSFX_gen_ObjectBarSlides";

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mLevel = nullptr; // mouse, held object, mouse-over index
    int mMode = kModeManual;
    int mState = kHidden;
    int mAnimTimer = 0; // saved and restored; the bar's steps do not use it
    unsigned mUpdateCount = 0;
    int mIdleCount = 0;         // updates since the last click on the bar
    bool mBusy = false;         // the show/hide rules wait for the slide to end
    bool mOpenedByUser = false; // opened by a click on the tab
    XeAutoMover mMover;         // the bar's position (top-left of its image) and slides
    SlotList mSlots;            // left to right
    int mSlotX = 160;           // first slot, relative to the bar
    int mSlotY = 21;            // every slot, relative to the bar
    int mSlotSize = 56;
    XeVector2d mHiddenPos;
    XeVector2d mShownPos;
    FrameworkX::Rect mShowStrip; // automatic mode: the mouse entering it opens the bar
    FrameworkX::Rect mKeepArea;  // automatic mode: the mouse leaving it closes the bar
    FrameworkX::Rect mTabRect;   // manual mode: the tab, relative to the bar

    MvObjectBar();
    ~MvObjectBar();
    MvObjectBar(MvObjectBar&&) noexcept;
    MvObjectBar& operator=(MvObjectBar&&) noexcept;

    // Links the bar to its level and lays it out for the application's
    // screen height and the bar picture; the bar starts hidden.
    void Init(XeLevelHost* gobj, XeLevelPlayData* level);
    void Init(MvObjectBarHost* host, XeLevelPlayData* level);
    // Back to the bar Init left: no slots, hidden, links kept.
    void Reset();

    // --- Scripts -------------------------------------------------------------
    void ShowBar(int time, bool busy);
    void HideBar(int time, bool busy);
    // Appends a slot after the last one; returns its index. Does not refuse
    // a slot past the fifteenth: scripts ask CanAddSlot.
    int AddSlot(int id);
    // Removes the first slot with the id; the slots after it close up.
    void RemoveSlot(int id);
    MvObjSlot* FindSlot(int id);
    // The first occupied slot whose object has the name.
    MvObjSlot* FindSlot(const std::string& name);
    bool CanAddSlot() const { return mSlots.size() < kMaxSlots; }
    int GetWidth();
    int GetSlotHeight() const { return mSlotSize; }
    int GetSlotWidth() const { return kSlotStep; }
    int GetWorkingHeight() const { return kWorkingHeight; }

    // --- The level ------------------------------------------------------------
    void Update();
    void Move(float pScale);
    void Draw(FrameworkX::Graphics* g);
    // True when the click belongs to the bar.
    bool OnMouseDown(int x, int y);
    // The point lies on the bar picture.
    bool ContainsPoint(int x, int y);
    // After a save was read: every slot gets the bar's level and the first
    // object with its id (a slot with no match keeps its object).
    void RelinkSlots(const std::vector<MorvessaObject*>& objects);
    void MoveSlotTo(MvObjSlot& slot, const XeVector2d& target, int time);

    XeVector2d GetPos() const { return mMover.GetPos(); }
    MvObjectBarHost* Host() const { return mHost; }

private:
    // Shared by ShowBar and HideBar: the bar and its row slide to pos over
    // time, shortened when reversing a slide of the given state.
    void Slide(const XeVector2d& pos, int time, int reversedState);
    void DrawSlot(MvObjSlot& slot, FrameworkX::Graphics* g);
    FrameworkX::Image* FindImage(const std::string& id);
    MorvessaObject* HeldObject() const;

    MvObjectBarHost* mHost = nullptr;
    std::unique_ptr<MvObjectBarHost> mOwnHost; // over the level host given to Init
};

using MvObjSlot = MvObjectBar::MvObjSlot;
