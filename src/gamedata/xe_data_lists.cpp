// The resource list walk and the script file reader of the data lists. What each
// list stores lives with the data manager; here is only the layout they
// share, so the three loaders cannot drift apart in how they read it.

#include "gamedata/xe_data_lists.h"

#include "gamedata/xe_xml_data.h"

#include <tinyxml.h>

namespace
{

std::string Attribute(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? value : std::string();
}

} // namespace

void WalkResourceList(const TiXmlDocument& document, MvListScope scope, bool usePathPrefix,
                      const MvListEntryFn& onEntry)
{
    const TiXmlElement* root = document.FirstChildElement("ResourceManifest");
    if (!root)
        return;
    const TiXmlElement* first = root->FirstChildElement("Resources");
    if (!first)
        return;

    std::string idPrefix;
    std::string pathPrefix;
    // The first "Resources" element opens the groups; every element after
    // it at the same level is a group too, whatever its name.
    for (const TiXmlNode* node = first; node; node = node->NextSibling())
    {
        const TiXmlElement* group = node->ToElement();
        if (!group || group->NoChildren())
            continue;
        if (scope == MvListScope::Group)
        {
            idPrefix.clear();
            pathPrefix.clear();
        }
        for (const TiXmlElement* child = group->FirstChildElement(); child;
             child = child->NextSiblingElement())
        {
            if (child->ValueStr() == "SetDefaults")
            {
                if (const char* prefix = child->Attribute("idprefix"))
                    idPrefix = prefix;
                if (usePathPrefix)
                    if (const char* prefix = child->Attribute("path"))
                        pathPrefix = prefix;
                continue;
            }
            const std::string path = Attribute(*child, "Path");
            onEntry(idPrefix + Attribute(*child, "id"),
                    pathPrefix.empty() ? path : pathPrefix + "\\" + path, *child);
        }
    }
}

std::string ReadFileToString(const std::string& path, bool* opened)
{
    std::string bytes;
    const bool ok = !path.empty() && ReadFileWithinLimit(path, bytes);
    if (opened)
        *opened = ok;
    if (!ok)
        return std::string();
    // Text mode: a CR LF pair arrives as LF; a CR on its own stays.
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    return text;
}
