// Writes the seed inputs of every fuzz target into <folder>/<target>/: a few
// valid files of each format, made with the project's own writers or the
// format libraries, and a few edge cases. The same bytes on every run, so
// regenerating (tools/fuzz.sh --seeds) changes nothing that was not meant to.

#include "../../tools/common/ogg_encode.h"
#include "../support/xe_bytes.h"
#include "gamedata/levelsave/xe_level_save.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_stage.h"
#include "gamedata/xe_xml_data.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "platform/settings_store.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_pak.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

using xetest::U16;
using xetest::U32;
using xetest::U32BE;

// The output root, set by main before any generator runs; every Put path is built on it.
std::string gRoot;

// Writes one seed as <root>/<target>/seed-<name>, replacing any earlier file of that name.
// create_directories without an error code throws when the folder cannot be made. A failed write
// ends the whole run with status 1.
void Put(const std::string& target, const std::string& name, const std::string& bytes)
{
    const std::string folder = gRoot + "/" + target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/seed-" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "cannot write %s/seed-%s\n", folder.c_str(), name.c_str());
        std::exit(1);
    }
}

// A small picture with some colour and alpha in it.
uint32_t Pixel(int x, int y)
{
    // Packs four bytes from x and y so that neighbouring pixels differ in every byte. For example,
    // Pixel(1, 1) has 48 in the top byte, 40 and 50 in the next two, and 0 in the lowest, since 1
    // ^ 1 is 0.
    return (uint32_t((x * 37 + y * 11) & 0xFF) << 24) | (uint32_t(x * 40 & 0xFF) << 16) |
           (uint32_t(y * 50 & 0xFF) << 8) | uint32_t((x ^ y) * 20 & 0xFF);
}

// ---------------------------------------------------------------------------
// Archives

void Archives()
{
    // Any archive the writer refuses stops the run, so a failed build never becomes an empty seed.
    auto build = [](const std::vector<PakEntry>& entries)
    {
        std::string bytes, error;
        if (!BuildPakArchive(entries, bytes, error))
        {
            std::fprintf(stderr, "archive: %s\n", error.c_str());
            std::exit(1);
        }
        return bytes;
    };
    // The entries mix a backslash path, a mixed-case extension, a forward-slash path and an entry
    // with no data, which gives the reader each name form and an empty record.
    PakEntry text;
    text.mName = "properties\\default.xml";
    text.mFileTime = FileTimeFromUnix(1700000000);
    text.mData = "<Properties>\r\n<String id=\"A\">x</String>\r\n</Properties>\r\nlast line";
    PakEntry binary;
    binary.mName = "images\\Logo.PNG";
    // The explicit length keeps the zero bytes inside the literal; a plain C string would stop at
    // the first one.
    binary.mData = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    PakEntry empty;
    empty.mName = "sounds/empty.wav";
    Put("archive", "two-files", build({text, binary}));
    Put("archive", "empty-record", build({empty, text}));
    Put("archive", "no-records", build({}));
    // The terminating byte may be missing at the end of the file.
    std::string cut = build({empty});
    cut.pop_back();
    Put("archive", "no-terminator", cut);
}

// ---------------------------------------------------------------------------
// XML, properties, manifest, settings

std::string Utf16(const std::string& ascii, bool bigEndian)
{
    // Starts with the byte-order mark for the chosen order and widens each byte to two with a zero
    // high byte. That is a correct UTF-16 encoding only for ASCII input: "A" in little-endian
    // order becomes the mark followed by 41 00.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii)
    {
        if (bigEndian)
            out += '\0';
        out += c;
        if (!bigEndian)
            out += '\0';
    }
    return out;
}

void Xml()
{
    // One document covers the declaration, a comment, both quote styles, the five predefined
    // entities, a self-closing element, text over two lines and nesting.
    const std::string doc = "<?xml version=\"1.0\"?>\n"
                            "<!-- a comment -->\n"
                            "<Root a=\"1\" b='two' c=\"&lt;&amp;&gt;&quot;&apos;\">\n"
                            "  <Empty/>\n"
                            "  <Text>some &amp; text\n on two lines</Text>\n"
                            "  <Nested><Inner x=\"y\"/></Nested>\n"
                            "</Root>\n";
    Put("xml", "plain", doc);
    // A UTF-8 byte-order mark, with multi-byte characters in both an attribute and the text.
    Put("xml", "utf8-bom", "\xEF\xBB\xBF<A t=\"\xC3\xA9\xE2\x82\xAC\">caf\xC3\xA9</A>");
    // UTF-16 in both byte orders, each led by its byte-order mark.
    Put("xml", "utf16le", Utf16("<A t=\"x\">text</A>", false));
    Put("xml", "utf16be", Utf16("<A><B/></A>", true));
    // Closing tags come in the wrong order, to drive the reader's failure path.
    Put("xml", "mismatched", "<A><B></A></B>");
    // A lone high byte that is not valid UTF-8, followed by a CRLF line ending.
    Put("xml", "latin1", "<A v=\"\xE9\">\xE9t\xE9</A>\r\n");
}

void Properties()
{
    // One entry of each element type, including a Boolean written as 0 and negative numbers.
    Put("properties", "all-types",
        "<Properties>\n"
        "  <String id=\"TITLE\">Morvessa &amp; co</String>\n"
        "  <Boolean id=\"FULL\">true</Boolean>\n"
        "  <Boolean id=\"QUIET\">0</Boolean>\n"
        "  <Integer id=\"COUNT\">-42</Integer>\n"
        "  <Double id=\"RATE\">-1.25</Double>\n"
        "  <StringArray id=\"NAMES\"><String>a</String><String>b</String></StringArray>\n"
        "</Properties>\n");
    // Digits followed by a letter, so the integer parse must reject trailing text.
    Put("properties", "bad-integer", "<Properties><Integer id=\"N\">12x</Integer></Properties>");
    Put("properties", "utf8",
        "<Properties><String id=\"E\">\xC3\xA9t\xC3\xA9</String></Properties>");
}

