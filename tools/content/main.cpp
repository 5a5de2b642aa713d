// xe-content: makes the demo game's content under a game folder.
//
//   xe-content <kind> [-C <game folder>] [-F <fonts folder>] [--debug-marks]
//       fonts    glyph sheets and descriptors (fonts/)
//       sounds   sound effects (sounds/)
//       music    tracker modules and the stage stream (music/)
//       images   pictures (images/, data/publisher1.png) and the manifest
//                (properties/resources.xml)
//       cursors  the cursor images and properties/win_mouse_*.cur
//       movies   the cut scenes' movies (movies/)
//       all      every kind above
//       --debug-marks prints every picture's id along its bottom edge and
//                every cel's index in its corner (never in the shipped game:
//                use -C with a scratch folder)
//   xe-content check [-C <game folder>] [-s <list>] [-w <folder>] [--write] [--keep]
//       makes all but the fonts in a scratch folder inside <folder> (default
//       $TMPDIR or /tmp) and compares every file with the list of SHA-256
//       sums (default content/checksums.txt) and with the game folder;
//       --write rewrites the list instead, --keep leaves the scratch folder.
//
// The game folder defaults to "game" in the current folder. The pictures'
// text is drawn from the glyph sheets in <game folder>/fonts, or in the
// folder given with -F. Every file is the same bytes on every run; the
// generated tree is committed, so a fresh clone plays without running this.
// Exit status 0 on success, 1 when a file could not be made or a check
// found a difference, 2 for a usage error.

#include "content.h"
#include "platform/sanitizer_excuses.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "usage: xe-content fonts|sounds|music|images|cursors|movies|all [-C <game folder>] "
                 "[-F <fonts folder>] [--debug-marks]\n"
                 "       xe-content check [-C <game folder>] [-s <list>] [-w <folder>] "
                 "[--write] [--keep]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    const bool check = command == "check";
    std::string game = "game";
    std::string fonts;
    bool debugMarks = false;
    content::CheckOptions options;
    options.mSums = "content/checksums.txt";
    for (int i = 2; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "-C") == 0 && hasValue)
            game = argv[++i];
        else if (!check && std::strcmp(argv[i], "-F") == 0 && hasValue)
            fonts = argv[++i];
        else if (!check && std::strcmp(argv[i], "--debug-marks") == 0)
            debugMarks = true;
        else if (check && std::strcmp(argv[i], "-s") == 0 && hasValue)
            options.mSums = argv[++i];
        else if (check && std::strcmp(argv[i], "-w") == 0 && hasValue)
            options.mWork = argv[++i];
        else if (check && std::strcmp(argv[i], "--write") == 0)
            options.mWrite = true;
        else if (check && std::strcmp(argv[i], "--keep") == 0)
            options.mKeep = true;
        else
            return Usage();
    }
    if (check)
    {
        options.mGame = game;
        return content::RunCheck(options);
    }
    if (fonts.empty())
        fonts = game + "/fonts";

    content::Output out(game);
    bool ok;
    if (command == "fonts")
        ok = content::MakeFonts(out);
    else if (command == "sounds")
        ok = content::MakeSounds(out);
    else if (command == "music")
        ok = content::MakeMusic(out);
    else if (command == "images")
        ok = content::MakeImages(out, fonts, debugMarks);
    else if (command == "cursors")
        ok = content::MakeCursors(out);
    else if (command == "movies")
        ok = content::MakeMovies(out, fonts);
    else if (command == "all")
        ok = content::MakeFonts(out) & content::MakeSounds(out) & content::MakeMusic(out) &
             content::MakeImages(out, fonts, debugMarks) & content::MakeCursors(out) &
             content::MakeMovies(out, fonts);
    else
        return Usage();
    return ok && !out.Failed() ? 0 : 1;
}
