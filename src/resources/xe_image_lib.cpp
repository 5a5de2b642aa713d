/*
 * Decodes TGA, JPEG, PNG and GIF files read through the archive layer into blocks of 32-bit pixel
 * words, encodes such blocks as PNG or JPEG, and plugs the decoder into the shared image map and
 * the font descriptor parser. Each reader returns a ReadStatus, so LoadByExtension can tell a
 * missing file, which lets the next candidate be tried, from a broken one, whose error is kept.
 * LoadImageFile lays an optional alpha companion file over the colour image, and LoadMemoryImage
 * hands the resulting block to a MemoryImage without copying it. The libpng and libjpeg paths keep
 * their state in plain structs because those libraries report errors by longjmp.
 */
#include "resources/xe_image_lib.h"

#include "graphics/xe_desc_parser.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_shared_image.h"
#include "platform/files.h"
#include "resources/xe_pak.h"

// libjpeg's headers need FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <new>

namespace FrameworkX
{

namespace ImageLib
{

// Colour given to images built from an alpha file alone (see LoadImageFile); only its low 24 bits
// are used, and being thread_local each thread sets its own.
thread_local uint32_t gAlphaImageColor = 0xFFFFFF;

Image::~Image()
{
    // Blocks come from NewPixelBlock's new[], so delete[] matches; a block handed to a MemoryImage
    // is nulled here first so it is not freed twice.
    delete[] mBits;
}

uint32_t* NewPixelBlock(size_t pixels)
{
    // One word more than asked for: LoadMemoryImage writes its guard word there. With nothrow,
    // failure gives a null return rather than an exception, and the readers turn that into an
    // out-of-memory error.
    return new (std::nothrow) uint32_t[pixels + 1];
}

bool IsAcceptableSize(long long width, long long height)
{
    // Both sides must be at least 1 and at most kMaxImageSide, and the product is then checked
    // against kMaxImagePixels in size_t. The long long parameters let callers pass unsigned
    // library widths without wrapping.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    return size_t(width) * size_t(height) <= kMaxImagePixels;
}

bool Image::Allocate(int width, int height)
{
    if (!IsAcceptableSize(width, height))
        return false;
    uint32_t* bits = NewPixelBlock(size_t(width) * size_t(height));
    if (!bits)
        return false;
    // Zeroed, so pixels a reader never reaches (a GIF whose data stops early) are transparent
    // black. The old block is freed only after the new one exists, so a failed call leaves the
    // image as it was.
    std::fill(bits, bits + size_t(width) * size_t(height), 0u);
    delete[] mBits;
    mBits = bits;
    mWidth = width;
    mHeight = height;
    return true;
}

} // namespace ImageLib

namespace
{

using ImageLib::Image;
using ImageLib::IsAcceptableSize;

// Why a reader gave nothing: the file is not there (the next reader may be
// tried quietly), or it is there and cannot be used.
enum class ReadStatus
{
    // Only Ok goes with a filled output image; the other two leave the output untouched and set
    // the error text.
    Ok,
    NotFound,
    Invalid,
};

std::string SizeText(long long width, long long height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Shared by every reader and the JPEG path, so the size error reads the same whatever the format.
std::string TooLargeText(long long width, long long height)
{
    return "image size " + SizeText(width, height) + " is zero or beyond the limit of " +
           std::to_string(ImageLib::kMaxImageSide) + " pixels a side and " +
           std::to_string(ImageLib::kMaxImagePixels) + " pixels";
}

// A file opened through the archive layer, closed on every path.
class InFile
{
public:
    // The handle is null when the file cannot be opened; every reader checks Get() and reports
    // NotFound.
    explicit InFile(const std::string& path) : mFile(PakFileOpen(path.c_str(), "rb")) {}
    ~InFile()
    {
        if (mFile)
            PakFileClose(mFile);
    }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    PakFile* Get() const { return mFile; }

    // Bytes from the current position to the end; the position is kept.
    uint64_t BytesLeft() const
    {
        // A failed tell or seek gives 0, which makes the callers' length checks fail rather than
        // read past the end. Example: at offset 18 in a 1042-byte file the result is 1024, and the
        // position goes back to 18.
        const long here = PakFileTell(mFile);
        if (here < 0 || PakFileSeek(mFile, 0, SEEK_END) != 0)
            return 0;
        const long end = PakFileTell(mFile);
        PakFileSeek(mFile, here, SEEK_SET);
        return end > here ? uint64_t(end - here) : 0;
    }

private:
    PakFile* mFile;
};

// Reads up to n bytes, however many calls the archive layer needs.
size_t ReadUpTo(PakFile* file, void* out, size_t n)
{
    uint8_t* p = static_cast<uint8_t*>(out);
    size_t got = 0;
    while (got < n)
    {
        // Each call asks for at most 1 GiB so the count fits PakFileRead's int. A zero or negative
        // result (end or error) stops the loop, and the short count is returned.
        const int chunk = int(std::min<size_t>(n - got, size_t(1) << 30));
        const int r = PakFileRead(p + got, 1, chunk, file);
        if (r <= 0)
            break;
        got += size_t(r);
    }
    return got;
}

// Buffered bytes of a file, counting the offset for error texts.
class ByteStream
{
public:
    explicit ByteStream(PakFile* file) : mFile(file) {}

    bool Byte(uint8_t& b)
    {
        // Refills only when the buffer is used up; false at end of file or on a read error.
        if (mPos == mLen && !Fill())
            return false;
        b = mBuf[mPos++];
        return true;
    }
    bool Bytes(void* out, size_t n)
    {
        uint8_t* p = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i)
            if (!Byte(p[i]))
                return false;
        return true;
    }
    bool U16(int& v)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        // Little-endian, as GIF stores its 16-bit fields: bytes 0x40 0x01 give 320.
        v = b[0] | (b[1] << 8);
        return true;
    }
    // Offset of the next byte in the file.
    uint64_t Offset() const { return mBase + mPos; }

private:
    bool Fill()
    {
        // The bytes just consumed move into mBase so Offset stays absolute: after the first
        // 4096-byte buffer is used, mBase is 4096 and mPos restarts at 0.
        mBase += mLen;
        mPos = 0;
        mLen = ReadUpTo(mFile, mBuf, sizeof(mBuf));
        return mLen > 0;
    }

