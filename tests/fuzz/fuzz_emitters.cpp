// The emitter list ("data\misc\emitters.xml") read as the data tables read it,
// with the emitter files its entries name: "data\misc\emitters\E.xml" in the
// work folder, or the input itself ("emitters.xml"), so that one input can be
// both the list and an emitter file. Every description read then runs an
// emitter for a few ticks: a description from a file is mended, never
// trusted, so the particles stay within the emitter's pool, colour range
// and angle range whatever it says.

#include "fuzz_lists.h"
#include "widgets/xe_particle.h"

using namespace xefuzz;

namespace
{

void RunEmitter(const XeParticleInitInfo& info, const std::string& id)
{
    XeParticleEmitter emitter(info);
    emitter.Restart();
    for (int tick = 0; tick < 12; ++tick)
    {
        emitter.Update(1.0f);
        emitter.MoveParticles(1.0f);
        XE_FUZZ_CHECK(emitter.mNumAlive >= 0 && emitter.mNumAlive <= XeParticleEmitter::kPoolSize,
                      id + ": " + std::to_string(emitter.mNumAlive) + " live particles");
        for (int i = 0; i < emitter.mNumAlive; ++i)
        {
            const XeParticle& p = emitter.mParticles[size_t(i)];
            XE_FUZZ_CHECK(p.mAlive && p.mLife >= 1.0f, id + ": a particle's life");
            XE_FUZZ_CHECK(p.mAngle >= -360.0f && p.mAngle <= 360.0f,
                          id + ": angle " + std::to_string(p.mAngle));
            for (float c : p.mColor)
                XE_FUZZ_CHECK(c >= 0.0f && c <= 255.0f, id + ": colour " + std::to_string(c));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareListFolder();
    const std::string path = WriteInput("emitters.xml", data, size);
    ListOwner owner;
    MvDataManager tables(&owner);
    std::string error;
    if (Refused([&] { tables.LoadEmitters(path); }, error))
    {
        // The list's own failures come through the document loader; an
        // emitter file's pass through as its reader gives them.
        if (error.rfind("LoadEmitters(): ", 0) == 0)
            XE_FUZZ_CHECK(NamesFile(error, path), error);
        return 0;
    }
    size_t infos = 0;
    for (const auto& entry : tables.Emitters())
    {
        std::vector<XeParticleInitInfo> found;
        XE_FUZZ_CHECK(entry.first.empty() || tables.FindEmitterInfos(entry.first, found),
                      entry.first);
        for (const XeParticleInitInfo& info : entry.second.mInfos)
            RunEmitter(info, entry.first);
        infos += entry.second.mInfos.size();
    }
    // Each description is an element of one of the two files.
    XE_FUZZ_CHECK(infos <= tables.Emitters().size() * (size + 1), "more descriptions than bytes");
    return 0;
}
