/*
 * Test doubles for the credits screen's service interface. Record and Text build credit rows that
 * a test pushes into mRecords, and FakeCreditsServices answers the screen's lookups from its own
 * maps and vectors. The calls with side effects are appended to mCalls, mLog and mDeferred for the
 * test to inspect afterwards. The two fonts are registered in the constructor and each is built
 * with mTexts. Images, colours, strings and records are filled in by the test before the screen
 * asks for them.
 */
#pragma once
// The credits screens under test: services made here (a credits table,
// pictures of a given cel size, fonts whose characters are all 10 pixels
// wide, a colour and a string table) that record the music, cursor, sound
// effect and deferred-delete calls and the log.

#include "gamedata/xe_book_data.h"
#include "screens/mv_credits_entry.h"
#include "screens/mv_credits_services.h"

#include "../level/box_services_fixture.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace creditstest
{

using boxtest::CelImage;
using boxtest::FakeFont;
using boxtest::TextCall;

// The value goes to mImageId when kind is kImage and to mText for any other kind, leaving the
// other field at its default; for example, Record(kImage, "LOGO", 5) gives an image row with
// mImageId "LOGO" and mOffY 5.
inline MvCreditsRecord Record(int kind, const std::string& value, int offY = 0)
{
    MvCreditsRecord r;
    r.mKind = kind;
    (kind == MvCreditsRecord::kImage ? r.mImageId : r.mText) = value;
    r.mOffY = offY;
    return r;
}

inline MvCreditsRecord Text(const std::string& text, int offY = 0)
{
    return Record(MvCreditsRecord::kText, text, offY);
}

// A 1024 x 768 screen. Headers are 30 high, text lines 20, every character
// 10 wide.
class FakeCreditsServices : public MvCreditsServices
{
public:
    // Both fonts exist from construction, so a screen can look them up without any setup in the
    // test; the ascents are 24 for the header font and 16 for the text font.
    FakeCreditsServices()
    {
        AddFont(MvCreditsEntry::kHeaderFont, 30, 24);
        AddFont(MvCreditsEntry::kTextFont, 20, 16);
    }
    // A repeated id replaces the earlier image and destroys it.
    void AddImage(const std::string& id, int w, int h, int rows = 1)
    {
        mImages[id] = std::make_unique<CelImage>(id, w, h, rows);
    }
    void AddFont(const std::string& id, int height, int ascent)
    {
        mFonts[id] = std::make_unique<FakeFont>(height, ascent, mTexts);
    }

    int CreditsScreenWidth() override { return 1024; }
    int CreditsScreenHeight() override { return 768; }
    // A negative index or one past the end returns false, which ends the table; with three
    // records, n = 3 gives false.
    bool CreditsRecord(int n, MvCreditsRecord& out) override
    {
        if (n < 0 || n >= int(mRecords.size()))
            return false;
        out = mRecords[n];
        return true;
    }
    // An unknown id throws std::runtime_error instead of returning null, so a missing picture
    // surfaces as an exception.
    FrameworkX::Image* CreditsImage(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            throw std::runtime_error("Image resource not found: " + id);
        return it->second.get();
    }
    FrameworkX::Font* CreditsFont(const std::string& id) override
    {
        auto it = mFonts.find(id);
        if (it == mFonts.end())
            throw std::runtime_error("Font resource not found: " + id);
        return it->second.get();
    }
    void CreditsPlayMusic(const std::string& name, int delay, float fadeIn, float fadeOut,
                          bool loop) override
    {
        mCalls.push_back("music " + name + " " + std::to_string(delay) + " " + xetest::Num(fadeIn) +
                         " " + xetest::Num(fadeOut) + (loop ? " loop" : ""));
    }
    void CreditsSetCursor(int cursor) override
    {
        mCalls.push_back("cursor " + std::to_string(cursor));
    }
    void CreditsLog(const std::string& text) override { mLog.push_back(text); }
    // An index outside mColors falls back to white, so with no colours added every index is white.
    FrameworkX::Color CreditsColor(unsigned index) override
    {
        return index < mColors.size() ? mColors[index] : FrameworkX::Color::White;
    }
    // An unknown id gives an empty string.
    std::string CreditsString(const std::string& id) override
    {
        auto it = mStrings.find(id);
        return it == mStrings.end() ? "" : it->second;
    }
    void CreditsPlaySfx(const std::string& id) override { mCalls.push_back("sfx " + id); }
    // The widget is only stored in mDeferred for the test to check.
    void CreditsDeferDelete(FrameworkX::Widget* widget) override { mDeferred.push_back(widget); }

    std::vector<MvCreditsRecord> mRecords;
    std::map<std::string, std::unique_ptr<CelImage>> mImages;
    std::map<std::string, std::unique_ptr<FakeFont>> mFonts;
    std::vector<FrameworkX::Color> mColors;
    std::map<std::string, std::string> mStrings;
    std::vector<TextCall> mTexts;
    // "music …", "cursor <n>", "sfx <id>", in order.
    std::vector<std::string> mCalls;
    std::vector<std::string> mLog;
    std::vector<FrameworkX::Widget*> mDeferred;
};

} // namespace creditstest