void Manifest()
{
    // Covers the image options (grids, animation kinds, frame maps, alpha sources and flags),
    // defaults that change the id prefix and path between groups, a sound with volume and pan, and
    // system, tagged and image-strip fonts.
    Put("manifest", "all-entries",
        "<ResourceManifest>\n"
        "<Resources id=\"Init\">\n"
        "  <SetDefaults path=\"\" idprefix=\"IMAGE_\"/>\n"
        "  <Image id=\"IMG\" path=\"img\"/>\n"
        "  <Image id=\"CELLS\" path=\"grid.png\" rows=\"3\" cols=\"4\" anim=\"loop\" "
        "framedelay=\"5\" begindelay=\"2\" enddelay=\"3\" framemap=\"0 2 1\"/>\n"
        "  <Image id=\"ALPHA\" path=\"img\" alphaimage=\"grid\" alphacolor=\"FF8000\"/>\n"
        "  <Image id=\"AGRID\" path=\"grid\" alphagrid=\"grid\" rows=\"2\" cols=\"2\" "
        "anim=\"pingpong\" perframedelay=\"1,2,3,4\"/>\n"
        "  <Image id=\"PROG\" path=\"!program\"/>\n"
        "  <Image id=\"FLAGS\" path=\"img\" nobits=\"1\" ddsurface=\"1\" dopal=\"1\" "
        "minsubdivide=\"1\" variant=\"x\"/>\n"
        "</Resources>\n"
        "<Resources id=\"Sounds\">\n"
        "  <SetDefaults path=\"sounds/\" idprefix=\"SOUND_\"/>\n"
        "  <Sound id=\"CLICK\" path=\"click\" volume=\"0.5\" pan=\"-100\"/>\n"
        "</Resources>\n"
        "<Resources id=\"Fonts\">\n"
        "  <Font id=\"SYS\" path=\"!sys:Sans\" size=\"12\" bold=\"1\" italic=\"1\" "
        "underline=\"1\" shadow=\"1\"/>\n"
        "  <Font id=\"BODY\" path=\"fonts/body.txt\" tags=\"Bold, Shadow\"/>\n"
        "  <Font id=\"STRIP\" path=\"widths.txt\" image=\"img\"/>\n"
        "</Resources>\n"
        "</ResourceManifest>\n");
    // Names an image file that does not exist next to the manifest.
    Put("manifest", "missing-file",
        "<ResourceManifest><Resources id=\"G\"><Image id=\"X\" path=\"nothing\"/></Resources>"
        "</ResourceManifest>");
    // Valid XML, but under a different root element.
    Put("manifest", "wrong-root", "<Manifest><Resources id=\"G\"/></Manifest>");
}

void Settings()
{
    // The folder name carries the process id so that two runs at once never share a settings file.
    // The folder is removed again once the bytes are copied.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("xefuzz-seeds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "settings.xml").string();
    {
        // The store lives in its own block, so it is destroyed before the file is read back.
        // Anything it writes on closing is therefore already in the file.
        platform::SettingsStore store(path);
        platform::SettingsKey key;
        store.CreateKey("SOFTWARE\\Xenthora\\MorvessaTn", key);
        const uint32_t volume = 80;
        store.SetValue(key, "Volume", platform::REG_DWORD, &volume, sizeof volume);
        // The length 4 counts the terminating zero of the three-letter text.
        store.SetValue(key, "Player", platform::REG_SZ, "Ada", 4);
        const uint8_t blob[] = {0, 1, 0xFE, 0xFF, '&', '#'};
        store.SetValue(key, "Blob", platform::REG_BINARY, blob, sizeof blob);
        // Seven characters plus the terminating zero make 8. The tab and the character-reference
        // lookalike test escaping on the way out.
        store.SetValue(key, "Odd text", platform::REG_SZ, "a\tb&#1;", 8);
        store.CloseKey(key);
        // The same root is written with forward slashes, and a deeper path has a space in its last
        // part.
        store.CreateKey("SOFTWARE/Xenthora/MorvessaTn/Saves/Slot 1", key);
        store.SetValue(key, "Level", platform::REG_DWORD, &volume, sizeof volume);
        store.CloseKey(key);
    }
    std::ifstream in(path, std::ios::binary);
    // The seed is the store's own output, so it is what the settings reader meets in a real run.
    Put("settings", "written", std::string(std::istreambuf_iterator<char>(in), {}));
    std::filesystem::remove_all(dir);
    // Hand-made entries: a DWORD value at the 32-bit maximum, a hex value with a non-hex digit, an
    // unknown element and a key name containing a slash.
    Put("settings", "skipped-entries",
        "<?xml version=\"1.0\"?>\n<Settings>\n<Key name=\"A\">\n"
        "<Value name=\"d\" type=\"4\" value=\"4294967295\"/>\n"
        "<Value name=\"h\" type=\"3\" hex=\"0g\"/>\n<Other/>\n<Key name=\"a/b\"/>\n"
        "</Key>\n</Settings>\n");
    Put("settings", "not-settings", "<Registry/>");
}

// ---------------------------------------------------------------------------
// Descriptors

