#include "gamedata/xe_custom_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every entry of one map, walked from a fresh start; values as text.
Entries WalkInts(MvCustomData& d)
{
    Entries out;
    d.StartIntIter();
    std::string k;
    int v = 0;
    while (d.GetNext(k, v))
        out.emplace_back(k, std::to_string(v));
    return out;
}

Entries WalkStrings(MvCustomData& d)
{
    Entries out;
    d.StartStringIter();
    std::string k, v;
    while (d.GetNext(k, v))
        out.emplace_back(k, v);
    return out;
}

TEST(MvCustomData, EmptyStoreReadsAsAbsentAndWalksEndAtOnce)
{
    MvCustomData d;
    for (const std::string key : {"k", ""})
    {
        SCOPED_TRACE("key '" + key + "'");
        EXPECT_FALSE(d.GetBool(key));
        EXPECT_EQ(d.GetInt(key), 0);
        EXPECT_EQ(d.GetFloat(key), 0.0f);
        EXPECT_EQ(d.GetString(key), "");
        EXPECT_FALSE(d.IfExistsBool(key));
        EXPECT_FALSE(d.IfExistsInt(key));
        EXPECT_FALSE(d.IfExistsFloat(key));
        EXPECT_FALSE(d.IfExistsString(key));
    }
    // A finished walk leaves its out arguments as they were.
    std::string k = "keep";
    bool b = true;
    int i = 7;
    float f = 1.5f;
    std::string s = "same";
    d.StartBoolIter();
    d.StartIntIter();
    d.StartFloatIter();
    d.StartStringIter();
    EXPECT_FALSE(d.GetNext(k, b));
    EXPECT_FALSE(d.GetNext(k, i));
    EXPECT_FALSE(d.GetNextf(k, f));
    EXPECT_FALSE(d.GetNext(k, s));
    EXPECT_EQ(k, "keep");
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, "same");
    // Nothing a reader asked for was created.
    EXPECT_TRUE(WalkInts(d).empty());
    EXPECT_TRUE(WalkStrings(d).empty());
}

TEST(MvCustomData, FourIndependentMaps)
{
    MvCustomData d;
    d.SetVal("k", 5);
    EXPECT_TRUE(d.IfExistsInt("k"));
    EXPECT_FALSE(d.IfExistsBool("k"));
    EXPECT_FALSE(d.IfExistsFloat("k"));
    EXPECT_FALSE(d.IfExistsString("k"));

    d.SetVal("k", true);
    d.SetVal("k", false);
    d.SetValf("k", 2.25f);
    d.SetVal("k", "text"); // a literal goes to the text map, not the bool one
    EXPECT_EQ(d.GetInt("k"), 5);
    EXPECT_FALSE(d.GetBool("k"));
    EXPECT_TRUE(d.IfExistsBool("k"));
    EXPECT_EQ(d.GetFloat("k"), 2.25f);
    EXPECT_EQ(d.GetString("k"), "text");

    d.SetVal("k", std::string("other"));
    d.SetVal("k", -3);
    EXPECT_EQ(d.GetString("k"), "other");
    EXPECT_EQ(d.GetInt("k"), -3);
    EXPECT_EQ(WalkInts(d), (Entries{{"k", "-3"}}));
}

TEST(MvCustomData, EmptyKeyIsStoredAndWalkedButNeverRead)
{
    MvCustomData d;
    d.SetVal("", 3);
    d.SetVal("", true);
    d.SetValf("", 1.0f);
    d.SetVal("", "x");
    EXPECT_FALSE(d.IfExistsInt(""));
    EXPECT_EQ(d.GetInt(""), 0);
    EXPECT_FALSE(d.IfExistsBool(""));
    EXPECT_FALSE(d.GetBool(""));
    EXPECT_FALSE(d.IfExistsFloat(""));
    EXPECT_EQ(d.GetFloat(""), 0.0f);
    EXPECT_FALSE(d.IfExistsString(""));
    EXPECT_EQ(d.GetString(""), "");
    EXPECT_EQ(WalkInts(d), (Entries{{"", "3"}}));
    EXPECT_EQ(WalkStrings(d), (Entries{{"", "x"}}));
    std::string k = "?";
    float f = 0;
    d.StartFloatIter();
    EXPECT_TRUE(d.GetNextf(k, f));
    EXPECT_EQ(k, "");
    EXPECT_EQ(f, 1.0f);
}

