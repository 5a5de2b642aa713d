// The XML value convention. Number texts follow the two families' own forms:
// the node family reads and writes with string streams (so "12abc" reads 12),
// the document family and the compound forms scan like the C library's "%d"
// and "%lf". Every stream here uses the classic locale, so a decimal comma can
// never creep into a file. Files are read and written through the platform
// layer: reads refuse anything that is not a regular file, and any file too
// large or nested too deep for the parser to read safely; writes replace the
// old file only once the new one is whole on disk.

#include "gamedata/xe_xml_data.h"

#include "app/core/xe_common.h"
#include "app/core/xe_exception.h"
#include "app/framework/xe_app_base.h"
#include "platform/file_writer.h"
#include "platform/files.h"
#include "platform/settings_store.h"

#include <utf8.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace
{

// Marks (as the document's user data) a document read from a file that began
// with a UTF-8 byte order mark, so writing it puts the mark back.
const char kLoadedWithBom = 0;
const char kBom[] = "\xEF\xBB\xBF";

// Paths beyond this are not folders any system here could make.
constexpr size_t kMaxCreatePath = 4096;

void Log(const std::string& line)
{
    if (FrameworkX::gAppBase)
        FrameworkX::gAppBase->LogLine(line);
    else
        FrameworkX::DebugPrintf("%s\n", line.c_str());
}

// UTF-8 text as a wide string; a byte that starts no valid sequence stands
// for itself (paths may hold Latin-1 names), so building a message never
// throws.
std::wstring WidenLenient(const std::string& text)
{
    std::wstring out;
    auto it = text.begin();
    while (it != text.end())
    {
        auto bad = utf8::find_invalid(it, text.end());
        std::u32string valid;
        utf8::utf8to32(it, bad, std::back_inserter(valid));
        out.append(valid.begin(), valid.end());
        if (bad == text.end())
            break;
        out += wchar_t(static_cast<unsigned char>(*bad));
        it = bad + 1;
    }
    return out;
}

// --- Number texts --------------------------------------------------------------

template <typename T> std::string InsertValue(T value)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << value;
    return os.str();
}

// "%d": blanks, an optional sign, digits. A number outside the int range is
// not read (the C scanner's result would be meaningless).
bool ScanInt(const char* text, int& out)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    out = int(value);
    return true;
}

// "%lf".
bool ScanReal(const char* text, double& out)
{
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text)
        return false;
    out = value;
    return true;
}

bool ScanFloat(const char* text, float& out)
{
    double value = 0;
    if (!ScanReal(text, value))
        return false;
    out = float(value);
    return true;
}

// Non-finite values cannot be read back (a stream refuses "inf" and "nan"),
// and one such text would make the rest of a save unreadable.
double FiniteOrZero(double value, const std::string& name)
{
    if (std::isfinite(value))
        return value;
    Log("XeXmlData: the value of '" + name + "' is not a finite number; written as 0");
    return 0;
}

std::string FixedText(float value, const std::string& name)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "%f", FiniteOrZero(double(value), name));
    return buf;
}

// --- Lookups ---------------------------------------------------------------------

const TiXmlElement* ChildElement(const TiXmlNode* node, const std::string& name)
{
    const TiXmlNode* child = node ? node->FirstChild(name.c_str()) : nullptr;
    return child ? child->ToElement() : nullptr;
}

// The "Value" text of the node family's key element; null when any step fails.
const char* NodeValue(const TiXmlNode* node, const std::string& name)
{
    return KeyValue(ChildElement(node, name));
}

// The document family's attribute text; the first node is taken whatever its
// kind, so a document that starts with a declaration finds nothing. The key is
// the first element of its name, as the writer takes it: a comment or text of
// that name before it must not hide what was written behind it.
const char* DocumentValue(const TiXmlDocument& document, const std::string& key,
                          const std::string& attribute)
{
    const TiXmlNode* root = document.FirstChild();
    const TiXmlElement* element = root ? root->FirstChildElement(key.c_str()) : nullptr;
    return element ? element->Attribute(attribute.c_str()) : nullptr;
}

// The node family's key element for writing: the first child of that name
// when it is an element, a new last child when there is none, null (write
// nothing) when the name belongs to something else.
TiXmlElement* NodeElementForWrite(TiXmlNode* node, const std::string& name)
{
    if (!node)
        return nullptr;
    if (TiXmlNode* child = node->FirstChild(name.c_str()))
        return child->ToElement();
    return NewChildElement(node, name);
}

