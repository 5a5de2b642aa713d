/*
 * Reads a description script into commands and values. ParseFile fetches the bytes through a
 * replaceable loader and passes them to ParseText. ParseText drops comments and carriage returns,
 * splits the text at unquoted semicolons, and hands each command to RunCommand. RunCommand uses
 * Tokenize to turn the command into a tree of word and list elements, then passes that tree to
 * HandleCommand. Defines are owned by the parser, stored under upper-cased names, and looked up by
 * the Resolve and Read helpers. Every element those helpers copy is charged against one budget,
 * reset by each ParseText, and list nesting is capped at kMaxListDepth, so repeated expansion ends
 * in an error instead of growing without bound.
 */
#include "graphics/xe_desc_parser.h"

#include "app/core/xe_common.h"
#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <memory>

namespace FrameworkX
{

namespace
{

bool ReadPlainFile(const std::string& path, std::string& bytes)
{
    return platform::ReadWholeFile(path, bytes);
}

// Atomic so a loader set from one thread is read whole by a parse on another; SetFileLoader puts
// back the plain reader when given null.
std::atomic<DescParser::FileLoader> gFileLoader{&ReadPlainFile};

const char kTooDeep[] = "List Nesting Too Deep";
const char kTooLarge[] = "Definitions Expand Too Far";

// Define names are matched without regard to case: "Size" and "SIZE" share one slot.
std::string UpperName(const std::string& name)
{
    std::string out(name);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsQuote(char c)
{
    return c == '\'' || c == '"';
}

} // namespace

// Deep copy: each item is cloned, so the two lists never share or double-delete an element.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    mItems.reserve(other.mItems.size());
    for (const DataElement* item : other.mItems)
        mItems.push_back(item->Clone());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const DataElement* item : other.mItems)
        mItems.push_back(item->Clone());
    return *this;
}

ListDataElement::~ListDataElement()
{
    Clear();
}

// The list owns its items, so clearing deletes them.
void ListDataElement::Clear()
{
    for (DataElement* item : mItems)
        delete item;
    mItems.clear();
}

void DescParser::SetFileLoader(FileLoader loader)
{
    gFileLoader.store(loader ? loader : &ReadPlainFile);
}

DescParser::~DescParser()
{
    for (auto& entry : mDefines)
        delete entry.second;
}

// Returns false so callers can fail and record the message in one statement.
bool DescParser::Error(const std::string& text)
{
    mLastError = text;
    return false;
}

DataElement* DescParser::GetDefine(const std::string& name)
{
    auto it = mDefines.find(UpperName(name));
    return it == mDefines.end() ? nullptr : it->second;
}

// The parser takes ownership of value. An old value is deleted unless it is the same pointer, so
// storing a define again does not free it.
void DescParser::SetDefine(const std::string& name, DataElement* value)
{
    DataElement*& slot = mDefines[UpperName(name)];
    if (slot != value)
        delete slot;
    slot = value;
}

// The comparison is written as a subtraction so it cannot overflow. With a cap of 100 and 99 used,
// charging 1 passes and charging 2 fails. A failure pins the count at the cap, so every later
// charge of one or more fails too.
bool DescParser::ChargeExpansion(size_t values)
{
    if (values > kMaxExpandedValues - std::min(mExpandedValues, kMaxExpandedValues))
    {
        mExpandedValues = kMaxExpandedValues;
        return Error(kTooLarge);
    }
    mExpandedValues += values;
    return true;
}

// Charges one unit per element copied, lists included, and checks depth only when it meets a list.
// On failure, the unique_ptr frees the partial copy.
DataElement* DescParser::CloneCounted(const DataElement* value, int depth)
{
    if (!ChargeExpansion(1))
        return nullptr;
    if (!value->mHoldsList)
        return value->Clone();
    if (depth > kMaxListDepth)
    {
        Error(kTooDeep);
        return nullptr;
    }
    std::unique_ptr<ListDataElement> copy(new ListDataElement());
    const auto& items = static_cast<const ListDataElement*>(value)->mItems;
    copy->mItems.reserve(items.size());
    for (const DataElement* item : items)
    {
        DataElement* itemCopy = CloneCounted(item, depth + 1);
        if (!itemCopy)
            return nullptr;
        copy->mItems.push_back(itemCopy);
    }
    return copy.release();
}

