// The demo game's pictures: particles, the shell's pieces, stage 0, the
// sample publisher picture, and the manifest that declares them.

#include "art.h"
#include "content.h"
#include "glyphs.h"
#include "image_files.h"
#include "particles.h"

#include <string>

namespace content
{

bool MakeImages(Output& out, const std::string& fontFolder, bool debugMarks)
{
    std::string error;
    if (!LoadFaces(fontFolder, &error))
        return out.Fail("the pictures' text needs the glyph sheets: " + error);
    bool ok = MakeParticles(out);
    for (const std::vector<ArtEntry>& table :
         {ShellArt(), Stage0Art(), Stage1Art(), MenuArt(), CodeLockArt(), CircuitArt(), PagesArt(), StoryArt(),
          HydraulicArt(), VaultArt(), WindingArt(), RunesArt(), MemoryArt(), GatesArt(), PressureArt(), SafeArt(), SliderPanelArt(), PortalMeterArt(), RiddleArt(), ArcadeArt(), PasswordArt(), AnswerArt(), JigsawArt(), BattleArt(), WayglassArt()})
        for (const ArtEntry& e : table)
            ok &= WriteArt(out, e, debugMarks);
    ok &= out.Write("data/publisher1.png", EncodePng(PublisherPicture().View()));
    ok &= MakeManifest(out);
    return ok;
}

} // namespace content