void Descriptors()
{
    // Exercises comment lines, doubled quotes inside single quotes, signed and exponent numbers,
    // and nested lists that refer to a defined name. It also has a double-quoted string with an
    // escaped quote, commas, a quoted semicolon, and a redefinition followed by a last statement
    // with no semicolon.
    Put("descriptor", "values",
        "# a comment line\n"
        "Define Name 'text with ''quotes''';\n"
        "Define Numbers (1 -2 +3 4.5 1e3);\n"
        "Define Nested ((1 2) (3 (4 5)) Numbers);\n"
        "Use Name Numbers Nested \"double \\\" quote\" (a, b) 'semi;colon';\n"
        "Define Name 'replaced'; Use Name\n");
    // An unterminated list and an unterminated quote.
    Put("descriptor", "errors", "Use (unterminated;\nUse 'open\n");
    // The statement after Stop must never be read.
    Put("descriptor", "stop", "Define A (1 2);\nStop A;\nNever reached;");

    // Chars has seven entries. They are matched by seven rectangle widths of 9, which sum to 63
    // (the width in the first rectangle), and by seven character widths.
    const std::string layer = "Define Chars ('A' 'B' 'C' 'V' 'W' ' ' 'a');\n"
                              "CreateHorzSpanRectList Rects (0 0 63 16) (9 9 9 9 9 9 9);\n"
                              "SetDefaultPointSize 12;\n"
                              "CreateLayer Main;\n"
                              "LayerSetImage Main 'sheet.png';\n"
                              "LayerSetImageMap Main Chars Rects;\n"
                              "LayerSetCharWidths Main Chars (9 9 9 9 9 5 8);\n"
                              "LayerSetAscent Main 12;\n"
                              "LayerSetHeight Main 16;\n";
    Put("font", "one-layer", layer);
    // Builds on the one-layer description, so every extra command refers to a layer that already
    // exists.
    Put("font", "every-command",
        layer + "SetCharMap ('a') ('A');\n"
                "LayerSetKerningPairs Main ('AV' 'VA') (-2 -1);\n"
                "LayerSetCharOffsets Main ('A' 'B') ((0 1) (1 0));\n"
                "LayerSetCharOrders Main ('A') (1);\n"
                "LayerSetBaseOrder Main 2;\n"
                "LayerSetSpacing Main 1;\n"
                "LayerSetOffset Main (1 1);\n"
                "LayerSetAscentPadding Main 1;\n"
                "LayerSetLineSpacingOffset Main 2;\n"
                "LayerSetColorMult Main (1 0.8 0.4 1);\n"
                "LayerSetColorAdd Main 16711680;\n"
                "LayerSetDrawMode Main 1;\n"
                "LayerSetPointSize Main 12;\n"
                "CreateLayerFrom Shadow Main;\n"
                "LayerRequireTags Shadow ('Bold');\n"
                "LayerExcludeTags Main ('Thin');\n"
                "LayerPointRange Shadow 8 30;\n"
                "LayerSetImage Shadow 'other.png';\n");
    // The image it names does not exist.
    Put("font", "missing-image", "CreateLayer M; LayerSetImage M 'missing.png';");
}

// ---------------------------------------------------------------------------
// Images