// A loader failure returns false with mLastError left empty.
bool DescParser::ParseFile(const std::string& path)
{
    mLastError.clear();
    mCommandLineNumber = 0;
    std::string bytes;
    if (!gFileLoader.load()(path, bytes))
        return false;
    return ParseText(bytes);
}

bool DescParser::ParseText(const std::string& text)
{
    mLastError.clear();
    mCommandLineNumber = 0;
    mCommandText.clear();
    mExpandedValues = 0;

    int line = 0;
    bool lineStart = true;
    bool inComment = false;
    bool inSingle = false;
    bool inDouble = false;
    bool heldBackslash = false;
    bool ok = true;

    auto append = [&](char c)
    {
        if (mCommandText.empty())
            mCommandLineNumber = line + 1;
        mCommandText += c;
    };
    // An empty command (";;" or a blank tail) counts as success.
    auto endCommand = [&]() -> bool
    {
        bool ran = mCommandText.empty() || RunCommand(mCommandText);
        mCommandText.clear();
        return ran;
    };

    for (char c : text)
    {
        if (c == '\r')
            continue;
        // '#' starts a comment only as the first non-blank character of a line or of a command.
        // The comment runs to the newline.
        if (inComment)
        {
            if (c == '\n')
            {
                ++line;
                inComment = false;
                lineStart = true;
            }
            continue;
        }
        // A backslash held from inside quotes is put back. If the next character is a quote or a
        // backslash, that character is taken as text, so an escaped quote does not toggle the
        // quote state.
        if (heldBackslash)
        {
            // Escaped quotes and backslashes go in as they are; the tokenizer
            // reads the escape.
            heldBackslash = false;
            append('\\');
            if (IsQuote(c) || c == '\\')
            {
                append(c);
                continue;
            }
        }
        // Lines are counted before the blank skip below, so skipped blank lines still advance the
        // count.
        if (c == '\n')
            ++line;
        if (lineStart)
        {
            if (c == ' ' || c == '\t' || c == '\n')
                continue;
            lineStart = false;
            if (c == '#')
            {
                inComment = true;
                continue;
            }
        }
        bool quoted = inSingle || inDouble;
        // Newlines stay in the command as separators for the tokenizer. They do not end the
        // command.
        if (c == '\n')
        {
            lineStart = true;
            append(c);
        }
        else if (c == '\'' && !inDouble)
        {
            inSingle = !inSingle;
            append(c);
        }
        else if (c == '"' && !inSingle)
        {
            inDouble = !inDouble;
            append(c);
        }
        else if (c == '\\' && quoted)
        {
            heldBackslash = true;
        }
        else if (c == ';' && !quoted && (mCommandEnd & 1) != 0)
        {
            if (!endCommand())
            {
                ok = false;
                break;
            }
            lineStart = true;
        }
        else
        {
            append(c);
        }
    }
    // The last command runs even with no closing semicolon. An open quote is then reported by the
    // tokenizer.
    if (ok)
    {
        if (heldBackslash)
            append('\\');
        ok = endCommand();
    }
    // Reset even on failure, so the line number is only meaningful while a command runs.
    mCommandText.clear();
    mCommandLineNumber = 0;
    return ok;
}

bool DescParser::RunCommand(const std::string& text)
{
    ListDataElement command;
    if (!Tokenize(text, &command, false, nullptr))
        return false;
    // A command made only of separators does nothing. A command that starts with a list has no
    // name to run.
    if (command.mItems.empty())
        return true;
    if (command.mItems[0]->mHoldsList)
        return Error("Missing Command");
    return HandleCommand(&command);
}

bool DescParser::Tokenize(const std::string& text, ListDataElement* into, bool insideList,
                          int* position)
{
    size_t pos = 0;
    // A null or negative position starts at 0. The end position is written back, clamped to
    // INT_MAX.
    if (position && *position > 0)
        pos = static_cast<size_t>(*position);
    bool ok = TokenizeAt(text, into, insideList, pos, insideList ? 1 : 0);
    if (position)
        *position = pos > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(pos);
    return ok;
}

