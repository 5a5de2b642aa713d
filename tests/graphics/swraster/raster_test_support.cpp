/*
 * Replaces every one of the 128 triangle fill table entries with a probe that records its call
 * arguments in a shared list, and puts the saved entries back when the ProbeTable is destroyed.
 * The list is cleared when a ProbeTable is made, so it holds only the calls made while that table
 * is alive.
 */
#include "raster_test_support.h"

#include <utility>

namespace rastertest
{

std::vector<RecordedFill>& RecordedFills()
{
    static std::vector<RecordedFill> fills;
    return fills;
}

namespace
{

// Each instantiation records its own table index I; texture, color and clip are dereferenced, so
// the caller must pass non-null pointers.
template <unsigned I>
void Probe(const FixedVertex* records, void* bits, int pitch, const SpanTexture* texture,
           const SpanColor* color, const SpanClip* clip)
{
    RecordedFill f{};
    f.index = I;
    for (int i = 0; i < 3; ++i)
        f.records[i] = records[i];
    f.texture = *texture;
    f.color = *color;
    f.clip = *clip;
    f.bits = bits;
    f.pitch = pitch;
    RecordedFills().push_back(f);
}

template <std::size_t... I> void InstallProbes(std::index_sequence<I...>)
{
    ((FrameworkX::gTriangleFillTable[I] = &Probe<unsigned(I)>), ...);
}

} // namespace

ProbeTable::ProbeTable()
{
    for (int i = 0; i < 128; ++i)
        mSaved[i] = FrameworkX::gTriangleFillTable[i];
    RecordedFills().clear();
    InstallProbes(std::make_index_sequence<128>{});
}

ProbeTable::~ProbeTable()
{
    for (int i = 0; i < 128; ++i)
        FrameworkX::gTriangleFillTable[i] = mSaved[i];
}

void EnsureTable()
{
    FrameworkX::InitTriangleFillTable();
}

} // namespace rastertest
