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
    // error was recorded. Values stored before an error stay stored. Text that
    // is not UTF-8 (UTF-16, a malformed byte) and text without a "Properties"
    // section are errors. A file name, when given, is named in the error.
    bool ParseBuffer(Buffer& buffer, const std::string& fileName = std::string());
    // The first error, with " on Line %d" and " in File '%s'" appended.
    std::string ErrorText() const { return mErrorText; }

private:
    bool ParseDocument();
    bool ParseProperties();
    bool ParseStringArray(std::vector<std::string>& out);
    bool ParseSingleValue(std::string& out);
    bool CheckEncoding(const Buffer& buffer);
    // line 0 takes the reader's line.
    void RecordError(const std::string& message, int line = 0);

    PropertyStore* mApp;
    std::unique_ptr<XMLParser> mXMLParser;
    std::string mFileName;
    std::string mErrorText;
    bool mHasFailed = false;
    bool mSawProperties = false;
};

} // namespace FrameworkX
