#pragma once
// For the targets whose files the game writes back: a written file's bytes,
// to compare one save with the next.

#include "fuzz_support.h"
#include "gamedata/xe_xml_data.h"

#include <tinyxml.h>

namespace xefuzz
{

// The bytes of a written file, which must load: a file the game wrote is one
// it reads again, and saved again it must not change.
inline std::string SavedContent(const std::string& path)
{
    TiXmlDocument document;
    std::string error;
    XE_FUZZ_CHECK(!Refused([&] { XeXmlData::load(document, path); }, error),
                  error + "\n" + ReadBytes(path));
    return ReadBytes(path);
}

} // namespace xefuzz
