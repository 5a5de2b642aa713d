// The fill routine table: how an index is formed and which routine serves
// each of the 128 entries.

#include "graphics/swraster/xe_raster_table.h"
#include "raster_test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace FrameworkX;
using namespace FrameworkX::Raster;
using namespace rastertest;

namespace
{

// The routine each entry must hold, written out row by row.
template <Format F> TriangleFillProc Expected(unsigned low)
{
    // Each group lists the low five bits that share one routine: untextured entries without vertex
    // colours draw nothing, untextured ones ignore the alpha and bilinear bits, and a textured
    // bilinear entry without the alpha bit shares the alpha bilinear routine, e.g. 0x13 holds the
    // routine of 0x1B.
    switch (low)
    {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
        return &FillTriangleNone;
    case 0x04:
    case 0x05:
    case 0x0C:
    case 0x0D:
        return &FillTriangle<F, 0x04>;
    case 0x06:
    case 0x07:
    case 0x0E:
    case 0x0F:
        return &FillTriangle<F, 0x06>;
    case 0x10:
        // The opaque textured copy is one routine for both 32-bit formats, so the Rgb888 row holds
        // the Argb8888 instance there.
        return &FillTriangle < F == Format::Rgb888 ? Format::Argb8888 : F, 0x10 > ;
    case 0x12:
        return &FillTriangle<F, 0x12>;
    case 0x14:
        return &FillTriangle<F, 0x14>;
    case 0x16:
        return &FillTriangle<F, 0x16>;
    case 0x11:
    case 0x19:
        return &FillTriangle<F, 0x19>;
    case 0x13:
    case 0x1B:
        return &FillTriangle<F, 0x1B>;
    case 0x15:
    case 0x1D:
        return &FillTriangle<F, 0x1D>;
    case 0x17:
    case 0x1F:
        return &FillTriangle<F, 0x1F>;
    case 0x18:
        return &FillTriangle<F, 0x18>;
    case 0x1A:
        return &FillTriangle<F, 0x1A>;
    case 0x1C:
        return &FillTriangle<F, 0x1C>;
    case 0x1E:
        return &FillTriangle<F, 0x1E>;
    }
    // No low value of 32 or more is a table entry.
    return nullptr;
}

bool Selectable(unsigned low)
{
    // Counts only untextured entries below 0x08 and textured entries other than those with
    // bilinear set and alpha clear, which share the alpha bilinear routine.
    return low < 0x08 || (low >= 0x10 && ((low & 0x09) != 0x01));
}

} // namespace

TEST(RasterTable, EveryEntryHoldsItsRoutine)
{
    EnsureTable();
    // The table holds 128 entries: four format rows of 32, in the order Argb8888, Rgb888, Rgb565,
    // Rgb555.
    const TriangleFillProc* t = gTriangleFillTable;
    for (unsigned low = 0; low < 32; ++low)
    {
        EXPECT_EQ(t[low], Expected<Format::Argb8888>(low)) << std::hex << low;
        EXPECT_EQ(t[0x20 + low], Expected<Format::Rgb888>(low)) << std::hex << 0x20 + low;
        EXPECT_EQ(t[0x40 + low], Expected<Format::Rgb565>(low)) << std::hex << 0x40 + low;
        EXPECT_EQ(t[0x60 + low], Expected<Format::Rgb555>(low)) << std::hex << 0x60 + low;
    }

    // The selectable entries hold 55 distinct routines besides the empty one.
    std::set<TriangleFillProc> distinct;
    for (unsigned i = 0; i < 128; ++i)
        if (Selectable(i & 31) && t[i] != &FillTriangleNone)
            distinct.insert(t[i]);
    // Per format the selectable non-empty routines are 0x04, 0x06 and the twelve textured ones
    // (0x10, 0x12 to 0x1F with 0x11, 0x13, 0x15, 0x17 left out), 14 in all; four rows give 56,
    // less the shared opaque 32-bit copy, 55.
    EXPECT_EQ(distinct.size(), 55u);
    EXPECT_EQ(t[0x10], t[0x30]);

    // Filling again changes nothing.
    TriangleFillProc before[128];
    std::copy(t, t + 128, before);
    // Filling the table a second time writes the same routine into every entry.
    InitTriangleFillTable();
    EXPECT_TRUE(std::equal(t, t + 128, before));
}

