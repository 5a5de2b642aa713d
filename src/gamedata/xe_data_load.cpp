// The document loader and the folder scan of the data files. The folder scan
// sorts its names itself so that the order, and therefore every index the
// game uses for stages and puzzles, is the same on every file system.

#include "gamedata/xe_data_load.h"

#include "gamedata/xe_xml_data.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{

// Turns the exception being handled into the loaders' message: prefix, then
// the kind of failure and its text.
[[noreturn]] void RethrowAs(const std::string& prefix)
{
    // The bare throw re-raises the exception being handled so the catches below can sort it, which
    // is why this may only be called from inside a catch block.
    try
    {
        throw;
    }
    catch (const std::bad_alloc& e)
    {
        // bad_alloc is not a runtime_error, so it needs its own handler; any other exception type
        // reaches the last handler and loses its text.
        throw std::runtime_error(prefix + "Out of Memory for aDoc: " + e.what());
    }
    catch (const std::runtime_error& e)
    {
        throw std::runtime_error(prefix + "(RunTimeError): " + e.what());
    }
    catch (...)
    {
        throw std::runtime_error(prefix + "(Unknown Error) ");
    }
}

} // namespace

std::unique_ptr<TiXmlDocument> LoadXml(const std::string& where, const std::string& path)
{
    std::unique_ptr<TiXmlDocument> document;
    try
    {
        // Allocation is guarded apart from loading, so an out-of-memory failure here is reported
        // without the path.
        document = std::make_unique<TiXmlDocument>();
    }
    catch (...)
    {
        RethrowAs(where + "LoadXml(): ");
    }
    try
    {
        XeXmlData::load(*document, path);
    }
    catch (...)
    {
        // With where "Stage: " a parse failure reads "Stage: LoadXml(): Loading a.xml failed:
        // (RunTimeError): " followed by the loader's text.
        RethrowAs(where + "LoadXml(): Loading " + path + " failed: ");
    }
    return document;
}

void LoadDataFile(TiXmlDocument& document, const std::string& path)
{
    try
    {
        XeXmlData::load(document, path);
    }
    catch (const std::runtime_error& e)
    {
        // Only a runtime_error gains the file name; any other exception passes through unchanged.
        throw std::runtime_error(std::string(e.what()) + " (in \"" + path + "\")");
    }
}

void ScanDataFolder(const std::string& folder, const std::string& separator,
                    const std::string& fragment, const std::string& prefix,
                    const std::string& notFoundText,
                    const std::function<void(const std::string& path)>& load)
{
    std::vector<std::string> names;
    // A folder without any files throws here with its own message, before the name filter runs.
    if (list_directory_files(folder, separator, names) == 0)
        throw std::runtime_error(prefix + "Empty directory [" + folder + "]");
    // Keeps each name that contains fragment anywhere: with fragment "Book", "MyBook1.xml" stays.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name)
                               { return name.find(fragment) == std::string::npos; }),
                names.end());
    if (names.empty())
        throw std::runtime_error(prefix + notFoundText + folder + "]");
    // A plain byte-order sort, so "Stage10" comes before "Stage2" and "Z" before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        load(folder + separator + name);
}

bool ReadDecimalAttribute(const TiXmlElement& element, const char* name, int& out)
{
    const char* text = element.Attribute(name);
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // end == text rejects text without a leading number; ERANGE and the int bounds reject values
    // too large for int where long is wider; text after the digits is accepted.
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = int(value);
    return true;
}

std::string Utf8ToLatin1(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char first = static_cast<unsigned char>(text[i]);
        // Bytes below 0x80 pass through unchanged.
        if (first < 0x80)
        {
            out += char(first);
            continue;
        }
        // A lead byte at the very end of the text has no partner and is dropped.
        if (i + 1 == text.size())
            break;
        const unsigned char second = static_cast<unsigned char>(text[++i]);
        // Two bytes become one: 0xC3 then 0xA9 give ((0xC3 << 6) + 0x29) & 0xFF, which is 0xE9.
        out += char(((unsigned(first) << 6) + (second & 0x3Fu)) & 0xFFu);
    }
    return out;
}
