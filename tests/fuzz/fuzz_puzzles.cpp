// The puzzle data files ("data\puzzles\*.xml", one file per jigsaw and
// slider puzzle) read as the data tables read them: the one input goes to
// every puzzle loader in turn, each of which takes only its own root. Every
// record a loader adds is one its puzzle can be played on: sizes within the
// limits, as many rows, cells and pieces as it says it has.

#include "fuzz_support.h"
#include "gamedata/xe_puzzle_files.h"

using namespace xefuzz;

namespace
{

template <typename Record, typename Load, typename Check>
void ReadAll(const std::string& path, size_t size, Load load, Check check)
{
    std::vector<Record> records;
    std::string error;
    // A refused file keeps the records read before the failing one.
    Refused([&] { load(path, records); }, error);
    XE_FUZZ_CHECK(records.size() <= size, "more records than bytes");
    for (const Record& record : records)
        check(record);
}

bool Flag(unsigned char side) { return side == 0 || side == 1; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("puzzle.xml", data, size);
    ReadAll<MvSequenceInfo>(path, size, LoadSequences,
                            [](const MvSequenceInfo& s)
                            {
                                const size_t n = s.mSolution.size();
                                XE_FUZZ_CHECK(n <= size_t(kMaxPuzzleCount) &&
                                                  s.mInitial.size() == n && s.mFixed.size() == n,
                                              "sequence sizes " + std::to_string(n));
                            });
    ReadAll<MvRiddleInfo>(path, size, LoadRiddles, [](const MvRiddleInfo& r)
                          { XE_FUZZ_CHECK(!r.mResponses.empty(), "a riddle without responses"); });
    ReadAll<MvPasswordInfo>(
        path, size, LoadPasswordPuzzles,
        [](const MvPasswordInfo& p)
        {
            XE_FUZZ_CHECK(p.mRows >= 0 && p.mRows <= kMaxPuzzleCount && p.mColumns >= 0 &&
                              p.mColumns <= kMaxPuzzleCount &&
                              p.mRowTexts.size() == size_t(p.mRows),
                          std::to_string(p.mRows) + " x " + std::to_string(p.mColumns));
        });
    ReadAll<MvCircuitInfo>(path, size, LoadCircuitPuzzles, [](const MvCircuitInfo&) {});
    ReadAll<MvArcadeInfo>(
        path, size, LoadArcadePuzzles,
        [](const MvArcadeInfo& a)
        {
            XE_FUZZ_CHECK(a.mRows >= kArcadeMinRows && a.mCols >= kArcadeMinCols &&
                              a.mCells.size() == size_t(a.mRows),
                          std::to_string(a.mRows) + " x " + std::to_string(a.mCols));
            for (const auto& row : a.mCells)
            {
                XE_FUZZ_CHECK(row.size() == size_t(a.mCols), "a short row");
                for (const MvArcadeCell& c : row)
                    XE_FUZZ_CHECK(Flag(c.mUp) && Flag(c.mLeft) && Flag(c.mDown) && Flag(c.mRight),
                                  "a side that is neither open nor closed");
            }
        });
    ReadAll<MvJigsawInfo>(path, size, MvLoadJigsawFromXml,
                          [](const MvJigsawInfo& j)
                          {
                              XE_FUZZ_CHECK(!j.mSrcRects.empty() &&
                                                j.mSrcRects.size() == j.mDstRects.size(),
                                            "pieces without both rectangles");
                          });
    ReadAll<MvSliderPuzzleInfo>(path, size, MvLoadSliderDataFromXml,
                                [](const MvSliderPuzzleInfo& s)
                                { XE_FUZZ_CHECK(!s.mSliders.empty(), "a puzzle without sliders"); });
    return 0;
}
