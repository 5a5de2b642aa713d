#pragma once
// A text word-wrapped to a pixel width and shown letter by letter, one line
// after the other, like a typewriter. A plain value: it owns no font and no
// widget; the owner passes the font to SetText and Draw and feeds elapsed
// time (in updates) into Update from its per-frame step.

#include <string>
#include <vector>

namespace FrameworkX
{
class Font;
class Graphics;
} // namespace FrameworkX

class MvTextReveal
{
public:
    enum RevealState
    {
        kNothing = 0,
        kRevealing = 1,
        kShown = 2,
    };

    std::string mText;
    std::vector<std::string> mLines; // without trailing blanks
    int mRevealState = kNothing;
    int mLine = 0;    // the line being revealed; those before it show whole
    int mLetters = 0; // letters of mLine shown
    float mLetterTimer = 0;
    float mLetterDelay = 0;

    MvTextReveal();

    void Reset();
    // Stores a non-empty text and appends its wrapped lines (mLines is not
    // cleared); an empty text changes nothing. Counters stay.
    void SetText(const std::string& text, FrameworkX::Font* font, int width);
    // Reveals the whole text over total updates; an empty text is shown at
    // once.
    void Start(float total);
    // At most one letter per call.
    void Update(float elapsed);
    // (x, y) is the top left of the first line; the colour is the caller's.
    void Draw(FrameworkX::Graphics* g, FrameworkX::Font* font, float x, float y);
    int TotalHeight(FrameworkX::Font* font) const;

    // The text from its start to the end of the word holding pos: all of it
    // at or past the end; the text before pos when pos is on a blank.
    static std::string WordPrefix(const std::string& text, size_t pos);
};
