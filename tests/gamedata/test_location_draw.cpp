/*
 * Checks that MvLocation::Draw draws its objects ordered by mCurImg, then mZ, then screen y, then
 * screen x, and keeps the list order for ties. It also checks that Draw leaves mObjects in the
 * order it drew them. NoteObject stands in for a real object and records its name in a shared
 * vector when drawn, so the vector shows the order Draw chose.
 */
#include "gamedata/xe_stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Notes its name when drawn.
class NoteObject : public MorvessaObject
{
public:
    // The position is set through the mover, because the sort reads the mover's current position
    // as the screen position.
    NoteObject(std::vector<std::string>& drawn, const std::string& name, int curImg, int z, float x,
               float y)
        : mDrawn(drawn)
    {
        mName = name;
        mCurImg = curImg;
        mZ = z;
        mMover.SetCurrentPosition(XeVector2d(x, y));
    }
    // The graphics pointer is never used, so the tests can pass nullptr to MvLocation::Draw.
    void Draw(FrameworkX::Graphics*) override { mDrawn.push_back(mName); }

private:
    // Refers to the caller's vector, which must outlive every NoteObject built on it.
    std::vector<std::string>& mDrawn;
};

TEST(LocationDraw, ObjectsAreDrawnByImageThenDepthThenScreenPositionKeepingTies)
{
    struct Obj
    {
        const char* name;
        int curImg, z;
        float x, y;
    };
    // In the last case z has mCurImg -1 and so is drawn first, while c, a and b tie on every key
    // and keep their list order.
    struct Case
    {
        const char* what;
        std::vector<Obj> objects; // in list order
        std::vector<std::string> drawn;
    } cases[] = {
        {"the close-up image wins over depth",
         {{"a", 1, 0, 0, 0}, {"b", 0, 5, 10, 10}},
         {"b", "a"}},
        {"depth before position", {{"a", 0, 2, 0, 0}, {"b", 0, 1, 900, 700}}, {"b", "a"}},
        {"a row further down is drawn later, however far right",
         {{"a", 0, 0, 0, 1}, {"b", 0, 0, 700, 0}},
         {"b", "a"}},
        {"along a row, further right is later",
         {{"a", 0, 0, 30, 5}, {"b", 0, 0, 20, 5}},
         {"b", "a"}},
        {"fractions count", {{"a", 0, 0, 0.5f, 0}, {"b", 0, 0, 0.25f, 0}}, {"b", "a"}},
        {"objects equal in every key keep their order",
         {{"c", 0, 0, 5, 5}, {"a", 0, 0, 5, 5}, {"z", -1, 0, 5, 5}, {"b", 0, 0, 5, 5}},
         {"z", "c", "a", "b"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> drawn;
        MvLocation location("L");
        for (const Obj& o : c.objects)
            location.mObjects.push_back(
                std::make_unique<NoteObject>(drawn, o.name, o.curImg, o.z, o.x, o.y));
        location.Draw(nullptr);
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // The list keeps the drawn order, so the next frame starts sorted.
        std::vector<std::string> order;
        for (const auto& object : location.mObjects)
            order.push_back(object->mName);
        EXPECT_EQ(order, c.drawn) << c.what;
    }
}

TEST(LocationDraw, ManyEqualObjectsKeepTheirOrder)
{
    // Enough objects that an unstable sort reorders the equal ones.
    std::vector<std::string> drawn;
    std::vector<std::string> expected[2];
    MvLocation location("L");
    // Names 0..39 alternate between depth 0 and depth 1, so the expected order is every even name
    // rising (0, 2, …, 38) and then every odd name rising (1, 3, …, 39).
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = std::to_string(i);
        location.mObjects.push_back(std::make_unique<NoteObject>(drawn, name, 0, i % 2, 0, 0));
        expected[i % 2].push_back(name);
    }
    location.Draw(nullptr);
    expected[0].insert(expected[0].end(), expected[1].begin(), expected[1].end());
    EXPECT_EQ(drawn, expected[0]);
}

} // namespace