    PakFile* mFile;
    uint8_t mBuf[4096];
    size_t mLen = 0;
    size_t mPos = 0;
    uint64_t mBase = 0;
};

// ---------------------------------------------------------------------------
// TGA

ReadStatus ReadTgaFile(const std::string& file, std::unique_ptr<Image>& out, std::string& error)
{
    InFile in(file);
    if (!in.Get())
    {
        error = file + ": cannot open the file";
        return ReadStatus::NotFound;
    }
    // The fixed 18-byte header, little-endian: id length at byte 0, colour map spec at bytes 1 to
    // 7, size at bytes 12 to 15, depth and descriptor at bytes 16 and 17.
    uint8_t h[18];
    const size_t got = ReadUpTo(in.Get(), h, sizeof(h));
    if (got < sizeof(h))
    {
        error = file + ": the TGA header is cut short at byte " + std::to_string(got);
        return ReadStatus::Invalid;
    }
    const int idLength = h[0];
    const int colorMapType = h[1];
    const int imageType = h[2];
    const int colorMapLength = h[5] | (h[6] << 8);
    const int colorMapEntryBits = h[7];
    const int width = h[12] | (h[13] << 8);
    const int height = h[14] | (h[15] << 8);
    const int depth = h[16];
    const int descriptor = h[17];
    // Only this one depth and descriptor pair is taken, so the pixel bytes can be copied into the
    // words as stored, with no row flipping or channel expansion.
    if (depth != 32 || descriptor != 0x28)
    {
        error = file + ": only 32-bit TGA images with top-left origin are read (depth " +
                std::to_string(depth) + ", descriptor " + std::to_string(descriptor) + ")";
        return ReadStatus::Invalid;
    }
    // Run-length and colour-mapped images would be read as garbage.
    if (imageType != 2)
    {
        error = file + ": only uncompressed true-colour TGA images are read (type " +
                std::to_string(imageType) + ")";
        return ReadStatus::Invalid;
    }
    if (!IsAcceptableSize(width, height))
    {
        error = file + ": " + TooLargeText(width, height);
        return ReadStatus::Invalid;
    }
    // The identification field and any colour map precede the pixels.
    const uint64_t skip =
        uint64_t(idLength) +
        (colorMapType ? uint64_t(colorMapLength) * ((colorMapEntryBits + 7) / 8) : 0);
    // Four bytes a pixel, computed in 64 bits. Example skip: an id of 5 bytes plus a 16-entry
    // colour map of 24-bit entries gives 5 + 16 * 3 = 53, so the pixels start at byte 71.
    const uint64_t pixelBytes = uint64_t(width) * uint64_t(height) * 4;
    const uint64_t left = in.BytesLeft();
    // Checked before allocating, so a short file is rejected without touching memory; the error
    // offsets add back the 18 header bytes.
    if (left < skip + pixelBytes)
    {
        error = file + ": the file ends at byte " + std::to_string(18 + left) + " but its " +
                SizeText(width, height) + " pixels need " + std::to_string(18 + skip + pixelBytes);
        return ReadStatus::Invalid;
    }
    // With nothing to skip, the file already sits at byte 18 after the header read.
    if (skip > 0 && PakFileSeek(in.Get(), long(18 + skip), SEEK_SET) != 0)
    {
        error = file + ": cannot seek to the pixels";
        return ReadStatus::Invalid;
    }
    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
    {
        error = file + ": out of memory for " + SizeText(width, height) + " pixels";
        return ReadStatus::Invalid;
    }
    // Read straight into the pixel words, four file bytes per word in file order.
    const size_t read = ReadUpTo(in.Get(), image->mBits, size_t(pixelBytes));
    if (read < pixelBytes)
    {
        error = file + ": the pixels are cut short at byte " + std::to_string(18 + skip + read);
        return ReadStatus::Invalid;
    }
    out = std::move(image);
    return ReadStatus::Ok;
}

// ---------------------------------------------------------------------------
// GIF

struct LzwTables
{
    // Each code from clear + 2 up to 4095 names a string: its last byte in mSuffix and the code of
    // the rest in mPrefix. Root codes below clear have a suffix equal to the code itself.
    uint16_t mPrefix[4096] = {};
    uint8_t mSuffix[4096] = {};
    // Holds one expanded string in reverse. 4097 bytes cover the longest chain the 4096-entry
    // table can form plus the extra first byte of the code == next case.
    uint8_t mStack[4097] = {};
};

// Reads the sub-blocks of an extension; the last one read is kept.
bool ReadSubBlocks(ByteStream& in, uint8_t* last, int& lastLength)
{
    // Each sub-block is a count byte followed by that many data bytes, and a zero count ends the
    // list. Every block overwrites last (255 bytes is the most a count can give), so only the last
    // one's data remains.
    lastLength = 0;
    for (;;)
    {
        uint8_t count;
        if (!in.Byte(count))
            return false;
        if (count == 0)
            return true;
        if (!in.Bytes(last, count))
            return false;
        lastLength = count;
    }
}

bool ReadPalette(ByteStream& in, uint32_t* palette, int entries)
{
    // All 256 entries are reset first, so a local table fully replaces the global one and indices
    // past its size read as opaque black.
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFF000000;
    for (int i = 0; i < entries; ++i)
    {
        uint8_t rgb[3];
        if (!in.Bytes(rgb, 3))
            return false;
        // Packed as 0xAARRGGBB with full alpha: red 0x12, green 0x34 and blue 0x56 give
        // 0xFF123456.
        palette[i] = 0xFF000000 | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
    }
    return true;
}

ReadStatus ReadGifFile(const std::string& file, std::unique_ptr<Image>& out, std::string& error)
{
    InFile f(file);
    if (!f.Get())
    {
        error = file + ": cannot open the file";
        return ReadStatus::NotFound;
    }
    ByteStream in(f.Get());
    // Error texts name the offset of the byte after the last one read.
    auto fail = [&](const std::string& what)
    {
        error = file + ": " + what + " at byte " + std::to_string(in.Offset());
        return ReadStatus::Invalid;
    };

    uint8_t signature[6];
    // Only the first five bytes are compared; the sixth is read and ignored.
    if (!in.Bytes(signature, 6) ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return fail("not a GIF file");
    uint8_t screen[7];
    if (!in.Bytes(screen, 7))
        return fail("the file ends in the screen descriptor");
    // Indices beyond the colour table in use come out opaque black.
    uint32_t palette[256];
    for (uint32_t& p : palette)
        p = 0xFF000000;
    // Bit 0x80 of the packed byte says a global table follows. Its size is 2^(n+1) for the low
    // three bits n, so 7 gives 256 entries and 0 gives 2.
    if ((screen[4] & 0x80) && !ReadPalette(in, palette, 1 << ((screen[4] & 7) + 1)))
        return fail("the file ends in the global colour table");

    // Index from a graphic control extension, or -1 for none; a uint8_t index never equals -1.
    int transparent = -1;
    for (;;)
    {
        uint8_t b;
        if (!in.Byte(b))
            return fail("the file ends before the first image");
        if (b == ';')
            return fail("the trailer comes before any image");
        if (b == ',')
            break;
        // Bytes other than the three introducers are skipped one at a time.
        if (b != '!')
            continue;
        uint8_t label;
        uint8_t block[255];
        int length = 0;
        if (!in.Byte(label) || !ReadSubBlocks(in, block, length))
            return fail("the file ends inside an extension");
        // Label 0xF9 is the graphic control extension: bit 0 of its first byte flags transparency,
        // and its fourth byte is the index. A later such block before the image replaces an
        // earlier one.
        if (label == 0xF9 && length >= 4 && (block[0] & 1))
            transparent = block[3];
    }

    int left, top, width, height;
    uint8_t flags;
    // The image's left and top are read but not used; the result is only the image's own width by
    // height.
    if (!in.U16(left) || !in.U16(top) || !in.U16(width) || !in.U16(height) || !in.Byte(flags))
        return fail("the file ends in the image descriptor");
    if ((flags & 0x80) && !ReadPalette(in, palette, 1 << ((flags & 7) + 1)))
        return fail("the file ends in the local colour table");
    const bool interlaced = (flags & 0x40) != 0;
    if (!IsAcceptableSize(width, height))
        return fail(TooLargeText(width, height));

    uint8_t minCodeSize;
    if (!in.Byte(minCodeSize))
        return fail("the file ends before the image data");
    // Larger sizes would run the code tables past their 4096 entries.
    if (minCodeSize > 11)
        return fail("invalid LZW code size " + std::to_string(minCodeSize));

    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
        return fail("out of memory for " + SizeText(width, height) + " pixels");
    auto tables = std::make_unique<LzwTables>();
    uint16_t* prefix = tables->mPrefix;
    uint8_t* suffix = tables->mSuffix;
    uint8_t* stack = tables->mStack;

    // Worked case for minCodeSize 2: clear is 4, end is 5, the first free code is 6, and codes
    // start 3 bits wide with mask 7.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int next = clear + 2;
    int codeSize = minCodeSize + 1;
    int mask = (1 << codeSize) - 1;
    int previous = -1;
    uint8_t firstByte = 0;
    // Root codes expand to themselves; their prefix is never read, because expansion stops below
    // clear.
    for (int i = 0; i < clear; ++i)
        suffix[i] = uint8_t(i);
    int sp = 0;

    // Sub-block bytes left, unread bits, and whether the file ran out, as opposed to the data
    // reaching its terminator.
    int blockLeft = 0;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    bool truncated = false;
    // One code, least significant bit first; false at the end of the data.
    auto readCode = [&](int& code)
    {
        // Pulls whole bytes into the buffer until a code's worth of bits is there, starting a new
        // sub-block at its count byte. A zero count is the data's terminator and ends decoding
        // without marking truncation.
        while (bitCount < codeSize)
        {
            uint8_t byte;
            if (blockLeft == 0)
            {
                if (!in.Byte(byte))
                {
                    truncated = true;
                    return false;
                }
                if (byte == 0)
                    return false;
                blockLeft = byte;
            }
            if (!in.Byte(byte))
            {
                truncated = true;
                return false;
            }
            --blockLeft;
            bitBuffer |= uint32_t(byte) << bitCount;
            bitCount += 8;
        }
        // The low codeSize bits are the code: with codeSize 3 and buffer 0b101110, the code is
        // 0b110 = 6 and 0b101 stays.
        code = int(bitBuffer & uint32_t((1 << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitCount -= codeSize;
        return true;
    };
    // A chain longer than the stack only comes from a corrupt table.
    auto push = [&](uint8_t v)
    {
        if (sp >= 4097)
            return false;
        stack[sp++] = v;
        return true;
    };
    // Fills the stack with the pixels of the next code; false when decoding stops.
    auto decode = [&]()
    {
        // Loops until the stack holds at least one pixel, since a clear code produces none.
        while (sp == 0)
        {
            int code;
            // A code above next cannot exist yet; it ends decoding like the end code, keeping the
            // pixels decoded so far.
            if (!readCode(code) || code > next || code == end)
                return false;
            if (code == clear)
            {
                // Clear resets the width and the table size; the entries above are left in place
                // and overwritten as new codes are added.
                codeSize = minCodeSize + 1;
                mask = (1 << codeSize) - 1;
                next = clear + 2;
                previous = -1;
                continue;
            }
            // The first code after a clear outputs its single byte and adds no entry.
            if (previous < 0)
            {
                push(suffix[code]);
                previous = code;
                firstByte = uint8_t(code);
                continue;
            }
            const int kept = code;
            // code == next names the string being built, which is previous's string plus its own
            // first byte. That byte is pushed first, so it comes out last, and previous is
            // expanded.
            if (code >= next)
            {
                push(firstByte);
                code = previous;
            }
            // Walks the prefix chain pushing last bytes first, so popping gives the string in
            // order; the root reached at the end is the string's first byte.
            while (code >= clear)
            {
                if (!push(suffix[code]))
                    return false;
                code = prefix[code];
            }
            firstByte = suffix[code];
            if (!push(firstByte))
                return false;
            // A full table stays as it is: encoders may go on sending 12-bit
            // codes against it until their next clear code.
            if (next < 4096)
            {
                // The new entry is previous's string followed by the first byte of the current
                // one.
                prefix[next] = uint16_t(previous);
                suffix[next] = firstByte;
                ++next;
                // The width grows when next reaches a power of two: with codeSize 3, next going to
                // 8 makes (8 & 7) == 0, so codeSize becomes 4 and mask 15. Requiring next < 4096
                // keeps it at 12 bits at most.
                if ((next & mask) == 0 && next < 4096)
                {
                    ++codeSize;
                    mask = 2 * mask + 1;
                }
            }
            // The original code, not the substituted previous, becomes the prefix of the next
            // entry.
            previous = kept;
        }
        return true;
    };

    // Interlaced rows by pass, for height 10: pass 0 fills rows 0 and 8, pass 1 row 4, pass 2 rows
    // 2 and 6, pass 3 rows 1, 3, 5, 7 and 9.
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    bool stopped = false;
    int rowsDone = 0;
    for (int pass = 0; pass < passes && !stopped; ++pass)
    {
        const int start = interlaced ? kPassStart[pass] : 0;
        const int step = interlaced ? kPassStep[pass] : 1;
        for (int y = start; y < height && !stopped; y += step)
        {
            uint32_t* row = image->mBits + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
            {
                // Pixels are pulled one by one across row ends, since a code's string may span
                // rows. When decoding stops, the rest of the image stays zero from Allocate.
                if (sp == 0 && !decode())
                {
                    stopped = true;
                    break;
                }
                const uint8_t index = stack[--sp];
                // The transparent index becomes 0, which is fully transparent black; other indices
                // take their palette word.
                row[x] = index == transparent ? 0 : palette[index];
            }
            // Counts only completed rows, in pass order, for the error text.
            if (!stopped)
                ++rowsDone;
        }
    }
    // An end code or a corrupt code keeps what was decoded; a file that ends
    // in the middle of the data is cut short.
    if (truncated)
        return fail("the file ends inside the image data after " + std::to_string(rowsDone) +
                    " of " + std::to_string(height) + " rows");
    out = std::move(image);
    return ReadStatus::Ok;
}

// ---------------------------------------------------------------------------
// PNG

// libpng's texts: the error, and the last warning, which often tells why
// ("Image width exceeds user limit in IHDR" before "Invalid IHDR data").
struct PngMessages
{
    // The composed message handed back to the caller.
    char mError[512];
    // The most recent warning, kept so it can be appended to a following error.
    char mWarning[200];
};

struct PngReadState
{
    // Source file and the number of bytes given to libpng so far, for the error offset.
    PakFile* mFile = nullptr;
    uint64_t mPos = 0;
    PngMessages mMessage = {};
    // The pixel block and row pointers live here rather than in DecodePng, so the caller can free
    // or keep them however decoding ends.
    uint32_t* mBits = nullptr;
    png_bytep* mRows = nullptr;
    png_uint_32 mWidth = 0;
    png_uint_32 mHeight = 0;
};

void PngError(png_structp png, png_const_charp message)
{
    PngMessages* texts = static_cast<PngMessages*>(png_get_error_ptr(png));
    // With a warning appended, the message is capped at 280 characters, leaving room in the
    // 512-byte buffer for the warning and the brackets.
    if (texts->mWarning[0])
        std::snprintf(texts->mError, sizeof(texts->mError), "%.280s (%s)",
                      message ? message : "libpng error", texts->mWarning);
    else
        std::snprintf(texts->mError, sizeof(texts->mError), "%s",
                      message ? message : "libpng error");
    // Jumps back to DecodePng's or EncodePng's setjmp; this function never returns normally.
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    PngMessages* texts = static_cast<PngMessages*>(png_get_error_ptr(png));
    std::snprintf(texts->mWarning, sizeof(texts->mWarning), "%s", message ? message : "");
}

void PngRead(png_structp png, png_bytep data, png_size_t length)
{
    PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    // A short read is fatal: png_error jumps out, so libpng never works on partial data.
    const size_t got = ReadUpTo(state->mFile, data, length);
    state->mPos += got;
    if (got < length)
        png_error(png, "Read Error");
}

// Only plain data lives in this frame: libpng leaves it by longjmp.
bool DecodePng(PngReadState* state)
{
    // Passing &mMessage as the error pointer routes PngError and PngWarning to this read's own
    // buffers.
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &state->mMessage, PngError, PngWarning);
    if (!png)
    {
        std::snprintf(state->mMessage.mError, sizeof(state->mMessage.mError), "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(state->mMessage.mError, sizeof(state->mMessage.mError), "out of memory");
        return false;
    }
    // Every later libpng error lands here. png and info are destroyed, while mBits and mRows stay
    // in state for ReadPngFile to free.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, state, PngRead);
    // libpng itself rejects wider or taller headers, with a warning that PngWarning keeps; the
    // pixel total is checked below.
    png_set_user_limits(png, ImageLib::kMaxImageSide, ImageLib::kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 width, height;
    int depth, colorType, interlace;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    // png_error puts this text into mError and jumps out like any other libpng failure.
    if (!IsAcceptableSize(width, height))
    {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "image size %lux%lu is zero or beyond the limit of %d pixels a side and "
                      "%zu pixels",
                      static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                      ImageLib::kMaxImageSide, ImageLib::kMaxImagePixels);
        png_error(png, text);
    }

    // The transforms below turn every colour type and depth into 8-bit B, G, R, A. Palettes and
    // grey expand to RGB, tRNS becomes an alpha channel, images without alpha get 0xFF after each
    // pixel, and 16-bit samples lose their low byte.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else if (!(colorType & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Lets png_read_image run all seven Adam7 passes into the full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Whatever the file says, a row must be exactly one row of pixel words.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unsupported pixel layout");

    // The rows point into one block, width words apart: row y of a 100-pixel-wide image starts at
    // word 100 * y.
    const size_t pixels = size_t(width) * size_t(height);
    state->mBits = ImageLib::NewPixelBlock(pixels);
    state->mRows = new (std::nothrow) png_bytep[height];
    if (!state->mBits || !state->mRows)
        png_error(png, "out of memory");
    state->mWidth = width;
    state->mHeight = height;
    for (png_uint_32 y = 0; y < height; ++y)
        state->mRows[y] = reinterpret_cast<png_bytep>(state->mBits + size_t(y) * width);
    png_read_image(png, state->mRows);
    // Reads on past the image data to the end chunk, so a file cut short after the pixels is also
    // an error.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

ReadStatus ReadPngFile(const std::string& file, std::unique_ptr<Image>& out, std::string& error)
{
    InFile in(file);
    if (!in.Get())
    {
        error = file + ": cannot open the file";
        return ReadStatus::NotFound;
    }
    PngReadState state;
    state.mFile = in.Get();
    const bool ok = DecodePng(&state);
    // The row pointers are no longer needed either way; the pixel block is kept only on success.
    delete[] state.mRows;
    if (!ok)
    {
        delete[] state.mBits;
        // mPos counts the bytes handed to libpng, so the offset is how far into the file decoding
        // got.
        error = file + ": " + state.mMessage.mError + " at byte " + std::to_string(state.mPos);
        return ReadStatus::Invalid;
    }
    out = std::make_unique<Image>();
    out->mBits = state.mBits;
    out->mWidth = int(state.mWidth);
    out->mHeight = int(state.mHeight);
    return ReadStatus::Ok;
}

// ---------------------------------------------------------------------------
// JPEG

struct JpegErrorManager
{
    // Must stay first: libjpeg hands back the jpeg_error_mgr pointer, and it is cast to the whole
    // struct.
    jpeg_error_mgr mPub;
    jmp_buf mJump;
    char mMessage[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->mMessage);
    // Returns to the setjmp in DecodeJpeg or EncodeJpeg after format_message has written the text.
    longjmp(err->mJump, 1);
}

// Warnings are not printed; the reader judges the outcome itself.
void JpegOutputMessage(j_common_ptr) {}

constexpr size_t kJpegBlock = 4096;

// Source manager over the archive layer.
struct JpegArchiveSource
{
    jpeg_source_mgr mPub;
    PakFile* mFile;
    uint64_t mPos;
    // Set when the data ran out, with the output row reached at that moment.
    bool mHitEnd;
    JDIMENSION mEndRow;
    JOCTET mBuffer[kJpegBlock];
};

void JpegInitSource(j_decompress_ptr) {}

boolean JpegFillInput(j_decompress_ptr cinfo)
{
    JpegArchiveSource* src = reinterpret_cast<JpegArchiveSource*>(cinfo->src);
    size_t n = ReadUpTo(src->mFile, src->mBuffer, kJpegBlock);
    // With no bytes left, a file that was empty from the start is an error. Otherwise a warning
    // (silenced by JpegOutputMessage) and a fake end-of-image marker let libjpeg finish with what
    // it has. The output row at the first such moment is kept, to tell whether rows were lost.
    if (n == 0)
    {
        if (src->mPos == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        if (!src->mHitEnd)
        {
            src->mHitEnd = true;
            src->mEndRow = cinfo->output_scanline;
        }
        src->mBuffer[0] = 0xFF;
        src->mBuffer[1] = JPEG_EOI;
        n = 2;
    }
    else
        src->mPos += n;
    src->mPub.next_input_byte = src->mBuffer;
    src->mPub.bytes_in_buffer = n;
    return TRUE;
}

void JpegSkipInput(j_decompress_ptr cinfo, long count)
{
    JpegArchiveSource* src = reinterpret_cast<JpegArchiveSource*>(cinfo->src);
    // Skips within the buffer, refilling as often as count runs past it; after the end of the data
    // each refill supplies the 2-byte marker.
    if (count <= 0)
        return;
    while (size_t(count) > src->mPub.bytes_in_buffer)
    {
        count -= long(src->mPub.bytes_in_buffer);
        JpegFillInput(cinfo);
    }
    src->mPub.next_input_byte += count;
    src->mPub.bytes_in_buffer -= size_t(count);
}

void JpegTermSource(j_decompress_ptr) {}

// Every scan of a progressive file is a pass over the whole image, and a file
// may repeat scans at will: a few hundred bytes each would keep the loader
// busy for minutes at the size cap. Encoders write at most a few dozen.
constexpr int kMaxJpegScans = 100;

void JpegProgress(j_common_ptr cinfo)
{
    j_decompress_ptr dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    // The monitor is only set on decompression, but the check guards the cast. input_scan_number
    // counts the scans reached, so the 101st aborts.
    if (!cinfo->is_decompressor || dinfo->input_scan_number <= kMaxJpegScans)
        return;
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(err->mMessage, sizeof(err->mMessage), "more than %d scans", kMaxJpegScans);
    longjmp(err->mJump, 1);
}

struct JpegReadState
{
    JpegErrorManager mError;
    JpegArchiveSource mSource;
    jpeg_progress_mgr mProgress;
    jpeg_decompress_struct mInfo;
    // The pixel block lives in state so it survives a longjmp; ReadJpegFile frees it on failure.
    uint32_t* mBits;
    JSAMPLE* mRow;
    char mMessage[JMSG_LENGTH_MAX + 64];
};

// Only plain data lives in this frame: libjpeg leaves it by longjmp.
bool DecodeJpeg(JpegReadState* state)
{
    jpeg_decompress_struct* cinfo = &state->mInfo;
    // jpeg_std_error fills in libjpeg's defaults; only the exit and message hooks are replaced.
    cinfo->err = jpeg_std_error(&state->mError.mPub);
    state->mError.mPub.error_exit = JpegErrorExit;
    state->mError.mPub.output_message = JpegOutputMessage;
    // Every libjpeg error, the scan limit and the ERREXIT calls below land here, with
    // mError.mMessage holding the formatted text.
    if (setjmp(state->mError.mJump))
    {
        std::snprintf(state->mMessage, sizeof(state->mMessage), "%s", state->mError.mMessage);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    JpegArchiveSource* src = &state->mSource;
    src->mPub.init_source = JpegInitSource;
    src->mPub.fill_input_buffer = JpegFillInput;
    src->mPub.skip_input_data = JpegSkipInput;
    src->mPub.resync_to_restart = jpeg_resync_to_restart;
    src->mPub.term_source = JpegTermSource;
    src->mPub.bytes_in_buffer = 0;
    src->mPub.next_input_byte = nullptr;
    cinfo->src = &src->mPub;
    state->mProgress.progress_monitor = JpegProgress;
    cinfo->progress = &state->mProgress;

    // TRUE demands an image, so a file that reaches the fake end marker from JpegFillInput before
    // any scan fails here.
    jpeg_read_header(cinfo, TRUE);
    if (!IsAcceptableSize(cinfo->image_width, cinfo->image_height))
    {
        std::snprintf(state->mMessage, sizeof(state->mMessage), "%s",
                      TooLargeText(cinfo->image_width, cinfo->image_height).c_str());
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    switch (cinfo->jpeg_color_space)
    {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    default:
        // CMYK and YCCK would need four samples a pixel.
        std::snprintf(state->mMessage, sizeof(state->mMessage),
                      "unsupported colour space %d (only grey and RGB are read)",
                      int(cinfo->jpeg_color_space));
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // Written straight into the pixel words: blue, green, red, 0xFF.
    cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
    const JDIMENSION width = cinfo->output_width;
    const JDIMENSION height = cinfo->output_height;
    // The output must have four samples a pixel to match the words, and the size libjpeg will
    // produce is checked again.
    if (cinfo->output_components != 4 || !IsAcceptableSize(width, height))
        ERREXIT(cinfo, JERR_BAD_LENGTH);
    state->mBits = ImageLib::NewPixelBlock(size_t(width) * size_t(height));
    if (!state->mBits)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    // Each call decodes one row straight into its place in the block, indexed by output_scanline
    // before the call.
    while (cinfo->output_scanline < height)
    {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(state->mBits + size_t(cinfo->output_scanline) * width);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            break;
    }
    // A file that ran out after the last row was reached is still accepted. One that ran out
    // earlier reports the rows reached before the fake marker, as in "the data ends after 120 of
    // 480 rows".
    if (src->mHitEnd && src->mEndRow < height)
    {
        std::snprintf(state->mMessage, sizeof(state->mMessage), "the data ends after %u of %u rows",
                      unsigned(src->mEndRow), unsigned(height));
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

ReadStatus ReadJpegFile(const std::string& file, std::unique_ptr<Image>& out, std::string& error)
{
    InFile in(file);
    if (!in.Get())
    {
        error = file + ": cannot open the file";
        return ReadStatus::NotFound;
    }
    // Large and plain: on the heap, zeroed, so libjpeg never sees garbage.
    JpegReadState* state = static_cast<JpegReadState*>(std::calloc(1, sizeof(JpegReadState)));
    if (!state)
    {
        error = file + ": out of memory";
        return ReadStatus::Invalid;
    }
    // The only field DecodeJpeg needs set beforehand; the rest of the calloc'd state starts at
    // zero.
    state->mSource.mFile = in.Get();
    const bool ok = DecodeJpeg(state);
    ReadStatus status = ReadStatus::Ok;
    if (ok)
    {
        out = std::make_unique<Image>();
        out->mBits = state->mBits;
        out->mWidth = int(state->mInfo.output_width);
        out->mHeight = int(state->mInfo.output_height);
    }
    else
    {
        // When decoding failed before the block was made, mBits is still null from calloc, and
        // delete[] of null does nothing.
        delete[] state->mBits;
        // mPos counts bytes read from the file, so the offset shows where the data stood at the
        // failure.
        error = file + ": " + state->mMessage + " at byte " + std::to_string(state->mSource.mPos);
        status = ReadStatus::Invalid;
    }
    std::free(state);
    return status;
}

// ---------------------------------------------------------------------------
// Writers: encoded in memory, then written whole.

struct MemoryOut
{
    // A growing buffer for libpng's output; it comes from realloc, so it is released with
    // std::free.
    unsigned char* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

bool WriteOut(const std::string& file, const unsigned char* data, size_t size, std::string* error)
{
    // The whole encoded buffer goes to platform::AtomicWriteFile in one call and only after
    // encoding succeeded, so a failed encode never touches the file.
    if (platform::AtomicWriteFile(file, data, size))
        return true;
    if (error)
        *error = file + ": cannot write the file";
    return false;
}

bool CheckWritable(const std::string& file, Image* image, std::string* error)
{
    // A null image, missing pixels or a size outside the limits is refused before any encoding.
    if (image && image->mBits && IsAcceptableSize(image->mWidth, image->mHeight))
        return true;
    if (error)
        *error = file + ": no image to write";
    return false;
}

struct PngWriteState
{
    PngMessages mMessage = {};
    MemoryOut mOut;
    const uint32_t* mBits = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    MemoryOut* out = &static_cast<PngWriteState*>(png_get_io_ptr(png))->mOut;
    if (out->mSize + length > out->mCapacity)
    {
        // Doubles, or grows to what is needed plus 4096 when doubling falls short. From empty, an
        // 8-byte write makes 4104 bytes; 5000 more then need 5008 and get max(8208, 9104) = 9104.
        size_t capacity = std::max(out->mCapacity * 2, out->mSize + length + 4096);
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(out->mData, capacity));
        // png_error jumps to EncodePng's setjmp; the old buffer is still in mOut for the caller to
        // free.
        if (!grown)
            png_error(png, "out of memory");
        out->mData = grown;
        out->mCapacity = capacity;
    }
    std::memcpy(out->mData + out->mSize, data, length);
    out->mSize += length;
}

void PngFlush(png_structp) {}

bool EncodePng(PngWriteState* state)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state->mMessage, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // On any libpng error the structs are destroyed; the output gathered so far stays in mOut, and
    // WritePng frees it.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, PngWrite, PngFlush);
    // 8-bit RGBA, not interlaced, with default compression and filtering; sBIT records all four
    // channels as fully significant.
    png_set_IHDR(png, info, png_uint_32(state->mWidth), png_uint_32(state->mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant = {};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    // The pixel words lie in memory as blue, green, red, alpha.
    png_set_bgr(png);
    for (int y = 0; y < state->mHeight; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(state->mBits +
                                                             size_t(y) * size_t(state->mWidth)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct JpegWriteState
{
    JpegErrorManager mError;
    jpeg_compress_struct mInfo;
    unsigned char* mData;
    unsigned long mSize;
    JSAMPLE* mRow;
    const uint32_t* mBits;
    int mWidth;
    int mHeight;
};

bool EncodeJpeg(JpegWriteState* state)
{
    jpeg_compress_struct* cinfo = &state->mInfo;
    cinfo->err = jpeg_std_error(&state->mError.mPub);
    state->mError.mPub.error_exit = JpegErrorExit;
    state->mError.mPub.output_message = JpegOutputMessage;
    // JpegErrorExit leaves the failure text in mError.mMessage for WriteJpeg.
    if (setjmp(state->mError.mJump))
    {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    // libjpeg places the encoded bytes in a buffer it allocates and reports them through mData and
    // mSize; WriteJpeg frees that buffer.
    jpeg_mem_dest(cinfo, &state->mData, &state->mSize);
    cinfo->image_width = JDIMENSION(state->mWidth);
    cinfo->image_height = JDIMENSION(state->mHeight);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    // Quality 80, with TRUE holding the quantisation tables to baseline values.
    jpeg_set_quality(cinfo, 80, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height)
    {
        const uint32_t* src = state->mBits + size_t(cinfo->next_scanline) * size_t(state->mWidth);
        JSAMPLE* dst = state->mRow;
        for (int x = 0; x < state->mWidth; ++x)
        {
            // Alpha is dropped: the word 0x80FF8000 becomes red 0xFF, green 0x80, blue 0x00.
            const uint32_t p = src[x];
            *dst++ = JSAMPLE((p >> 16) & 0xFF);
            *dst++ = JSAMPLE((p >> 8) & 0xFF);
            *dst++ = JSAMPLE(p & 0xFF);
        }
        JSAMPROW row = state->mRow;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

// ---------------------------------------------------------------------------
// Choosing the reader

using Reader = ReadStatus (*)(const std::string&, std::unique_ptr<Image>&, std::string&);

struct ReaderEntry
{
    const char* mExtension;
    Reader mRead;
};

// The order matters only for names without an extension: each reader is tried in turn and the
// first file read wins, so a .tga hides a .png of the same stem.
const ReaderEntry kReaders[] = {
    {".tga", ReadTgaFile},
    {".jpg", ReadJpegFile},
    {".png", ReadPngFile},
    {".gif", ReadGifFile},
};

bool SameNoCase(const std::string& a, const char* b)
{
    // Folds ASCII case through tolower, so ".PNG" matches ".png".
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads name by its extension. The status is Invalid when some candidate
// file was there but could not be read (its error is kept), NotFound when none
// was there.
ReadStatus LoadByExtension(const std::string& name, std::unique_ptr<Image>& out, std::string& error)
{
    // A dot counts as an extension only after the last slash: "art.v2/tree" has none, while
    // "art/tree.PNG" has ".PNG".
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("\\/");
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();

    ReadStatus status = ReadStatus::NotFound;
    std::string firstInvalid;
    bool tried = false;
    for (const ReaderEntry& reader : kReaders)
    {
        if (hasExtension && !SameNoCase(extension, reader.mExtension))
            continue;
        tried = true;
        std::string readerError;
        // The reader's own lowercase extension is appended, so "art/tree.PNG" opens
        // "art/tree.png".
        const ReadStatus s = reader.mRead(base + reader.mExtension, out, readerError);
        if (s == ReadStatus::Ok)
            return s;
        // Invalid outranks NotFound, and the first Invalid error is kept even if a later reader
        // also finds a broken file.
        if (s == ReadStatus::Invalid && status != ReadStatus::Invalid)
        {
            status = s;
            firstInvalid = readerError;
        }
    }
    // Error texts by case: a broken file's own text, an extension no reader knows, a named file
    // that is missing, or no file under any of the four extensions.
    if (status == ReadStatus::Invalid)
        error = firstInvalid;
    else if (!tried)
        error = name + ": not an image file name (.tga, .jpg, .png or .gif)";
    else if (hasExtension)
        error = name + ": cannot open the file";
    else
        error = name + ": no file " + name + ".tga, .jpg, .png or .gif";
    return status;
}

// "dir/name" -> "dir/_name".
std::string AlphaNameBefore(const std::string& name)
{
    const size_t slash = name.find_last_of("\\/");
    if (slash == std::string::npos)
        return "_" + name;
    return name.substr(0, slash + 1) + "_" + name.substr(slash + 1);
}

// The error of the latest shared-image load on this thread, emptied on success and read by
// LastSharedImageLoadError.
thread_local std::string tLastSharedImageError;

// Whole files for the font descriptor reader, through the archive layer.
bool ReadWholeArchiveFile(const std::string& path, std::string& bytes)
{
    InFile in(path);
    if (!in.Get())
        return false;
    const uint64_t size = in.BytesLeft();
    // Files over 64 MiB are refused, and a read shorter than the size also fails.
    if (size > (uint64_t(64) << 20))
        return false;
    bytes.resize(size_t(size));
    return ReadUpTo(in.Get(), &bytes[0], bytes.size()) == bytes.size();
}

} // namespace

namespace ImageLib
{

namespace
{

Image* RunReader(Reader reader, const std::string& file, std::string* error)
{
    std::unique_ptr<Image> image;
    std::string text;
    // The caller owns the returned image; on failure it gets the reader's text instead.
    if (reader(file, image, text) == ReadStatus::Ok)
        return image.release();
    if (error)
        *error = text;
    return nullptr;
}

} // namespace

Image* ReadTga(const std::string& file, std::string* error)
{
    return RunReader(ReadTgaFile, file, error);
}

Image* ReadJpeg(const std::string& file, std::string* error)
{
    return RunReader(ReadJpegFile, file, error);
}

Image* ReadPng(const std::string& file, std::string* error)
{
    return RunReader(ReadPngFile, file, error);
}

Image* ReadGif(const std::string& file, std::string* error)
{
    return RunReader(ReadGifFile, file, error);
}

Image* LoadImageFile(const std::string& file, bool lookForAlpha, std::string* error)
{
    std::unique_ptr<Image> color;
    std::string colorError;
    // Colour and alpha files are each looked up through LoadByExtension, so either may carry any
    // of the four extensions.
    const ReadStatus colorStatus = LoadByExtension(file, color, colorError);
    // A colour file that is there but broken is an error, not a missing file
    // that an alpha image could stand in for.
    if (colorStatus == ReadStatus::Invalid || (!color && !lookForAlpha))
    {
        if (error)
            *error = colorError;
        return nullptr;
    }
    if (!lookForAlpha)
        return color.release();

    std::unique_ptr<Image> alpha;
    // Companion names are tried in order: "gfx/ball" gives "gfx/_ball" and then "gfx/ball_". For
    // "gfx/ball.png" the second is "gfx/ball.png_", whose extension no reader takes, so it counts
    // as not found.
    for (const std::string& name : {AlphaNameBefore(file), file + "_"})
    {
        std::string alphaError;
        const ReadStatus s = LoadByExtension(name, alpha, alphaError);
        // NotFound goes on to the next name; alpha is set only by an Ok read.
        if (s == ReadStatus::Ok)
            break;
        if (s == ReadStatus::Invalid)
        {
            // A companion that is there but broken would silently drop the
            // image's transparency.
            if (error)
                *error = alphaError;
            return nullptr;
        }
    }
    if (!alpha)
    {
        // When neither file is there, the colour error is reported and null is returned.
        if (!color && error)
            *error = colorError;
        return color.release();
    }
    if (!color)
    {
        // With an alpha image alone, each pixel's low byte becomes its alpha over
        // gAlphaImageColor: with the default white, a low byte of 0x80 gives 0x80FFFFFF.
        const uint32_t rgb = gAlphaImageColor & 0xFFFFFF;
        const size_t n = size_t(alpha->mWidth) * size_t(alpha->mHeight);
        for (size_t i = 0; i < n; ++i)
            alpha->mBits[i] = ((alpha->mBits[i] & 0xFF) << 24) | rgb;
        return alpha.release();
    }
    // The alpha file's low byte replaces the colour image's alpha pixel by pixel; when the sizes
    // differ, the colour image is returned as read.
    if (alpha->mWidth == color->mWidth && alpha->mHeight == color->mHeight)
    {
        const size_t n = size_t(color->mWidth) * size_t(color->mHeight);
        for (size_t i = 0; i < n; ++i)
            color->mBits[i] = (color->mBits[i] & 0x00FFFFFF) | ((alpha->mBits[i] & 0xFF) << 24);
    }
    return color.release();
}

bool WritePng(const std::string& file, Image* image, std::string* error)
{
    if (!CheckWritable(file, image, error))
        return false;
    // The image's pixels are borrowed, not copied, and the encoded buffer is freed here whatever
    // the outcome.
    PngWriteState state;
    state.mBits = image->mBits;
    state.mWidth = image->mWidth;
    state.mHeight = image->mHeight;
    const bool ok = EncodePng(&state);
    bool written = false;
    if (ok)
        written = WriteOut(file, state.mOut.mData, state.mOut.mSize, error);
    else if (error)
        *error = file + ": " +
                 (state.mMessage.mError[0] ? state.mMessage.mError : "cannot encode the image");
    std::free(state.mOut.mData);
    return written;
}

bool WriteJpeg(const std::string& file, Image* image, std::string* error)
{
    if (!CheckWritable(file, image, error))
        return false;
    // Zeroed so mData, mSize and the error text start empty; it is released with free together
    // with the row and output buffers.
    JpegWriteState* state = static_cast<JpegWriteState*>(std::calloc(1, sizeof(JpegWriteState)));
    if (!state)
    {
        if (error)
            *error = file + ": out of memory";
        return false;
    }
    state->mBits = image->mBits;
    state->mWidth = image->mWidth;
    state->mHeight = image->mHeight;
    // One row of RGB bytes, three per pixel, reused for every scanline.
    state->mRow = static_cast<JSAMPLE*>(std::malloc(size_t(image->mWidth) * 3));
    const bool ok = state->mRow && EncodeJpeg(state);
    bool written = false;
    if (ok)
        written = WriteOut(file, state->mData, state->mSize, error);
    else if (error)
        *error = file + ": " +
                 (state->mError.mMessage[0] ? state->mError.mMessage : "cannot encode the image");
    std::free(state->mData);
    std::free(state->mRow);
    std::free(state);
    return written;
}

} // namespace ImageLib

MemoryImage* LoadMemoryImage(const std::string& file, ImageRegistryHost* host, std::string* error)
{
    // Always asks for an alpha companion file.
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::LoadImageFile(file, true, error));
    if (!decoded)
        return nullptr;
    // A bad_alloc before the handover leaves the block with decoded, which frees it on the way
    // out.
    try
    {
        // Built on the given host, or through the default constructor when host is null.
        std::unique_ptr<MemoryImage> image(host ? new MemoryImage(host) : new MemoryImage());
        // The new image takes the decoded block over as its pixels instead of
        // copying it: the block has the spare word for the guard, and both
        // sides use new[] of 32-bit words.
        const size_t n = MemoryImage::CheckedPixelCount(decoded->mWidth, decoded->mHeight);
        decoded->mBits[n] = MemoryImage::GUARD_WORD;
        image->mBits = decoded->mBits;
        decoded->mBits = nullptr;
        image->mWidth = decoded->mWidth;
        image->mHeight = decoded->mHeight;
        // Runs only once the new pixels and size are in place.
        image->MarkBitsChanged();
        image->UpdateAlphaFlags();
        image->mFilePath = file;
        return image.release();
    }
    catch (const std::bad_alloc&)
    {
        if (error)
            *error = file + ": out of memory for " + SizeText(decoded->mWidth, decoded->mHeight) +
                     " pixels";
        return nullptr;
    }
}

void InstallImageFileLoader(SharedImageMap& map, ImageRegistryHost* host)
{
    // Every file the shared image map loads goes through LoadMemoryImage with alpha companions.
    // The lambda copies the host pointer, so the host must stay valid while the map can still call
    // the loader.
    map.SetFileLoader(
        [host](const std::string& file) -> MemoryImage*
        {
            std::string error;
            MemoryImage* image = LoadMemoryImage(file, host, &error);
            tLastSharedImageError = image ? std::string() : error;
            return image;
        });
}

void InstallDescriptorFileLoader()
{
    // The descriptor parser then reads its files through the archive layer, under
    // ReadWholeArchiveFile's 64 MiB cap.
    DescParser::SetFileLoader(&ReadWholeArchiveFile);
}

std::string LastSharedImageLoadError()
{
    // Returns a copy of this thread's text only; it is empty after a successful load.
    return tLastSharedImageError;
}

} // namespace FrameworkX
