#pragma once
// The demo game's content generator: what its parts share. Each kind of
// content (fonts, sounds, music, images, cursors, the resource manifest) is
// made by one function that writes through an Output, so that the same code
// fills the game folder or a scratch folder that `check` compares.
//
// Everything is deterministic: random choices come from the project's
// generator seeded with a hash of the asset's id, and no file carries a time.

#include <cstdint>
#include <string>
#include <vector>

namespace content
{

// FNV-1a of an asset id: the seed of its random choices, so that adding an
// asset does not change the others.
uint32_t HashName(const std::string& name);

// Files written below one root folder. Paths are relative to the root with
// '/' separators; folders are made as needed.
class Output
{
public:
    explicit Output(std::string root, bool quiet = false);

    const std::string& Root() const { return mRoot; }
    std::string PathOf(const std::string& relative) const { return mRoot + "/" + relative; }

    // Writes the file whole (through a temporary file). An empty text counts
    // as a failure: every generated file has content. The failure is
    // reported on standard error and remembered.
    bool Write(const std::string& relative, const std::string& bytes);
    // Reports a failure that happened before anything could be written.
    bool Fail(const std::string& message);

    // The relative paths written so far, in order.
    const std::vector<std::string>& Written() const { return mWritten; }
    bool Failed() const { return mFailed; }

private:
    std::string mRoot;
    bool mQuiet;
    bool mFailed = false;
    std::vector<std::string> mWritten;
};

// One function per kind; false when any file failed.
bool MakeFonts(Output& out);
bool MakeSounds(Output& out);
bool MakeMusic(Output& out);
// The glyph sheets for the images' text are read from fontFolder (the
// committed game/fonts), never from fonts made in the same run. With
// debugMarks every picture carries its id along its bottom edge and every
// cel its index, for finding a wrong picture in a screenshot; the shipped
// pictures carry neither.
bool MakeImages(Output& out, const std::string& fontFolder, bool debugMarks = false);
bool MakeCursors(Output& out);
// The cut scenes' movies (movies/); the slide card's text from the glyph
// sheets of fontFolder, as for the images.
bool MakeMovies(Output& out, const std::string& fontFolder);
// properties/resources.xml from the tables of the other kinds.
bool MakeManifest(Output& out);

struct CheckOptions
{
    std::string mGame;   // the committed game folder (its fonts feed the pictures)
    std::string mSums;   // the list of "hash  path" lines
    std::string mWork;   // where the scratch folder goes ("": TMPDIR or /tmp)
    bool mWrite = false; // rewrite the list instead of comparing
    bool mKeep = false;  // leave the scratch folder
};
// Makes all but the fonts in a scratch folder and compares; the exit status.
int RunCheck(const CheckOptions& options);

} // namespace content