void WriteNodeValue(const std::string& name, TiXmlNode* node, const std::string& text)
{
    if (TiXmlElement* element = NodeElementForWrite(node, name))
        element->SetAttribute("Value", text);
}

template <typename T> int ReadNodeValue(const TiXmlNode* node, const std::string& name, T& out)
{
    const char* text = NodeValue(node, name);
    return text && XeXmlData::ExtractNumber(text, out) ? XeXmlData::kRead : XeXmlData::kNotRead;
}

int SetDocumentValue(TiXmlDocument& document, const std::string& key, const std::string& attribute,
                     const std::string& text)
{
    TiXmlNode* first = document.FirstChild();
    TiXmlElement* root = first ? first->ToElement() : nullptr;
    if (!root)
        return XeXmlData::kNotRead;
    // The element the readers find, so that a save updates it rather than
    // appending another behind a node of the same name.
    TiXmlElement* element = root->FirstChildElement(key.c_str());
    if (!element)
        element = NewChildElement(root, key);
    element->SetAttribute(attribute, text);
    return XeXmlData::kRead;
}

// Reads the named attributes of the element into their targets; 2 when every
// one was present.
template <typename T, typename Scan>
int ReadAttributes(const TiXmlElement* element, const char* const* attributes, T* const* targets,
                   int count, Scan scan)
{
    if (!element)
        return XeXmlData::kNotRead;
    bool missing = false;
    for (int i = 0; i < count; ++i)
    {
        const char* text = element->Attribute(attributes[i]);
        if (!text)
            missing = true;
        else
            scan(text, *targets[i]);
    }
    return missing ? XeXmlData::kNotRead : XeXmlData::kRead;
}

// --- Printing ----------------------------------------------------------------------
// The layout is TinyXML's printer's, byte for byte: four spaces a level, one
// node a line, an element whose only child is a text on one line. Where that
// printer writes something its own parser reads otherwise, or not at all,
// this one writes what reads back as it was: a declaration's attributes
// escaped (it prints them as they stand, so a quote ends one early and a '<'
// makes a file the nesting check refuses), the spaces of a text that a read
// would trim or condense as references, texts that lie side by side (a read
// joins them) as one, and no unknown nodes (see DropUnknownNodes). A name
// that begins with a byte order mark is the one thing it cannot write so
// that a UTF-8 read finds it; names lose such marks at load (see
// StripSkippedMarks).

// A byte order mark, U+FFFE or U+FFFF at the start of text: TinyXML's UTF-8
// reading skips them like spaces where a name or a text begins. Gives the
// character, or 0.
unsigned SkippedMark(const std::string& text)
{
    if (text.size() < 3 || static_cast<unsigned char>(text[0]) != 0xEF)
        return 0;
    const unsigned char b1 = static_cast<unsigned char>(text[1]);
    const unsigned char b2 = static_cast<unsigned char>(text[2]);
    if (b1 == 0xBB && b2 == 0xBF)
        return 0xFEFF;
    if (b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF))
        return 0xFF00u | (b2 + 0x40u);
    return 0;
}

// Whether TinyXML reads the rest of a document with this declaration as UTF-8.
bool DeclaresUtf8(const TiXmlDeclaration& declaration)
{
    const auto startsWith = [](const char* text, const char* prefix)
    {
        for (; *prefix; ++text, ++prefix)
            if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
                return false;
        return true;
    };
    const char* encoding = declaration.Encoding();
    return !*encoding || startsWith(encoding, "utf-8") || startsWith(encoding, "utf8");
}

class Printer
{
public:
    std::string out;

    // Prints the document's nodes; those from utf8From on are read back as
    // UTF-8.
    void Document(const TiXmlDocument& document, const TiXmlNode* utf8From)
    {
        for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling())
        {
            mUtf8 = mUtf8 || node == utf8From;
            if (!node->ToUnknown())
                Node(*node, 0);
        }
    }