// Outside quotes, words end at space, tab, newline or comma. Quote characters stay in the word's
// text. A backslash is dropped and the next character taken as it is, inside or outside quotes.
// For example, set x (1, 'a b') gives "set", "x" and a list of "1" and "'a b'".
bool DescParser::TokenizeAt(const std::string& text, ListDataElement* into, bool insideList,
                            size_t& pos, int depth)
{
    SingleDataElement* token = nullptr;
    bool inSingle = false;
    bool inDouble = false;
    auto add = [&](char c)
    {
        if (!token)
        {
            token = new SingleDataElement();
            into->mItems.push_back(token);
        }
        token->mText += c;
    };

    while (pos < text.size())
    {
        char c = text[pos++];
        if (c == '\\')
        {
            // A backslash at the very end escapes nothing: it is dropped and
            // the token ends.
            if (pos >= text.size())
            {
                token = nullptr;
                break;
            }
            add(text[pos++]);
            continue;
        }
        if (c == '\'' && !inDouble)
        {
            inSingle = !inSingle;
            add(c);
            continue;
        }
        if (c == '"' && !inSingle)
        {
            inDouble = !inDouble;
            add(c);
            continue;
        }
        // Inside quotes, separators and parentheses are plain text.
        if (inSingle || inDouble)
        {
            add(c);
            continue;
        }
        switch (c)
        {
        case ' ':
        case '\t':
        case '\n':
        case ',':
            token = nullptr;
            break;
        case '(':
        {
            // A list may not follow a word with no separator, as in "a(b)".
            if (token)
                return Error("Unexpected List Start");
            if (depth >= kMaxListDepth)
                return Error(kTooDeep);
            ListDataElement* list = new ListDataElement();
            into->mItems.push_back(list);
            // The nested call moves the shared pos past the matching ')'. Text right after it
            // starts a new word, because token is still null here.
            if (!TokenizeAt(text, list, true, pos, depth + 1))
                return false;
            break;
        }
        case ')':
            if (insideList)
                return true;
            return Error("Unexpected List End");
        default:
            add(c);
            break;
        }
    }
    if (inSingle)
        return Error("Unterminated Single Quotes");
    if (inDouble)
        return Error("Unterminated Double Quotes");
    if (insideList)
        return Error("Unterminated List");
    return true;
}

