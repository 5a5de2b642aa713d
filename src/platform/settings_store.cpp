/*
 * Keeps registry-style settings, keys holding named and typed values, in memory as a tree of
 * Nodes, and saves them to one XML file. The constructor and Reload replace the tree with the
 * file's contents; a size cap and checks for nul bytes, UTF-8 and nesting depth run before TinyXML
 * sees the text, and entries that cannot be understood are reported and skipped. OpenKey and
 * CreateKey fill a SettingsKey with the key's stored path, and every value call walks the tree
 * from the root again, so a key deleted meanwhile answers ERROR_KEY_DELETED. Names match whatever
 * their case. Changes set mDirty, and CloseKey, Flush and the destructor rewrite the whole file
 * only while it is set; calls after construction hold one mutex.
 */
#include "platform/settings_store.h"

#include "platform/ascii_text.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform
{

namespace
{

// A settings file larger than this is not ours.
constexpr int64_t kMaxFileSize = 16 * 1024 * 1024;

// Deepest key path the store keeps, the registry's own limit. The reader, the
// writer and TinyXML all recurse once per level, so the bound is what keeps a
// hostile file from running them off the stack.
constexpr size_t kMaxKeyDepth = 512;
// Elements a file of such keys nests: the root, the keys and a value.
constexpr size_t kMaxElementDepth = kMaxKeyDepth + 2;

// One named value: type is a registry type code, REG_NONE until set, and data its raw bytes; sz
// values read from the file keep a terminating nul in data.
struct Value
{
    std::string name;
    uint32_t type = REG_NONE;
    std::string data;
};

// Text that survives the XML file unchanged: printable ASCII, and no "&#"
// (the XML writer passes character references through instead of escaping).
bool IsPlainText(const char* p, size_t n)
{
    // "a & b" passes, while "x&#y" is refused at its '&', as is any tab, newline or byte above
    // 0x7E.
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
        if (c == '&' && i + 1 < n && p[i + 1] == '#')
            return false;
    }
    return true;
}

bool IsValidName(const std::string& name)
{
    return IsPlainText(name.data(), name.size());
}

// Key path levels, split at either separator; empty levels are dropped.
// False when a level holds characters a name may not hold.
bool SplitKeyPath(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    std::string part;
    // Runs one past the end so the last level is handled like the others: "Software\Game/" gives
    // two parts, and an empty path or "//" gives none, which callers take as the root.
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '\\' || path[i] == '/')
        {
            if (!part.empty())
            {
                if (!IsValidName(part))
                    return false;
                parts.push_back(part);
            }
            part.clear();
        }
        else
        {
            part += path[i];
        }
    }
    // Checked after the split, so a path too deep is refused whole rather than cut short.
    return parts.size() <= kMaxKeyDepth;
}

} // namespace

