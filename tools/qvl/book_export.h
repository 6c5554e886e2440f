// qvl export epub: the magazine as one EPUB 3 book.
#pragma once

#include "tools/qvl/magazine_copy.h"

#include <string>
#include <vector>

// The book's entries in their order: mimetype first, the container, the
// package, the navigation document, the cover, then per issue present its
// contents page and a chapter for each article.
std::vector<ExportFile> BookEntries(const ExportedMagazine& magazine);

// The book's identifier: the same for the same issues, whenever it is made.
std::string BookIdentifier(const ExportedMagazine& magazine);

// The EPUB file's bytes.
std::string EpubBook(const ExportedMagazine& magazine);
