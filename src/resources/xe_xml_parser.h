#pragma once
// The framework's small pull reader for its own XML files (the resource
// manifest and the properties file). It hands out one item at a time, keeps
// the path of open elements, checks that end tags match and counts lines for
// error messages. Files are read through the archive layer. Not a general XML
// parser: no numeric character references, CDATA or document types.
//
// The open-element path is kept in its handed-out form as it grows and
// shrinks, and its depth and length are bounded, so the work per item does
// not grow with the nesting.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace FrameworkX
{

struct PakFile;

enum XMLItemKind
{
    XMLITEM_NONE = 0,
    XMLITEM_START = 1,
    XMLITEM_END = 2,
    XMLITEM_TEXT = 3,
    XMLITEM_INSTRUCTION = 4,
    XMLITEM_COMMENT = 5,
};

struct XMLItem
{
    int mKind = XMLITEM_NONE;
    // The path of the parent elements, joined by '/'.
    std::string mSection;
    // Element name, the text of a text item, or an instruction's target.
    std::string mName;
    // The rest of an instruction after its target.
    std::string mInstruction;
    std::map<std::string, std::string> mAttributes;
};

class XMLParser
{
public:
    // Deeper or longer paths of open elements fail with "Elements Nested Too
    // Deeply"; our own files nest a few levels.
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kMaxSectionLength = 4096;

    XMLParser() = default;
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the file (mode "r") and picks the character reader from its
    // byte-order mark: UTF-8, UTF-16, or one byte per character.
    bool OpenFile(const std::string& name);
    // Reads the text instead of a file.
    void SetTextSource(const std::wstring& text);
    // The next item; false at the end of the input or on a failure
    // (HasFailed tells which). Reading may go on after a failure.
    bool ReadItem(XMLItem& item);

    bool HasFailed() const { return mHasFailed; }
    std::string ErrorText() const { return mErrorText; }
    // The line the reader stopped on, counting from 1; 0 after a failed open.
    int LineNumber() const { return mLineNumber; }
    std::string FileName() const { return mFileName; }

private:
    enum class ReaderKind
    {
        Bytes,
        Utf8,
        Utf16
    };
    enum class CharResult
    {
        Char,
        End,
        Malformed
    };
    using Text = std::u16string;

    void Reset();
    void Fail(const std::string& text);
    void CloseFile();
    bool ReadByte(unsigned char& b);
    CharResult ReadUtf8(char16_t& c);
    CharResult ReadUtf16(char16_t& c);
    CharResult NextChar(char16_t& c);
    void PutBack(const Text& text);
    struct ItemState;
    bool EndTag(ItemState& state, XMLItem& item);
    bool OpenSection(const Text& name);
    void CloseSection(size_t keep);
    void OrdinaryChar(ItemState& state, XMLItem& item, char16_t c);

    std::string mFileName;
    std::string mErrorText;
    int mLineNumber = 0;
    PakFile* mFile = nullptr;
    bool mHasFailed = false;
    std::vector<char16_t> mPutBack; // read again from the back
    Text mSection;
    // mSection as handed out: narrowed, which gives "" while it holds any
    // character beyond Latin-1 (mSectionWide counts them).
    std::string mSectionNarrow;
    size_t mSectionWide = 0;
    size_t mSectionSlashes = 0; // the depth is one more, when not empty
    ReaderKind mReader = ReaderKind::Bytes;
    bool mBomPending = true;
    bool mSwapBytes = false;
};

} // namespace FrameworkX