TEST(RasterTable, SelectionFormsTheIndex)
{
    EnsureTable();
    ProbeTable probes;
    FixedVertex rec[3] = {};
    SpanTexture tex{nullptr, 0, 0};
    SpanColor col{255, 255, 255, 255};
    SpanClip clip{0, 0, 1, 1};
    struct Case
    {
        // Any nonzero value counts as set: the case of 5, 6, 7, 8, 9 in 0x555 forms 0x60 + 0x1F =
        // 0x7F.
        int textured, blend, vertex, color, bilinear, format;
        unsigned index;
    } cases[] = {
        {1, 0, 0, 0, 0, 0x8888, 0x10}, {1, 0, 0, 0, 0, 0x888, 0x30}, {1, 0, 0, 0, 0, 0x565, 0x50},
        {1, 0, 0, 0, 0, 0x555, 0x70},  {1, 0, 0, 0, 0, 0, 0x10},     {1, 0, 0, 0, 0, 0x1234, 0x10},
        {0, 0, 7, 0, 1, 0x8888, 0x05}, {1, 1, 1, 0, 0, 0x565, 0x5C}, {5, 6, 7, 8, 9, 0x555, 0x7F},
        {0, 0, 0, 1, 0, 0x888, 0x22},  {1, 1, 0, 1, 0, 0x888, 0x3A}, {1, 1, 0, 0, 1, 0x8888, 0x19},
    };
    for (const Case& c : cases)
    {
        RecordedFills().clear();
        // The probes stand in every entry, so the recorded index is exactly the one the selection
        // formed; the destination is null because no probe writes pixels.
        SelectTriangleFill(c.textured, c.blend, c.vertex, c.color, c.bilinear, c.format, rec,
                           nullptr, 0, &tex, &col, &clip);
        ASSERT_EQ(RecordedFills().size(), 1u);
        EXPECT_EQ(RecordedFills()[0].index, c.index);
    }
}

TEST(RasterTable, EmptyEntriesAndTheEmptyRoutineDrawNothing)
{
    uint32_t dest[4] = {1, 2, 3, 4};
    FixedVertex rec[3] = {};
    rec[1].x = 2 << 16;
    rec[2].y = 2 << 16;
    rec[0].alpha = rec[1].alpha = rec[2].alpha = 255 << 16;
    SpanTexture tex{dest, 1, 1};
    SpanColor col{255, 255, 255, 255};
    SpanClip clip{0, 0, 2, 2};

    TriangleFillProc saved[128];
    std::copy(gTriangleFillTable, gTriangleFillTable + 128, saved);
    // With every entry null, selection must draw nothing rather than call through it; the real
    // table is put back at once for the later steps.
    std::fill(gTriangleFillTable, gTriangleFillTable + 128, nullptr);
    SelectTriangleFill(0, 0, 1, 0, 0, 0x8888, rec, dest, 8, &tex, &col, &clip);
    std::copy(saved, saved + 128, gTriangleFillTable);
    EXPECT_EQ(dest[0], 1u);

    FillTriangleNone(rec, dest, 8, &tex, &col, &clip);
    EXPECT_EQ(dest[0], 1u);

    // An untextured triangle without vertex colours is not drawn, even tinted.
    EnsureTable();
    // The colour flag alone without a texture forms 0x02, an entry that holds the empty routine.
    SelectTriangleFill(0, 0, 0, 1, 0, 0x8888, rec, dest, 8, &tex, &col, &clip);
    EXPECT_EQ(dest[0], 1u);
    // The same triangle with vertex colours is.
    SelectTriangleFill(0, 0, 1, 0, 0, 0x8888, rec, dest, 8, &tex, &col, &clip);
    EXPECT_EQ(dest[0], 0xFF000000u);
}
