// The conversation, book and credits loaders. Their files are walked the
// same way: a named child starts a run, and every element after it at that
// level belongs to the run whatever its name, so authors may name pages and
// groups as they like.

#include "gamedata/xe_data_files.h"

#include "gamedata/xe_data_load.h"
#include "gamedata/xe_xml_data.h"

#include <cstring>
#include <stdexcept>

namespace
{

// An absent attribute reads as the empty text, which LoadBook treats as a missing book name.
std::string Text(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text ? text : "";
}

// A decimal attribute, 0 when it is absent or no number.
int IntOr0(const TiXmlElement& element, const char* name)
{
    int value = 0;
    // ReadDecimalAttribute leaves value untouched on failure, so a missing or non-numeric
    // attribute keeps the 0 set above, while "12px" still reads as 12.
    ReadDecimalAttribute(element, name, value);
    return value;
}

// The element's "Red", "Green", "Blue" when it has a "Red", else fallback.
FrameworkX::Color ElementColor(const TiXmlElement& element, const FrameworkX::Color& fallback)
{
    if (!element.Attribute("Red"))
        return fallback;
    // Only Red's presence is tested: Red="200" alone gives the colour (200, 0, 0) at full alpha.
    return FrameworkX::Color(IntOr0(element, "Red"), IntOr0(element, "Green"),
                             IntOr0(element, "Blue"), 255);
}

void AddOptionElement(const TiXmlElement& element, const FrameworkX::Color& textColor,
                      MvDialogData& record)
{
    const std::string name = element.Value();
    // The element's own name is the key given to both AddOption and AddAction; action and argument
    // 0 belong to the option itself and are empty when absent.
    record.AddOption(name, Text(element, "Value"), Text(element, "OnClickAction0"),
                     Text(element, "OnClickArg0"));
    // Numbering goes on from 1 until either attribute of a pair is missing: with OnClickAction1,
    // OnClickArg1 and OnClickAction2 only, exactly one further action is added, and pairs after a
    // gap are never read.
    for (int n = 1;; ++n)
    {
        const std::string number = std::to_string(n);
        const char* action = element.Attribute(("OnClickAction" + number).c_str());
        const char* argument = element.Attribute(("OnClickArg" + number).c_str());
        if (!action || !argument)
            break;
        // Each further action takes the element's own colour, or textColor when the element has no
        // Red.
        record.AddAction(name, ElementColor(element, textColor), action, argument);
    }
}

MvDialogData ReadDialog(const TiXmlElement& dialog, const FrameworkX::Color& textColor)
{
    MvDialogData record;
    // Children are dispatched by name: DialogText fills the text fields, any name that contains
    // "Option" (such as "Option2") adds an option, and every other child is ignored.
    for (const TiXmlElement* child = dialog.FirstChildElement(); child;
         child = child->NextSiblingElement())
    {
        const char* name = child->Value();
        if (std::strcmp(name, "DialogText") == 0)
        {
            // Each attribute is copied only when present, so a second DialogText keeps what the
            // first one set for any attribute it leaves out.
            if (const char* text = child->Attribute("Value"))
                record.mText = text;
            if (const char* text = child->Attribute("Speaker"))
                record.mSpeakerName = text;
            if (const char* text = child->Attribute("SpeakerImg"))
                record.mSpeakerImg = text;
            if (const char* text = child->Attribute("VoiceOverID"))
                record.mVoiceOverId = text;
            // The colour is set on every DialogText, falling back to textColor, even when the
            // element names none of the text attributes.
            record.mTextColor = ElementColor(*child, textColor);
        }
        else if (std::strstr(name, "Option"))
            AddOptionElement(*child, textColor, record);
    }
    return record;
}

// Every child element becomes one paragraph whatever its name; only the name "Image" marks it as a
// picture.
MvBookPages::Page ReadPage(const TiXmlElement& page)
{
    MvBookPages::Page paragraphs;
    for (const TiXmlElement* child = page.FirstChildElement(); child;
         child = child->NextSiblingElement())
    {
        MvBookParagraph paragraph;
        // Unlike ElementColor there is no fallback here: missing channels read 0, so a paragraph
        // without colour attributes is black at full alpha.
        paragraph.mColor = FrameworkX::Color(IntOr0(*child, "Red"), IntOr0(*child, "Green"),
                                             IntOr0(*child, "Blue"), 255);
        // The attributes OffY and OffX carry the gap line count and the picture's alignment code.
        paragraph.mGapLines = IntOr0(*child, "OffY");
        paragraph.mText = Text(*child, "Value");
        paragraph.mIsPicture = std::strcmp(child->Value(), "Image") == 0 ? 1 : 0;
        paragraph.mAlign = IntOr0(*child, "OffX");
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}

// A CreditImg line keeps its Value as the image id; every other name is a text line, and a header
// only when Type is exactly "Header".
MvCreditsRecord ReadCreditsLine(const TiXmlElement& line)
{
    MvCreditsRecord record;
    record.mOffY = IntOr0(line, "OffY");
    if (std::strcmp(line.Value(), "CreditImg") == 0)
    {
        record.mKind = MvCreditsRecord::kImage;
        record.mImageId = Text(line, "Value");
    }
    else
    {
        record.mKind =
            Text(line, "Type") == "Header" ? MvCreditsRecord::kHeader : MvCreditsRecord::kText;
        record.mText = Text(line, "Value");
    }
    return record;
}

} // namespace

void LoadDialogs(const std::string& path, const FrameworkX::Color& textColor,
                 std::map<std::string, MvDialogData>& dialogs)
{
    TiXmlDocument document;
    LoadDataFile(document, path);
    // Only the first DialogData element of the document is read.
    const TiXmlElement* root = document.FirstChildElement("DialogData");
    if (!root)
        throw std::runtime_error("MvDataManager :: LoadDialogs(): Failed to load data: "
                                 "Tag [DialogData] not found");
    // The walk starts at the first Dialog child but then takes every later sibling element as a
    // conversation, whatever its name.
    const TiXmlElement* first = root->FirstChildElement("Dialog");
    for (const TiXmlElement* dialog = first; dialog; dialog = dialog->NextSiblingElement())
    {
        // An element without children is skipped, so it cannot replace an earlier conversation of
        // the same id.
        if (dialog->NoChildren())
            continue;
        // A missing id stores the record under the empty key; a repeated id replaces the earlier
        // record.
        dialogs[Text(*dialog, "id")] = ReadDialog(*dialog, textColor);
    }
}

void LoadBooks(const std::string& separator, const std::string& folder,
               std::map<std::string, MvBookPages>& books)
{
    // The scan throws on an empty folder or when no name contains "Book"; matches load in sorted
    // order, so of two files with one BookName the later name wins.
    ScanDataFolder(folder, separator, "Book",
                   "MvDataManager :: LoadBooks(): ", "No books found in [",
                   [&](const std::string& path) { LoadBook(path, books); });
}

void LoadBook(const std::string& path, std::map<std::string, MvBookPages>& books)
{
    const std::string prefix = "LoadBook(): Failed to load data from: " + path + ": ";
    TiXmlDocument document;
    LoadDataFile(document, path);
    const TiXmlElement* root = document.FirstChildElement("ResourceManifest");
    if (!root)
        throw std::runtime_error(prefix + "Tag [ResourceManifest] not found");
    const TiXmlElement* nameElement = root->FirstChildElement("BookName");
    // A missing BookName element and an empty Value end in the same throw.
    const std::string name = nameElement ? Text(*nameElement, "Value") : "";
    if (name.empty())
        throw std::runtime_error(prefix + "Book name not found!");

    MvBookPages book;
    for (const TiXmlElement* page = root->FirstChildElement("Resources"); page;
         page = page->NextSiblingElement())
    {
        if (page->NoChildren())
            continue;
        MvBookPages::Page paragraphs = ReadPage(*page);
        // A page holding only text or comments passes the NoChildren test but yields no
        // paragraphs, so it is dropped and the following pages move up one index.
        if (!paragraphs.empty())
            book.mPages.push_back(std::move(paragraphs));
    }
    // A book with no pages leaves any earlier book of that name in place; a book with pages
    // replaces it.
    if (!book.mPages.empty())
        books[name] = std::move(book);
}

void LoadCredits(const std::string& path, std::vector<MvCreditsRecord>& credits)
{
    TiXmlDocument document;
    LoadDataFile(document, path);
    const TiXmlElement* root = document.FirstChildElement("ResourceManifest");
    if (!root)
        throw std::runtime_error("LoadCredits(): Failed to load data from: " + path +
                                 ": Tag [ResourceManifest] not found");
    // The lines of every group are appended in document order; credits is not cleared first, so a
    // second call adds after the first call's lines.
    for (const TiXmlElement* group = root->FirstChildElement("Resources"); group;
         group = group->NextSiblingElement())
    {
        for (const TiXmlElement* line = group->FirstChildElement(); line;
             line = line->NextSiblingElement())
        {
            // SetDefaults elements are skipped outright; their attributes do not change the lines
            // after them.
            if (std::strcmp(line->Value(), "SetDefaults") != 0)
                credits.push_back(ReadCreditsLine(*line));
        }
    }
}
