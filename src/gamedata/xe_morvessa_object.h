#pragma once
// The data half of every scene object: identity, images, position (its
// mover), depth, drawing style, value animators, two lists of click polygons
// and the scripts' custom data, plus the virtual operations through which the
// level drives every object. The base operations do next to nothing: stage
// templates are plain objects, and the game object gives each one its
// behaviour. An object owns all of its members and no other object, so the
// copy a level makes of a template is a plain memberwise copy.

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

#include <string>
#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace FrameworkX
{
class Graphics;
}

// One click area: only active polygons take part in hit tests. The corners
// are relative to the anchor of the list that holds the polygon.
class MvClickPoly
{
public:
    bool mActive = false;
    std::vector<XeVector2d> mPoly;

    void Reset()
    {
        mActive = false;
        mPoly.clear();
    }
};

// The index of the first active polygon of the list that contains the point,
// taken relative to the anchor; -1 when none does.
int FindPolyAt(const std::vector<MvClickPoly>& polys, const XeVector2d& anchor,
               const XeVector2d& point);

class MorvessaObject
{
public:
    // List numbers of the polygon methods.
    static constexpr int kScreenList = 0;
    static constexpr int kZoomList = 1;

    int mId = -1;
    int mState = 0;
    int mStateTimer = 0;
    int mZ = 0;
    int mCurImg = 0; // 0 in the scene, otherwise opened in its close-up
    int mCurCell = 0;
    int mUpdateCount = 0;
    bool mIsDone = false;
    bool mDiscovered = false;
    bool mMouseOver = false;
    bool mPsysRelative = false;
    XeAutoMover mMover; // its current position is the object's position
    std::string mName;
    std::string mType;
    std::string mScriptTag;
    std::string mBigImage;
    std::string mSmallImage;
    std::string mDrawer;
    XeVector2d mBigPos; // the close-up image, and the anchor of the zoom polygons
    XeVector2d mFrmPos; // the zoom box around the close-up
    XeAutoNumChgr mSize;
    XeAutoNumChgr mAngle;
    XeAutoNumChgr mAlpha;
    int mCurScrPoly = 0;
    int mCurZoomPoly = 0;
    std::vector<MvClickPoly> mScrHspots;
    std::vector<MvClickPoly> mZoomHspots;
    MvCustomData mCsData;

    MorvessaObject() = default;
    // Animators keep their running state; polygons and custom data are deep
    // copies (the custom data's walks are not carried over).
    MorvessaObject(const MorvessaObject&) = default;
    MorvessaObject& operator=(const MorvessaObject&) = default;
    virtual ~MorvessaObject() = default;

    virtual bool GetCursorInfo(XeVector2d& origin, MvClickPoly& poly, int& cursor);
    virtual bool GetParticleSystemInfo(XeVector2d& origin, MvClickPoly& poly,
                                       std::string& systemId);
    // One update: counts it and steps the mover's timer by one tick.
    virtual void Update();
    // One frame step of the mover while it moves.
    virtual void Move(float pScale);
    virtual void Draw(FrameworkX::Graphics* pG);
    virtual int GetPolyAt(int x, int y, bool testClose, bool* inBox);
    virtual void OnInit();
    virtual void OnLoad();
    virtual void OnSave();
    virtual void OnLevelLoad();
    virtual void OnLevelExit();
    virtual void OnMoused();
    virtual void OnUnMoused();
    virtual bool OnClick(int x, int y, int poly, MorvessaObject* held);
    virtual void OnMouseEnter(int poly, MorvessaObject* held);
    virtual void OnMouseLeave(int poly, MorvessaObject* held);
    // Moves the position only: the mover's previous position, target and
    // motion stay as they are.
    virtual void SetPosition(const XeVector2d& pos);
    virtual void SetPosition(float x, float y);
    // The object state element, named by the caller, appended to parent.
    virtual void ToXml(TiXmlNode* parent, const std::string& name) const;
    // Reads the state element back; 2, or 1 when the element or a required
    // field is missing (the fields read before it keep their new values).
    // The polygon lists are appended to.
    int FromXml(const TiXmlNode* parent, const std::string& name);
    // The same from the state element itself (null reads as missing), for
    // readers that found it among many in one walk.
    virtual int FromElement(const TiXmlElement* e);

    // The polygon methods of the scripts; a list number other than 0 (screen)
    // or 1 (zoom), or an index outside the list, reads as inactive and
    // changes nothing.
    int GetFirstActive(int list) const;
    void SetActive(int list, int index, bool active);
    bool IsPolyActive(int list, int index) const;
    void DisablePolys();

    // Hit tests of the two lists against their anchors: the object's position
    // for the screen polygons, mBigPos for the zoom polygons.
    int ScreenPolyAt(int x, int y) const;
    int ZoomPolyAt(int x, int y) const;

protected:
    // The state element's common part, for derived objects that append
    // children of their own to the element or do not require every field.
    TiXmlElement* WriteState(TiXmlNode* parent, const std::string& name) const;
    int ReadState(const TiXmlElement* e, bool alphaRequired);

private:
    const std::vector<MvClickPoly>* List(int list) const;
    const MvClickPoly* Poly(int list, int index) const;
};