private:
    // A child as printed: a node, or texts side by side joined into one.
    struct Item
    {
        const TiXmlNode* node;
        std::string text;
    };

    bool mUtf8 = false;

    static std::vector<Item> Items(const TiXmlNode& parent)
    {
        std::vector<Item> items;
        bool joining = false;
        for (const TiXmlNode* child = parent.FirstChild(); child; child = child->NextSibling())
        {
            if (child->ToUnknown())
                continue;
            const TiXmlText* text = child->ToText();
            if (!text || text->CDATA())
            {
                items.push_back({child, std::string()});
                joining = false;
            }
            else if (joining)
                items.back().text += " " + text->ValueStr();
            else
            {
                items.push_back({nullptr, text->ValueStr()});
                joining = true;
            }
        }
        return items;
    }

    // As TinyXML escapes attribute values and texts: the five markup
    // characters by name, control characters by number. In a text, a space
    // a read would drop (first, last, or after another space) is a reference
    // too, and so is a mark a UTF-8 read would skip at its start.
    void Escaped(const std::string& text, bool isText)
    {
        size_t i = 0;
        if (isText && mUtf8)
        {
            if (const unsigned mark = SkippedMark(text))
            {
                char reference[16];
                std::snprintf(reference, sizeof reference, "&#x%X;", mark);
                out += reference;
                i = 3;
            }
        }
        for (; i < text.size(); ++i)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            switch (c)
            {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (c < 0x20 ||
                    (isText && c == ' ' && (i == 0 || i + 1 == text.size() || text[i - 1] == ' ')))
                {
                    char reference[8];
                    std::snprintf(reference, sizeof reference, "&#x%02X;", unsigned(c));
                    out += reference;
                }
                else
                    out += char(c);
            }
        }
    }

    void DeclarationAttribute(const char* name, const char* value)
    {
        if (!value || !*value)
            return;
        out += name;
        out += "=\"";
        Escaped(value, false);
        out += "\" ";
    }

    void Node(const TiXmlNode& node, int depth)
    {
        const std::string indent(size_t(depth) * 4, ' ');
        if (const TiXmlElement* element = node.ToElement())
            Element(*element, depth);
        else if (const TiXmlText* text = node.ToText())
        {
            out += indent;
            if (text->CDATA())
                out += "<![CDATA[" + text->ValueStr() + "]]>";
            else
                Escaped(text->ValueStr(), true);
            out += '\n';
        }
        else if (const TiXmlComment* comment = node.ToComment())
            out += indent + "<!--" + comment->ValueStr() + "-->\n";
        else if (const TiXmlDeclaration* declaration = node.ToDeclaration())
        {
            out += indent + "<?xml ";
            DeclarationAttribute("version", declaration->Version());
            DeclarationAttribute("encoding", declaration->Encoding());
            DeclarationAttribute("standalone", declaration->Standalone());
            out += "?>\n";
        }
    }

    void Element(const TiXmlElement& element, int depth)
    {
        const std::string indent(size_t(depth) * 4, ' ');
        out += indent + "<" + element.ValueStr();
        for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        {
            // Single quotes around a value holding a double one, as TinyXML.
            const char quote = a->ValueStr().find('"') == std::string::npos ? '"' : '\'';
            out += ' ';
            Escaped(a->NameTStr(), false);
            out += '=';
            out += quote;
            Escaped(a->ValueStr(), false);
            out += quote;
        }
        const std::vector<Item> items = Items(element);
        if (items.empty())
        {
            out += " />\n";
            return;
        }
        if (items.size() == 1 && !items[0].node)
        {
            out += '>';
            Escaped(items[0].text, true);
        }
        else
        {
            out += ">\n";
            for (const Item& item : items)
            {
                if (item.node)
                    Node(*item.node, depth + 1);
                else
                {
                    out += indent + "    ";
                    Escaped(item.text, true);
                    out += '\n';
                }
            }
            out += indent;
        }
        out += "</" + element.ValueStr() + ">\n";
    }
};

// The first of the document's nodes that a read of its printed text takes
// as UTF-8 once that text is well-formed UTF-8, or null: all of them after a
// byte order mark, and without one, what follows a first declaration that
// says UTF-8.
const TiXmlNode* Utf8From(const TiXmlDocument& document, bool bom)
{
    if (bom)
        return document.FirstChild();
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling())
    {
        if (const TiXmlDeclaration* declaration = node->ToDeclaration())
            return DeclaresUtf8(*declaration) ? node->NextSibling() : nullptr;
    }
    return nullptr;
}

// The same for this printed text, which a read takes byte by byte when it is
// not well-formed UTF-8.
const TiXmlNode* ReadAsUtf8From(const TiXmlDocument& document, bool bom, const std::string& printed)
{
    return platform::IsWellFormedUtf8(printed) ? Utf8From(document, bom) : nullptr;
}

