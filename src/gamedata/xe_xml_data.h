#pragma once
// The XML value convention every game file follows: a setting is a child
// element named after it, its value the text of that element's "Value"
// attribute (<CurrentStage Value="3"/>). Two families read and write such
// keys: the document family, whose keys hang under the document's first node
// (the configuration and the player profiles), and the node family, whose keys
// hang under an element the caller gives (object state, saves, data files).
// Beside them live the compound forms (colour, rectangles, point, polygon),
// loading and writing whole documents, and three small file-system helpers.
//
// Readers and document-key writers answer 2 when the value was read or
// written and 1 when it was not; on 1 a reader leaves its target alone, so a
// caller that ignores the result keeps its default. Paths are UTF-8.

#include "graphics/xe_geometry.h"

#include <tinyxml.h>

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

class XeException;

struct XeXmlData
{
    // Result codes of every reader and document-key writer.
    static constexpr int kNotRead = 1;
    static constexpr int kRead = 2;

    // Limits of every file read whole: far above anything the game writes or
    // ships (its files nest about ten elements deep and hold at most a few
    // hundred kilobytes), low enough that a damaged or hostile file is refused
    // before it can run TinyXML's recursive parser off the stack or take
    // minutes and gigabytes to read and to write back.
    static constexpr int64_t kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr size_t kMaxDepth = 64;

    // --- Documents ---------------------------------------------------------------

    // Parses the file into the document (read from disk, never from the
    // archive; folders, pipes and devices count as files that cannot be
    // opened). Throws std::runtime_error with TinyXML's description of the
    // failure ("Failed to open file", "Error document empty.", a parse error),
    // or with "File refused: ..." or "Document refused: ..." for a file over
    // kMaxFileBytes or elements nested deeper than kMaxDepth. A file that is
    // not well-formed UTF-8 is read byte by byte (TinyXML's legacy encoding),
    // so every text reads back as the bytes written, whatever they are.
    // Markup TinyXML keeps as unknown nodes (a doctype, a processing
    // instruction, a '<' before no name) is left out, logged: it could not
    // be written back. A document is read as the file write() makes of it
    // will be read, so a name read byte by byte loses a leading byte order
    // mark when that file will be read as UTF-8.
    static void load(TiXmlDocument& document, const std::string& fileName);
    // The same; only the fallback failure, one TinyXML did not describe, is
    // an XeException naming the path.
    static void load(const std::string& path, TiXmlDocument& document);
    // Replaces the file at path with the printed document, atomically: a
    // failed write leaves the old file whole. The layout is TinyXML's
    // printer's, but whatever that printer would write in a form that reads
    // back otherwise or not at all (a declaration's quotes, a text's
    // leading, trailing or doubled spaces) is escaped, so a loaded document
    // is written as one that loads back the same. A document loaded with a
    // UTF-8 byte order mark is written with one. Throws XeException
    // "XeXmlData :: write(): " followed by the reason. The write goes through
    // the save writer (platform::SaveFileWriter), after the writes queued
    // there before it.
    static void write(TiXmlDocument& document, const std::string& path);
    // What the save writer's failures are kept under (TakeFailures).
    static constexpr int kProfileWrite = 1;
    static constexpr int kLevelSaveWrite = 2;
    // As write, but the printed document is handed to the save writer's
    // thread and this returns at once; a failure is kept under label.
    static void queue_write(TiXmlDocument& document, const std::string& path, int label);
    // What write throws for a write that failed with that error.
    static XeException write_failure(const std::string& error, const std::string& path);
    // Appends an element called name to node unless the name is empty or
    // node has a child of that name already.
    static void ensure_child(TiXmlNode* node, const std::string& name);

    // --- Document keys (children of the document's first node) ------------------

    static int get_int(const TiXmlDocument& document, const std::string& key, int& out);
    static int get_attribute_int(const TiXmlDocument& document, const std::string& key,
                                 const std::string& attribute, int& out);
    // A real number truncated toward zero; NaN and values outside the int
    // range are not read.
    static int get_int_from_real(const TiXmlDocument& document, const std::string& key, int& out);
    static int get_attribute_int_from_real(const TiXmlDocument& document, const std::string& key,
                                           const std::string& attribute, int& out);
    static int get_string(const TiXmlDocument& document, const std::string& key, std::string& out);
    // Note the order: attribute before key.
    static int get_attribute_string(const TiXmlDocument& document, const std::string& attribute,
                                    const std::string& key, std::string& out);

    // Writers answer 1 when the document's first node is missing or not an
    // element. Readers and writers take the first element called key; a
    // child carrying the key that is not an element is passed over, and a
    // writer appends the element when there is none.
    static int set_int(TiXmlDocument& document, const std::string& key, int value);
    static int set_attribute_int(TiXmlDocument& document, const std::string& key,
                                 const std::string& attribute, int value);
    static int set_cstring(TiXmlDocument& document, const std::string& key, const char* value);
    static int set_string(TiXmlDocument& document, const std::string& key,
                          const std::string& value);
    static int set_attribute_cstring(TiXmlDocument& document, const std::string& key,
                                     const std::string& attribute, const char* value);
    static int set_attribute_string(TiXmlDocument& document, const std::string& key,
                                    const std::string& attribute, const std::string& value);

    // --- Node keys (children of the given element) -----------------------------

