// Book pages.

#include "gamedata/xe_book_data.h"

void MvBookPages::AddPara(int page, const FrameworkX::Color& color, int gapLines,
                          const std::string& text)
{
    if (page < 0)
        return;
    // With two pages, adding to page 4 resizes to five, leaving pages 2 and 3 empty; mIsPicture
    // stays 0, so it is text.
    if (size_t(page) >= mPages.size())
        mPages.resize(size_t(page) + 1);
    MvBookParagraph paragraph;
    paragraph.mColor = color;
    paragraph.mGapLines = gapLines;
    paragraph.mText = text;
    mPages[size_t(page)].push_back(std::move(paragraph));
}
