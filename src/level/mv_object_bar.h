#pragma once
// The inventory bar's saved record: the strip at the bottom of the level
// screen and its row of slots, as the level save writes and reads them. The
// bar's slides, clicks and drawing build on these fields; a slot's object is
// found again by its id after a save was read, so only the id is stored.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"

#include <cstddef>
#include <string>
#include <vector>

class MorvessaObject;

class MvObjectBar
{
public:
    // One square of the bar's row.
    class MvObjSlot
    {
    public:
        int mId = -1; // after a save was read, the id of the object it holds
        unsigned mUpdateCount = 0;
        bool mOccupied = false;
        bool mDraw = false;              // draw the placeholder image mImgName
        std::string mImgName;            // resource id of the placeholder image
        MorvessaObject* mPobj = nullptr; // not owned, not saved
        XeAutoMover mMover;              // the slot's position and slides
        FrameworkX::Rect mDim;           // the slot's square when it was added
    };

    // States of mState.
    static constexpr int kShown = 0;
    static constexpr int kHiding = 1;
    static constexpr int kHidden = 2;
    static constexpr int kShowing = 3;

    // No more slots fit on the bar.
    static constexpr size_t kMaxSlots = 15;

    int mState = kHidden;
    int mAnimTimer = 0;
    unsigned mUpdateCount = 0;
    XeAutoMover mMover;            // the bar's position (top-left of its image) and slides
    std::vector<MvObjSlot> mSlots; // left to right

    bool CanAddSlot() const { return mSlots.size() < kMaxSlots; }
};

using MvObjSlot = MvObjectBar::MvObjSlot;
