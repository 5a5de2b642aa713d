/*
 * Each drawing override turns its arguments into one Call through Add, which appends it to mCalls
 * and returns a reference so the override, or the helpers At, Line and Stretched, can fill the
 * fields its kind uses. Nothing is drawn and no pixels are touched, so mCalls is the only state:
 * it grows in the order the calls arrive and is never cleared here. Texts reduces the same list to
 * the mText strings so a whole sequence can be compared at once.
 */
#pragma once
// An image that draws nothing and keeps every drawing call made on it: the
// tests read back which call came with what (as text, or field by field),
// and the benchmarks replay the calls through another renderer to give it
// the same job as ours. Header only, so that using it adds no link
// dependency beyond the graphics library the caller already has.

#include "graphics/xe_geometry.h"
#include "graphics/xe_image.h"
#include "graphics/xe_transform.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace xetest
{

inline std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Joins position and size with commas and no spaces, so a rect at 1,2 sized 30 by 40 reads
// "1,2,30,40".
inline std::string RectText(const FrameworkX::Rect& r)
{
    return Num(r.mX) + "," + Num(r.mY) + "," + Num(r.mWidth) + "," + Num(r.mHeight);
}

// Only the overridden slots are recorded; any other Image method keeps the base class behaviour.
class RecordingImage : public FrameworkX::Image
{
public:
    enum class Kind
    {
        kFillRect,
        kDrawRect,
        kClearRect,
        kDrawLine,
        kDrawLineSmooth,
        kFillSpansCoverage,
        kBlit,
        kBlitMirror,
        kBlitF,
        kBlitRotated,
        kBlitStretched,
        kBlitStretchedMirror,
        kBlitMatrix,
        kBlitTriangles,
    };

    // Everything a call was given; fields a kind has no use for keep their
    // defaults.
    struct Call
    {
        Kind mKind = Kind::kFillRect;
        // The slot's name and geometry, as the tests compare them.
        std::string mText;
        FrameworkX::Image* mSource = nullptr;
        FrameworkX::Rect mSrc;
        // Fills, outlines and stretched blits: the destination rectangle.
        FrameworkX::Rect mDest;
        FrameworkX::Rect mClip;
        // Blits: the destination position. Lines: the two ends.
        double mX = 0, mY = 0, mX2 = 0, mY2 = 0;
        FrameworkX::Color mColor;
        // Every recorded call sets this through Add, so -1 remains only on a Call built by hand.
        int mMode = -1;
        // Rotated blits (radians, counter-clockwise on screen, about the
        // centre given from the destination position).
        double mAngle = 0;
        float mCenterX = 0, mCenterY = 0;
        FrameworkX::Matrix3x3 mMatrix;
        // Triangles: three vertices each, the translation already added.
        std::vector<FrameworkX::TriangleVertex> mVertices;
        // The spans are copied from the caller's array, so the record stays valid after the
        // caller's buffer goes away.
        std::vector<FrameworkX::ScanSpan> mSpans;
        // Fast stretch, or linear blend.
        bool mFlag = false;
    };
    // Tests index this directly; entries keep the order in which the drawing calls arrived.
    std::vector<Call> mCalls;

    // Sets only the inherited size fields; no pixel buffer is allocated here.
    RecordingImage(int w, int h)
    {
        mWidth = w;
        mHeight = h;
    }

    // Returns each call's mText in recording order, so a test can compare a whole sequence against
    // one vector.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Call& c : mCalls)
            out.push_back(c.mText);
        return out;
    }

    void FillRect(const FrameworkX::Rect& r, const FrameworkX::Color& c, int mode) override
    {
        Call& call = Add(Kind::kFillRect, "FillRect " + RectText(r), c, mode);
        call.mDest = r;
    }
    void DrawRect(const FrameworkX::Rect& r, const FrameworkX::Color& c, int mode) override
    {
        Call& call = Add(Kind::kDrawRect, "DrawRect " + RectText(r), c, mode);
        call.mDest = r;
    }
    void ClearRect(const FrameworkX::Rect& r) override
    {
        // Clearing takes no colour or mode, so it is recorded with transparent black and normal
        // mode.
        Call& call = Add(Kind::kClearRect, "ClearRect " + RectText(r), FrameworkX::Color(0, 0, 0, 0),
                         FrameworkX::DRAWMODE_NORMAL);
        call.mDest = r;
    }
    void DrawLine(double x1, double y1, double x2, double y2, const FrameworkX::Color& c,
                  int mode) override
    {
        Line(Kind::kDrawLine, "DrawLine ", x1, y1, x2, y2, c, mode);
    }
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const FrameworkX::Color& c,
                        int mode) override
    {
        Line(Kind::kDrawLineSmooth, "DrawLineSmooth ", x1, y1, x2, y2, c, mode);
    }
    void FillSpansCoverage(const FrameworkX::ScanSpan* spans, int count,
                           const FrameworkX::Color& c, int mode, const uint8_t*, int, int, int,
                           int) override
    {
        // The coverage buffer and the four integers after it are unnamed and are not kept; only
        // the spans and the count are recorded.
        Call& call = Add(Kind::kFillSpansCoverage, "FillSpansCoverage " + Num(count), c, mode);
        // A zero or negative count records no spans, while the text still shows the count as
        // given, e.g. "FillSpansCoverage -1".
        call.mSpans.assign(spans, spans + (count > 0 ? count : 0));
    }
    void Blit(FrameworkX::Image* image, int x, int y, const FrameworkX::Rect& src,
              const FrameworkX::Color& c, int mode) override
    {
        At(Add(Kind::kBlit, "Blit " + Num(x) + "," + Num(y) + " src " + RectText(src), c, mode),
           image, x, y, src);
    }
    void BlitMirror(FrameworkX::Image* image, int x, int y, const FrameworkX::Rect& src,
                    const FrameworkX::Color& c, int mode) override
    {
        At(Add(Kind::kBlitMirror, "BlitMirror " + Num(x) + "," + Num(y) + " src " + RectText(src),
               c, mode),
           image, x, y, src);
    }
    void BlitF(FrameworkX::Image* image, float x, float y, const FrameworkX::Rect& src,
               const FrameworkX::Rect& clip, const FrameworkX::Color& c, int mode) override
    {
        // The float position is widened to double in mX and mY, and the clip passes through Add
        // into mClip.
        At(Add(Kind::kBlitF, "BlitF " + Num(x) + "," + Num(y) + " src " + RectText(src), c, mode,
               clip),
           image, x, y, src);
    }
    void BlitRotated(FrameworkX::Image* image, float x, float y, const FrameworkX::Rect& src,
                     const FrameworkX::Rect& clip, const FrameworkX::Color& c, int mode,
                     double angle, float cx, float cy) override
    {
        // For example, position 10,20, source 0,0,8,8, angle 1.5708 and centre 4,4 read
        // "BlitRotated 10,20 src 0,0,8,8 angle 1.5708 centre 4,4".
        Call& call = Add(Kind::kBlitRotated,
                         "BlitRotated " + Num(x) + "," + Num(y) + " src " + RectText(src) +
                             " angle " + Num(angle) + " centre " + Num(cx) + "," + Num(cy),
                         c, mode, clip);
        At(call, image, x, y, src);
        call.mAngle = angle;
        call.mCenterX = cx;
        call.mCenterY = cy;
    }
    void BlitStretched(FrameworkX::Image* image, const FrameworkX::Rect& dest,
                       const FrameworkX::Rect& src, const FrameworkX::Rect& clip,
                       const FrameworkX::Color& c, int mode, bool fast) override
    {
        Stretched(Kind::kBlitStretched, "BlitStretched ", image, dest, src, clip, c, mode, fast);
    }
    void BlitStretchedMirror(FrameworkX::Image* image, const FrameworkX::Rect& dest,
                             const FrameworkX::Rect& src, const FrameworkX::Rect& clip,
                             const FrameworkX::Color& c, int mode, bool fast) override
    {
        Stretched(Kind::kBlitStretchedMirror, "BlitStretchedMirror ", image, dest, src, clip, c,
                  mode, fast);
    }
    void BlitMatrix(FrameworkX::Image* image, float x, float y, const FrameworkX::Matrix3x3& m,
                    const FrameworkX::Rect& clip, const FrameworkX::Color& c, int mode,
                    const FrameworkX::Rect& src, bool linear) override
    {
        // The text lists only the first two matrix rows, six numbers, while mMatrix keeps the full
        // matrix including the third row; the linear flag goes into mFlag.
        Call& call = Add(Kind::kBlitMatrix,
                         "BlitMatrix " + Num(x) + "," + Num(y) + " src " + RectText(src) + " m " +
                             Num(m.m[0][0]) + "," + Num(m.m[0][1]) + "," + Num(m.m[0][2]) + "," +
                             Num(m.m[1][0]) + "," + Num(m.m[1][1]) + "," + Num(m.m[1][2]),
                         c, mode, clip, linear);
        At(call, image, x, y, src);
        call.mMatrix = m;
    }
    void BlitTriangles(FrameworkX::Image* texture, const FrameworkX::TriangleVertex (*triangles)[3],
                       int count, const FrameworkX::Rect& clip, const FrameworkX::Color& c,
                       int mode, float tx, float ty, bool linear) override
    {
        Call& call = Add(Kind::kBlitTriangles, "BlitTriangles " + Num(count), c, mode, clip, linear);
        call.mSource = texture;
        // A null triangle array records the call with no vertices. Otherwise count triangles
        // become 3 * count vertices, so a count of 2 yields six.
        for (int t = 0; triangles && t < count; ++t)
            for (int k = 0; k < 3; ++k)
            {
                FrameworkX::TriangleVertex v = triangles[t][k];
                // The translation is folded in so that the record holds final positions: a vertex
                // at 5,5 with tx 10 and ty -2 is stored at 15,3.
                v.x += tx;
                v.y += ty;
                call.mVertices.push_back(v);
            }
    }