    // Stream extraction: leading blanks skipped, text after the number
    // ignored ("12abc" reads 12, "1.9" as an int reads 1). A bool is a number
    // 0 or 1; "true" is not read.
    static int read_int(const TiXmlNode* node, const std::string& name, int& out);
    static int read_bool(const TiXmlNode* node, const std::string& name, bool& out);
    static int read_float(const TiXmlNode* node, const std::string& name, float& out);
    static int read_uint(const TiXmlNode* node, const std::string& name, unsigned& out);
    static int read_double(const TiXmlNode* node, const std::string& name, double& out);
    // An empty "Value" is an empty text (2).
    static int read_string(const std::string& name, const TiXmlNode* node, std::string& out);

    // Set "Value" on the first child called name, appending it when missing;
    // nothing is written when that child is not an element. Floats and
    // doubles are written as "%g" with a three-digit exponent ("1e+006"); a
    // value that is not finite is written as 0 and logged.
    static void write_int(const std::string& name, TiXmlNode* node, int value);
    static void write_bool(const std::string& name, TiXmlNode* node, bool value);
    static void write_float(const std::string& name, TiXmlNode* node, float value);
    static void write_uint(const std::string& name, TiXmlNode* node, unsigned value);
    static void write_double(const std::string& name, TiXmlNode* node, double value);
    static void write_string(const std::string& name, TiXmlNode* node, const std::string& value);

    // --- Helpers ---------------------------------------------------------------

    // Appends count integers read from text; once reading fails, every later
    // entry repeats the last number read (0 when none was).
    static void parse_ints(int count, std::vector<int>& out, const std::string& text);

    // Whether TinyXML reads name back as an element or attribute name: a
    // letter, '_' or a byte from 0x80 first, then letters, digits, '_', '.',
    // ':', '-' or bytes from 0x80. Keys that fail it need another form.
    static bool IsXmlName(const std::string& name);

    // The node family's read form of a number: stream extraction in the
    // classic locale, so leading blanks are skipped and trailing text is
    // ignored. False, with out untouched, when no number begins the text.
    template <typename T> static bool ExtractNumber(const char* text, T& out)
    {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        T value{};
        if (!(in >> value))
            return false;
        out = value;
        return true;
    }

    // The "%g" text of the game's files: six significant digits and a
    // three-digit exponent ("1e+006", "1.5e-005").
    static std::string FormatReal(double value);
};

// --- Compound forms -------------------------------------------------------------
// Readers answer 1 when the element is missing or not an element, or when any
// attribute is missing; the attributes that are present are stored either way
// (one whose text is no number leaves its target alone without counting as
// missing).

// "r", "g", "b", "a".
int ColorFromXml(const std::string& name, float out[4], const TiXmlNode* node);
// "mX", "mY", "mW", "mH" as ints.
int RectFromXml(const std::string& name, int out[4], const TiXmlNode* node);
// "mX", "mY", "mW", "mH" as floats.
int FRectFromXml(const std::string& name, float out[4], const TiXmlNode* node);
// "X", "Y".
int PointFromXml(const std::string& name, const TiXmlNode* node, XeVector2d& out);
// Appends the points "Point0", "Point1", ... up to the first that is missing
// or incomplete. 1 when the element is missing; 2 with no points when the
// name belongs to something that is not an element.
int PolygonFromXml(const std::string& name, std::vector<XeVector2d>& out, const TiXmlNode* node);

// Appends an element called name to node and returns it.
TiXmlElement* NewChildElement(TiXmlNode* node, const std::string& name);
// The first child element called name; null for a null node or none.
const TiXmlElement* FindChildElement(const TiXmlNode* node, const std::string& name);
// The "Value" text of a key child; null when it is null, no element, or has
// no "Value".
const char* KeyValue(const TiXmlNode* key);
// The children named prefix + "0", prefix + "1", ... (numbers as
// std::to_string writes them), found in one walk: entry i is what
// node->FirstChild(prefix + i) gives (FirstChildElement with elementsOnly),
// and the list ends before the first number no child carries. Numbered keys
// are read through it, since a search of the children per key makes a long
// list cost the square of its length.
std::vector<const TiXmlNode*> NumberedChildren(const TiXmlNode* node, const std::string& prefix,
                                               bool elementsOnly = false);
// Writers always append a new element, even when one of that name exists.
// Numbers are written as "%f" (12.5 is 12.500000).
void PointToXml(TiXmlNode* node, const std::string& name, const XeVector2d& point);
void FRectToXml(TiXmlNode* node, const std::string& name, float x, float y, float width,
                float height);
void PolygonToXml(TiXmlNode* node, const std::string& name, const std::vector<XeVector2d>& points);

// --- Files and folders ----------------------------------------------------------

// Reads a regular file whole unless it is larger than XeXmlData::kMaxFileBytes,
// which is refused before a byte is read. False, with out untouched, on
// failure; tooLarge (when given) tells a refusal by size from the rest.
bool ReadFileWithinLimit(const std::string& path, std::string& out, bool* tooLarge = nullptr);
// Removes the temporaries that the atomic file writer left in folder when the
// program was killed between a write and its rename (each removal logged), so
// a folder's reader never meets them; returns how many. Run at start, before
// anything writes into the folder.
// Paths are joined as folder + separator + name.
int RemoveStrayTemporaries(const std::string& folder, const std::string& separator);
// Creates every folder along path, the whole path last; failures are ignored.
void create_path_directories(const std::string& path);
// Appends the names (without the folder) of the files in folder, folders
// left out, in byte order; returns how many. 0 when folder or separator is
// empty or folder is not a folder.
int list_directory_files(const std::string& folder, const std::string& separator,
                         std::vector<std::string>& out);
