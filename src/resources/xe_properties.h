#pragma once
// Reader of the application's properties file ("properties\default.xml"):
// typed settings by id under a "Properties" root, stored in the application's
// property maps.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FrameworkX
{

class Buffer;
class XMLParser;

// The part of the application object that keeps the properties.
class PropertyStore
{
public:
    virtual ~PropertyStore() = default;
    // Insert or replace.
    virtual void SetPropertyText(const std::string& id, const std::wstring& text) = 0;
    virtual void SetPropertyBool(const std::string& id, bool value) = 0;
    virtual void SetPropertyInt(const std::string& id, int value) = 0;
    virtual void SetPropertyDouble(const std::string& id, double value) = 0;
    // The string-array properties by id.
    virtual std::map<std::string, std::vector<std::string>>& StringArrayProperties() = 0;
};

class PropertiesParser
{
public:
    explicit PropertiesParser(PropertyStore* app);
    virtual ~PropertiesParser();
    PropertiesParser(const PropertiesParser&) = delete;
    PropertiesParser& operator=(const PropertiesParser&) = delete;

    // Reads the buffer as UTF-8 text and stores every property; true when no
    // error was recorded. Values stored before an error stay stored.
    bool ParseBuffer(Buffer& buffer);
    // The first error, with " on Line %d" appended.
    std::string ErrorText() const { return mErrorText; }

private:
    bool ParseDocument();
    bool ParseProperties();
    bool ParseStringArray(std::vector<std::string>& out);
    bool ParseSingleValue(std::string& out);
    void RecordError(const std::string& message);

    PropertyStore* mApp;
    std::unique_ptr<XMLParser> mXMLParser;
    std::string mErrorText;
    bool mHasFailed = false;
};

} // namespace FrameworkX
