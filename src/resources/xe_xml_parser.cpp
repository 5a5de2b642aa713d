/*
 * Implements XMLParser, which turns a pak file or a wide string into a stream of items. Characters
 * come first from a put-back stack, then from the file through a reader chosen by its byte-order
 * mark. ReadItem gathers them into one item, with ItemState tracking quotes, blanks and
 * attributes, OrdinaryChar building the name and attributes, and EndTag growing or cutting the
 * open-element path. The path is kept as UTF-16, as the narrowed copy handed out, and as counts of
 * wide characters and slashes, which must move together. OpenFile or SetTextSource resets the
 * path, the line count and the failure before ReadItem is called.
 */
#include "resources/xe_xml_parser.h"

#include "app/core/xe_common.h"
#include "resources/xe_pak.h"

#include <cstdio>

namespace FrameworkX
{

namespace
{

using Text = std::u16string;

// Only characters of the Latin-1 range can be whitespace: a letter such as
// U+0420 must not count as a blank because its low byte is 0x20.
bool IsSpace(char16_t c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

std::string Narrow(const Text& text)
{
    // Widens each unit to wchar_t and leaves the conversion to NarrowString.
    return NarrowString(std::wstring(text.begin(), text.end()));
}

bool EndsWith(const Text& text, const Text& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

XMLParser::~XMLParser()
{
    CloseFile();
}

void XMLParser::CloseFile()
{
    if (mFile)
        PakFileClose(mFile);
    // Nulling the handle lets the destructor, OpenFile and SetTextSource each call this without
    // closing twice.
    mFile = nullptr;
}

void XMLParser::Reset()
{
    // Rearms the mark check so the reader drops a leading U+FEFF. The put-back stack and the file
    // are left alone, which is why the callers clear those themselves.
    CloseSection(0);
    mLineNumber = 1;
    mHasFailed = false;
    mErrorText.clear();
    mBomPending = true;
    mSwapBytes = false;
}

void XMLParser::Fail(const std::string& text)
{
    // Only the latest text is kept. ReadItem relies on this to replace "Illegal Character" when a
    // bad character cuts an item short.
    mHasFailed = true;
    mErrorText = text;
}

bool XMLParser::OpenFile(const std::string& name)
{
    CloseFile();
    mPutBack.clear();
    mFileName = name;
    mReader = ReaderKind::Bytes;
    mFile = PakFileOpen(name.c_str(), "r");
    if (!mFile)
    {
        Reset();
        // Reset sets the line to 1, so the 0 that marks a failed open has to come after it.
        mLineNumber = 0;
        Fail("Unable to open file " + name);
        return false;
    }

    PakFileSeek(mFile, 0, SEEK_END);
    const long size = PakFileTell(mFile);
    PakFileSeek(mFile, 0, SEEK_SET);
    // The marks are only looked at here; the readers consume them.
    unsigned char mark[3] = {0, 0, 0};
    // A one-byte file is not read for a mark, and a two-byte file is checked only for the UTF-16
    // marks.
    if (size >= 2)
    {
        PakFileRead(mark, 1, size >= 3 ? 3 : 2, mFile);
        PakFileSeek(mFile, 0, SEEK_SET);
    }
    // FF FE and FE FF both pick the UTF-16 reader, which learns the order from the first unit. A
    // file with no mark is read one byte per character, so UTF-8 without a mark comes through as
    // Latin-1.
    if (size >= 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF)))
        mReader = ReaderKind::Utf16;
    else if (size >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        mReader = ReaderKind::Utf8;
    // Coming after the detection, Reset leaves the mark pending so the chosen reader skips it.
    Reset();
    return true;
}

void XMLParser::SetTextSource(const std::wstring& text)
{
    CloseFile();
    mFileName.clear();
    Reset();
    mPutBack.clear();
    // Stored reversed because NextChar takes from the back, and each wchar_t keeps only its low 16
    // bits. With no file open, the input ends when the stack is empty.
    mPutBack.reserve(text.size());
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        mPutBack.push_back(char16_t(uint32_t(*it) & 0xFFFF));
}

void XMLParser::PutBack(const Text& text)
{
    // Pushed reversed so the text is read next in its own order, ahead of anything already
    // waiting.
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        mPutBack.push_back(*it);
}

bool XMLParser::ReadByte(unsigned char& b)
{
    return PakFileRead(&b, 1, 1, mFile) == 1;
}

XMLParser::CharResult XMLParser::ReadUtf8(char16_t& c)
{
    for (;;)
    {
        unsigned char lead;
        if (!ReadByte(lead))
            return CharResult::End;
        uint32_t value = lead;
        if (lead >= 0x80)
        {
            // The lead byte gives the length and its payload bits. Leads F8 to FB are taken, while
            // a stray continuation byte (80 to BF) or FC to FF as a lead is malformed.
            int length;
            if ((lead & 0xE0) == 0xC0)
                length = 2, value = lead & 0x1F;
            else if ((lead & 0xF0) == 0xE0)
                length = 3, value = lead & 0x0F;
            else if ((lead & 0xF8) == 0xF0)
                length = 4, value = lead & 0x07;
            else if ((lead & 0xFC) == 0xF8)
                length = 5, value = lead & 0x03;
            else
                return CharResult::Malformed;
            unsigned char second = 0;
            for (int i = 1; i < length; ++i)
            {
                unsigned char next;
                if (!ReadByte(next) || (next & 0xC0) != 0x80)
                    return CharResult::Malformed;
                if (i == 1)
                    second = next;
                value = (value << 6) | (next & 0x3F);
            }
            // Each test catches a value a shorter sequence could hold. For example, C0 AF would
            // spell '/' in two bytes, and E0 followed by less than A0 gives a value under 0x800.
            const bool overlong = (length == 2 && lead <= 0xC1) ||
                                  (length == 3 && lead == 0xE0 && second < 0xA0) ||
                                  (length == 4 && lead == 0xF0 && second < 0x90) ||
                                  (length == 5 && lead == 0xF8 && second < 0x88);
            if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE ||
                value == 0xFFFF)
                return CharResult::Malformed;
        }
        // Only the first U+FEFF is dropped; after it, later ones are kept as characters.
        if (mBomPending && value == 0xFEFF)
        {
            mBomPending = false;
            continue;
        }
        // Values above U+FFFF keep their low 16 bits.
        c = char16_t(value & 0xFFFF);
        return CharResult::Char;
    }
}

XMLParser::CharResult XMLParser::ReadUtf16(char16_t& c)
{
    // Units are put together byte by byte, in the file's own order.
    auto readUnit = [this](uint16_t& unit)
    {
        unsigned char b[2];
        if (PakFileRead(b, 2, 1, mFile) != 1)
            return false;
        // Units are little-endian unless swapped. The mark FE FF reads as 0xFFFE here, which turns
        // swapping on below.
        unit = mSwapBytes ? uint16_t((b[0] << 8) | b[1]) : uint16_t(b[0] | (b[1] << 8));
        return true;
    };
    for (;;)
    {
        uint16_t unit;
        if (!readUnit(unit))
            return CharResult::End;
        // Only the first unit can set the order.
        if (mBomPending)
        {
            mBomPending = false;
            if (unit == 0xFEFF)
                continue;
            if (unit == 0xFFFE)
            {
                mSwapBytes = true;
                continue;
            }
        }
        // A high unit without a following low surrogate returns End, so ReadItem reports end of
        // file rather than an illegal character.
        if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            uint16_t low;
            if (!readUnit(low) || low < 0xDC00 || low > 0xDFFF)
                return CharResult::End;
            // This yields the low 16 bits of the code point, as the UTF-8 reader does. For
            // example, D83D DE00 (U+1F600) becomes (0x3D << 10) | 0x200 = 0xF600.
            c = char16_t(((unit & 0x3F) << 10) | (low & 0x3FF));
            return CharResult::Char;
        }
        c = char16_t(unit);
        return CharResult::Char;
    }
}

XMLParser::CharResult XMLParser::NextChar(char16_t& c)
{
    // This is how a '<' that ended a text item, or a self-closing element's end tag, is read next.
    if (!mPutBack.empty())
    {
        c = mPutBack.back();
        mPutBack.pop_back();
        return CharResult::Char;
    }
    if (!mFile)
        return CharResult::End;
    switch (mReader)
    {
    case ReaderKind::Utf8:
        return ReadUtf8(c);
    case ReaderKind::Utf16:
        return ReadUtf16(c);
    case ReaderKind::Bytes:
        break;
    }
    unsigned char b;
    if (!ReadByte(b))
        return CharResult::End;
    c = b;
    return CharResult::Char;
}

// What ReadItem knows about the item it is reading.
struct XMLParser::ItemState
{
    bool inQuotes = false;
    // Set when a quote closes and cleared on '=', so an empty quoted value counts as given. In
    // x="" y="2", y starts a new attribute instead of becoming x's value.
    bool quoteClosed = false;
    // A whitespace run seen after the name began, applied before the next ordinary character.
    bool spacePending = false;
    bool inAttributes = false;
    bool afterEquals = false;
    bool targetDone = false; // an instruction's target ended at whitespace
    bool slashLast = false;  // the tag's last character so far is a '/' outside quotes
    Text name, instruction, attrName, attrValue;
    std::string lastAttribute;
    bool haveLastAttribute = false;

