// properties/resources.xml: the resource manifest, written from the tables
// of the images, cursors, particles, sounds and fonts, so that every file the
// generator makes is declared once, with its cel grid, in the group that
// loads it.

#include "art.h"
#include "content.h"
#include "sound_list.h"

#include <string>
#include <vector>

namespace content
{

namespace
{

// Groups in the order the game loads them: "Init" and "TitleScreen" at
// start, those queued for the loading thread (of the menu's day and night
// pictures only the half of the time of day), the stage loader's bar and the
// stages, and the stage map's pictures.
const char* const kGroups[] = {"Init", "TitleScreen", "Effects", "Fonts", "Interface", "Menu",
                               "MenuDay", "MenuNight", "SoundEffects", "Common", "LevelLoader",
                               "Stage0", "Stage1",
                               // Loaded by the stage map only.
                               "Map"};

// The fonts of game/fonts as the text page lists them; the ids the screens
// and the level look up stand on those faces until their own are made (the
// stage loader's hint line, the pause screen, the boxes and books, the
// options panel's labels), and the stack count has its own strip of digits.
const char* const kFonts[] = {
    R"(<Font id="BODY" path="body.txt"/>)",
    R"(<Font id="TITLE" path="title.txt" tags="Shadow"/>)",
    R"(<Font id="TITLE_PLAIN" path="!ref:MV_FONT_TITLE" tags="NoOutline"/>)",
    R"(<Font id="LEGACY" path="legacy_widths.txt" image="fonts/legacy_strip.png"/>)",
    R"(<Font id="SYS" path="!sys:Tahoma" size="10"/>)",
    R"(<Font id="SYS_BOLD" path="!sys:Tahoma" size="12" bold="1" shadow="1"/>)",
    R"(<Font id="LINE_INFO_TEXT" path="!ref:MV_FONT_TITLE"/>)",
    R"(<Font id="DLG_HEADER" path="!ref:MV_FONT_TITLE"/>)",
    R"(<Font id="DLG_TXT" path="!ref:MV_FONT_BODY"/>)",
    R"(<Font id="DLG_BUTTON" path="!ref:MV_FONT_BODY"/>)",
    R"(<Font id="TEXT" path="!ref:MV_FONT_BODY"/>)",
    R"(<Font id="HELP_TEXT" path="!ref:MV_FONT_BODY"/>)",
    R"(<Font id="LEVEL_INFO_SMALL" path="!ref:MV_FONT_BODY"/>)",
    R"(<Font id="OPTIONS_TXT" path="!ref:MV_FONT_BODY"/>)",
    R"(<Font id="STACK" path="stack_widths.txt" image="fonts/stack_strip.png"/>)",
    R"(<Font id="PLAYER_NAME" path="!ref:MV_FONT_TITLE"/>)",
    R"(<Font id="CNB" path="!ref:MV_FONT_BODY"/>)",
    R"(<Font id="CNB1" path="!ref:MV_FONT_TITLE"/>)",
    // The single-stage number lock's wheels.
    R"(<Font id="NUM_LOCK1" path="!ref:MV_FONT_TITLE"/>)",
};

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Base(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "MV_IMG_" or "XE_IMG_": the prefix the block's SetDefaults gives.
std::string IdPrefix(const std::string& id)
{
    const size_t at = id.find("_IMG_");
    return at == std::string::npos ? std::string() : id.substr(0, at + 5);
}

void ImageLines(std::string& xml, const std::vector<ArtEntry>& art, const std::string& group)
{
    std::string folder, prefix;
    bool first = true;
    for (const ArtEntry& e : art)
    {
        if (e.mGroup != group)
            continue;
        const std::string f = Folder(e.mPath), p = IdPrefix(e.mId);
        if (first || f != folder || p != prefix)
            xml += "    <SetDefaults path=\"" + f + "\" idprefix=\"" + p + "\"/>\n";
        first = false;
        folder = f;
        prefix = p;
        xml += "    <Image id=\"" + e.mId.substr(p.size()) + "\" path=\"" + Base(e.mPath) + "\"";
        if (e.mFormat == ArtFormat::JpegWithMask)
            xml += " alphaimage=\"" + Base(e.mPath) + "_mask\"";
        if (e.mRows != 1)
            xml += " rows=\"" + std::to_string(e.mRows) + "\"";
        if (e.mCols != 1)
            xml += " cols=\"" + std::to_string(e.mCols) + "\"";
        if (!e.mAttributes.empty())
            xml += " " + e.mAttributes;
        xml += "/>\n";
    }
}

} // namespace

bool MakeManifest(Output& out)
{
    std::vector<ArtEntry> art = CursorArt();
    for (const std::vector<ArtEntry>& more : {ParticleArt(), ShellArt(), Stage0Art(), Stage1Art(),
                                              MenuArt(), CodeLockArt(), CircuitArt(), PagesArt(), StoryArt(),
                                              HydraulicArt(), VaultArt(), WindingArt(), RunesArt(), MemoryArt(), GatesArt(), PressureArt(), SafeArt(), SliderPanelArt(), PortalMeterArt(), RiddleArt(), ArcadeArt(), PasswordArt(), AnswerArt(), JigsawArt(), BattleArt(), WayglassArt()})
        art.insert(art.end(), more.begin(), more.end());

    std::string xml = "<?xml version=\"1.0\"?>\n"
                      "<!-- The demo game's resources by group. Made by xe-content: edit the\n"
                      "     tables in tools/content, not this file. -->\n"
                      "<ResourceManifest>\n";
    for (const char* group : kGroups)
    {
        xml += "  <Resources id=\"" + std::string(group) + "\">\n";
        ImageLines(xml, art, group);
        if (std::string(group) == "Fonts")
        {
            xml += "    <SetDefaults path=\"fonts\" idprefix=\"MV_FONT_\"/>\n";
            for (const char* font : kFonts)
                xml += "    " + std::string(font) + "\n";
            // The framework's default face, which the profiles dialog's list
            // names.
            xml += "    <SetDefaults path=\"fonts\" idprefix=\"XE_FNT_\"/>\n";
            xml += "    <Font id=\"DEFAULT\" path=\"!ref:MV_FONT_BODY\"/>\n";
        }
        if (std::string(group) == "SoundEffects")
        {
            xml += "    <SetDefaults path=\"sounds\" idprefix=\"MvSFX_\"/>\n";
            for (const SoundAsset& s : SoundAssets())
                if (std::string(s.mId).rfind("MvSFX_", 0) == 0)
                    xml += "    <Sound id=\"" + std::string(s.mId).substr(6) + "\" path=\"" +
                           s.mId + "\"/>\n";
            // Ids of another pattern stand whole.
            xml += "    <SetDefaults path=\"sounds\" idprefix=\"\"/>\n";
            for (const SoundAsset& s : SoundAssets())
                if (std::string(s.mId).rfind("MvSFX_", 0) != 0)
                    xml += "    <Sound id=\"" + std::string(s.mId) + "\" path=\"" + s.mId +
                           "\"/>\n";
        }
        xml += "  </Resources>\n";
    }
    xml += "</ResourceManifest>\n";
    return out.Write("properties/resources.xml", xml);
}

} // namespace content
