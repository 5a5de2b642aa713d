// A location's draw order. The sort is stable: objects equal in every key
// keep the order they had, so a frame never swaps two such objects and the
// level's own sort by the same order agrees with this one.

#include "gamedata/xe_stage.h"

#include <algorithm>

bool CompareLocationObjects(const MorvessaObject* a, const MorvessaObject* b)
{
    if (a->mCurImg != b->mCurImg)
        return a->mCurImg < b->mCurImg;
    if (a->mZ != b->mZ)
        return a->mZ < b->mZ;
    // Further down the screen is nearer; along a row, further right.
    const XeVector2d pa = a->mMover.GetPos();
    const XeVector2d pb = b->mMover.GetPos();
    return double(pa.y) * 800.0 + pa.x < double(pb.y) * 800.0 + pb.x;
}

void MvLocation::Draw(FrameworkX::Graphics* pG)
{
    std::stable_sort(
        mObjects.begin(), mObjects.end(),
        [](const std::unique_ptr<MorvessaObject>& a, const std::unique_ptr<MorvessaObject>& b)
        { return CompareLocationObjects(a.get(), b.get()); });
    for (const auto& object : mObjects)
        object->Draw(pG);
}
