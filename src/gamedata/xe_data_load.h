#pragma once
// What every loader of the game's data files shares: the document loader
// whose failures name the caller and the file, the scan that finds the
// one-file-per-item kinds (stages, books, jigsaws, slider puzzles) in a
// folder, and the narrowing of UTF-8 texts to the game's single-byte code
// page. The loaders are free functions that fill the tables they are given,
// so the data manager that owns the tables only calls them in turn.

#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>

// Loads the file into a new document. Failures throw std::runtime_error with
// where + "LoadXml(): Loading " + path + " failed: " and the reason, the
// reason's kind named the way every data loader names it.
std::unique_ptr<TiXmlDocument> LoadXml(const std::string& where, const std::string& path);

// Loads the file into the document. The document loader's texts name no file
// ("Error reading Attributes."), so a failure throws std::runtime_error with
// that text followed by the file: ` (in "path")`.
void LoadDataFile(TiXmlDocument& document, const std::string& path);

// Lists folder, keeps the names that contain fragment (case-sensitive), sorts
// them byte-wise (Stage10 before Stage2) and calls load with folder +
// separator + name for each in turn. A folder that is missing or holds no
// file throws prefix + "Empty directory [" + folder + "]"; one with files but
// no match throws prefix + notFoundText + folder + "]". A failing load ends
// the scan with its own exception; what was loaded before stays.
void ScanDataFolder(const std::string& folder, const std::string& separator,
                    const std::string& fragment, const std::string& prefix,
                    const std::string& notFoundText,
                    const std::function<void(const std::string& path)>& load);

// The attribute as a decimal integer, read like "%d" (leading blanks, a sign,
// digits; text after the number ignored). False, with out untouched, when it
// is absent, no number or outside the int range.
bool ReadDecimalAttribute(const TiXmlElement& element, const char* name, int& out);

// UTF-8 to the single-byte code page: U+0080..U+00FF become their Latin-1
// bytes; a byte from 0x80 pairs with the next one, whatever that is, and a
// lone such byte at the end is dropped.
std::string Utf8ToLatin1(const std::string& text);
