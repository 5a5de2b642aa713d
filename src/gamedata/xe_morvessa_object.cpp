/*
 * Default behaviour of the game objects: the event hooks do nothing, the base hit tests find no
 * polygon, and each update steps the mover by one tick. Every object keeps two lists of click
 * polygons, chosen by kScreenList or kZoomList, whose entries can be switched on and off one by
 * one. ScreenPolyAt tests a point relative to the mover's position and ZoomPolyAt relative to
 * mBigPos; both return the first active polygon that contains it.
 */
#include "gamedata/xe_morvessa_object.h"

#include "graphics/xe_polygon2d.h"

// Polygons are stored relative to the anchor: with the anchor at (100, 50), a click at (110, 60)
// is tested as (10, 10). The first active match wins, so an earlier polygon covers a later one
// where they overlap.
int FindPolyAt(const std::vector<MvClickPoly>& polys, const XeVector2d& anchor,
               const XeVector2d& point)
{
    const XeVector2d rel(point.x - anchor.x, point.y - anchor.y);
    for (size_t i = 0; i < polys.size(); ++i)
        if (polys[i].mActive && PointInPolygon(rel, polys[i].mPoly))
            return int(i);
    return -1;
}

bool MorvessaObject::GetCursorInfo(XeVector2d&, MvClickPoly&, int&)
{
    return false;
}

bool MorvessaObject::GetParticleSystemInfo(XeVector2d&, MvClickPoly&, std::string&)
{
    return false;
}

void MorvessaObject::Update()
{
    ++mUpdateCount;
    // Update advances the mover by one step on every call and counts the call; Move is the scaled
    // form and does nothing while the mover is idle.
    mMover.Update(1);
}

void MorvessaObject::Move(float pScale)
{
    if (mMover.IsMoving())
        mMover.Move(pScale);
}

void MorvessaObject::Draw(FrameworkX::Graphics*) {}

// Reports no hit and writes false to inBox when one is given, so a caller may read it without
// checking the result first.
int MorvessaObject::GetPolyAt(int, int, bool, bool* inBox)
{
    if (inBox)
        *inBox = false;
    return -1;
}

void MorvessaObject::OnInit() {}
void MorvessaObject::OnLoad() {}
void MorvessaObject::OnSave() {}
void MorvessaObject::OnLevelLoad() {}
void MorvessaObject::OnLevelExit() {}
void MorvessaObject::OnMoused() {}
void MorvessaObject::OnUnMoused() {}
bool MorvessaObject::OnClick(int, int, int, MorvessaObject*)
{
    return false;
}
void MorvessaObject::OnMouseEnter(int, MorvessaObject*) {}
void MorvessaObject::OnMouseLeave(int, MorvessaObject*) {}

void MorvessaObject::SetPosition(const XeVector2d& pos)
{
    mMover.SetCurrentPosition(pos);
}

void MorvessaObject::SetPosition(float x, float y)
{
    mMover.SetCurrentPosition(XeVector2d(x, y));
}

const std::vector<MvClickPoly>* MorvessaObject::List(int list) const
{
    if (list == kScreenList)
        return &mScrHspots;
    if (list == kZoomList)
        return &mZoomHspots;
    return nullptr;
}

const MvClickPoly* MorvessaObject::Poly(int list, int index) const
{
    const std::vector<MvClickPoly>* polys = List(list);
    if (!polys || index < 0 || size_t(index) >= polys->size())
        return nullptr;
    return &(*polys)[size_t(index)];
}

int MorvessaObject::GetFirstActive(int list) const
{
    const std::vector<MvClickPoly>* polys = List(list);
    if (!polys)
        return -1;
    for (size_t i = 0; i < polys->size(); ++i)
        if ((*polys)[i].mActive)
            return int(i);
    return -1;
}

void MorvessaObject::SetActive(int list, int index, bool active)
{
    // Any list value other than the two named lists is ignored, as is an index out of range.
    std::vector<MvClickPoly>* polys = list == kScreenList ? &mScrHspots
                                      : list == kZoomList ? &mZoomHspots
                                                          : nullptr;
    if (polys && index >= 0 && size_t(index) < polys->size())
        (*polys)[size_t(index)].mActive = active;
}

bool MorvessaObject::IsPolyActive(int list, int index) const
{
    const MvClickPoly* p = Poly(list, index);
    return p && p->mActive;
}

void MorvessaObject::DisablePolys()
{
    for (MvClickPoly& p : mZoomHspots)
        p.mActive = false;
    for (MvClickPoly& p : mScrHspots)
        p.mActive = false;
}

int MorvessaObject::ScreenPolyAt(int x, int y) const
{
    return FindPolyAt(mScrHspots, mMover.GetPos(), XeVector2d(float(x), float(y)));
}

int MorvessaObject::ZoomPolyAt(int x, int y) const
{
    return FindPolyAt(mZoomHspots, mBigPos, XeVector2d(float(x), float(y)));
}