// Well-formed UTF-8 sequences only. TinyXML steps over a lead byte's whole
// sequence, so a stray lead byte would hide the '<' behind it from the
// nesting check below but not from TinyXML.
bool IsWellFormedUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        // 0xC3 0xA9 is one two-byte sequence; 0xC3 followed by '<' fails, because '<' is not a
        // continuation byte (0x80 to 0xBF).
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Leads of 2, 3 and 4 bytes; 0xC0, 0xC1 and above 0xF4 lead nothing.
        size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c < 0xE0)
            length = 2;
        else if (c >= 0xE0 && c < 0xF0)
            length = 3;
        else if (c >= 0xF0 && c < 0xF5)
            length = 4;
        // i is below text.size(), so the subtraction cannot wrap; a sequence cut off by the end of
        // the text fails here.
        if (length == 0 || text.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Checks the raw text before TinyXML, which recurses once per open element,
// sees it. The walk errs towards counting too deep: every '<' not opening a
// comment, CDATA section, declaration or end tag counts as an element that
// stays open unless its tag ends in "/>" outside quotes, and an end tag never
// takes the count below 0. A '<' inside a tag is refused, so wherever TinyXML
// and this walk might disagree on where a tag ends, no element can start in
// between. Empty when the text is acceptable, else why not.
std::string CheckNesting(const std::string& text, size_t limit, bool utf8)
{
    if (utf8 && !IsWellFormedUtf8(text))
        return "not UTF-8 text";
    size_t depth = 0;
    size_t pos = 0;
    auto lineAt = [&](size_t at)
    { return std::to_string(1 + std::count(text.begin(), text.begin() + long(at), '\n')); };
    while ((pos = text.find('<', pos)) != std::string::npos)
    {
        const size_t start = pos;
        // Comments and CDATA are skipped whole, so any '<' or '>' inside them counts for nothing;
        // one that never closes ends the walk, leaving TinyXML to report it.
        if (text.compare(pos, 4, "<!--") == 0 || text.compare(pos, 9, "<![CDATA[") == 0)
        {
            const bool comment = text[pos + 1] == '!' && text[pos + 2] == '-';
            // Searching from pos + 4 keeps the opening "<!--" from also serving as its own "-->".
            const size_t close = text.find(comment ? "-->" : "]]>", pos + 4);
            if (close == std::string::npos)
                break;
            pos = close + 3;
            continue;
        }
        char quote = 0;
        size_t end = pos + 1;
        // Quotes are followed so a '>' inside an attribute value does not end the tag: in <Value
        // value="a>b"/> the tag runs to the final '>'.
        for (; end < text.size(); ++end)
        {
            const char c = text[end];
            if (quote)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
            // Refused inside quotes too, where XML allows no '<' anyway.
            if (c == '<')
                return "'<' inside a tag at line " + lineAt(end);
        }
        if (end == text.size())
            break; // the tag never ends: TinyXML fails there
        // End tags, declarations and processing instructions open nothing, and an element whose
        // '>' follows '/' closes itself, so only other tags add a level.
        const char kind = pos + 1 < text.size() ? text[pos + 1] : '\0';
        if (kind == '/')
            depth = depth > 0 ? depth - 1 : 0;
        else if (kind != '!' && kind != '?' && text[end - 1] != '/' && ++depth > limit)
            return "elements nested deeper than " + std::to_string(limit) + " levels at line " +
                   lineAt(start);
        pos = end + 1;
    }
    return std::string();
}

namespace
{

std::string ToHex(const std::string& bytes)
{
    // Two lowercase digits a byte, high half first: bytes 0x01 0xAB give "01ab".
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
    {
        unsigned char c = static_cast<unsigned char>(b);
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = FoldAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool FromHex(const char* text, std::string& out)
{
    // An odd number of digits or any character that is not a hex digit fails; out may then hold
    // the bytes decoded before it. Empty text gives empty data and true.
    size_t n = strlen(text);
    if (n % 2 != 0)
        return false;
    out.clear();
    out.reserve(n / 2);
    for (size_t i = 0; i < n; i += 2)
    {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += char(hi * 16 + lo);
    }
    return true;
}

bool ParseUint32(const char* text, uint32_t& out)
{
    if (!text || !*text)
        return false;
    uint64_t v = 0;
    // Decimal digits only, with no sign or spaces; the range check after each digit stops as soon
    // as the value passes 0xFFFFFFFF, so "4294967296" fails and v cannot overflow.
    for (const char* p = text; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + uint64_t(*p - '0');
        if (v > 0xFFFFFFFFull)
            return false;
    }
    out = uint32_t(v);
    return true;
}

std::string DwordBytes(uint32_t v)
{
    // Little-endian: 0x01020304 becomes the bytes 04 03 02 01, the layout DwordOf reads back.
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return out;
}

uint32_t DwordOf(const std::string& bytes)
{
    // Reads bytes[0] to bytes[3], so bytes must hold at least four; WriteKeyElement calls it only
    // for data of exactly four.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[size_t(i)]);
    return v;
}

std::string TypeName(uint32_t type)
{
    switch (type)
    {
    case REG_DWORD:
        return "dword";
    case REG_SZ:
        return "sz";
    case REG_BINARY:
        return "binary";
    // Types without a name are written as their decimal number, which ParseType reads back through
    // ParseUint32.
    default:
        return std::to_string(type);
    }
}

// The names match whatever their case; a null attribute, a missing type, fails.
bool ParseType(const char* text, uint32_t& type)
{
    if (!text)
        return false;
    std::string t = text;
    if (EqualNoCase(t, "dword"))
        type = REG_DWORD;
    else if (EqualNoCase(t, "sz"))
        type = REG_SZ;
    else if (EqualNoCase(t, "binary"))
        type = REG_BINARY;
    else
        return ParseUint32(text, type);
    return true;
}

} // namespace

// A key: its values and subkeys in the order they were added, which is also the order they are
// written. Names keep the spelling they first had, and lookups ignore case, so only one child and
// one value answer a given name.
struct SettingsStore::Node
{
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Node>> children;

    Node* Child(const std::string& childName)
    {
        for (auto& c : children)
        {
            if (EqualNoCase(c->name, childName))
                return c.get();
        }
        return nullptr;
    }

    // created is only ever set, never cleared, so one flag carried over a whole walk tells whether
    // any level was new.
    Node* ChildOrNew(const std::string& childName, bool& created)
    {
        if (Node* c = Child(childName))
            return c;
        children.push_back(std::make_unique<Node>());
        children.back()->name = childName;
        created = true;
        return children.back().get();
    }

    Value* FindValue(const std::string& valueName)
    {
        for (Value& v : values)
        {
            if (EqualNoCase(v.name, valueName))
                return &v;
        }
        return nullptr;
    }

    // True when anything changed.
    bool Set(const std::string& valueName, uint32_t type, std::string data)
    {
        // Equal type and bytes report no change, so rewriting a value as it was leaves the file
        // alone; the stored name keeps its first spelling.
        if (Value* v = FindValue(valueName))
        {
            if (v->type == type && v->data == data)
                return false;
            v->type = type;
            v->data = std::move(data);
            return true;
        }
        values.push_back(Value{valueName, type, std::move(data)});
        return true;
    }
};

namespace
{

using Node = SettingsStore::Node;

// Reads the Key and Value elements below elem into node; entries that cannot
// be understood are skipped and described in problems. depth counts the keys
// above node.
void ReadKeyElement(const TiXmlElement* elem, Node& node, size_t depth,
                    std::vector<std::string>& problems)
{
    for (const TiXmlElement* child = elem->FirstChildElement(); child;
         child = child->NextSiblingElement())
    {
        const std::string tag = child->ValueStr();
        const char* name = child->Attribute("name");
        const std::string where = "line " + std::to_string(child->Row());
        if (tag == "Key")
        {
            std::vector<std::string> parts;
            // The name must be a single level exactly as written: "a/b", "a/", an empty name or
            // one with characters outside printable ASCII is refused rather than split or trimmed.
            if (!name || !SplitKeyPath(name, parts) || parts.size() != 1 || parts[0] != name)
            {
                problems.push_back(where + ": key without a valid name skipped");
                continue;
            }
            // Refused before recursing, so the recursion stays within kMaxKeyDepth whatever the
            // nesting check let through.
            if (depth + 1 > kMaxKeyDepth)
            {
                problems.push_back(where + ": key nested deeper than " +
                                   std::to_string(kMaxKeyDepth) + " levels skipped");
                continue;
            }
            bool created = false;
            // A repeated Key name merges into the first key of that name, and its values replace
            // earlier ones of the same name.
            ReadKeyElement(child, *node.ChildOrNew(name, created), depth + 1, problems);
        }
        else if (tag == "Value")
        {
            uint32_t type = REG_NONE;
            std::string data;
            const char* hex = child->Attribute("hex");
            const char* text = child->Attribute("value");
            // hex wins over value for any type; value alone is read only for dword, as decimal,
            // and for sz, which gets a nul appended to match what WriteKeyElement strips. Any
            // other type without hex is malformed.
            bool ok = name && IsValidName(name) && ParseType(child->Attribute("type"), type);
            if (ok && hex)
            {
                ok = FromHex(hex, data);
            }
            else if (ok && text && type == REG_DWORD)
            {
                uint32_t v = 0;
                ok = ParseUint32(text, v);
                data = DwordBytes(v);
            }
            else if (ok && text && type == REG_SZ)
            {
                data = std::string(text) + '\0';
            }
            else
            {
                ok = false;
            }
            if (!ok)
            {
                problems.push_back(where + ": malformed value skipped");
                continue;
            }
            node.Set(name, type, std::move(data));
        }
        else
        {
            problems.push_back(where + ": unknown element <" + tag + "> skipped");
        }
    }
}

// Values come before subkeys at each level. A dword of other than four bytes, or an sz that is not
// nul-terminated plain text, falls back to hex so its bytes survive the round trip: the sz "abc"
// with its nul is written as value="abc", while one holding a tab becomes hex.
void WriteKeyElement(const Node& node, TiXmlElement& elem)
{
    for (const Value& v : node.values)
    {
        TiXmlElement* ve = new TiXmlElement("Value");
        ve->SetAttribute("name", v.name);
        ve->SetAttribute("type", TypeName(v.type));
        if (v.type == REG_DWORD && v.data.size() == 4)
        {
            ve->SetAttribute("value", std::to_string(DwordOf(v.data)));
        }
        else if (v.type == REG_SZ && !v.data.empty() && v.data.back() == '\0' &&
                 IsPlainText(v.data.data(), v.data.size() - 1))
        {
            ve->SetAttribute("value", v.data.substr(0, v.data.size() - 1));
        }
        else
        {
            ve->SetAttribute("hex", ToHex(v.data));
        }
        // LinkEndChild gives the new element to its parent, and the document frees it.
        elem.LinkEndChild(ve);
    }
    for (const auto& c : node.children)
    {
        TiXmlElement* ke = new TiXmlElement("Key");
        ke->SetAttribute("name", c->name);
        WriteKeyElement(*c, *ke);
        elem.LinkEndChild(ke);
    }
}

} // namespace

// With no configuration folder the path is empty: nothing is loaded, and a flush with changes
// pending fails with ERROR_WRITE_FAULT.
SettingsStore::SettingsStore() : SettingsStore(DefaultPath()) {}

SettingsStore::SettingsStore(const std::string& filePath, ErrorCallback onError)
    : mFilePath(filePath), mRoot(std::make_unique<Node>()), mOnError(std::move(onError))
{
    // Runs without the mutex, before any other thread can reach the object.
    Load();
}

SettingsStore::~SettingsStore()
{
    // Writes pending changes on the way out; a failure can only be reported, through the callback
    // if one is set.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mDirty)
        FlushLocked();
}

std::string SettingsStore::DefaultPath()
{
    std::string folder = UserConfigFolder();
    return folder.empty() ? std::string() : folder + "/Xenthora/MorvessaTn/settings.xml";
}

void SettingsStore::SetErrorCallback(ErrorCallback callback)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOnError = std::move(callback);
}

void SettingsStore::Reload()
{
    std::lock_guard<std::mutex> lock(mMutex);
    Load();
}

// Called with the mutex held, or during construction; the mutex does not nest, so a callback must
// not call back into the store.
void SettingsStore::Report(const std::string& message)
{
    if (mOnError)
        mOnError(message);
    else
        fprintf(stderr, "%s\n", message.c_str());
}

void SettingsStore::Load()
{
    // The old tree goes first and mDirty is cleared, so Reload discards unsaved changes and every
    // failure below leaves empty settings.
    mRoot = std::make_unique<Node>();
    mDirty = false;
    if (mFilePath.empty() || !FileExists(mFilePath))
        return;

    const std::string prefix = "Settings file " + mFilePath + ": ";
    std::string text;
    int64_t size = FileSize(mFilePath);
    if (size > kMaxFileSize)
    {
        Report(prefix + "too large; using empty settings");
        return;
    }
    if (!ReadWholeFile(mFilePath, text))
    {
        Report(prefix + "cannot be read; using empty settings");
        return;
    }
    // TinyXML reads a C string that would stop at the first nul byte, so such text is refused
    // rather than read in part.
    std::string why = text.find('\0') == std::string::npos ? CheckNesting(text, kMaxElementDepth)
                                                           : std::string("not a settings file");
    TiXmlDocument doc;
    const TiXmlElement* root = nullptr;
    if (why.empty())
    {
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        root = doc.RootElement();
        if (doc.Error())
            why = std::string(doc.ErrorDesc()) + " at line " + std::to_string(doc.ErrorRow());
        else if (!root || root->ValueStr() != "Settings")
            why = "not a settings file";
    }
    if (!why.empty())
    {
        Report(prefix + "corrupt (" + why + "); using empty settings");
        return;
    }
    std::vector<std::string> problems;
    // The root's attributes are ignored; its child elements are read as top-level keys and values,
    // at depth 0.
    ReadKeyElement(root, *mRoot, 0, problems);
    for (const std::string& p : problems)
        Report(prefix + p);
}

// Walks from the root on every call, null when the path is malformed or any level is missing; an
// empty path finds the root. Callers hold the mutex.
SettingsStore::Node* SettingsStore::Find(const std::string& path)
{
    std::vector<std::string> parts;
    if (!SplitKeyPath(path, parts))
        return nullptr;
    Node* node = mRoot.get();
    for (const std::string& p : parts)
    {
        node = node->Child(p);
        if (!node)
            return nullptr;
    }
    return node;
}

SettingsResult SettingsStore::OpenKey(const std::string& path, SettingsKey& key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> parts;
    if (!SplitKeyPath(path, parts))
        return ERROR_INVALID_PARAMETER;
    Node* node = mRoot.get();
    std::string stored;
    for (const std::string& p : parts)
    {
        node = node->Child(p);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        // The stored path uses the names as stored, joined by backslashes: opening "software/GAME"
        // when the key was made as "Software\Game" stores "Software\Game".
        stored += (stored.empty() ? "" : "\\") + node->name;
    }
    key.mPath = stored;
    key.mOpen = true;
    return ERROR_SUCCESS;
}

SettingsResult SettingsStore::CreateKey(const std::string& path, SettingsKey& key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> parts;
    if (!SplitKeyPath(path, parts))
        return ERROR_INVALID_PARAMETER;
    Node* node = mRoot.get();
    std::string stored;
    bool created = false;
    for (const std::string& p : parts)
    {
        node = node->ChildOrNew(p, created);
        stored += (stored.empty() ? "" : "\\") + node->name;
    }
    // Only new levels mark the tree dirty; creating a key that already exists changes nothing.
    mDirty = mDirty || created;
    key.mPath = stored;
    key.mOpen = true;
    return ERROR_SUCCESS;
}

SettingsResult SettingsStore::CloseKey(SettingsKey& key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!key.mOpen)
        return ERROR_INVALID_HANDLE;
    key.mOpen = false;
    // Writes changes made through any key, not only this one; closing twice fails with
    // ERROR_INVALID_HANDLE.
    return FlushLocked();
}

SettingsResult SettingsStore::SetValue(const SettingsKey& key, const std::string& name,
                                       uint32_t type, const void* data, uint32_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!key.mOpen)
        return ERROR_INVALID_HANDLE;
    // An empty name passes IsValidName; size 0 with null data stores no bytes.
    if (!IsValidName(name) || (size > 0 && !data))
        return ERROR_INVALID_PARAMETER;
    Node* node = Find(key.mPath);
    if (!node)
        return ERROR_KEY_DELETED;
    std::string bytes;
    if (size > 0)
        bytes.assign(static_cast<const char*>(data), size_t(size));
    if (node->Set(name, type, std::move(bytes)))
        mDirty = true;
    return ERROR_SUCCESS;
}

