// qvl export html: the magazine as a static web site that works from a file
// as well as from any web server.
#pragma once

#include "tools/qvl/magazine_copy.h"

#include <string>
#include <vector>

// The web reader's page and its one script, as make web builds them; both
// empty when there is none.
struct WebReaderFiles {
    std::string Page;
    std::string Script;
};

// index.html, the stylesheet, the title screen's picture and the icon drawn
// from its PC, the search scripts, and a page for each issue present and for
// each of its articles; with a web reader, the reader too and links into it.
std::vector<ExportFile> SiteFiles(const ExportedMagazine& magazine, const WebReaderFiles& reader = {});

// The site's stylesheet: the reader's colours and look, a light scheme too.
std::string SiteStyleSheet();
