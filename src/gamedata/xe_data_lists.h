#pragma once
// The three resource lists of the data folder (scripts, strings, emitters)
// share one layout: a "ResourceManifest" root whose groups hold entries and
// "SetDefaults" elements that set the id prefix and path prefix of the entries
// after them. The lists differ only in what an entry stores and in how far a
// default reaches: the script list starts every group afresh, the other two
// carry their defaults from group to group.
//
// Also here: reading a script file whole, as text.

#include "widgets/xe_particle_init_info.h"

#include <functional>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

struct MvScriptEntry
{
    std::string mId;   // with its id prefix
    std::string mPath; // with its path prefix
    std::string mText; // the whole file
};

struct MvEmitterEntry
{
    std::string mId;
    std::string mPath;
    std::vector<XeParticleInitInfo> mInfos; // in file order
};

// How far a "SetDefaults" element reaches.
enum class MvListScope
{
    Group, // to the end of its group (script list)
    File   // to the end of the file (string table, emitter list)
};

// One entry as the list gives it: the id with its prefix, the path joined to
// its prefix (empty prefix: the path alone), and the element itself.
using MvListEntryFn =
    std::function<void(const std::string& id, const std::string& path, const TiXmlElement& entry)>;

// Walks the groups of a resource list in document order and calls onEntry for
// every entry. A document without a "ResourceManifest" root, or a root
// without a "Resources" group, has no entries. usePathPrefix: whether
// "SetDefaults" may set a path prefix at all.
void WalkResourceList(const TiXmlDocument& document, MvListScope scope, bool usePathPrefix,
                      const MvListEntryFn& onEntry);

// The whole file with every CR LF pair read as LF; empty when the file cannot
// be read or is larger than XeXmlData::kMaxFileBytes (opened, when given,
// says whether it was read).
std::string ReadFileToString(const std::string& path, bool* opened = nullptr);