SettingsResult SettingsStore::QueryValue(const SettingsKey& key, const std::string& name,
                                         uint32_t* type, void* data, uint32_t* size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!key.mOpen)
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    Node* node = Find(key.mPath);
    if (!node)
        return ERROR_KEY_DELETED;
    const Value* v = node->FindValue(name);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->type;
    // With data null and size given, only the byte count is returned; a buffer too small gets no
    // bytes, just the size needed with ERROR_MORE_DATA. For a dword, *size 2 returns
    // ERROR_MORE_DATA and sets *size to 4.
    if (!size)
        return ERROR_SUCCESS;
    const uint32_t stored = uint32_t(v->data.size());
    if (data && *size < stored)
    {
        *size = stored;
        return ERROR_MORE_DATA;
    }
    if (data && stored > 0)
        memcpy(data, v->data.data(), stored);
    *size = stored;
    return ERROR_SUCCESS;
}

SettingsResult SettingsStore::DeleteValue(const SettingsKey& key, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!key.mOpen)
        return ERROR_INVALID_HANDLE;
    Node* node = Find(key.mPath);
    if (!node)
        return ERROR_KEY_DELETED;
    for (auto it = node->values.begin(); it != node->values.end(); ++it)
    {
        if (EqualNoCase(it->name, name))
        {
            node->values.erase(it);
            mDirty = true;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

SettingsResult SettingsStore::DeleteKey(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> parts;
    // An empty path would name the root, which cannot be deleted.
    if (!SplitKeyPath(path, parts) || parts.empty())
        return ERROR_INVALID_PARAMETER;
    Node* parent = mRoot.get();
    for (size_t i = 0; i + 1 < parts.size(); ++i)
    {
        parent = parent->Child(parts[i]);
        if (!parent)
            return ERROR_FILE_NOT_FOUND;
    }
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it)
    {
        if (EqualNoCase((*it)->name, parts.back()))
        {
            // Erasing the unique_ptr frees the whole subtree; keys open on it or below then answer
            // ERROR_KEY_DELETED.
            parent->children.erase(it);
            mDirty = true;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

SettingsResult SettingsStore::Flush()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return FlushLocked();
}

SettingsResult SettingsStore::FlushLocked()
{
    // With nothing pending, the file is left as it is, even when there is no path to write to.
    if (!mDirty)
        return ERROR_SUCCESS;
    if (mFilePath.empty())
    {
        Report("Settings cannot be saved: no user configuration folder (XDG_CONFIG_HOME and "
               "HOME are unset)");
        return ERROR_WRITE_FAULT;
    }
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("Settings");
    WriteKeyElement(*mRoot, *root);
    doc.LinkEndChild(root);
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    doc.Accept(&printer);

    // The folder is the normalised path up to its last '/'; a bare file name has no folder to
    // create.
    std::string folder = NormalizePath(mFilePath);
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    // mDirty stays set on failure, so the next flush, or the destructor, tries again.
    if ((!folder.empty() && !MakeDirectories(folder)) ||
        !AtomicWriteFile(mFilePath, printer.CStr(), printer.Size()))
    {
        Report("Settings file " + mFilePath + ": cannot be written");
        return ERROR_WRITE_FAULT;
    }
    mDirty = false;
    return ERROR_SUCCESS;
}

} // namespace platform
