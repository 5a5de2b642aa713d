// The demo game's pictures.

#include "content.h"
#include "particles.h"

namespace content
{

bool MakeImages(Output& out, const std::string&)
{
    return MakeParticles(out);
}

} // namespace content
