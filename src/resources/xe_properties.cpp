#include "resources/xe_properties.h"

#include "app/core/xe_common.h"
#include "resources/xe_buffer.h"
#include "resources/xe_xml_parser.h"

namespace FrameworkX
{

PropertiesParser::PropertiesParser(PropertyStore* app) : mApp(app) {}

PropertiesParser::~PropertiesParser() = default;

bool PropertiesParser::ParseBuffer(Buffer& buffer)
{
    mXMLParser = std::make_unique<XMLParser>();
    mXMLParser->SetTextSource(buffer.ToWideString());
    return ParseDocument();
}

void PropertiesParser::RecordError(const std::string& message)
{
    if (mHasFailed)
        return;
    mHasFailed = true;
    mErrorText = message;
    if (mXMLParser)
    {
        if (mXMLParser->LineNumber() > 0)
            mErrorText += FormatString(" on Line %d", mXMLParser->LineNumber());
        if (!mXMLParser->FileName().empty())
            mErrorText += FormatString(" in File '%s'", mXMLParser->FileName().c_str());
    }
}

bool PropertiesParser::ParseDocument()
{
    if (!mXMLParser->HasFailed())
    {
        XMLItem item;
        while (mXMLParser->ReadItem(item))
        {
            if (item.mKind == XMLITEM_START)
            {
                if (item.mName != "Properties")
                {
                    RecordError("Invalid Section '" + item.mName + "'");
                    break;
                }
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
    if (mXMLParser->HasFailed())
        RecordError(mXMLParser->ErrorText());
    mXMLParser.reset();
    return !mHasFailed;
}

bool PropertiesParser::ParseProperties()
{
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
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
    return false;
}

bool PropertiesParser::ParseSingleValue(std::string& out)
{
    out.clear();
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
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
    return false;
}

bool PropertiesParser::ParseStringArray(std::vector<std::string>& out)
{
    out.clear();
    XMLItem item;
    while (mXMLParser->ReadItem(item))
    {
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
