#pragma once
// Loaders of the display content files: the conversations, the books (one
// file each, found by a folder scan) and the credits list. Each fills the
// table it is given; a file that cannot be read or parsed throws the document
// loader's own text with the file's name appended, a file of the wrong shape
// the loader's message.

#include "gamedata/xe_book_data.h"
#include "gamedata/xe_dialog_data.h"
#include "graphics/xe_color.h"

#include <map>
#include <string>
#include <vector>

// Every conversation element of the file, by its "id"; a later id replaces an
// earlier one. textColor is the colour a "DialogText" or an option's later
// actions take when the element names no "Red".
void LoadDialogs(const std::string& path, const FrameworkX::Color& textColor,
                 std::map<std::string, MvDialogData>& dialogs);

// Every file of folder whose name contains "Book", in byte order.
void LoadBooks(const std::string& separator, const std::string& folder,
               std::map<std::string, MvBookPages>& books);
// One book file, stored under its "BookName"; a book without pages is left
// out.
void LoadBook(const std::string& path, std::map<std::string, MvBookPages>& books);

// Appends one record per line, in file order.
void LoadCredits(const std::string& path, std::vector<MvCreditsRecord>& credits);
