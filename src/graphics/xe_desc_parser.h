#pragma once
// The descriptor language of font descriptor files: commands separated by
// semicolons, each a name and arguments (words, numbers, quoted texts and
// parenthesised lists), with named definitions. DescParser cuts a file into
// commands, turns each into a tree of values and hands it to the subclass.

#include <map>
#include <string>
#include <vector>

namespace FrameworkX
{

class DataElement
{
public:
    bool mHoldsList;

    explicit DataElement(bool holdsList) : mHoldsList(holdsList) {}
    virtual ~DataElement() = default;
    virtual DataElement* Clone() const = 0;

protected:
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

class SingleDataElement : public DataElement
{
public:
    // The token as written, quote characters included.
    std::string mText;

    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(const std::string& text) : DataElement(false), mText(text) {}
    SingleDataElement(const SingleDataElement& other) = default;
    SingleDataElement& operator=(const SingleDataElement& other) = default;

    DataElement* Clone() const override { return new SingleDataElement(*this); }
};

class ListDataElement : public DataElement
{
public:
    // Owned; items may be lists.
    std::vector<DataElement*> mItems;

    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;

    DataElement* Clone() const override { return new ListDataElement(*this); }
    void Clear();
};

class DescParser
{
public:
    // Reads a whole file into bytes; false when it cannot be read. The default
    // reads plain files; the resource layer installs one that also finds files
    // inside the archive.
    using FileLoader = bool (*)(const std::string& path, std::string& bytes);
    // A null loader restores the default.
    static void SetFileLoader(FileLoader loader);

    // Deepest list nesting accepted, so a hostile file cannot exhaust the
    // stack of the recursive readers.
    static const int kMaxListDepth = 256;
    // Most values that copying definitions may make while one file is read.
    // Definitions built from definitions grow geometrically, so a dozen short
    // lines could otherwise take minutes and gigabytes; the game's descriptors
    // make a few thousand.
    static constexpr size_t kMaxExpandedValues = size_t(1) << 18;

    // Bit 1: a semicolon outside quotes ends a command.
    int mCommandEnd = 1;
    std::string mLastError;
    // 1-based line of the first character of the command being read; 0 when
    // no file is being read.
    int mCommandLineNumber = 0;
    // The command being collected; empty between commands.
    std::string mCommandText;
    // Upper-cased name -> owned value.
    std::map<std::string, DataElement*> mDefines;
    // Values made by expanding definitions since the file began.
    size_t mExpandedValues = 0;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    virtual bool Error(const std::string& text);
    virtual DataElement* GetDefine(const std::string& name);
    virtual bool HandleCommand(ListDataElement* command) = 0;
    virtual ~DescParser();

    // Reads and runs the whole file; false when it cannot be read (silently)
    // or a command fails, which stops the reading.
    bool ParseFile(const std::string& path);
    // The same over a text already in memory.
    bool ParseText(const std::string& text);
    bool RunCommand(const std::string& text);
    bool Tokenize(const std::string& text, ListDataElement* into, bool insideList, int* position);

    static bool IsLiteralToken(const std::string& text);
    static std::string StripQuotes(const std::string& text);
    bool ResolveList(ListDataElement* from, ListDataElement* into);

    bool ReadText(DataElement* value, std::string* out);
    bool ReadTextList(DataElement* value, std::vector<std::string>* out);
    bool ReadIntList(DataElement* value, std::vector<int>* out);
    bool ReadRealList(DataElement* value, std::vector<double>* out);
    bool ReadListValue(DataElement* value, ListDataElement* out);

    static std::string FormatValue(DataElement* value);

    // Enters an owned value under the upper-cased name, deleting the value it
    // replaces.
    void SetDefine(const std::string& name, DataElement* value);
    // A copy of a definition's value for use at the given list depth (1 for a
    // value of its own), counted against the expansion limit; null, with the
    // error reported, past that limit or the nesting limit.
    DataElement* CloneCounted(const DataElement* value, int depth = 1);
    // Counts values about to be made or walked by an expansion; false, with
    // the error reported, once the file has used up the limit.
    bool ChargeExpansion(size_t values);

private:
    bool TokenizeAt(const std::string& text, ListDataElement* into, bool insideList,
                    size_t& position, int depth);
    bool ResolveAt(const ListDataElement* from, ListDataElement* into, int depth);
};

} // namespace FrameworkX
