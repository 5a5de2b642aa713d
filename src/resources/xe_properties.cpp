/*
 * Reads a properties file held in a buffer. The bytes are first checked to be UTF-8, then handed
 * as wide text to an XMLParser, and the typed elements under each Properties root are converted
 * and passed to the PropertyStore. ParseDocument walks the top level and ParseProperties handles
 * each typed element, while ParseSingleValue and ParseStringArray read element contents; all of
 * them pull items from the one reader in mXMLParser, which lives only for one parse. Errors go
 * through RecordError, which keeps only the first message and adds a line and a file name to it.
 */
#include "resources/xe_properties.h"

#include "app/core/xe_common.h"
#include "resources/xe_buffer.h"
#include "resources/xe_xml_parser.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace FrameworkX
{

PropertiesParser::PropertiesParser(PropertyStore* app) : mApp(app) {}

PropertiesParser::~PropertiesParser() = default;

bool PropertiesParser::ParseBuffer(Buffer& buffer, const std::string& fileName)
{
    // RecordError uses this name only when the reader reports none of its own.
    mFileName = fileName;
    mSawProperties = false;
    // UTF-8 decoding stops quietly at the first byte it cannot read, which
    // would leave a UTF-16 file, or the rest of a file after a stray byte,
    // unread without a word.
    if (!CheckEncoding(buffer))
        return false;
    mXMLParser = std::make_unique<XMLParser>();
    mXMLParser->SetTextSource(buffer.ToWideString());
    return ParseDocument();
}

bool PropertiesParser::CheckEncoding(const Buffer& buffer)
{
    const size_t length = buffer.DataLength();
    // An empty buffer passes here, and ParseDocument then reports the missing Properties section.
    if (length == 0)
        return true;
    const char* const begin = reinterpret_cast<const char*>(buffer.Bytes());
    const unsigned char* bytes = buffer.Bytes();
    // A UTF-16 mark, or markup whose every other byte is 0.
    if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                        (bytes[0] == 0xFE && bytes[1] == 0xFF) || bytes[0] == 0 || bytes[1] == 0))
    {
        RecordError("Text Is UTF-16, Not UTF-8", 1);
        return false;
    }
    const char* cursor = begin;
    const char* const end = begin + length;
    int line = 1;
    // The loop advances only through DecodeUtf8Char's cursor argument. The remaining length is
    // clamped to INT_MAX because that call takes an int.
    while (cursor < end)
    {
        uint16_t c = 0;
        if (DecodeUtf8Char(cursor, int(std::min<ptrdiff_t>(end - cursor, INT_MAX)), c) == 0)
        {
            RecordError(FormatString("Invalid UTF-8 Byte 0x%02X", unsigned(uint8_t(*cursor))),
                        line);
            return false;
        }
        line += c == '\n' ? 1 : 0;
    }
    return true;
}

void PropertiesParser::RecordError(const std::string& message, int line)
{
    // Only the first error is kept. A later call, such as the reader's own failure noticed after a
    // conversion error, changes nothing.
    if (mHasFailed)
        return;
    mHasFailed = true;
    mErrorText = message;
    if (line == 0 && mXMLParser)
        line = mXMLParser->LineNumber();
    if (line > 0)
        mErrorText += FormatString(" on Line %d", line);
    const std::string file =
        mXMLParser && !mXMLParser->FileName().empty() ? mXMLParser->FileName() : mFileName;
    if (!file.empty())
        mErrorText += FormatString(" in File '%s'", file.c_str());
}

bool PropertiesParser::ParseDocument()
{
    if (!mXMLParser->HasFailed())
    {
        XMLItem item;
        while (mXMLParser->ReadItem(item))
        {
            // Each top-level start element must be Properties, and several Properties sections in
            // a row are all read. Other item kinds, such as end tags, are skipped.
            if (item.mKind == XMLITEM_START)
            {
                if (item.mName != "Properties")
                {
                    RecordError("Invalid Section '" + item.mName + "'");
                    break;
                }
                mSawProperties = true;
                if (!ParseProperties())
                    break;
            }
            else if (item.mKind == XMLITEM_TEXT)
            {
                RecordError("Element Not Expected '" + item.mName + "'");
                break;
            }
        }
    }
    // The reader's failure is recorded before the missing-section case, so a syntax error, not "No
    // 'Properties' Section", is the message kept.
    if (mXMLParser->HasFailed())
        RecordError(mXMLParser->ErrorText());
    // An empty file, or one holding only a byte-order mark or comments.
    if (!mSawProperties)
        RecordError("No 'Properties' Section");
    // Released so that a later RecordError cannot take a line or a file name from a finished
    // reader.
    mXMLParser.reset();
    return !mHasFailed;
}