private:
    // Returns a reference into mCalls that stays valid only until the next recorded call appends
    // and may reallocate the vector, so callers must finish filling the Call before returning.
    Call& Add(Kind kind, std::string text, const FrameworkX::Color& c, int mode,
              const FrameworkX::Rect& clip = FrameworkX::Rect(), bool flag = false)
    {
        Call call;
        call.mKind = kind;
        call.mText = std::move(text);
        call.mColor = c;
        call.mMode = mode;
        call.mClip = clip;
        call.mFlag = flag;
        mCalls.push_back(std::move(call));
        return mCalls.back();
    }
    // Static because it touches only the given Call; the positioned blits share it to store the
    // source, position and source rectangle.
    static void At(Call& call, FrameworkX::Image* image, double x, double y,
                   const FrameworkX::Rect& src)
    {
        call.mSource = image;
        call.mX = x;
        call.mY = y;
        call.mSrc = src;
    }
    void Line(Kind kind, const char* name, double x1, double y1, double x2, double y2,
              const FrameworkX::Color& c, int mode)
    {
        // The text is the given name followed by the two ends, so a DrawLine from 0,0 to 10,5
        // reads "DrawLine 0,0,10,5".
        Call& call = Add(kind,
                         name + Num(x1) + "," + Num(y1) + "," + Num(x2) + "," + Num(y2), c, mode);
        call.mX = x1;
        call.mY = y1;
        call.mX2 = x2;
        call.mY2 = y2;
    }
    void Stretched(Kind kind, const char* name, FrameworkX::Image* image,
                   const FrameworkX::Rect& dest, const FrameworkX::Rect& src,
                   const FrameworkX::Rect& clip, const FrameworkX::Color& c, int mode, bool fast)
    {
        // The fast flag lands in mFlag, the same field BlitMatrix and BlitTriangles use for linear
        // blending, so its meaning depends on mKind.
        Call& call =
            Add(kind, name + RectText(dest) + " src " + RectText(src), c, mode, clip, fast);
        call.mSource = image;
        call.mDest = dest;
        call.mSrc = src;
    }
};

} // namespace xetest
