// The developer keys' reports: the video statistics box (F4) and the image
// dump (F9). Both walk the image registry with the display lock held, so the
// loading thread can neither add nor delete an image half way through; the
// dump keeps the lock until its last file is written, as the images it lists
// must stay alive while it copies them.

#include "app/framework/xe_app_debug.h"

#include "app/core/xe_common.h"
#include "app/framework/xe_app_base.h"
#include "graphics/xe_d3d_tester.h"
#include "graphics/xe_dd_image.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_texture_pieces.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_image_lib.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <mutex>
#include <vector>

namespace FrameworkX
{

// Counts n as width times height in 64 bits, with a negative side taken as 0, and charges each
// per-pixel form a multiple of n; a form the image lacks stays 0, so Total() adds only what it
// holds. For example, a 100 x 50 image with both bits and a surface reports 20,000 bytes for each,
// 40,000 in all.
ImageMemoryUse MeasureImageMemory(MemoryImage* image)
{
    ImageMemoryUse use;
    // The product is formed in int64_t, so a large picture cannot overflow int before the later
    // multiplies by 4.
    const int64_t n = int64_t(std::max(image->GetWidth(), 0)) * std::max(image->GetHeight(), 0);
    if (image->mBits)
        use.mBits = 4 * n;
    // Only a DDImage carries a surface; for a plain MemoryImage the cast yields null and mSurface
    // stays 0.
    const auto* surfaceImage = dynamic_cast<const DDImage*>(image);
    if (surfaceImage && surfaceImage->mSurface)
        use.mSurface = 4 * n;
    // One byte per pixel plus a fixed 1024 bytes; a 100 x 50 palettised image reports 6,024.
    if (image->mPalette)
        use.mPalettised = n + 1024;
    // Palettised, the native form is one entry per palette colour; where it
    // is the 32-bit buffer itself it costs nothing more.
    if (image->mNativeAlpha && image->mNativeAlpha != image->mBits)
        use.mNativeAlpha = image->mPalette ? 1024 : 4 * n;
    // The palette's values laid out per pixel, for the vector blends.
    if (image->mNativePixels)
        use.mNativeAlpha += 4 * n;
    // Run-length alpha is charged one byte per pixel.
    if (image->mRLAlpha)
        use.mRLAlpha = n;
    // The keyed copies' spans are built from the same alpha, and go with it.
    if (image->mKeySpans)
        use.mRLAlpha += int64_t(image->mKeySpans->Bytes());
    // mRLSame is added into the same mRLAlpha figure, one more byte per pixel, so the dump shows
    // both under RLAlpha.
    if (image->mRLSame)
        use.mRLAlpha += n;
    if (image->mRLAdditive)
        use.mRLAdditive = n;
    // Texture bytes and format come from the texture data itself, not from the pixel count;
    // mHasTexture lets the dump tell a texture of 0 bytes from no texture.
    if (image->mTextureData)
    {
        use.mHasTexture = true;
        use.mTexture = image->mTextureData->mTextureBytes;
        use.mTextureFormat = image->mTextureData->mFormat;
    }
    return use;
}

// An unknown code yields an empty string, so the dump's texture cell still prints its byte count.
const char* TextureFormatName(uint32_t format)
{
    switch (format)
    {
    case 1:
        return "A8R8G8B8";
    case 2:
        return "A4R4G4B4";
    case 4:
        return "R5G6B5";
    case 8:
        return "Palette8";
    default:
        return "";
    }
}

// Values in int range go through FormatWithCommas; larger ones are grouped here. For 3000000000
// the digit string has 10 characters, and a comma goes before the indices where (10 - i) % 3 == 0,
// that is 1, 4 and 7, giving 3,000,000,000.
std::string FormatBytesWithCommas(int64_t value)
{
    if (value >= 0 && value <= INT_MAX)
        return FormatWithCommas(int(value));
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest int64_t from overflowing, since its
    // magnitude has no positive int64_t form.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// Every byte figure is shown in KB, cut down by integer division (1,536 bytes shows as 1). Lines
// end in CR LF for the message box.
std::string FormatVideoStats(const VideoStats& stats)
{
    const auto kb = [](int64_t bytes) { return FormatBytesWithCommas(bytes / 1024); };
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                    stats.m3DActive ? "On" : "Off", stats.m3DSupport.c_str());
    text += FormatString("Num Images: %d\r\n", stats.mImages);
    text += FormatString("Num Sounds: %d\r\n", stats.mSounds);
    // Used memory is total minus free; ShowVideoStats leaves both at 0, so this line reads 0/0 KB.
    text += "Video Memory: " + kb(stats.mVideoMemoryTotal - stats.mVideoMemoryFree) + "/" +
            kb(stats.mVideoMemoryTotal) + " KB\r\n";
    text += "Texture Memory: " + kb(stats.mTextureBytes) + " KB\r\n";
    // This order must match FormatSlot's indices (code 1 to 0, 2 to 1, 4 to 2, 8 to 3), or counts
    // land under the wrong name.
    static const char* const names[4] = {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"};
    for (int i = 0; i < 4; ++i)
        text += FormatString("%s: %d - ", names[i], stats.mFormatCount[i]) +
                kb(stats.mFormatBytes[i]) + " KB\r\n";
    return text;
}

// Nearest-pixel sampling at the centre of each of the 64 x 64 cells. With width 200, cell 0 takes
// x = 100 / 64 = 1 and cell 63 takes 12700 / 64 = 198. Because (c + 0.5) * width < 64 * width, x
// always stays below width. A side under 64 repeats pixels. Width and height must be above 0, and
// out must hold 64 * 64 words.
void MakeDumpThumbnail(const uint32_t* bits, int width, int height, uint32_t* out)
{
    const int side = kDumpThumbnailSize;
    for (int r = 0; r < side; ++r)
    {
        const int y = int((r + 0.5) * height) / side;
        for (int c = 0; c < side; ++c)
        {
            const int x = int((c + 0.5) * width) / side;
            // The row offset is widened to size_t before the multiply, so a large image cannot
            // overflow int here.
            out[r * side + c] = bits[size_t(y) * size_t(width) + size_t(x)];
        }
    }
}

// One pass turns each of the five characters into its entity and copies every other byte as it is,
// non-ASCII included. The reserve is only a first size, since escapes make the text longer.
std::string EscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace
{

// Index of a texture format code in the statistics' tables; -1 for others.
int FormatSlot(uint32_t format)
{
    switch (format)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

// Writes width x height ARGB words as PNG or JPEG without copying them.
bool WritePixels(const std::string& file, uint32_t* bits, int width, int height, bool jpeg)
{
    // The wrapper borrows the caller's buffer instead of a copy; mBits is set back to null before
    // wrap is destroyed, so the pixels stay the caller's.
    ImageLib::Image wrap;
    wrap.mWidth = width;
    wrap.mHeight = height;
    wrap.mBits = bits;
    const bool ok = jpeg ? ImageLib::WriteJpeg(file, &wrap) : ImageLib::WritePng(file, &wrap);
    wrap.mBits = nullptr;
    return ok;
}

} // namespace

// Every registered image adds to mImages, but only those with texture data add to the texture
// total and to the per-format counts. When neither 3D test passed, m3DSupport keeps the struct's
// default "Unsupported".
void LumoAppBase::ShowVideoStats()
{
    VideoStats stats;
    stats.m3DActive = Is3DActive();
    if (Is3DTestClean())
        stats.m3DSupport = "Recommended";
    else if (Is3DTestPassed())
        stats.m3DSupport = "Supported";
    // The display offers no video-memory query: both stay 0.
    mImageRegistry.ForEach(
        [&stats](MemoryImage* image)
        {
            ++stats.mImages;
            if (!image->mTextureData)
                return;
            const ImageMemoryUse use = MeasureImageMemory(image);
            stats.mTextureBytes += use.mTexture;
            const int slot = FormatSlot(use.mTextureFormat);
            if (slot >= 0)
            {
                ++stats.mFormatCount[slot];
                stats.mFormatBytes[slot] += use.mTexture;
            }
        });
    // Without a sound manager, the sound count stays 0.
    if (mSoundManager)
        stats.mSounds = mSoundManager->CountLoadedSounds();
    ShowMessageBox(FormatVideoStats(stats), "Video Stats", platform::MB_OK);
}

// Clears and remakes the dump folder, then, under the display lock, measures every image and sorts
// them largest first. It then builds one table row per image, writing a full PNG and a 64 x 64
// JPEG for each, adds a totals row and writes the page. A folder that cannot be cleared or made is
// logged, and the dump ends before taking the lock.
void LumoAppBase::DumpImages()
{
    const std::string folder = AppDataDirectory() + "_dump";
    // Whatever stands there goes, a link as a link: its target is never
    // entered, so a planted link cannot make the dump delete elsewhere.
    if (platform::FileExists(folder) && !platform::RemoveTree(folder))
    {
        LogLine("Image dump: " + folder + " could not be removed");
        return;
    }
    // IsDirectory also catches a path that MakeDirectories reported as made but that is not a
    // directory.
    if (!platform::MakeDirectories(folder) || !platform::IsDirectory(folder))
    {
        LogLine("Image dump: " + folder + " could not be made");
        return;
    }

    struct Row
    {
        MemoryImage* mImage;
        ImageMemoryUse mUse;
    };
    // Held throughout: the listed images must outlive their copies below.
    std::lock_guard<DisplayLock> lock(GetDisplayLock());
    std::vector<Row> rows;
    int64_t grandTotal = 0;
    mImageRegistry.ForEach(
        [&](MemoryImage* image)
        {
            const ImageMemoryUse use = MeasureImageMemory(image);
            grandTotal += use.Total();
            rows.push_back({image, use});
        });
    // Because the sort is stable, images with equal totals keep registry order. The sorted index k
    // names the files, so img0000.png is the largest image.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b)
                     { return a.mUse.Total() > b.mUse.Total(); });

    const std::string nl = "\r\n";
    const std::time_t now = std::time(nullptr);
    // localtime can return null; the date then stays empty and the heading is blank.
    const std::tm* local = std::localtime(&now);
    std::string page = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    // asctime ends its text with a bare LF; like every line of the page it
    // ends in CR LF here.
    std::string date = local ? std::asctime(local) : "";
    if (!date.empty() && date.back() == '\n')
        date.pop_back();
    page += date + nl;
    page += "</B></FONT><BR>" + nl;
    page += "Total Image Allocation: " + FormatBytesWithCommas(grandTotal) + " bytes<BR>";
    page += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";

    const auto cell = [&](const std::string& content) { page += "<TD>" + content + "</TD>" + nl; };
    // A zero byte count or a false flag gets &nbsp;, so the cell still has content and keeps its
    // border.
    const auto bytesCell = [&](const char* label, int64_t bytes)
    { cell(bytes ? std::string(label) + "<BR>" + FormatBytesWithCommas(bytes) : "&nbsp;"); };
    const auto flagCell = [&](const char* label, bool on) { cell(on ? label : "&nbsp;"); };

    ImageMemoryUse sums;
    int64_t totalSum = 0;
    int written = 0;
    std::vector<uint32_t> thumb(size_t(kDumpThumbnailSize) * kDumpThumbnailSize);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        MemoryImage* image = rows[k].mImage;
        const ImageMemoryUse& use = rows[k].mUse;
        // The four-digit names match the links written into the same row.
        const std::string png = FormatString("img%04d.png", int(k));
        const std::string jpg = FormatString("thumb%04d.jpg", int(k));
        page += "<TR>" + nl;
        page += FormatString("<TD><A HREF=%s><IMG SRC=%s WIDTH=%d HEIGHT=%d></A></TD>", png.c_str(),
                             jpg.c_str(), kDumpThumbnailSize, kDumpThumbnailSize) +
                nl;
        page += "<TD ALIGN=RIGHT>" +
                FormatString("%d x %d<BR>", image->GetWidth(), image->GetHeight()) +
                FormatBytesWithCommas(use.Total()) + " bytes</TD>" + nl;
        bytesCell("mBits", use.mBits);
        bytesCell("Palletized", use.mPalettised);
        bytesCell("DDSurface", use.mSurface);
        if (use.mHasTexture)
            cell(std::string("Texture<BR>") + TextureFormatName(use.mTextureFormat) + "<BR>" +
                 FormatBytesWithCommas(use.mTexture));
        else
            cell("&nbsp;");
        flagCell("Volatile", image->mVolatile);
        flagCell("Forced", image->mForcedAlphaFlags);
        flagCell("HasAlpha", image->mHasAlpha);
        flagCell("HasTrans", image->mHasTrans);
        bytesCell("NativeAlpha", use.mNativeAlpha);
        bytesCell("RLAlpha", use.mRLAlpha);
        bytesCell("RLAdditive", use.mRLAdditive);
        // The path goes into HTML, so markup characters in it are escaped.
        cell(image->mFilePath.empty() ? "&nbsp;" : EscapeHtml(image->mFilePath));
        page += "</TR>" + nl;

        // These sums cover the same rows as grandTotal, but they are kept per column for the
        // totals row.
        totalSum += use.Total();
        sums.mBits += use.mBits;
        sums.mPalettised += use.mPalettised;
        sums.mSurface += use.mSurface;
        sums.mTexture += use.mTexture;
        sums.mNativeAlpha += use.mNativeAlpha;
        sums.mRLAlpha += use.mRLAlpha;
        sums.mRLAdditive += use.mRLAdditive;

        // A private copy: the image itself keeps the forms it had.
        const int w = image->GetWidth(), h = image->GetHeight();
        // An image with no area keeps its row but gets no files and is not counted in written.
        if (w <= 0 || h <= 0)
            continue;
        MemoryImage copy(*image);
        // A null result means the copy offers no 32-bit pixels, so only the row is listed.
        uint32_t* bits = copy.GetBits();
        if (!bits)
            continue;
        MakeDumpThumbnail(bits, w, h, thumb.data());
        // The thumbnail is written first. written counts only rows where both files succeeded.
        const bool thumbOk = WritePixels(folder + "/" + jpg, thumb.data(), kDumpThumbnailSize,
                                         kDumpThumbnailSize, true);
        if (WritePixels(folder + "/" + png, bits, w, h, false) && thumbOk)
            ++written;
    }

    // Fourteen cells line up with an image row: Totals under the thumbnail, the grand sum under
    // the size column, the four per-form sums, four blanks under the flags, the three alpha sums,
    // and a blank under the path.
    page += "<TD>Totals</TD>" + nl;
    for (int64_t v : {totalSum, sums.mBits, sums.mPalettised, sums.mSurface, sums.mTexture})
        cell(FormatBytesWithCommas(v));
    for (int i = 0; i < 4; ++i)
        cell("&nbsp;");
    for (int64_t v : {sums.mNativeAlpha, sums.mRLAlpha, sums.mRLAdditive})
        cell(FormatBytesWithCommas(v));
    cell("&nbsp;");
    page += "</TABLE></CENTER></BODY></HTML>" + nl;

    std::string error;
    // The page is written atomically. A failure is logged, and the count line below still follows.
    if (!platform::AtomicWriteFile(folder + "/imagelist.html", page.data(), page.size(), &error))
        LogLine("Image dump: " + folder + "/imagelist.html: " + error);
    LogLine(FormatString("Image dump: %d images listed, %d written to ", int(rows.size()), written) +
            folder);
}

} // namespace FrameworkX