// Words starting with a digit, a sign or a quote are taken as values. Any other word is looked up
// as a define.
bool DescParser::IsLiteralToken(const std::string& text)
{
    if (text.empty())
        return false;
    char c = text[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

// Removes the quotes of the opening kind only; the other kind is kept. A quote survives only when
// it follows another, so 'it''s' gives it's.
std::string DescParser::StripQuotes(const std::string& text)
{
    if (text.empty() || !IsQuote(text[0]))
        return text;
    char q = text[0];
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A quote survives only right after another quote, so '' reads as '.
        if (text[i] != q || (i > 0 && text[i - 1] == q))
            out += text[i];
    }
    return out;
}

bool DescParser::ResolveList(ListDataElement* from, ListDataElement* into)
{
    return ResolveAt(from, into, 1);
}

// Charges one unit per item. Quoted words lose their quotes, literals are kept, and other words
// are replaced by a counted deep copy of their define. A define's contents go in as stored,
// without being resolved again. An unknown word fails with an error message.
bool DescParser::ResolveAt(const ListDataElement* from, ListDataElement* into, int depth)
{
    into->Clear();
    for (const DataElement* item : from->mItems)
    {
        if (!ChargeExpansion(1))
            return false;
        if (item->mHoldsList)
        {
            if (depth >= kMaxListDepth)
                return Error(kTooDeep);
            ListDataElement* list = new ListDataElement();
            into->mItems.push_back(list);
            if (!ResolveAt(static_cast<const ListDataElement*>(item), list, depth + 1))
                return false;
            continue;
        }
        const std::string& text = static_cast<const SingleDataElement*>(item)->mText;
        if (!text.empty() && IsQuote(text[0]))
        {
            into->mItems.push_back(new SingleDataElement(StripQuotes(text)));
        }
        else if (IsLiteralToken(text))
        {
            into->mItems.push_back(new SingleDataElement(text));
        }
        else
        {
            DataElement* define = GetDefine(text);
            if (!define)
                return Error("Unable to Dereference \"" + text + "\"");
            DataElement* copy = CloneCounted(define, depth + 1);
            if (!copy)
                return false;
            into->mItems.push_back(copy);
        }
    }
    return true;
}

bool DescParser::ReadText(DataElement* value, std::string* out)
{
    out->clear();
    if (value->mHoldsList)
        return false;
    const std::string& text = static_cast<SingleDataElement*>(value)->mText;
    // The word is first looked up as a define, even a numeric or quoted one. A list, or a define
    // holding a list, fails without an error message.
    if (DataElement* define = GetDefine(text))
    {
        if (define->mHoldsList)
            return false;
        *out = StripQuotes(static_cast<SingleDataElement*>(define)->mText);
        return true;
    }
    *out = StripQuotes(text);
    return true;
}

bool DescParser::ReadTextList(DataElement* value, std::vector<std::string>* out)
{
    out->clear();
    ListDataElement resolved;
    const ListDataElement* source = &resolved;
    // A written list is resolved, with quotes stripped and defines expanded. A define's items are
    // taken as stored text, with no stripping or lookup; only their number is charged.
    if (value->mHoldsList)
    {
        if (!ResolveList(static_cast<ListDataElement*>(value), &resolved))
            return false;
    }
    else
    {
        const std::string& name = static_cast<SingleDataElement*>(value)->mText;
        DataElement* define = GetDefine(name);
        if (!define)
            return Error("Unable to Dereference \"" + name + "\"");
        if (!define->mHoldsList)
            return false;
        source = static_cast<const ListDataElement*>(define);
        if (!ChargeExpansion(source->mItems.size()))
            return false;
    }
    for (const DataElement* item : source->mItems)
    {
        // Only flat lists of words are accepted.
        if (item->mHoldsList)
        {
            out->clear();
            return false;
        }
        out->push_back(static_cast<const SingleDataElement*>(item)->mText);
    }
    return true;
}

bool DescParser::ReadIntList(DataElement* value, std::vector<int>* out)
{
    out->clear();
    std::vector<std::string> texts;
    if (!ReadTextList(value, &texts))
        return false;
    for (const std::string& text : texts)
    {
        int number = 0;
        // On a bad number, out keeps the numbers read before it.
        if (!ParseIntText(text, number))
            return false;
        out->push_back(number);
    }
    return true;
}

bool DescParser::ReadRealList(DataElement* value, std::vector<double>* out)
{
    out->clear();
    std::vector<std::string> texts;
    if (!ReadTextList(value, &texts))
        return false;
    for (const std::string& text : texts)
    {
        double number = 0;
        if (!ParseDoubleText(text, number))
            return false;
        out->push_back(number);
    }
    return true;
}

bool DescParser::ReadListValue(DataElement* value, ListDataElement* out)
{
    if (value->mHoldsList)
        return ResolveList(static_cast<ListDataElement*>(value), out);
    // Unlike ReadTextList, an unknown name fails here without an error message.
    DataElement* define = GetDefine(static_cast<SingleDataElement*>(value)->mText);
    if (!define || !define->mHoldsList)
        return false;
    out->Clear();
    for (const DataElement* item : static_cast<ListDataElement*>(define)->mItems)
    {
        // Depth 2 matches the depth items of a top-level list have in ResolveList.
        DataElement* copy = CloneCounted(item, 2);
        if (!copy)
            return false;
        out->mItems.push_back(copy);
    }
    return true;
}

// Writes the value back as text, for example (a, 'b c', (d)). Words keep their quotes, and depth
// is bounded only by how the value was built.
std::string DescParser::FormatValue(DataElement* value)
{
    if (!value->mHoldsList)
        return static_cast<SingleDataElement*>(value)->mText;
    std::string out = "(";
    const auto& items = static_cast<ListDataElement*>(value)->mItems;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
            out += ", ";
        out += FormatValue(items[i]);
    }
    out += ")";
    return out;
}

} // namespace FrameworkX
