// qvl export html: the magazine as a static web site that works from a file
// as well as from any web server.
#pragma once

#include "tools/qvl/magazine_copy.h"

#include <string>
#include <vector>

// index.html, the stylesheet, the title screen's picture, the search scripts,
// and a page for each issue present and for each of its articles.
std::vector<ExportFile> SiteFiles(const ExportedMagazine& magazine);

// The site's stylesheet: the reader's colours and look, a light scheme too.
std::string SiteStyleSheet();