bool PropertiesParser::ParseProperties()
{
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
        // This end item closes Properties itself, because each child's end tag is consumed by
        // ParseSingleValue or ParseStringArray.
        if (item.mKind == XMLITEM_END)
            return true;
        if (item.mKind == XMLITEM_TEXT)
        {
            RecordError("Element Not Expected '" + item.mName + "'");
            return false;
        }
        if (item.mKind != XMLITEM_START)
            continue;

        auto idIt = item.mAttributes.find("id");
        // When the id is missing, the value is stored under the empty id.
        const std::string id = idIt == item.mAttributes.end() ? "" : idIt->second;
        const std::string& type = item.mName;
        if (type == "StringArray")
        {
            std::vector<std::string> list;
            if (!ParseStringArray(list))
                return false;
            // The first list of an id stays.
            mApp->StringArrayProperties().emplace(id, std::move(list));
            continue;
        }
        if (type != "String" && type != "Boolean" && type != "Integer" && type != "Double")
        {
            RecordError("Invalid Section '" + type + "'");
            return false;
        }
        std::string value;
        if (!ParseSingleValue(value))
            return false;
        if (type == "String")
        {
            mApp->SetPropertyText(id, WidenString(value));
        }
        else if (type == "Boolean")
        {
            // Matching is case-insensitive. The error shows the upper-cased word, so "maybe" is
            // reported as 'MAYBE'.
            const std::string word = UpperCased(value);
            if (word == "1" || word == "YES" || word == "ON" || word == "TRUE")
                mApp->SetPropertyBool(id, true);
            else if (word == "0" || word == "NO" || word == "OFF" || word == "FALSE")
                mApp->SetPropertyBool(id, false);
            else
            {
                RecordError("Invalid Boolean Value: '" + word + "'");
                return false;
            }
        }
        else if (type == "Integer")
        {
            int number = 0;
            if (!ParseIntText(value, number))
            {
                RecordError("Invalid Integer Value: '" + value + "'");
                return false;
            }
            mApp->SetPropertyInt(id, number);
        }
        else
        {
            double number = 0;
            if (!ParseDoubleText(value, number))
            {
                RecordError("Invalid Double Value: '" + value + "'");
                return false;
            }
            mApp->SetPropertyDouble(id, number);
        }
    }
    // Reached when the input ends before the closing tag of Properties.
    return false;
}

bool PropertiesParser::ParseSingleValue(std::string& out)
{
    out.clear();
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
        // If there are several text items, only the last is kept. An element with no text yields
        // an empty string.
        if (item.mKind == XMLITEM_TEXT)
            out = item.mName;
        else if (item.mKind == XMLITEM_END)
            return true;
        else if (item.mKind == XMLITEM_START)
        {
            RecordError("Unexpected Section: '" + item.mName + "'");
            return false;
        }
    }
    // The input ended before the end tag; nothing is recorded here.
    return false;
}

bool PropertiesParser::ParseStringArray(std::vector<std::string>& out)
{
    out.clear();
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
        // Only String children are allowed. Each one is read whole, end tag included, before the
        // next item.
        if (item.mKind == XMLITEM_START)
        {
            if (item.mName != "String")
            {
                RecordError("Invalid Section '" + item.mName + "'");
                return false;
            }
            std::string value;
            if (!ParseSingleValue(value))
                return false;
            out.push_back(value);
        }
        else if (item.mKind == XMLITEM_TEXT)
        {
            RecordError("Element Not Expected '" + item.mName + "'");
            return false;
        }
        else if (item.mKind == XMLITEM_END)
            return true;
    }
    return false;
}

} // namespace FrameworkX