TEST(MvCustomData, WalksInUnsignedByteOrder)
{
    MvCustomData d;
    for (const char* key : {"b", "\xe9t\xe9", "ab", "a", "B", "a_", "Z9"})
        d.SetVal(key, int(std::string(key).size()));
    std::vector<std::string> keys;
    for (const auto& e : WalkInts(d))
        keys.push_back(e.first);
    // Upper case before lower, a prefix before its extensions, and a byte of
    // 0x80 or above after every ASCII key.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "Z9", "a", "a_", "ab", "b", "\xe9t\xe9"}));
}

TEST(MvCustomData, InsertionDuringAWalk)
{
    MvCustomData d;
    d.SetVal("b", "1");
    d.SetVal("d", "2");
    d.StartStringIter();
    std::string k, v;
    ASSERT_TRUE(d.GetNext(k, v));
    EXPECT_EQ(k, "b");
    // The cursor now stands on "d": keys before it are not visited, one after
    // it is, and overwriting the entry under it is seen.
    d.SetVal("a", "before");
    d.SetVal("c", "before too");
    d.SetVal("e", "after");
    d.SetVal("d", "changed");
    Entries rest;
    while (d.GetNext(k, v))
        rest.emplace_back(k, v);
    EXPECT_EQ(rest, (Entries{{"d", "changed"}, {"e", "after"}}));
    EXPECT_FALSE(d.GetNext(k, v));
    EXPECT_EQ(k, "e");
}

TEST(MvCustomData, WalksOfDifferentMapsInterleave)
{
    MvCustomData d;
    d.SetVal("i1", 1);
    d.SetVal("i2", 2);
    d.SetVal("b1", true);
    d.SetVal("b2", false);
    d.StartIntIter();
    d.StartBoolIter();
    std::string k;
    int i = 0;
    bool b = false;
    ASSERT_TRUE(d.GetNext(k, i));
    EXPECT_EQ(k, "i1");
    ASSERT_TRUE(d.GetNext(k, b));
    EXPECT_EQ(k, "b1");
    ASSERT_TRUE(d.GetNext(k, i));
    EXPECT_EQ(k, "i2");
    EXPECT_EQ(i, 2);
    ASSERT_TRUE(d.GetNext(k, b));
    EXPECT_EQ(k, "b2");
    EXPECT_FALSE(d.GetNext(k, i));
    EXPECT_FALSE(d.GetNext(k, b));
}

TEST(MvCustomData, CopiesAreIndependent)
{
    MvCustomData a;
    a.SetVal("shared", 1);
    a.SetVal("name", "a");

    MvCustomData b(a);
    b.SetVal("shared", 2);
    b.SetVal("name", "b");
    b.SetValf("only b", 0.5f);
    EXPECT_EQ(a.GetInt("shared"), 1);
    EXPECT_EQ(a.GetString("name"), "a");
    EXPECT_FALSE(a.IfExistsFloat("only b"));

    // Assignment replaces every entry, including keys the source lacks.
    MvCustomData c;
    c.SetVal("gone", true);
    c.SetVal("shared", 9);
    c = a;
    EXPECT_FALSE(c.IfExistsBool("gone"));
    EXPECT_EQ(c.GetInt("shared"), 1);
    a.SetVal("shared", 5);
    EXPECT_EQ(c.GetInt("shared"), 1);

    // Self-assignment keeps the entries and a walk under way.
    a.StartIntIter();
    std::string k;
    int v = 0;
    ASSERT_TRUE(a.GetNext(k, v));
    MvCustomData& self = a;
    a = self;
    EXPECT_EQ(a.GetInt("shared"), 5);
    EXPECT_FALSE(a.GetNext(k, v)); // "shared" was the last int key
}

TEST(MvCustomData, UnstartedOrClearedWalksEndHarmlessly)
{
    MvCustomData a;
    a.SetVal("x", 1);
    a.SetVal("y", 2);
    a.StartIntIter();
    std::string k = "k";
    int v = -1;
    ASSERT_TRUE(a.GetNext(k, v));

    // A copy's and an assignee's walk have to be started on them first.
    MvCustomData copy(a);
    MvCustomData assigned;
    assigned = a;
    EXPECT_FALSE(copy.GetNext(k, v));
    EXPECT_FALSE(assigned.GetNext(k, v));
    EXPECT_EQ(k, "x");
    EXPECT_EQ(WalkInts(copy), (Entries{{"x", "1"}, {"y", "2"}}));

    a.Clear();
    EXPECT_FALSE(a.GetNext(k, v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(a.IfExistsInt("y"));
    EXPECT_TRUE(WalkInts(a).empty());
}

} // namespace