// The document as write() stores it after the mark, if any.
std::string PrintDocument(const TiXmlDocument& document, bool bom)
{
    Printer printer;
    printer.Document(document, nullptr);
    const TiXmlNode* utf8From = ReadAsUtf8From(document, bom, printer.out);
    if (!utf8From)
        return printer.out;
    // A text that begins with a mark prints otherwise there, and its
    // reference keeps the text well-formed.
    Printer utf8;
    utf8.Document(document, utf8From);
    return utf8.out;
}

// --- Loading -----------------------------------------------------------------------

std::string TooLargeText()
{
    return "File refused: larger than " + std::to_string(XeXmlData::kMaxFileBytes) + " bytes";
}

// Takes out what TinyXML keeps as unknown nodes (a doctype, a processing
// instruction, a '<' followed by no name): nothing here reads them, and
// TinyXML ends one at its first '>' whatever the quotes around it, so its
// text cannot be written back in a form that reads again. Returns how many
// were taken out.
int DropUnknownNodes(TiXmlNode& node)
{
    int dropped = 0;
    TiXmlNode* child = node.FirstChild();
    while (child)
    {
        TiXmlNode* next = child->NextSibling();
        if (child->ToUnknown())
        {
            node.RemoveChild(child);
            ++dropped;
        }
        else
            dropped += DropUnknownNodes(*child);
        child = next;
    }
    return dropped;
}

// The name without the marks a UTF-8 read skips where a name begins, or
// empty when what is left does not begin as TinyXML's names must (a letter,
// '_', or any byte from 127).
std::string WithoutSkippedMarks(std::string name)
{
    while (SkippedMark(name))
        name.erase(0, 3);
    const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
    return first >= 127 || std::isalpha(first) || first == '_' ? name : std::string();
}

// A document read byte by byte keeps a byte order mark at the start of a
// name, but once an edit leaves its printed form well-formed UTF-8 (a value
// holding the only stray byte is set), the next read takes the nodes from
// Utf8From as UTF-8 and skips that mark, and an element's end tag then no
// longer matches its start. Names of those nodes lose such marks at load, as
// that read would take them; an element or attribute whose name is then no
// name, or an attribute whose name is then another's, is left out. Goes from
// child to the last of its siblings; returns how many were left out.
int StripSkippedMarks(TiXmlNode& parent, TiXmlNode* child)
{
    int dropped = 0;
    while (child)
    {
        TiXmlNode* next = child->NextSibling();
        if (TiXmlElement* element = child->ToElement())
        {
            const std::string name = WithoutSkippedMarks(element->ValueStr());
            if (name.empty())
            {
                parent.RemoveChild(child);
                ++dropped;
                child = next;
                continue;
            }
            element->SetValue(name);
            for (TiXmlAttribute* a = element->FirstAttribute(); a;)
            {
                TiXmlAttribute* following = a->Next();
                const std::string attributeName = WithoutSkippedMarks(a->NameTStr());
                // A read refuses an element with two attributes of one name.
                bool twice = false;
                for (const TiXmlAttribute* b = element->FirstAttribute(); b != a; b = b->Next())
                    twice = twice || b->NameTStr() == attributeName;
                if (attributeName.empty() || twice)
                {
                    // Removed by name, and no other attribute is unnamed.
                    a->SetName("");
                    element->RemoveAttribute("");
                    ++dropped;
                }
                else
                    a->SetName(attributeName);
                a = following;
            }
            dropped += StripSkippedMarks(*element, element->FirstChild());
        }
        child = next;
    }
    return dropped;
}

// Parses text (the mark taken off, CR LF made LF) into the empty document
// with the encoding, once the nesting check let it through. False on
// failure, with why set to the check's reason or TinyXML's description.
bool Parse(TiXmlDocument& document, std::string text, bool utf8, TiXmlEncoding encoding,
           std::string& why)
{
    // Checked before TinyXML, which recurses once per open element, sees it.
    const std::string nesting = platform::CheckNesting(text, XeXmlData::kMaxDepth, utf8);
    if (!nesting.empty())
    {
        why = "Document refused: " + nesting;
        return false;
    }
    // In a UTF-8 document the parser steps over a whole character at once,
    // so a text that ended inside one would be read past its end: the room
    // of the widest character after it is all NUL, and the parse ends there.
    text.append(4, '\0');
    document.Parse(text.c_str(), nullptr, encoding);
    if (!document.Error())
        return true;
    why = document.ErrorDesc() ? document.ErrorDesc() : "";
    return false;
}

