/*
 * Builds a font's layered glyph data, either from a descriptor file or from a legacy strip image
 * with a widths file. Load hands the file to the descriptor parser, which calls HandleCommand once
 * per command. HandleCommand looks the name up in a case-insensitive table, checks the argument
 * count and converts each argument by the kind the table gives into Args. RunParsedCommand then
 * changes the font or a layer found by its upper-cased name. Errors go to one process-wide
 * reporter, headed with the file name and, while a command is being read, its line and text; the
 * data is shared by a use count.
 */
#include "graphics/xe_font_data.h"

#include "app/core/xe_common.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace FrameworkX
{

namespace
{

// The message for any argument or list entry of the wrong kind.
const char kBadType[] = "Invalid Paramater Type";

// The default reporter: one message per line on stderr.
void ReportToStderr(const std::string& text)
{
    std::fputs((text + "\n").c_str(), stderr);
}

// Shared by every FontData. It is atomic so one thread can install a reporter while another loads
// it to report.
std::atomic<FontData::ErrorReporter> gErrorReporter{&ReportToStderr};

// Only a text of exactly one byte passes; "" or "AB" fails, and the caller counts that entry as
// invalid.
bool OneChar(const std::string& text, uint8_t* out)
{
    if (text.size() != 1)
        return false;
    *out = static_cast<uint8_t>(text[0]);
    return true;
}

// Whether a file name taken relative to a folder stays inside it: it is not
// absolute and no ".." climbs above the folder.
bool StaysInFolder(const std::string& name)
{
    // A leading slash or backslash makes the name rooted, not relative.
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    // A drive form such as "C:x" is refused as well.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    return !platform::ClimbsAboveStart(name);
}

// A colour channel given as a fraction of full intensity.
int ChannelFromFraction(double fraction)
{
    // Example: 0.5 gives 127.5, truncated to 127, and 1.2 gives 255. A negative fraction gives 0,
    // and so does NaN, because !(NaN > 0) is true.
    double value = fraction * 255.0;
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<int>(value);
}

// Reads the widths file the way a formatted C read would: numbers and
// characters separated by white space. A number that does not fit an int
// fails instead of wrapping.
class WidthsReader
{
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit WidthsReader(const std::string& text) : mText(text) {}

    bool ReadInt(int& out)
    {
        // Example: in "  -12 A", the blanks are skipped, then the sign is taken, then the digits
        // "12".
        SkipBlanks();
        size_t start = mPos;
        if (mPos < mText.size() && (mText[mPos] == '-' || mText[mPos] == '+'))
            ++mPos;
        size_t digits = mPos;
        while (mPos < mText.size() && std::isdigit(static_cast<unsigned char>(mText[mPos])))
            ++mPos;
        // A sign with no digits after it, or a non-digit, fails; the position stays past any sign.
        if (mPos == digits)
            return false;
        std::string number = mText.substr(start, mPos - start);
        // The plus is dropped, so ParseIntText sees only an optional minus and digits.
        if (number[0] == '+')
            number.erase(0, 1);
        return ParseIntText(number, out);
    }

    bool ReadChar(uint8_t& out)
    {
        SkipBlanks();
        if (mPos >= mText.size())
            return false;
        // Any non-blank byte counts as a character, a digit included.
        out = static_cast<uint8_t>(mText[mPos++]);
        return true;
    }

private:
    void SkipBlanks()
    {
        while (mPos < mText.size() && std::isspace(static_cast<unsigned char>(mText[mPos])))
            ++mPos;
    }

    const std::string& mText;
    size_t mPos = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Command table

struct FontData::CommandInfo
{
    // Chooses the branch in RunParsedCommand; several ids share one branch.
    enum Id
    {
        DEFINE,
        HORZ_SPAN_RECT_LIST,
        DEFAULT_POINT_SIZE,
        CHAR_MAP,
        CREATE_LAYER,
        CREATE_LAYER_FROM,
        REQUIRE_TAGS,
        EXCLUDE_TAGS,
        POINT_RANGE,
        SET_POINT_SIZE,
        SET_HEIGHT,
        SET_IMAGE,
        SET_DRAW_MODE,
        COLOR_MULT,
        COLOR_ADD,
        ASCENT,
        ASCENT_PADDING,
        LINE_SPACING_OFFSET,
        OFFSET,
        CHAR_WIDTHS,
        SPACING,
        IMAGE_MAP,
        CHAR_OFFSETS,
        KERNING_PAIRS,
        BASE_ORDER,
        CHAR_ORDERS,
    };
    // How each value after the command name is read.
    enum Arg
    {
        NAME,  // single, upper-cased
        INT,   // single, as written
        LAYER, // single naming a layer
        TEXTS, // list of texts
        INTS,  // list of ints
        LIST,  // resolved list
        VALUE, // left as it is
        COLOR,
        TEXT,
    };

    // The name is matched case-insensitively. mArgCount arguments follow the name, and their kinds
    // are the first mArgCount entries of mArgs.
    const char* mName;
    Id mId;
    int mArgCount;
    Arg mArgs[3];
};

// The parsed arguments of one command, by position. mRaw is always set and points into the command
// tree, which it does not own; of the other arrays only the one matching the table's kind at that
// position is filled.
struct FontData::Args
{
    DataElement* mRaw[3] = {};
    std::string mName[3];
    int mInt[3] = {};
    FontLayer* mLayer[3] = {};
    std::vector<std::string> mTexts[3];
    std::vector<int> mInts[3];
    ListDataElement mList[3];
    Color mColor[3];
    std::string mText[3];
};

const FontData::CommandInfo* FontData::FindCommand(const std::string& name)
{
    using C = CommandInfo;
    // Up to three arguments per command. Those that act on a layer take the layer first, which
    // RunParsedCommand relies on.
    static const CommandInfo kCommands[] = {
        {"Define", C::DEFINE, 2, {C::NAME, C::VALUE}},
        {"CreateHorzSpanRectList", C::HORZ_SPAN_RECT_LIST, 3, {C::NAME, C::INTS, C::INTS}},
        {"SetDefaultPointSize", C::DEFAULT_POINT_SIZE, 1, {C::INT}},
        {"SetCharMap", C::CHAR_MAP, 2, {C::TEXTS, C::TEXTS}},
        {"CreateLayer", C::CREATE_LAYER, 1, {C::NAME}},
        {"CreateLayerFrom", C::CREATE_LAYER_FROM, 2, {C::NAME, C::LAYER}},
        {"LayerRequireTags", C::REQUIRE_TAGS, 2, {C::LAYER, C::TEXTS}},
        {"LayerExcludeTags", C::EXCLUDE_TAGS, 2, {C::LAYER, C::TEXTS}},
        {"LayerPointRange", C::POINT_RANGE, 3, {C::LAYER, C::INT, C::INT}},
        {"LayerSetPointSize", C::SET_POINT_SIZE, 2, {C::LAYER, C::INT}},
        {"LayerSetHeight", C::SET_HEIGHT, 2, {C::LAYER, C::INT}},
        {"LayerSetImage", C::SET_IMAGE, 2, {C::LAYER, C::TEXT}},
        {"LayerSetDrawMode", C::SET_DRAW_MODE, 2, {C::LAYER, C::INT}},
        {"LayerSetColorMult", C::COLOR_MULT, 2, {C::LAYER, C::COLOR}},
        {"LayerSetColorAdd", C::COLOR_ADD, 2, {C::LAYER, C::COLOR}},
        {"LayerSetAscent", C::ASCENT, 2, {C::LAYER, C::INT}},
        {"LayerSetAscentPadding", C::ASCENT_PADDING, 2, {C::LAYER, C::INT}},
        {"LayerSetLineSpacingOffset", C::LINE_SPACING_OFFSET, 2, {C::LAYER, C::INT}},
        {"LayerSetOffset", C::OFFSET, 2, {C::LAYER, C::INTS}},
        {"LayerSetCharWidths", C::CHAR_WIDTHS, 3, {C::LAYER, C::TEXTS, C::INTS}},
        {"LayerSetSpacing", C::SPACING, 2, {C::LAYER, C::INT}},
        {"LayerSetImageMap", C::IMAGE_MAP, 3, {C::LAYER, C::TEXTS, C::LIST}},
        {"LayerSetCharOffsets", C::CHAR_OFFSETS, 3, {C::LAYER, C::TEXTS, C::LIST}},
        {"LayerSetKerningPairs", C::KERNING_PAIRS, 3, {C::LAYER, C::TEXTS, C::INTS}},
        {"LayerSetBaseOrder", C::BASE_ORDER, 2, {C::LAYER, C::INT}},
        {"LayerSetCharOrders", C::CHAR_ORDERS, 3, {C::LAYER, C::TEXTS, C::INTS}},
    };
    const std::string upper = UpperCased(name);
    // A linear scan that upper-cases each table name on every lookup, so "layersetimage" finds
    // LayerSetImage.
    for (const CommandInfo& info : kCommands)
    {
        if (UpperCased(info.mName) == upper)
            return &info;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// FontData

void FontData::SetErrorReporter(ErrorReporter reporter)
{
    // A null reporter restores the stderr default.
    gErrorReporter.store(reporter ? reporter : &ReportToStderr);
}

FontData::FontData()
{
    // Starts as the identity map: every byte draws as itself until SetCharMap or LoadLegacy
    // changes an entry.
    for (int i = 0; i < 256; ++i)
        mCharRemap[i] = static_cast<uint8_t>(i);
}

// The layers release their image handles; the base deletes the definitions.
FontData::~FontData() = default;

void FontData::AddUse()
{
    mShareCount.fetch_add(1);
}

void FontData::DropUse()
{
    // fetch_sub returns the value before the decrement, so 1 means this call dropped the last use.
    if (mShareCount.fetch_sub(1) == 1)
        delete this;
}

ImageRegistryHost* FontData::GetImageHost() const
{
    // Falls back to the global host when no application was given.
    return mOwnerApp ? mOwnerApp : GetImageRegistryHost();
}

bool FontData::Load(ImageRegistryHost* app, const std::string& path)
{
    // A second Load on the same data is refused. Otherwise the return only says the load was
    // attempted; mLoaded records whether the file parsed.
    if (mLoaded)
        return false;
    // Setting the owner also turns on error reporting, which Error withholds while there is none.
    mOwnerApp = app ? app : GetImageRegistryHost();
    // Emptied so an error before the first command carries no stale command text.
    mCommandText.clear();
    mErrorHeader = "Font Descriptor Error in " + path + "\r\n";
    mDescriptorPath = path;
    mLoaded = ParseFile(path);
    return true;
}

FontLayer* FontData::AddLayer(const std::string& upperName, const FontLayer* from)
{
    // A copied layer keeps every setting of its source, its characters included, and is then given
    // this font as owner. The map stores a pointer to the stored layer.
    if (from)
        mLayers.push_back(*from);
    else
        mLayers.emplace_back(this);
    FontLayer* layer = &mLayers.back();
    layer->mOwner = this;
    mLayersByName[upperName] = layer;
    return layer;
}

bool FontData::LoadLegacy(Image* strip, const std::string& widthsPath)
{
    // Refused when already loaded, when there is no strip, or when the unnamed layer this load
    // creates already exists.
    if (mLoaded || !strip || mLayersByName.count(std::string()) != 0)
        return false;
    FontLayer* layer = AddLayer(std::string(), nullptr);
    // Referred to, not shared or owned: the caller keeps the strip.
    layer->mGlyphImage = dynamic_cast<MemoryImage*>(strip);
    // The strip's height serves as the glyph depth and as the ascent until the widths file gives
    // one.
    layer->mGlyphDepth = strip->mHeight;
    layer->mLayerAscent = strip->mHeight;

    std::string text;
    // An unreadable widths file leaves the new layer in place and mLoaded false.
    if (!platform::ReadWholeFile(widthsPath, text))
        return false;
    mDescriptorPath = widthsPath;

    WidthsReader reader(text);
    int spaceAdvance = 0;
    int ascent = 0;
    // Layout: the space advance, the ascent, then pairs of a character and a width. Example: "4 10
    // A 7 B 8" gives space 4 and ascent 10, then A at x 0 with width 7 and B at x 7 with width 8.
    bool header = reader.ReadInt(spaceAdvance);
    // Widths below 0 would move the pen back and place glyphs outside the strip.
    if (header && spaceAdvance < 0)
        return false;
    if (header)
        layer->mChars[' '].mAdvance = spaceAdvance;
    header = header && reader.ReadInt(ascent);
    if (header)
    {
        layer->mLayerAscent = ascent;
        long long x = 0;
        uint8_t c = 0;
        int width = 0;
        // A character without a readable width ends the list like the end
        // of the file does.
        while (reader.ReadChar(c) && reader.ReadInt(width))
        {
            if (width < 0)
                return false;
            // Stops before a glyph that would end past INT_MAX; the glyphs read so far are kept.
            if (x + width > INT_MAX)
                break;
            LayerCharInfo& info = layer->mChars[c];
            info.mSourceRect = Rect(static_cast<int>(x), 0, width, strip->mHeight);
            info.mAdvance = width;
            x += width;
        }
    }

    // A font drawn in one case serves the other case too.
    for (int upper = 'A'; upper <= 'Z'; ++upper)
    {
        int lower = upper - 'A' + 'a';
        // Uppercase maps to lowercase only when the uppercase letter has no advance and the
        // lowercase one has. These loops run even when the header could not be read.
        if (layer->mChars[upper].mAdvance == 0 && layer->mChars[lower].mAdvance != 0)
            mCharRemap[upper] = static_cast<uint8_t>(lower);
    }
    for (int lower = 'a'; lower <= 'z'; ++lower)
    {
        int upper = lower - 'a' + 'A';
        if (layer->mChars[lower].mAdvance == 0 && layer->mChars[upper].mAdvance != 0)
            mCharRemap[lower] = static_cast<uint8_t>(upper);
    }
    mLoaded = true;
    return true;
}

bool FontData::Error(const std::string& text)
{
    // Stays silent until Load has set an owner. The result is always false, so callers can write
    // return Error(...).
    if (!mOwnerApp)
        return false;
    std::string message = mErrorHeader + text;
    if (!mCommandText.empty())
        message += " on Line " + FormatString("%d:\r\n\r\n", mCommandLineNumber) + mCommandText;
    gErrorReporter.load()(message);
    return false;
}

bool FontData::DataToLayer(DataElement* value, FontLayer** out)
{
    // A list cannot name a layer. This fails without a message; HandleCommand then reports the bad
    // type.
    if (value->mHoldsList)
        return false;
    auto it = mLayersByName.find(UpperCased(static_cast<SingleDataElement*>(value)->mText));
    if (it == mLayersByName.end())
        return Error("Undefined Layer");
    *out = it->second;
    return true;
}

bool FontData::DataToColor(DataElement* value, Color* out)
{
    // A single value is a packed integer. A list must hold four fractions, each turned into a 0 to
    // 255 channel and passed to Color in list order.
    if (!value->mHoldsList)
    {
        int packed = 0;
        if (!ParseIntText(static_cast<SingleDataElement*>(value)->mText, packed))
            return false;
        *out = Color(packed);
        return true;
    }
    std::vector<double> parts;
    if (!ReadRealList(value, &parts) || parts.size() != 4)
        return false;
    // Out-of-range fractions would give channels the blitters cannot take.
    *out = Color(ChannelFromFraction(parts[0]), ChannelFromFraction(parts[1]),
                 ChannelFromFraction(parts[2]), ChannelFromFraction(parts[3]));
    return true;
}

bool FontData::HandleCommand(ListDataElement* command)
{
    // Item 0 is the command name; the arguments follow it.
    const std::string& name = static_cast<SingleDataElement*>(command->mItems[0])->mText;
    const CommandInfo* info = FindCommand(name);
    if (!info)
        return Error("Unknown Command");
    // The count includes the name, so LayerSetImage needs three items.
    if (command->mItems.size() != static_cast<size_t>(info->mArgCount) + 1)
        return Error("Invalid Number of Parameters");
    Args args;
    // Any argument that fails to convert produces the one generic message. An unknown layer name
    // has already reported its own message by then.
    if (!ReadArgs(*info, command, args))
        return Error(kBadType);
    return RunParsedCommand(*info, args);
}

bool FontData::ReadArgs(const CommandInfo& info, ListDataElement* command, Args& args)
{
    for (int i = 0; i < info.mArgCount; ++i)
    {
        DataElement* value = command->mItems[static_cast<size_t>(i) + 1];
        // The raw value is kept for Define, which needs the name as written and the value
        // unresolved.
        args.mRaw[i] = value;
        const std::string* text =
            value->mHoldsList ? nullptr : &static_cast<SingleDataElement*>(value)->mText;
        switch (info.mArgs[i])
        {
        case CommandInfo::NAME:
            if (!text)
                return false;
            // Upper-cased so that layer and definition names match case-insensitively.
            args.mName[i] = UpperCased(*text);
            break;
        case CommandInfo::INT:
            if (!text || !ParseIntText(*text, args.mInt[i]))
                return false;
            break;
        case CommandInfo::LAYER:
            if (!DataToLayer(value, &args.mLayer[i]))
                return false;
            break;
        case CommandInfo::TEXTS:
            if (!ReadTextList(value, &args.mTexts[i]))
                return false;
            break;
        case CommandInfo::INTS:
            if (!ReadIntList(value, &args.mInts[i]))
                return false;
            break;
        case CommandInfo::LIST:
            if (!ReadListValue(value, &args.mList[i]))
                return false;
            break;
        case CommandInfo::VALUE:
            // Left unresolved; RunDefine decides how to store it.
            break;
        case CommandInfo::COLOR:
            if (!DataToColor(value, &args.mColor[i]))
                return false;
            break;
        case CommandInfo::TEXT:
            if (!ReadText(value, &args.mText[i]))
                return false;
            break;
        }
    }
    return true;
}

template <typename Fn> bool FontData::WalkPairs(size_t first, size_t second, Fn apply)
{
    // A size mismatch is reported before any pair is applied.
    if (first != second)
        return Error("List Size Mismatch");
    bool allValid = true;
    // An invalid pair is skipped but the rest are still applied. Example: chars "a","bc","d" apply
    // a and d, then the command fails with one kBadType, which stops the file.
    for (size_t i = 0; i < first; ++i)
    {
        if (!apply(i))
            allValid = false;
    }
    return allValid || Error(kBadType);
}

bool FontData::RunParsedCommand(const CommandInfo& info, Args& a)
{
    // Meaningful only for the layer commands, which the table gives a layer first.
    FontLayer* layer = a.mLayer[0];
    switch (info.mId)
    {
    case CommandInfo::DEFINE:
        return RunDefine(a);
    case CommandInfo::HORZ_SPAN_RECT_LIST:
        return RunHorzSpanRectList(a);
    case CommandInfo::DEFAULT_POINT_SIZE:
        if (a.mInt[0] < 0)
            return Error(kBadType);
        mDefaultSize = a.mInt[0];
        return true;
    case CommandInfo::CHAR_MAP:
        return WalkPairs(a.mTexts[0].size(), a.mTexts[1].size(),
                         [&](size_t i)
                         {
                             uint8_t from;
                             uint8_t to;
                             if (!OneChar(a.mTexts[0][i], &from) || !OneChar(a.mTexts[1][i], &to))
                                 return false;
                             mCharRemap[from] = to;
                             return true;
                         });
    case CommandInfo::CREATE_LAYER:
    case CommandInfo::CREATE_LAYER_FROM:
        // CreateLayer and CreateLayerFrom share this branch; only the second copies a source
        // layer.
        if (mLayersByName.count(a.mName[0]) != 0)
            return Error("Layer Already Exists");
        AddLayer(a.mName[0], info.mId == CommandInfo::CREATE_LAYER_FROM ? a.mLayer[1] : nullptr);
        return true;
    case CommandInfo::REQUIRE_TAGS:
    case CommandInfo::EXCLUDE_TAGS:
    {
        auto& tags = info.mId == CommandInfo::REQUIRE_TAGS ? layer->mNeedTags : layer->mRejectTags;
        // Tags are appended, so repeated commands accumulate, and upper-cased for case-insensitive
        // matching.
        for (const std::string& tag : a.mTexts[1])
            tags.push_back(UpperCased(tag));
        return true;
    }
    case CommandInfo::POINT_RANGE:
        // -1 leaves an end open; sizes are never negative otherwise, and an
        // upper end below the lower one would hide the layer at every size.
        if (a.mInt[1] < -1 || a.mInt[2] < -1 || (a.mInt[2] != -1 && a.mInt[2] < a.mInt[1]))
            return Error(kBadType);
        layer->mSizeMin = a.mInt[1];
        layer->mSizeMax = a.mInt[2];
        return true;
    case CommandInfo::SET_POINT_SIZE:
        if (a.mInt[1] < 0)
            return Error(kBadType);
        layer->mNativeSize = a.mInt[1];
        return true;
    case CommandInfo::SET_HEIGHT:
        layer->mLayerHeight = a.mInt[1];
        return true;
    case CommandInfo::SET_IMAGE:
        return RunSetImage(a);
    case CommandInfo::SET_DRAW_MODE:
        // Only the two named modes are accepted.
        if (a.mInt[1] != DRAWMODE_NORMAL && a.mInt[1] != DRAWMODE_ADDITIVE)
            return Error(kBadType);
        layer->mBlendMode = a.mInt[1];
        return true;
    case CommandInfo::COLOR_MULT:
        layer->mTintMult = a.mColor[1];
        return true;
    case CommandInfo::COLOR_ADD:
        layer->mTintAdd = a.mColor[1];
        return true;
    case CommandInfo::ASCENT:
        layer->mLayerAscent = a.mInt[1];
        return true;
    case CommandInfo::ASCENT_PADDING:
        layer->mLayerAscentPad = a.mInt[1];
        return true;
    case CommandInfo::LINE_SPACING_OFFSET:
        layer->mLayerLineGap = a.mInt[1];
        return true;
    case CommandInfo::OFFSET:
        // Exactly two numbers are needed, x then y.
        if (a.mInts[1].size() != 2)
            return Error(kBadType);
        layer->mLayerOffset = Point{a.mInts[1][0], a.mInts[1][1]};
        return true;
    case CommandInfo::CHAR_WIDTHS:
        return WalkPairs(a.mTexts[1].size(), a.mInts[2].size(),
                         [&](size_t i)
                         {
                             // A pen that moves back would make text widths negative.
                             uint8_t c;
                             if (!OneChar(a.mTexts[1][i], &c) || a.mInts[2][i] < 0)
                                 return false;
                             layer->mChars[c].mAdvance = a.mInts[2][i];
                             return true;
                         });
    case CommandInfo::SPACING:
        layer->mExtraSpacing = a.mInt[1];
        return true;
    case CommandInfo::IMAGE_MAP:
        return RunImageMap(a);
    case CommandInfo::CHAR_OFFSETS:
        return WalkPairs(a.mTexts[1].size(), a.mList[2].mItems.size(),
                         [&](size_t i)
                         {
                             uint8_t c;
                             std::vector<int> offset;
                             DataElement* item = a.mList[2].mItems[i];
                             // Each entry of the offset list must itself be a list of exactly two
                             // ints.
                             if (!OneChar(a.mTexts[1][i], &c) || !item->mHoldsList ||
                                 !ReadIntList(item, &offset) || offset.size() != 2)
                                 return false;
                             layer->mChars[c].mDrawOffset = Point{offset[0], offset[1]};
                             return true;
                         });
    case CommandInfo::KERNING_PAIRS:
        return WalkPairs(a.mTexts[1].size(), a.mInts[2].size(),
                         [&](size_t i)
                         {
                             const std::string& pair = a.mTexts[1][i];
                             if (pair.size() != 2)
                                 return false;
                             uint8_t first = static_cast<uint8_t>(pair[0]);
                             uint8_t second = static_cast<uint8_t>(pair[1]);
                             // Only the low byte is kept, read as a signed byte: 300 gives 44, 255
                             // gives -1, and -3 stays -3.
                             layer->mChars[first].mKernAfter[second] =
                                 static_cast<int8_t>(static_cast<uint8_t>(a.mInts[2][i] & 0xFF));
                             return true;
                         });
    case CommandInfo::BASE_ORDER:
        layer->mOrderBase = a.mInt[1];
        return true;
    case CommandInfo::CHAR_ORDERS:
        return WalkPairs(a.mTexts[1].size(), a.mInts[2].size(),
                         [&](size_t i)
                         {
                             uint8_t c;
                             if (!OneChar(a.mTexts[1][i], &c))
                                 return false;
                             layer->mChars[c].mDrawOrder = a.mInts[2][i];
                             return true;
                         });
    }
    // Reached only by an id with no case above.
    return false;
}

bool FontData::RunDefine(Args& a)
{
    const std::string& written = static_cast<SingleDataElement*>(a.mRaw[0])->mText;
    // A name written as a literal, as IsLiteralToken judges it, cannot be defined.
    if (IsLiteralToken(written))
        return Error(kBadType);
    // The old value is removed first, so if resolving the new one fails the name is left
    // undefined.
    auto old = mDefines.find(a.mName[0]);
    if (old != mDefines.end())
    {
        delete old->second;
        mDefines.erase(old);
    }
    DataElement* value = a.mRaw[1];
    // A list is resolved now, so any definitions it names are copied as they stand at this
    // command.
    if (value->mHoldsList)
    {
        ListDataElement* resolved = new ListDataElement();
        if (!ResolveList(static_cast<ListDataElement*>(value), resolved))
        {
            delete resolved;
            return false;
        }
        SetDefine(a.mName[0], resolved);
    }
    else if (DataElement* define = GetDefine(static_cast<SingleDataElement*>(value)->mText))
    {
        // A single naming a definition copies that definition, counted against the expansion
        // limit. Any other single is stored as its own token.
        DataElement* copy = CloneCounted(define);
        if (!copy)
            return false;
        SetDefine(a.mName[0], copy);
    }
    else
        SetDefine(a.mName[0], value->Clone());
    return true;
}

bool FontData::RunHorzSpanRectList(Args& a)
{
    // Only x, y and height are used; each width takes the place of the third entry. Example:
    // (0,10,0,16) with widths (5,7) gives (0,10,5,16) and (5,10,7,16).
    const std::vector<int>& rect = a.mInts[1];
    if (rect.size() != 4)
        return Error(kBadType);
    // A list and four numbers per width.
    if (!ChargeExpansion(5 * a.mInts[2].size()))
        return false;
    // The new list replaces any earlier definition of the name through SetDefine.
    ListDataElement* list = new ListDataElement();
    // Summed wide: a value past the int range is stored as written and fails
    // where it is read.
    long long x = rect[0];
    for (int width : a.mInts[2])
    {
        ListDataElement* item = new ListDataElement();
        item->mItems.push_back(new SingleDataElement(FormatString("%lld", x)));
        item->mItems.push_back(new SingleDataElement(FormatString("%d", rect[1])));
        item->mItems.push_back(new SingleDataElement(FormatString("%d", width)));
        item->mItems.push_back(new SingleDataElement(FormatString("%d", rect[3])));
        list->mItems.push_back(item);
        x += width;
    }
    SetDefine(a.mName[0], list);
    return true;
}

bool FontData::RunSetImage(Args& a)
{
    FontLayer* layer = a.mLayer[0];
    // A font's images lie in its own folder; a descriptor must not reach
    // files elsewhere.
    if (!StaysInFolder(a.mText[1]))
        return Error("Image path outside the font folder");
    // Resolved against the folder of the descriptor being read.
    std::string path = ResolveRelativePath(DirectoryOf(mDescriptorPath), a.mText[1]);
    bool created = false;
    // created tells whether this call made the image. Only a new image is palletized; an image
    // already shared is left as it is.
    SharedImageHandle image = GetImageHost()->AcquireSharedImage(path, "", &created);
    MemoryImage* loaded = image.GetImage();
    if (!loaded)
        return Error("Failed to Load Image");
    if (created)
        loaded->Palletize();
    layer->mGlyphImage = image;
    return true;
}

bool FontData::RunImageMap(Args& a)
{
    FontLayer* layer = a.mLayer[0];
    const std::vector<std::string>& chars = a.mTexts[1];
    const std::vector<DataElement*>& rects = a.mList[2].mItems;
    // A size mismatch is reported before any rectangle is checked.
    if (chars.size() != rects.size())
        return Error("List Size Mismatch");
    MemoryImage* image = layer->mGlyphImage.GetImage();
    // LayerSetImage must come before LayerSetImageMap on that layer.
    if (!image)
        return Error("Layer image not set");
    bool allValid = true;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        uint8_t c;
        std::vector<int> r;
        // Entries of the wrong kind are skipped and reported at the end. A rectangle out of bounds
        // instead stops the command at once, keeping the rectangles set before it.
        if (!OneChar(chars[i], &c) || !rects[i]->mHoldsList || !ReadIntList(rects[i], &r) ||
            r.size() != 4)
        {
            allValid = false;
            continue;
        }
        // A negative size is refused like a rectangle past the edge: either
        // would make glyph sheets read outside the image.
        long long right = static_cast<long long>(r[0]) + r[2];
        long long bottom = static_cast<long long>(r[1]) + r[3];
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || right > image->mWidth ||
            bottom > image->mHeight)
            return Error("Image rectangle out of bounds");
        layer->mChars[c].mSourceRect = Rect(r[0], r[1], r[2], r[3]);
    }
    // The depth is the largest rectangle height plus vertical draw offset over all characters,
    // unmapped ones included. Example: height 16 with offset -2 counts 14. The result is clamped
    // to the int range.
    long long depth = LLONG_MIN;
    for (const LayerCharInfo& info : layer->mChars)
        depth =
            std::max(depth, static_cast<long long>(info.mSourceRect.mHeight) + info.mDrawOffset.mY);
    layer->mGlyphDepth = SaturateToInt(depth);
    // The depth is stored even when some entries were invalid.
    return allValid || Error(kBadType);
}

} // namespace FrameworkX