void WritePngWith(const std::string& name, int width, int height, int depth, int colorType,
                  bool interlaced, bool withTrns)
{
    // Writes a PNG of exactly the depth and colour type asked for, which the project's own writer
    // cannot choose. The output is appended to a string through the write callback, and the flush
    // callback does nothing.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n)
        { static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n); },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Four palette entries: enough for any 2-bit index and for the i % 4 bytes used at depth 8.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 4);
    }
    if (withTrns)
    {
        // For a palette, the alpha values apply to the first two entries. For grey, a single
        // transparent colour key of all zeros is used.
        png_byte alpha[2] = {0, 128};
        png_color_16 grey = {};
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, alpha, 2, nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    // Samples per pixel; palette and grey both fall through to 1.
    const int channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
    // Rows round up to whole bytes. Nine 1-bit grey pixels need 2 bytes, eleven 2-bit palette
    // pixels need 3, and three 16-bit RGB pixels need 18.
    const size_t rowBytes = (size_t(width) * channels * depth + 7) / 8;
    std::vector<png_byte> rows(rowBytes * size_t(height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = png_byte(colorType == PNG_COLOR_TYPE_PALETTE && depth == 8 ? i % 4 : i * 29);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y)
        pointers.push_back(&rows[size_t(y) * rowBytes]);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    Put("png", name, out);
}

// Holds the error manager that jpeg_std_error fills with the library's standard handlers.
struct JpegErrorJump
{
    jpeg_error_mgr mPub;
    jmp_buf mJump;
};

void WriteJpegWith(const std::string& name, int width, int height, bool grey, bool progressive,
                   int restartRows)
{
    jpeg_compress_struct cinfo;
    JpegErrorJump err;
    cinfo.err = jpeg_std_error(&err.mPub);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The library allocates the output buffer and sets data and size when compression finishes.
    // The buffer is released with std::free after its bytes are copied.
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Quality 60, with baseline-compatible tables forced.
    jpeg_set_quality(&cinfo, 60, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    // A nonzero value asks for restart markers every that many MCU rows; 0 leaves them out.
    cinfo.restart_in_rows = restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(cinfo.input_components));
    // Each row is generated just before it is written, varying with both the column and the
    // scanline number.
    while (cinfo.next_scanline < cinfo.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE((i * 13 + cinfo.next_scanline * 7) & 0xFF);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Put("jpeg", name, std::string(reinterpret_cast<char*>(data), size));
    std::free(data);
}

// Builds an uncompressed true-colour TGA by hand: an 18-byte header, then the optional id text,
// the colour map and the 32-bit pixels. A nonzero colorMapEntries adds a 24-bit map that the
// reader has to skip; 3 entries take 9 bytes.
std::string Tga(int width, int height, const std::string& id, int colorMapEntries)
{
    std::string s;
    s += char(id.size());
    s += char(colorMapEntries ? 1 : 0);
    s += char(2);
    s += U16(0);
    s += U16(uint32_t(colorMapEntries));
    s += char(colorMapEntries ? 24 : 0);
    s += U16(0);
    s += U16(0);
    s += U16(uint32_t(width));
    s += U16(uint32_t(height));
    s += char(32);
    s += char(0x28);
    s += id;
    // Each map entry is three bytes, matching the 24-bit entry size written in the header.
    s += std::string(size_t(colorMapEntries) * 3, '\x55');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s += U32(Pixel(x, y));
    return s;
}

// LZW data that never grows the code size: a clear code before the table
// would need a wider code, so every pixel is a literal.
std::string GifData(int minCodeSize, const std::vector<uint8_t>& pixels)
{
    // clear is the clear code and clear + 1 is the end code. Every code is written at minCodeSize
    // + 1 bits, packed from the low bit up.
    const int clear = 1 << minCodeSize;
    const int codeSize = minCodeSize + 1;
    std::string bytes;
    uint32_t buffer = 0;
    int bits = 0;
    auto emit = [&](int code)
    {
        buffer |= uint32_t(code) << bits;
        bits += codeSize;
        while (bits >= 8)
        {
            bytes += char(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    };
    int run = 0;
    for (uint8_t p : pixels)
    {
        if (run == 0)
            emit(clear);
        emit(p);
        // Counts literals since the last clear. At minCodeSize 2 the clear code is 4 and run wraps
        // at 2, so a clear precedes every second pixel. At 8, a clear comes every 254 pixels.
        run = (run + 1) % (clear - 2);
    }
    // The end code, then any leftover bits padded out to a byte.
    emit(clear + 1);
    if (bits > 0)
        bytes += char(buffer & 0xFF);
    // After the minimum code size byte, the data is split into sub-blocks of at most 255 bytes,
    // each led by its length. An empty block ends the data.
    std::string out(1, char(minCodeSize));
    for (size_t at = 0; at < bytes.size(); at += 255)
    {
        const size_t n = std::min<size_t>(255, bytes.size() - at);
        out += char(n);
        out += bytes.substr(at, n);
    }
    out += '\0';
    return out;
}

std::string Gif(int width, int height, int paletteBits, bool interlaced, bool localPalette,
                int transparent)
{
    // The 89a signature is used only when the extension blocks below are written.
    std::string s = transparent >= 0 ? "GIF89a" : "GIF87a";
    s += U16(uint32_t(width));
    s += U16(uint32_t(height));
    const int entries = 1 << paletteBits;
    // With a global palette, the packed byte sets the table flag and stores paletteBits - 1 as the
    // size. With a local palette, the flag stays clear here and is set in the image descriptor
    // instead.
    s += char(localPalette ? 0 : 0x80 | (paletteBits - 1));
    s += '\0';
    s += '\0';
    auto palette = [&]
    {
        for (int i = 0; i < entries; ++i)
        {
            // A ramp across the entries. entries is at least 2 here, so dividing by entries - 1 is
            // defined; i * 40 wraps past 255.
            s += char(i * 255 / (entries - 1));
            s += char(255 - i * 255 / (entries - 1));
            s += char(i * 40);
        }
    };
    if (!localPalette)
        palette();
    // A graphic control block naming the transparent index, followed by a comment extension.
    if (transparent >= 0)
    {
        s += "\x21\xF9\x04\x01";
        s += U16(10);
        s += char(transparent);
        s += '\0';
        s += "\x21\xFE\x05hello";
        s += '\0';
    }
    s += ',';
    s += U16(0);
    s += U16(0);
    s += U16(uint32_t(width));
    s += U16(uint32_t(height));
    s += char((localPalette ? 0x80 | (paletteBits - 1) : 0) | (interlaced ? 0x40 : 0));
    if (localPalette)
        palette();
    std::vector<uint8_t> pixels;
    // The indices (i * 7 + i / width) % entries always stay inside the palette.
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(uint8_t((i * 7 + i / width) % entries));
    // GIF needs a minimum code size of at least 2, so 1-bit palettes still use 2.
    s += GifData(std::max(2, paletteBits), pixels);
    s += ';';
    return s;
}

void Images()
{
    // A 7 by 5 image written through the project's own PNG and JPEG writers, so those seeds match
    // what the game itself produces.
    ImageLib::Image image;
    image.Allocate(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            image.mBits[y * 7 + x] = Pixel(x, y);
    const std::string dir = std::filesystem::temp_directory_path().string() + "/xefuzz-seed-" +
                            std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    // A failed write ends the run; otherwise the file just written is read back as the seed.
    auto written = [&](const std::string& name, bool ok)
    {
        if (!ok)
            std::exit(1);
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Put("png", "rgba", written("a.png", ImageLib::WritePng(dir + "/a.png", &image)));
    Put("jpeg", "rgb", written("a.jpg", ImageLib::WriteJpeg(dir + "/a.jpg", &image)));
    std::filesystem::remove_all(dir);

    // Depths, colour types, interlacing and transparency that the fixed-format writer does not
    // reach.
    WritePngWith("grey1", 9, 3, 1, PNG_COLOR_TYPE_GRAY, false, false);
    WritePngWith("palette-trns", 5, 4, 8, PNG_COLOR_TYPE_PALETTE, false, true);
    WritePngWith("palette2-interlaced", 11, 9, 2, PNG_COLOR_TYPE_PALETTE, true, false);
    WritePngWith("rgb16", 3, 3, 16, PNG_COLOR_TYPE_RGB, false, false);
    WritePngWith("grey-alpha-interlaced", 6, 6, 8, PNG_COLOR_TYPE_GRAY_ALPHA, true, false);
    WritePngWith("grey-trns", 4, 2, 8, PNG_COLOR_TYPE_GRAY, false, true);

    // Grey, progressive, and a restart marker on every row, with sizes that are not multiples of
    // 8.
    WriteJpegWith("grey", 16, 8, true, false, 0);
    WriteJpegWith("progressive", 24, 16, false, true, 0);
    WriteJpegWith("restarts", 17, 33, false, false, 1);

    Put("tga", "plain", Tga(3, 2, "", 0));
    // An id text and an unused colour map that the reader must skip.
    Put("tga", "id-and-colour-map", Tga(2, 2, "made by seeds", 3));
    Put("tga", "one-pixel", Tga(1, 1, "", 0));

    // Palettes of 4, 16 and 256 entries: one global, one interlaced with a local table, and one
    // 89a with a transparent index.
    Put("gif", "global-palette", Gif(5, 4, 2, false, false, -1));
    Put("gif", "interlaced-local", Gif(6, 11, 4, true, true, -1));
    Put("gif", "transparent-256", Gif(20, 3, 8, false, false, 3));
}

// ---------------------------------------------------------------------------
// Sounds

std::string Riff(const std::string& chunks)
{
    // The RIFF size counts the WAVE tag as well as the chunks, hence the extra 4.
    std::string s = "RIFF";
    s += U32(uint32_t(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

// A four-character id, the little-endian body size, then the body with no padding; callers add any
// pad byte themselves.
std::string Chunk(const char* id, const std::string& body)
{
    std::string s = id;
    s += U32(uint32_t(body.size()));
    return s + body;
}

// PCM format tag 1. The byte rate and block alignment follow from the other fields: 2 channels at
// 22050 Hz and 16 bits give 88200 bytes a second and 4 bytes a frame.
std::string Fmt(int channels, int rate, int bits)
{
    std::string s;
    s += U16(1);
    s += U16(uint32_t(channels));
    s += U32(uint32_t(rate));
    s += U32(uint32_t(rate * channels * bits / 8));
    s += U16(uint32_t(channels * bits / 8));
    s += U16(uint32_t(bits));
    return s;
}

// A sine scaled to plus or minus 100, stored as the low byte of each rounded value.
std::string Samples(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char(int(std::lround(std::sin(double(i) * 0.3) * 100)) & 0xFF);
    return s;
}

// The header is six big-endian words (24 bytes) plus a 4-byte annotation, which is why the data
// offset is 28. The rate is fixed at 8000.
std::string Au(uint32_t encoding, uint32_t channels, uint32_t size, const std::string& data)
{
    std::string s = ".snd";
    s += U32BE(28);
    s += U32BE(size);
    s += U32BE(encoding);
    s += U32BE(8000);
    s += U32BE(channels);
    s += "abcd"; // the annotation
    return s + data;
}

void Sounds()
{
    Put("wav", "stereo16", Riff(Chunk("fmt ", Fmt(2, 22050, 16)) + Chunk("data", Samples(64))));
    // An odd chunk with a pad byte before the next.
    Put("wav", "mono8-padded",
        Riff(Chunk("fmt ", Fmt(1, 11025, 8)) + Chunk("LIST", "abc") + std::string(1, '\0') +
             Chunk("data", Samples(30))));
    // The body of a dep chunk: a 16-bit name length, the name, then two zero words.
    std::string dep;
    dep += U16(5);
    dep += "x.ogg";
    dep += U32(0);
    dep += U32(0);
    // Unfamiliar chunks come ahead of fmt, in the cache-style layout.
    Put("wav", "cache-style",
        Riff(Chunk("dep ", dep) + Chunk("xor ", "\x5A") + Chunk("fmt ", Fmt(1, 44100, 16)) +
             Chunk("data", Samples(40))));
    // A data chunk with no fmt chunk.
    Put("wav", "data-first", Riff(Chunk("data", Samples(16))));

    Put("au", "mulaw-mono", Au(1, 1, 48, Samples(48)));
    Put("au", "linear8-stereo", Au(2, 2, 32, Samples(32)));
    // The all-ones size marks the data size as unknown, so the reader must take whatever remains
    // of the file.
    Put("au", "unknown-size", Au(1, 1, 0xFFFFFFFFu, Samples(21)));

    // Each channel gets a different frequency.
    auto tone = [](int c, int i) { return float(std::sin(double(i) * (0.05 + 0.02 * c)) * 0.5); };
    Put("ogg", "mono", xetool::EncodeOggVorbis(1, 1500, 22050, 0.0f, 7, tone));
    Put("ogg", "stereo", xetool::EncodeOggVorbis(2, 800, 44100, -0.1f, 9, tone));
}

// ---------------------------------------------------------------------------
// Cursors

std::string CursorDirectory(const std::vector<std::pair<int, std::string>>& pictures)
{
    // A cursor directory: reserved 0, type 2 and the picture count, then one 16-byte entry per
    // picture, then the pictures in order.
    std::string s;
    s += U16(0);
    s += U16(2);
    s += U16(uint32_t(pictures.size()));
    // The first picture starts right after the directory; with three pictures that is 6 + 48 = 54.
    // Each later offset advances by the previous picture's size.
    uint32_t offset = uint32_t(6 + 16 * pictures.size());
    for (const auto& [side, bytes] : pictures)
    {
        // Width and height are single bytes, so 256 is written as 0.
        s += char(side == 256 ? 0 : side);
        s += char(side == 256 ? 0 : side);
        s += '\0';
        s += '\0';
        // The hot spot sits at a third and a quarter of the side: 10 and 8 for a side of 32.
        s += U16(uint32_t(side / 3)); // hot spot
        s += U16(uint32_t(side / 4));
        s += U32(uint32_t(bytes.size()));
        s += U32(offset);
        offset += uint32_t(bytes.size());
    }
    for (const auto& picture : pictures)
        s += picture.second;
    return s;
}

std::string Bitmap(int side, int bpp, uint32_t colorsUsed, bool withMask)
{
    std::string s;
    s += U32(40);
    s += U32(uint32_t(side));
    // The height is twice the side, as in icon and cursor bitmaps that stack the colour image and
    // its mask.
    s += U32(uint32_t(side * 2));
    s += U16(1);
    s += U16(uint32_t(bpp));
    s += U32(0);
    s += U32(0);
    s += U32(0);
    s += U32(0);
    s += U32(colorsUsed);
    s += U32(0);
    if (bpp <= 8)
    {
        // A colour count of 0 means the full table for the depth: 16 entries at 4 bits, 2 at 1
        // bit.
        const uint32_t entries = colorsUsed ? colorsUsed : 1u << bpp;
        for (uint32_t i = 0; i < entries; ++i)
            s += U32(i * 0x203040u);
    }
    // Rows pad to a multiple of 4 bytes. Sixteen pixels at 4 bits take 8 bytes; 48 pixels at 24
    // bits take 144.
    const size_t colorStride = (size_t(side) * size_t(bpp) + 31) / 32 * 4;
    for (size_t i = 0; i < colorStride * size_t(side); ++i)
        s += char((i * 31 + i / colorStride) & 0xFF);
    if (withMask)
    {
        // The mask is 1 bit per pixel with the same padding, so 32 pixels take 4 bytes a row.
        const size_t maskStride = (size_t(side) + 31) / 32 * 4;
        for (size_t i = 0; i < maskStride * size_t(side); ++i)
            s += char(i % 3 == 0 ? 0xF0 : 0x0F);
    }
    return s;
}

// A PNG made with the project's writer, stored in the directory where a bitmap would go. The
// temporary file's name carries the process id, and the file is removed after reading.
std::string CursorPng(int side)
{
    ImageLib::Image image;
    image.Allocate(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.mBits[y * side + x] = Pixel(x, y);
    const std::string path = std::filesystem::temp_directory_path().string() +
                             "/xefuzz-seed-cursor-" + std::to_string(::getpid()) + ".png";
    if (!ImageLib::WritePng(path, &image))
        std::exit(1);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(path);
    return bytes;
}

void Cursors()
{
    Put("cursor", "mono32", CursorDirectory({{32, Bitmap(32, 1, 0, true)}}));
    Put("cursor", "pick-of-three",
        CursorDirectory({{16, Bitmap(16, 4, 0, true)},
                         {32, Bitmap(32, 8, 5, true)},
                         {48, Bitmap(48, 24, 0, true)}}));
    Put("cursor", "alpha32-no-mask", CursorDirectory({{16, Bitmap(16, 32, 0, false)}}));
    Put("cursor", "png", CursorDirectory({{8, CursorPng(8)}}));
}


// ---------------------------------------------------------------------------
// The game layers' files: the game's own from game/, the files the game
// writes (profile, configuration, level save) as its writers write them, and
// a few edge cases by hand.

std::string GameFile(const std::string& relative)
{
    // Reads one of the game's own data files under XE_GAME_DIR.
    const std::string path = std::string(XE_GAME_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened sets failbit without eofbit, so it ends the run. A file read to
    // its end passes.
    if (!in.good() && !in.eof())
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return bytes;
}

std::string ScratchFile(const std::string& name)
{
    // Every scratch file lands in the same per-process folder. That lets PlayerFiles remove them
    // all at the end by deleting the save file's parent.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("xe_make_corpus_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

std::string ReadAll(const std::string& path)
{
    // Unlike GameFile, a file that cannot be read simply gives an empty text.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scene object with a picture, a hot spot and custom data.
std::string StageObject(const std::string& tag, int id, const std::string& name)
{
    // Builds one value-changer element, named by its tag, with mode, value, acceleration and
    // overshoot children.
    const auto changer = [](const char* n, const char* v)
    {
        return std::string("<") + n + "><mAncMode Value=\"0\"/><mAncVal Value=\"" + v +
               "\"/><mAncAccel Value=\"0\"/><mAncOverShoot Value=\"0\"/></" + n + ">";
    };
    // The name also becomes the small image id with an IMG_ prefix. The custom string value holds
    // an escaped ampersand.
    return "<" + tag + "><mId Value=\"" + std::to_string(id) +
           "\"/><mZ Value=\"1\"/><mCurImg Value=\"0\"/><mUpdateCount Value=\"0\"/><mMover>"
           "<mAmMode Value=\"0\"/><mAmPos X=\"10\" Y=\"20.5\"/><mAmAccel X=\"0\" Y=\"0\"/>"
           "<mAmOverShoot Value=\"0\"/></mMover><mName Value=\"" + name +
           "\"/><mSmallImage Value=\"IMG_" + name + "\"/>" + changer("mSize", "1") +
           changer("mAngle", "0") + changer("mAlpha", "255") +
           "<mScrHspots0><mActive Value=\"1\"/><mPoly><Point0 X=\"0\" Y=\"0\"/>"
           "<Point1 X=\"10\" Y=\"0\"/><Point2 X=\"10\" Y=\"10\"/></mPoly></mScrHspots0>"
           "<mCsData><Ints><Count Value=\"3\"/></Ints><Strings><Who Value=\"a&amp;b\"/>"
           "</Strings></mCsData></" + tag + ">";
}

std::string SmallStage()
{
    // One stage holding an object in its first location, a visited second location with no
    // objects, and a database object.
    return "<StageFile><GameStage><mName Value=\"S\"/><mUniqueId Value=\"9\"/>"
           "<mLastStage Value=\"0\"/><mStartLevel Value=\"1\"/><mImageGrp Value=\"Stage0\"/>"
           "<Location0><mName Value=\"L0\"/>" + StageObject("MorvessaObject0", 1, "door") +
           "</Location0><Location1><mName Value=\"L1\"/><mVisited Value=\"1\"/></Location1>" +
           StageObject("DbObject0", 2, "inv_key") + "</GameStage></StageFile>";
}

void Stages()
{
    Put("stage", "game-stage01", GameFile("data/Stage01.xml"));
    Put("stage", "small", SmallStage());
    // The same stage with an XML declaration ahead of the root.
    Put("stage", "declaration-first", "<?xml version=\"1.0\"?>\n" + SmallStage());
}

void ContentFiles()
{
    Put("dialogs", "game", GameFile("data/misc/dialogs.xml"));
    // An empty dialog, a colour value above 255, action indices with a gap, a repeated option
    // element, and an unknown element with the same id.
    Put("dialogs", "colour-and-gaps",
        "<DialogData><Dialog/><Dialog id=\"A\"><DialogText Value=\"x\" Red=\"300\"/>"
        "<Option1 Value=\"a\" OnClickAction0=\"Exit\" OnClickArg0=\"\" OnClickAction2=\"X\" "
        "OnClickArg2=\"y\"/><Option1 Value=\"b\" OnClickAction1=\"Late\" OnClickArg1=\"z\"/>"
        "</Dialog><Other id=\"A\"><OptionX/></Other></DialogData>");
    Put("book", "game-tide", GameFile("data/books/TideAlmanacBook.xml"));
    Put("book", "game-plaque", GameFile("data/books/GalleryPlaqueBook.xml"));
    Put("book", "no-name", "<ResourceManifest><Resources><Text Value=\"x\"/></Resources>"
                           "</ResourceManifest>");
    Put("credits", "game", GameFile("data/misc/credits.xml"));
    // Credit offsets that are negative or too large for 32 bits, a credit with no type, and one
    // outside Resources.
    Put("credits", "kinds",
        "<ResourceManifest><Resources><SetDefaults/><CreditImg Value=\"I\" OffY=\"-5\"/>"
        "<Credit Type=\"Header\" Value=\"H\" OffY=\"99999999999\"/></Resources><Other>"
        "<Credit Value=\"T\"/></Other></ResourceManifest>");
    for (const char* name : {"sequences", "riddles", "passwords", "circuits"})
        Put("puzzles", std::string("game-") + name, GameFile(std::string("data/puzzles/") + name + ".xml"));
    Put("puzzles", "game-jigsaw", GameFile("data/puzzles/jigsaw/jigsaw_pcs_00.xml"));
    Put("puzzles", "game-slider", GameFile("data/puzzles/slider/slider_puzzle_00.xml"));
    // The smallest maze the arcade takes, every cell walled in.
    std::string maze = "<PuzzleArcadeData><PUZZLEWALLS rows=\"13\" cols=\"18\">";
    // Thirteen rows by eighteen columns make 234 cells, each with the same walls.
    for (int i = 0; i < 13 * 18; ++i)
        maze += "<Cell><Up Value=\"1\"/><Right Value=\"0\"/><Down Value=\"1\"/><Left Value=\"1\"/></Cell>";
    Put("puzzles", "arcade-smallest", maze + "</PUZZLEWALLS></PuzzleArcadeData>");
    // A matrix size whose second number is 1000, a row far shorter than that, and an empty extra
    // row.
    Put("puzzles", "counts-at-the-limit",
        "<PasswordPuzzleData><PasswordPuzzle><MatrixSize Value=\"1 1000\"/><Row0 Value=\"ab\"/>"
        "<ExtraRow Value=\"\"/></PasswordPuzzle></PasswordPuzzleData>");
}

void Lists()
{
    Put("scripts", "game", GameFile("data/misc/scripts.xml"));
    // An id prefix from SetDefaults, a script file that does not exist, and a list entry that
    // names the list itself.
    Put("scripts", "files",
        "<ResourceManifest><Resources><SetDefaults idprefix=\"0\" path=\"scripts\"/>"
        "<Script id=\"1_BOOT\" Path=\"boot.lua\"/><Script id=\"2\" Path=\"missing.lua\"/>"
        "</Resources><More><Script id=\"SELF\" Path=\"scripts.xml\"/></More></ResourceManifest>");
    Put("strings", "game", GameFile("data/misc/strings.xml"));
    // Values with multi-byte UTF-8, one value cut off inside a multi-byte sequence, and the id A
    // defined again in a second group.
    Put("strings", "code-page",
        "<ResourceManifest><Resources><SetDefaults idprefix=\"P_\" path=\"ignored\"/>"
        "<String id=\"A\" Value=\"caf\xC3\xA9 \xE2\x82\xAC\"/><String id=\"B\" Value=\"\xC3\"/>"
        "</Resources><Resources><String id=\"A\" Value=\"again\"/></Resources></ResourceManifest>");
    // An emitter of the game's inside a list that names itself and E.xml.
    std::string emitter = GameFile("data/misc/emitters/MV_PSYS_CANDLE_FLAME.xml");
    // The game emitter must contain its first particle description; without one the seed cannot be
    // built and the run stops.
    const size_t open = emitter.find("<XeParticleInitInfo0");
    const size_t close = emitter.find("</XeParticleInitInfo0>");
    if (open == std::string::npos || close == std::string::npos)
    {
        std::fprintf(stderr, "the candle flame emitter has no description\n");
        std::exit(1);
    }
    // The length runs to the end of the closing tag, so the description is copied whole.
    const std::string description =
        emitter.substr(open, close + std::strlen("</XeParticleInitInfo0>") - open);
    // The list names E.xml in the emitter folder, and itself with an empty path. The copied
    // description follows the groups.
    Put("emitters", "list-and-emitter",
        "<ResourceManifest><Resources><SetDefaults path=\"data\\misc\\emitters\"/>"
        "<Emitter id=\"E\" Path=\"E.xml\"/></Resources><Resources><SetDefaults path=\"\"/>"
        "<Emitter id=\"SELF\" Path=\"emitters.xml\"/></Resources>" +
            description + "</ResourceManifest>");
    Put("emitters", "game-emitter", emitter);
}

void Movies()
{
    Put("video", "game-stage1", GameFile("movies/stage1.ogv"));
    struct Clip
    {
        const char* name;
        int format, channels, frames, width, height;
    };
    // Each Theora pixel format appears once. Zero channels makes a clip with no sound; zero frames
    // makes one with sound only.
    const Clip clips[] = {
        {"420-mono", TH_PF_420, 1, 3, 32, 16},
        {"422-stereo", TH_PF_422, 2, 2, 16, 16},
        {"444-silent", TH_PF_444, 0, 2, 20, 12},
        {"sound-only", TH_PF_420, 1, 0, 16, 16},
    };
    for (const Clip& c : clips)
    {
        xetool::OggMovieSpec s;
        s.mWidth = c.width;
        s.mHeight = c.height;
        s.mFrames = c.frames;
        s.mPixelFormat = c.format;
        // Plane values change with the frame, the plane and the position, so every frame differs.
        s.mPixel = [](int f, int plane, int x, int y) -> uint8_t
        { return uint8_t(16 + f * 40 + plane * 30 + x + y); };
        s.mChannels = c.channels;
        s.mRate = 8000;
        s.mAudioFrames = 800;
        s.mSample = [](int ch, int i) { return 0.4f * float(std::sin(i * 0.05 + ch)); };
        const std::string movie = xetool::EncodeOggMovie(s);
        // An empty result means the encoder failed; the run stops rather than write an empty seed.
        if (movie.empty())
        {
            std::fprintf(stderr, "cannot encode the %s clip\n", c.name);
            std::exit(1);
        }
        Put("video", c.name, movie);
    }
}

// Reports a fixed user name, so the written profile's file name is known when it is read back.
class NamedProfiles : public XeProfileManager
{
protected:
    std::string user_name() const override { return "Ash"; }
};

void PlayerFiles()
{
    // As the game writes a profile and its configuration.
    const std::string folder = std::filesystem::path(ScratchFile("profiles/x")).parent_path().string();
    // The profiles folder inside the scratch folder. ScratchFile creates only its parent, so this
    // folder is made here.
    std::filesystem::create_directories(folder);
    {
        // The manager lives in its own block, so it is destroyed before the profile file is read.
        NamedProfiles profiles;
        profiles.load_profiles(folder, "/");
        std::vector<TiXmlDocument*> docs;
        profiles.get_all_profiles(docs);
        AddAllProfileDefaults(docs);
        // One value is set after the defaults are added, so the written file holds both.
        SetProfileData(*profiles.get_current_profile(), "Hall_Done", "1");
        profiles.save_profiles(folder, "/");
    }
    Put("profile", "written", ReadAll(folder + "/Ash.xml"));
    // A byte-order mark, escaped characters, a save file path that climbs out of the folder, and a
    // current flag.
    Put("profile", "bom-and-escapes",
        "\xEF\xBB\xBF<XE_PLAYER_DATA><Name Value=\"A &amp; B &lt;\xC3\xA9\"/>"
        "<SaveName Value=\"Ash.xml\"/><SaveGameFile Value=\"../x.xml\"/>"
        "<IsCurrent Value=\"1\"/><CurrentStage Value=\"x\"/></XE_PLAYER_DATA>");
    // A profile without a Name element.
    Put("profile", "no-name", "<XE_PLAYER_DATA><SaveName Value=\"Ash.xml\"/></XE_PLAYER_DATA>");

    // The configuration is built and written through the XeXmlData helpers, then read back as the
    // seed.
    TiXmlDocument cfg;
    XeXmlData::ensure_child(&cfg, "XE_GAME_CONFIG");
    XeXmlData::set_int(cfg, "FirstRun", 1);
    XeXmlData::set_int(cfg, "LoadStage", 1);
    const std::string cfgPath = ScratchFile("cfg.xml");
    XeXmlData::write(cfg, cfgPath);
    Put("cfg", "written", ReadAll(cfgPath));
    Put("cfg", "declaration-first",
        "<?xml version=\"1.0\"?><XE_GAME_CONFIG><FirstRun Value=\"0\"/></XE_GAME_CONFIG>");

    // A level on the small stage with one carried object, as the level saves it.
    const std::string stagePath = ScratchFile("stage.xml");
    {
        // The small stage goes to a file first, because MvLoadStage reads by path.
        std::ofstream out(stagePath, std::ios::binary);
        out << SmallStage();
    }
    XeLevelPlayData level(nullptr);
    const std::unique_ptr<MvStage> stage = MvLoadStage(stagePath);
    // The level takes a copy of the stage in which each object becomes a game object tied to this
    // level.
    level.mStage = stage->Copy([&](const MorvessaObject& source) -> std::unique_ptr<MorvessaObject>
                               { return std::make_unique<MvGameObject>(source, nullptr, &level); });
    // One database object is carried as a level object; front() needs the loaded stage to have at
    // least one.
    level.mObjs.push_back(new MvGameObject(*stage->mDbObjects.front(), nullptr, &level));
    level.mPstate.mCurLevel = 1;
    const std::string savePath = ScratchFile("save.xml");
    WriteLevelPlayState(&level, savePath);
    const std::string save = ReadAll(savePath);
    Put("levelsave", "written", save);
    // The same without the indentation, so that the fuzzer's edits reach
    // further within its length limit.
    std::string compact;
    // Drops each newline together with the spaces after it, so "a\n  b" becomes "ab".
    for (size_t i = 0; i < save.size(); ++i)
    {
        if (save[i] == '\n')
            while (i + 1 < save.size() && save[i + 1] == ' ')
                ++i;
        else
            compact += save[i];
    }
    Put("levelsave", "compact", compact);
    std::error_code ec;
    // Removes the whole scratch folder, which holds the profiles, configuration, stage and save.
    std::filesystem::remove_all(std::filesystem::path(savePath).parent_path(), ec);
}

} // namespace

// Takes exactly one argument, the corpus folder; anything else gives a usage message and status 2.
// Each generator writes its own targets' subfolders, and one that cannot build or write a seed
// stops the run before the later ones.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];
    Archives();
    Xml();
    Properties();
    Manifest();
    Settings();
    Descriptors();
    Images();
    Sounds();
    Cursors();
    Stages();
    ContentFiles();
    Lists();
    Movies();
    PlayerFiles();
    return 0;
}
