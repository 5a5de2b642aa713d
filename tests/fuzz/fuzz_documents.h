#pragma once
// For the targets whose files the game writes back: a written file's text
// as the game reads it, to compare one save with the next.

#include "fuzz_support.h"
#include "gamedata/xe_xml_data.h"

#include <tinyxml.h>

namespace xefuzz
{

// The file loaded and printed again without its XML declaration. TinyXML
// prints a declaration's attributes as they were read, unescaped, so one
// holding '&' or '"' changes at every save; nothing the game reads is in it.
inline std::string SavedContent(const std::string& path)
{
    TiXmlDocument document;
    std::string error;
    XE_FUZZ_CHECK(!Refused([&] { XeXmlData::load(document, path); }, error),
                  error + "\n" + ReadBytes(path));
    TiXmlPrinter printer;
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling())
        if (!node->ToDeclaration())
            node->Accept(&printer);
    return printer.Str();
}

} // namespace xefuzz
