// The slider table's readers; the other puzzle records are plain values.

#include "gamedata/xe_puzzle_data.h"

namespace
{

const MvSliderPuzzleInfo* Record(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    return n >= 0 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

} // namespace

int GetSliderPuzzleHeight(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? record->mWidth : 1;
}

int GetSliderPuzzleWidth(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? record->mHeight : -1;
}

int GetSliderPuzzleKey(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? record->mKey : 1;
}

int GetSliderPuzzleSliderCount(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? int(record->mSliders.size()) : -1;
}

bool GetSliderPuzzleSlider(const std::vector<MvSliderPuzzleInfo>& table, int n, int i,
                           MvSliderEntry& out)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    if (!record || i < 0 || size_t(i) >= record->mSliders.size())
        return false;
    out = record->mSliders[size_t(i)];
    return true;
}