// Reads and parses. False on failure, with why set to the reason: TinyXML's
// description, or the size or nesting check's when they refused the file.
bool LoadInto(TiXmlDocument& document, const std::string& path, std::string& why)
{
    // The error must describe this load, not one before it.
    document.ClearError();
    std::string bytes;
    bool tooLarge = false;
    if (!ReadFileWithinLimit(path, bytes, &tooLarge))
    {
        if (tooLarge)
        {
            document.Clear();
            why = TooLargeText();
            return false;
        }
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                          TIXML_ENCODING_UNKNOWN);
        why = document.ErrorDesc();
        return false;
    }
    // As TinyXML's own file reader: the text ends at a NUL, and CR LF or a
    // lone CR become LF.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != '\r')
            text += bytes[i];
        else
        {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        }
    }

    // The mark is taken off here and the parser told the encoding instead.
    const bool bom = text.compare(0, 3, kBom) == 0;
    if (bom)
        text.erase(0, 3);
    // TinyXML reads UTF-8 by stepping over each lead byte's whole sequence,
    // so a byte from 0xC0 that leads nothing (a Latin-1 letter in a player's
    // name) would swallow the '&' or the quote after it, and every write
    // would add another "amp;". Text that is not well-formed UTF-8 is read
    // byte by byte instead, which gives back exactly the bytes written;
    // well-formed text keeps the encoding TinyXML would choose.
    const bool utf8 = platform::IsWellFormedUtf8(text);
    const TiXmlEncoding encoding = !utf8 ? TIXML_ENCODING_LEGACY
                                   : bom ? TIXML_ENCODING_UTF8
                                         : TIXML_ENCODING_UNKNOWN;

    document.Clear();
    if (bom)
        document.SetUserData(const_cast<char*>(&kLoadedWithBom));
    else if (document.GetUserData() == &kLoadedWithBom)
        document.SetUserData(nullptr);
    if (!Parse(document, text, utf8, encoding, why))
        return false;
    if (const int dropped = DropUnknownNodes(document))
        Log("XeXmlData: " + std::to_string(dropped) + " node(s) of unknown markup left out of " +
            path);
    // Read byte by byte, the document may be written as a file that is read
    // as UTF-8 (once the bytes that were no UTF-8 are gone with the markup
    // above, or later, once an edit replaces them). The document is what that
    // read gives, so that it is saved and read back the same from now on.
    if (!utf8)
    {
        TiXmlNode* from = const_cast<TiXmlNode*>(Utf8From(document, bom));
        if (const int dropped = StripSkippedMarks(document, from))
            Log("XeXmlData: " + std::to_string(dropped) +
                " element(s) or attribute(s) named by byte order marks left out of " + path);
        std::string printed = PrintDocument(document, bom);
        if (ReadAsUtf8From(document, bom, printed))
        {
            document.Clear();
            return Parse(document, printed, true,
                         bom ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_UNKNOWN, why);
        }
    }
    return true;
}

} // namespace

// --- Documents ---------------------------------------------------------------------

void XeXmlData::load(TiXmlDocument& document, const std::string& fileName)
{
    std::string why;
    if (LoadInto(document, fileName, why))
        return;
    if (!why.empty())
        throw std::runtime_error(why);
    throw std::runtime_error("XeXmlData :: load(string name) : Unable to read xml data from " +
                             fileName);
}

void XeXmlData::load(const std::string& path, TiXmlDocument& document)
{
    std::string why;
    if (LoadInto(document, path, why))
        return;
    if (!why.empty())
        throw std::runtime_error(why);
    throw XeException(WidenLenient("XeXmlData :: load() : Unable to read xml data from " + path));
}

namespace
{

std::string FileText(TiXmlDocument& document)
{
    const bool bom = document.GetUserData() == &kLoadedWithBom;
    return (bom ? kBom : "") + PrintDocument(document, bom);
}

} // namespace

void XeXmlData::write(TiXmlDocument& document, const std::string& path)
{
    std::string error;
    if (platform::SaveFileWriter().Write(path, FileText(document), &error))
        return;
    if (document.Error() && document.ErrorDesc() && document.ErrorDesc()[0])
        error = document.ErrorDesc();
    throw write_failure(error, path);
}

void XeXmlData::queue_write(TiXmlDocument& document, const std::string& path, int label)
{
    platform::SaveFileWriter().Queue(path, FileText(document), label);
}

