#pragma once
// The display content read from data files besides conversations: a
// readable book (pages of paragraphs, each a coloured text or a picture;
// scripts build their own with AddPara) and the lines of the credits roll.

#include "graphics/xe_color.h"

#include <string>
#include <vector>

class MvBookParagraph
{
public:
    FrameworkX::Color mColor;
    // Empty lines of the book font before the paragraph.
    int mGapLines = 0;
    // The text, or a picture's resource id.
    std::string mText;
    // 1 for a picture.
    int mIsPicture = 0;
    // Of a picture: 1 centred, 2 right-aligned, anything else left.
    int mAlign = 0;
};

class MvBookPages
{
public:
    using Page = std::vector<MvBookParagraph>;
    std::vector<Page> mPages;

    // Appends a text paragraph to page, adding empty pages up to it first.
    // A negative page adds nothing: there is no such page to grow to.
    void AddPara(int page, const FrameworkX::Color& color, int gapLines, const std::string& text);
};

// One line of the credits roll.
class MvCreditsRecord
{
public:
    static constexpr int kImage = 0;
    static constexpr int kHeader = 1;
    static constexpr int kText = 2;

    int mKind = kText;
    // Image lines only.
    std::string mImageId;
    // Header and text lines only.
    std::string mText;
    // Vertical offset in pixels.
    int mOffY = 0;
};
