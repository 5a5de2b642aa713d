// Font descriptors as image fonts load them, then the font measured and drawn
// at its own size and another with a tag switched on. Any image a descriptor
// names is a 64 x 32 sheet made here, unless its name contains "missing".

#include "fuzz_support.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"

#include <list>
#include <memory>
#include <vector>

using namespace FrameworkX;

namespace
{

// The only path ServeDescriptor answers; the font is built with it, so its descriptor is read from
// gDescriptor.
const std::string kPath = "fonts/fuzz.txt";
std::string gDescriptor;
std::vector<std::string> gReports;

// Any other path fails, so a descriptor that names another descriptor file gets nothing; for kPath
// the current input is copied out.
bool ServeDescriptor(const std::string& path, std::string& bytes)
{
    if (path != kPath)
        return false;
    bytes = gDescriptor;
    return true;
}

void CollectReport(const std::string& text)
{
    gReports.push_back(text);
}

// The host is made on the first call and never deleted, so the loaders set here stay in place for
// every later input.
DefaultImageRegistryHost& Host()
{
    static DefaultImageRegistryHost* host = []
    {
        auto* h = new DefaultImageRegistryHost();
        h->GetSharedImages().SetFileLoader(
            [h](const std::string& file) -> MemoryImage*
            {
                // An image named with "missing" loads as null, which lets a descriptor reach the
                // font's handling of an absent sheet.
                if (file.find("missing") != std::string::npos)
                    return nullptr;
                std::vector<uint32_t> bits(64 * 32);
                for (size_t i = 0; i < bits.size(); ++i)
                    bits[i] = 0xFF000000u | uint32_t(i * 0x10203);
                auto* image = new MemoryImage(h);
                image->SetBits(bits.data(), 64, 32, true);
                return image;
            });
        DescParser::SetFileLoader(&ServeDescriptor);
        FontData::SetErrorReporter(&CollectReport);
        return h;
    }();
    return *host;
}

// The results are dropped: measuring, kerning and drawing only have to run through without a
// failed check or a sanitizer report.
void Exercise(ImageFont& font, MemoryImage& canvas, const std::string& text)
{
    font.StringWidth(text);
    font.CharWidthKern('A', 'V');
    Graphics g(&canvas);
    std::list<Rect> drawn;
    int width = 0;
    font.DrawStringFull(&g, 4, 24, text, Color::White, Rect(), &drawn, &width);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DefaultImageRegistryHost& host = Host();
    // This must be set before the ImageFont is built, because its constructor reads the descriptor
    // through ServeDescriptor.
    gDescriptor.assign(reinterpret_cast<const char*>(data), size);
    gReports.clear();
    {
        ImageFont font(&host, kPath);
        if (!font.mSharedData->mLoaded)
        {
            // Only a descriptor that fails a command is reported.
            for (const std::string& report : gReports)
                XE_FUZZ_CHECK(xefuzz::NamesFile(report, kPath), report);
        }
        else
        {
            // Every byte value but 0 is included, so characters the descriptor never defines are
            // measured and drawn too, and "AV" and "AW" give kerned pairs.
            std::string text = "AVAWA fuzz ";
            for (int c = 1; c < 256; ++c)
                text += char(c);
            MemoryImage canvas(&host);
            canvas.Allocate(160, 48);
            Exercise(font, canvas, text);
            std::unique_ptr<Font> copy(font.Clone());
            // The cast takes the clone of an ImageFont to be an ImageFont.
            auto* other = static_cast<ImageFont*>(copy.get());
            other->AddTag("Bold");
            // Six points above the default, so the second pass draws at a size other than the
            // descriptor's own.
            other->SetPointSize(font.GetDefaultPointSize() + 6);
            Exercise(*other, canvas, text);
        }
    }
    // The font has already gone out of scope, so the sheets it held are unused and purged instead
    // of being carried into the next input.
    host.PurgeUnusedSharedImages();
    return 0;
}