XeException XeXmlData::write_failure(const std::string& error, const std::string& path)
{
    return XeException(
        WidenLenient("XeXmlData :: write(): " +
                     (error.empty() ? "Unable to write xml data to " + path : error)));
}

void XeXmlData::ensure_child(TiXmlNode* node, const std::string& name)
{
    if (node && !name.empty() && !node->FirstChild(name.c_str()))
        NewChildElement(node, name);
}

// --- Document keys -----------------------------------------------------------------

int XeXmlData::get_int(const TiXmlDocument& document, const std::string& key, int& out)
{
    return get_attribute_int(document, key, "Value", out);
}

int XeXmlData::get_attribute_int(const TiXmlDocument& document, const std::string& key,
                                 const std::string& attribute, int& out)
{
    const char* text = DocumentValue(document, key, attribute);
    return text && ScanInt(text, out) ? kRead : kNotRead;
}

int XeXmlData::get_int_from_real(const TiXmlDocument& document, const std::string& key, int& out)
{
    return get_attribute_int_from_real(document, key, "Value", out);
}

int XeXmlData::get_attribute_int_from_real(const TiXmlDocument& document, const std::string& key,
                                           const std::string& attribute, int& out)
{
    const char* text = DocumentValue(document, key, attribute);
    double value = 0;
    if (!text || !ScanReal(text, value))
        return kNotRead;
    // Outside this range (NaN included) the truncation has no int to give.
    if (!(value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0))
        return kNotRead;
    out = int(value);
    return kRead;
}

int XeXmlData::get_string(const TiXmlDocument& document, const std::string& key, std::string& out)
{
    return get_attribute_string(document, "Value", key, out);
}

int XeXmlData::get_attribute_string(const TiXmlDocument& document, const std::string& attribute,
                                    const std::string& key, std::string& out)
{
    const char* text = DocumentValue(document, key, attribute);
    if (!text)
        return kNotRead;
    out = text;
    return kRead;
}

int XeXmlData::set_int(TiXmlDocument& document, const std::string& key, int value)
{
    return set_attribute_int(document, key, "Value", value);
}

int XeXmlData::set_attribute_int(TiXmlDocument& document, const std::string& key,
                                 const std::string& attribute, int value)
{
    return SetDocumentValue(document, key, attribute, std::to_string(value));
}

int XeXmlData::set_cstring(TiXmlDocument& document, const std::string& key, const char* value)
{
    return set_attribute_cstring(document, key, "Value", value);
}

int XeXmlData::set_string(TiXmlDocument& document, const std::string& key, const std::string& value)
{
    return set_attribute_string(document, key, "Value", value);
}

int XeXmlData::set_attribute_cstring(TiXmlDocument& document, const std::string& key,
                                     const std::string& attribute, const char* value)
{
    return SetDocumentValue(document, key, attribute, value ? value : "");
}

int XeXmlData::set_attribute_string(TiXmlDocument& document, const std::string& key,
                                    const std::string& attribute, const std::string& value)
{
    return SetDocumentValue(document, key, attribute, value);
}

// --- Node keys ---------------------------------------------------------------------

int XeXmlData::read_int(const TiXmlNode* node, const std::string& name, int& out)
{
    return ReadNodeValue(node, name, out);
}

int XeXmlData::read_bool(const TiXmlNode* node, const std::string& name, bool& out)
{
    return ReadNodeValue(node, name, out);
}

int XeXmlData::read_float(const TiXmlNode* node, const std::string& name, float& out)
{
    return ReadNodeValue(node, name, out);
}

int XeXmlData::read_uint(const TiXmlNode* node, const std::string& name, unsigned& out)
{
    return ReadNodeValue(node, name, out);
}

int XeXmlData::read_double(const TiXmlNode* node, const std::string& name, double& out)
{
    return ReadNodeValue(node, name, out);
}

int XeXmlData::read_string(const std::string& name, const TiXmlNode* node, std::string& out)
{
    const char* text = NodeValue(node, name);
    if (!text)
        return kNotRead;
    out = text;
    return kRead;
}

void XeXmlData::write_int(const std::string& name, TiXmlNode* node, int value)
{
    WriteNodeValue(name, node, InsertValue(value));
}

void XeXmlData::write_bool(const std::string& name, TiXmlNode* node, bool value)
{
    WriteNodeValue(name, node, value ? "1" : "0");
}

