#pragma once
// The shipped game folder checked as a whole, through the engine's own
// readers: every id that data, scripts and properties name is declared in
// the manifests with the right kind, every file named exists with its exact
// case (the game runs on case-sensitive file systems), every script loads
// under Lua 5.2, every XML file passes the reader the game reads it with,
// the pictures split into the cels the manifest gives them and keep the
// sizes the code relies on, and every file has a generator or is a
// committed source. A fault is one line naming the file and the id.

#include <string>
#include <vector>

namespace contentcheck
{

// A picture whose cel size and cel grid the code depends on.
struct FixedPicture
{
    const char* mId;
    int mCelWidth;
    int mCelHeight;
    int mRows;
    int mCols;
};

struct Options
{
    // The game folder (the one holding properties/ and data/).
    std::string mGame;
    // The generator's list of the files it makes ("hash  path" lines, paths
    // below the game folder).
    std::string mChecksums;
    std::vector<FixedPicture> mFixed;
};

// The pictures of the shipped game whose sizes the code relies on.
const std::vector<FixedPicture>& GameFixedPictures();

// Every fault found, in a stable order; empty when the folder holds.
std::vector<std::string> CheckGame(const Options& options);

} // namespace contentcheck
