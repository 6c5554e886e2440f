// The magazine as qvl exports it: each issue asked for, with its articles as
// the reader loads them, and the names of their pages. The site writer, the
// book writer and the search index read this model; the export command
// alone loads it and hands it to them.
#pragma once

#include "app/issues/issue_catalogue.h"
#include "app/issues/issue_contents.h"

#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ExportedArticle {
    int Entry;                      // 1-based, as on the issue's menu
    std::string Title;              // code page 437, as the article menu or pick list shows it
    std::vector<std::string> Lines; // code page 437, as the reader loads them
};

struct ExportedIssue {
    const IssueCatalogueEntry* Catalogue; // letter, number, theme, file name
    const IssueContents* Contents;
    bool Present = false;
    std::vector<ExportedArticle> Articles; // empty when the file is not there
};

struct ExportedMagazine {
    std::string Name;           // the magazine's name, UTF-8
    std::string TitleScreenSvg; // the title screen as qvl screenshot draws it
    std::vector<ExportedIssue> Issues;
    std::time_t Modified = 0; // the newest modification time of the files read
};

// Tells what is being loaded, for the progress line.
using ExportProgress = std::function<void(const std::string&)>;

// The issues numbered Numbers, those whose file is there loaded through the
// reader's own loaders, and the title screen's picture. Throws
// CommandFailure (status 2) when a file that is there cannot be read.
ExportedMagazine LoadMagazine(std::span<const int> numbers, const ExportProgress& progress);

// The issue's header line, as its menu shows it, without the spaces around it.
std::string HeaderLine(const IssueContents& contents);
// "issue-02" for an issue's page, "issue-02-07" for an article's, then Extension.
std::string PageName(int issue, int entry, std::string_view extension);

// One file of an export, by its name relative to where the export goes.
struct ExportFile {
    std::string Name;
    std::string Bytes;
};