void XeXmlData::write_float(const std::string& name, TiXmlNode* node, float value)
{
    WriteNodeValue(name, node, FormatReal(FiniteOrZero(double(value), name)));
}

void XeXmlData::write_uint(const std::string& name, TiXmlNode* node, unsigned value)
{
    WriteNodeValue(name, node, InsertValue(value));
}

void XeXmlData::write_double(const std::string& name, TiXmlNode* node, double value)
{
    WriteNodeValue(name, node, FormatReal(FiniteOrZero(value, name)));
}

void XeXmlData::write_string(const std::string& name, TiXmlNode* node, const std::string& value)
{
    WriteNodeValue(name, node, value);
}

// --- Helpers -----------------------------------------------------------------------

void XeXmlData::parse_ints(int count, std::vector<int>& out, const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int last = 0;
    for (int i = 0; i < count; ++i)
    {
        int value = 0;
        if (in >> value)
            last = value;
        out.push_back(last);
    }
}

bool XeXmlData::IsXmlName(const std::string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '-';
        if (!letter && (i == 0 || !other))
            return false;
    }
    return true;
}

std::string XeXmlData::FormatReal(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    std::string text = buf;
    // The C library prints at least two exponent digits; the game's files
    // carry three.
    const size_t e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size())
    {
        const size_t digits = text.size() - (e + 2);
        if (digits < 3)
            text.insert(e + 2, 3 - digits, '0');
    }
    return text;
}

// --- Compound forms ------------------------------------------------------------------

int ColorFromXml(const std::string& name, float out[4], const TiXmlNode* node)
{
    static const char* const kNames[] = {"r", "g", "b", "a"};
    float* const targets[] = {&out[0], &out[1], &out[2], &out[3]};
    return ReadAttributes(ChildElement(node, name), kNames, targets, 4, ScanFloat);
}

int RectFromXml(const std::string& name, int out[4], const TiXmlNode* node)
{
    static const char* const kNames[] = {"mX", "mY", "mW", "mH"};
    int* const targets[] = {&out[0], &out[1], &out[2], &out[3]};
    return ReadAttributes(ChildElement(node, name), kNames, targets, 4, ScanInt);
}

int FRectFromXml(const std::string& name, float out[4], const TiXmlNode* node)
{
    static const char* const kNames[] = {"mX", "mY", "mW", "mH"};
    float* const targets[] = {&out[0], &out[1], &out[2], &out[3]};
    return ReadAttributes(ChildElement(node, name), kNames, targets, 4, ScanFloat);
}

namespace
{

int ReadPoint(const TiXmlElement* element, XeVector2d& out)
{
    static const char* const kNames[] = {"X", "Y"};
    float* const targets[] = {&out.x, &out.y};
    return ReadAttributes(element, kNames, targets, 2, ScanFloat);
}

} // namespace

int PointFromXml(const std::string& name, const TiXmlNode* node, XeVector2d& out)
{
    return ReadPoint(ChildElement(node, name), out);
}

int PolygonFromXml(const std::string& name, std::vector<XeVector2d>& out, const TiXmlNode* node)
{
    const TiXmlNode* child = node ? node->FirstChild(name.c_str()) : nullptr;
    if (!child)
        return XeXmlData::kNotRead;
    const TiXmlElement* element = child->ToElement();
    if (!element)
        return XeXmlData::kRead;
    XeVector2d point(0, 0);
    for (const TiXmlNode* child : NumberedChildren(element, "Point"))
    {
        if (ReadPoint(child->ToElement(), point) != XeXmlData::kRead)
            break;
        out.push_back(point);
    }
    return XeXmlData::kRead;
}

TiXmlElement* NewChildElement(TiXmlNode* node, const std::string& name)
{
    if (!node)
        return nullptr;
    return node->LinkEndChild(new TiXmlElement(name))->ToElement();
}

const TiXmlElement* FindChildElement(const TiXmlNode* node, const std::string& name)
{
    return node ? node->FirstChildElement(name.c_str()) : nullptr;
}

const char* KeyValue(const TiXmlNode* key)
{
    const TiXmlElement* element = key ? key->ToElement() : nullptr;
    return element ? element->Attribute("Value") : nullptr;
}