    bool AttributePending() const { return !attrName.empty() || !attrValue.empty(); }

    void AddAttribute(XMLItem& item)
    {
        // A repeated key overwrites the earlier value.
        std::string key = DecodeXmlEntities(Narrow(attrName));
        item.mAttributes[key] = DecodeXmlEntities(Narrow(attrValue));
        lastAttribute = key;
        haveLastAttribute = true;
        attrName.clear();
        attrValue.clear();
        afterEquals = false;
    }
};

// The path's parts are what end tags match against, so a '/' inside a name
// separates parts too and counts for the depth.
bool XMLParser::OpenSection(const Text& name)
{
    // Counts the '/' that will join the name to a nonempty path as well as those inside it.
    // Opening a/b at top level gives depth 2, closed by </b> then </a>.
    size_t slashes = mSection.empty() ? 0 : 1;
    for (char16_t c : name)
        slashes += c == '/' ? 1 : 0;
    const size_t length = mSection.size() + (mSection.empty() ? 0 : 1) + name.size();
    if (mSectionSlashes + slashes + 1 > size_t(kMaxDepth) || length > kMaxSectionLength)
    {
        Fail("Elements Nested Too Deeply");
        return false;
    }
    if (!mSection.empty())
    {
        mSection += '/';
        mSectionNarrow += '/';
    }
    mSection += name;
    for (char16_t c : name)
    {
        // One char per unit keeps mSectionNarrow as long as mSection, so CloseSection can cut both
        // at the same place.
        mSectionNarrow += char(c & 0xFF);
        mSectionWide += c > 0xFF ? 1 : 0;
    }
    mSectionSlashes += slashes;
    return true;
}

// Cuts the path back to its first keep characters.
void XMLParser::CloseSection(size_t keep)
{
    // Takes back the counts for exactly the cut characters, including the joining '/' at keep.
    for (size_t i = keep; i < mSection.size(); ++i)
    {
        mSectionWide -= mSection[i] > 0xFF ? 1 : 0;
        mSectionSlashes -= mSection[i] == '/' ? 1 : 0;
    }
    mSection.erase(keep);
    mSectionNarrow.erase(keep);
}

bool XMLParser::EndTag(ItemState& s, XMLItem& item)
{
    if (item.mKind == XMLITEM_START)
    {
        bool selfClosing = false;
        // A name of only '/' comes from a blank before the slash, as in <br /> or <a x="1" />.
        if (s.attrName == u"/")
        {
            selfClosing = true;
            s.attrName.clear();
            s.attrValue.clear();
        }
        else
        {
            if (s.AttributePending())
                s.AddAttribute(item);
            // Only a '/' outside quotes closes the tag: a quoted value
            // ending in '/' keeps it.
            if (s.haveLastAttribute)
            {
                std::string& value = item.mAttributes[s.lastAttribute];
                // In <a x=1/>, the value loses its slash and the tag closes itself.
                if (s.slashLast && !value.empty() && value.back() == '/')
                {
                    value.pop_back();
                    selfClosing = true;
                }
            }
            else if (s.slashLast && !s.name.empty() && s.name.back() == '/')
            {
                s.name.pop_back();
                selfClosing = true;
            }
        }
        // The start item's mSection was set before this, so it shows the parent path.
        if (!OpenSection(s.name))
            return false;
        // The next item is then the matching end tag.
        if (selfClosing)
            PutBack(u"</" + s.name + u">");
        return true;
    }
    if (item.mKind == XMLITEM_END)
    {
        if (mSection.empty())
        {
            Fail("Unexpected End");
            return false;
        }
        // An end item's mSection still holds the element it closes, since the path was read out
        // before its '>'.
        const size_t slash = mSection.rfind('/');
        const Text last = mSection.substr(slash == Text::npos ? 0 : slash + 1);
        if (last != s.name)
        {
            Fail("End '" + Narrow(s.name) + "' Doesn't Match Start '" + Narrow(last) + "'");
            return false;
        }
        CloseSection(slash == Text::npos ? 0 : slash);
        return true;
    }
    // Reached for a '>' in text or outside any tag.
    Fail("Unexpected '>'");
    return false;
}

void XMLParser::OrdinaryChar(ItemState& s, XMLItem& item, char16_t c)
{
    if (item.mKind == XMLITEM_NONE)
        item.mKind = XMLITEM_TEXT;
    if (item.mKind != XMLITEM_START)
    {
        // End tags and text: whitespace runs become one blank.
        if (s.spacePending)
        {
            s.name += ' ';
            s.spacePending = false;
        }
        s.name += c;
        return;
    }
    // Inside quotes '=' and '/' are part of the value.
    const bool equals = c == '=' && !s.inQuotes;
    // Any later ordinary character clears it again, so it holds only when '/' is last before '>',
    // blanks aside.
    s.slashLast = c == '/' && !s.inQuotes;
    if (s.spacePending)
    {
        // Later blanks end the pending attribute unless '=' comes next, or '=' was seen and no
        // value has started; that is how x = "1" allows spaces around '='.
        if (!s.inAttributes)
            s.inAttributes = true;
        else if ((!s.afterEquals && !equals) ||
                 (s.afterEquals && (!s.attrValue.empty() || s.quoteClosed)))
            s.AddAttribute(item);
        s.spacePending = false;
    }
    if (!s.inAttributes)
        s.name += c;
    else if (equals)
    {
        s.afterEquals = true;
        s.quoteClosed = false;
    }
    else if (s.afterEquals)
        s.attrValue += c;
    else
        s.attrName += c;
}

bool XMLParser::ReadItem(XMLItem& item)
{
    for (;;) // once per item; a comment starts over
    {
        item.mKind = XMLITEM_NONE;
        // Assigned in place: the item's buffer is reused from call to call.
        if (mSectionWide > 0)
            item.mSection.clear();
        else
            item.mSection = mSectionNarrow;
        item.mName.clear();
        item.mInstruction.clear();
        item.mAttributes.clear();
        ItemState s;

        bool finished = false;
        while (!finished)
        {
            char16_t c = 0;
            const CharResult got = NextChar(c);
            if (got == CharResult::End)
            {
                // Open elements at the end mean the input was cut short.
                if (item.mKind != XMLITEM_NONE || !mSection.empty())
                    Fail("Unexpected End of File");
                return false;
            }
            if (got == CharResult::Malformed)
            {
                Fail("Illegal Character");
                if (item.mKind != XMLITEM_NONE)
                    Fail("Unexpected End of File");
                return false;
            }
            // Counted before any branch, so newlines in comments, quotes and instructions count
            // too.
            if (c == '\n')
                ++mLineNumber;

            // The body gathers raw, quotes and '<' included.
            if (item.mKind == XMLITEM_COMMENT)
            {
                s.instruction += c;
                if (c == '>' && EndsWith(s.instruction, u"-->"))
                {
                    s.instruction.resize(s.instruction.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (item.mKind == XMLITEM_INSTRUCTION)
            {
                // <?xml version="1.0"?> gives name xml and instruction ' version="1.0"', leading
                // blank kept; <?xml?> gives name xml.
                if (!s.targetDone && IsSpace(c))
                    s.targetDone = true;
                Text& into = s.targetDone ? s.instruction : s.name;
                into += c;
                if (c == '>' && EndsWith(into, u"?>"))
                {
                    into.resize(into.size() - 2);
                    finished = true;
                }
                continue;
            }

            // In text, quotes also shield '<', '>' and blanks, which are kept as they stand.
            if (c == '"')
            {
                s.inQuotes = !s.inQuotes;
                if (!s.inQuotes)
                    s.quoteClosed = true;
                // Quote marks stay in text; in tags they are dropped.
                if (item.mKind != XMLITEM_NONE && item.mKind != XMLITEM_TEXT)
                    continue;
            }
            else if (!s.inQuotes)
            {
                if (c == '<')
                {
                    if (item.mKind == XMLITEM_TEXT)
                    {
                        // Pushed back so the next call begins the tag with it.
                        mPutBack.push_back(c);
                        finished = true;
                        continue;
                    }
                    if (item.mKind != XMLITEM_NONE)
                    {
                        Fail("Unexpected '<'");
                        return false;
                    }
                    item.mKind = XMLITEM_START;
                    continue;
                }
                if (c == '>')
                {
                    if (!EndTag(s, item))
                        return false;
                    finished = true;
                    continue;
                }
                // Only directly after '<' (blanks allowed) does '/' or '?' choose an end tag or an
                // instruction.
                if ((c == '/' || c == '?') && item.mKind == XMLITEM_START && s.name.empty())
                {
                    item.mKind = c == '/' ? XMLITEM_END : XMLITEM_INSTRUCTION;
                    continue;
                }
                if (IsSpace(c))
                {
                    if (!s.name.empty())
                        s.spacePending = true;
                    // A comment is recognised only when whitespace follows <!--.
                    if (item.mKind == XMLITEM_START && s.name == u"!--")
                        item.mKind = XMLITEM_COMMENT;
                    continue;
                }
                // Codes 0 to 8 and 14 to 31 fail here; inside quotes they pass.
                if (c < 0x21)
                {
                    Fail("Illegal Character");
                    return false;
                }
            }
            OrdinaryChar(s, item, c);
        }

        if (s.AttributePending())
            s.AddAttribute(item);
        // Comments are not returned; the loop reads the next item with fresh state.
        if (item.mKind == XMLITEM_COMMENT)
            continue;
        // Names and text are decoded for entities; the instruction text is not.
        item.mName = DecodeXmlEntities(Narrow(s.name));
        item.mInstruction = Narrow(s.instruction);
        return true;
    }
}

} // namespace FrameworkX