std::vector<const TiXmlNode*> NumberedChildren(const TiXmlNode* node, const std::string& prefix,
                                               bool elementsOnly)
{
    std::vector<const TiXmlNode*> found;
    if (!node)
        return found;
    // A list without gaps cannot number a child beyond the count of children.
    size_t children = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        ++children;
    found.assign(children, nullptr);
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
    {
        const std::string& name = child->ValueStr();
        if ((elementsOnly && !child->ToElement()) || name.size() <= prefix.size() ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The number as std::to_string writes it: digits, no leading zero.
        size_t index = 0;
        bool number = name.size() == prefix.size() + 1 || name[prefix.size()] != '0';
        for (size_t i = prefix.size(); number && i < name.size(); ++i)
        {
            number = name[i] >= '0' && name[i] <= '9';
            index = index * 10 + size_t(name[i] - '0');
            number = number && index < children;
        }
        if (number && !found[index])
            found[index] = child;
    }
    found.erase(std::find(found.begin(), found.end(), nullptr), found.end());
    return found;
}

void PointToXml(TiXmlNode* node, const std::string& name, const XeVector2d& point)
{
    if (TiXmlElement* element = NewChildElement(node, name))
    {
        element->SetAttribute("X", FixedText(point.x, name));
        element->SetAttribute("Y", FixedText(point.y, name));
    }
}

void FRectToXml(TiXmlNode* node, const std::string& name, float x, float y, float width,
                float height)
{
    if (TiXmlElement* element = NewChildElement(node, name))
    {
        element->SetAttribute("mX", FixedText(x, name));
        element->SetAttribute("mY", FixedText(y, name));
        element->SetAttribute("mW", FixedText(width, name));
        element->SetAttribute("mH", FixedText(height, name));
    }
}

void PolygonToXml(TiXmlNode* node, const std::string& name, const std::vector<XeVector2d>& points)
{
    TiXmlElement* element = NewChildElement(node, name);
    if (!element)
        return;
    for (size_t i = 0; i < points.size(); ++i)
        PointToXml(element, "Point" + std::to_string(i), points[i]);
}

// --- Files and folders ---------------------------------------------------------------

bool ReadFileWithinLimit(const std::string& path, std::string& out, bool* tooLarge)
{
    // The size is looked at before a byte is read, and again after, in case
    // the file grew in between.
    bool large = platform::FileSize(path) > XeXmlData::kMaxFileBytes;
    std::string bytes;
    const bool read = !large && platform::ReadRegularFile(path, bytes);
    if (read)
        large = int64_t(bytes.size()) > XeXmlData::kMaxFileBytes;
    if (tooLarge)
        *tooLarge = large;
    if (!read || large)
        return false;
    out.swap(bytes);
    return true;
}

int RemoveStrayTemporaries(const std::string& folder, const std::string& separator)
{
    // The temporary of a save being written is not a stray one.
    platform::SaveFileWriter().Wait();
    std::vector<platform::DirEntry> entries;
    if (folder.empty() || !platform::ListDirectory(folder, "*", entries))
        return 0;
    int removed = 0;
    for (const platform::DirEntry& entry : entries)
    {
        if (entry.isDirectory || !platform::IsAtomicWriteTemporary(entry.name))
            continue;
        const std::string path = folder + separator + entry.name;
        if (platform::RemoveFile(path))
        {
            Log("Removed " + path + ", left by a write that was interrupted");
            ++removed;
        }
        else
            Log("Could not remove " + path + ", left by a write that was interrupted");
    }
    return removed;
}

void create_path_directories(const std::string& path)
{
    if (path.size() >= kMaxCreatePath)
        return;
    for (size_t i = 1; i < path.size(); ++i)
    {
        if (path[i] != '\\' && path[i] != '/')
            continue;
        // A drive ("C:") is no folder to create.
        if (i == 2 && path[1] == ':')
            continue;
        platform::MakeDirectory(path.substr(0, i));
    }
    platform::MakeDirectory(path);
}

int list_directory_files(const std::string& folder, const std::string& separator,
                         std::vector<std::string>& out)
{
    if (folder.empty() || separator.empty() || !platform::IsDirectory(folder))
        return 0;
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(folder, "*", entries))
        return 0;
    const bool endsWithSeparator =
        folder.size() >= separator.size() &&
        folder.compare(folder.size() - separator.size(), separator.size(), separator) == 0;
    const std::string prefix = endsWithSeparator ? folder : folder + separator;
    int count = 0;
    for (const platform::DirEntry& entry : entries)
    {
        if (entry.isDirectory || (entry.isLink && platform::IsDirectory(prefix + entry.name)))
            continue;
        out.push_back(entry.name);
        ++count;
    }
    return count;
}
