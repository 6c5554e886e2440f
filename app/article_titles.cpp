/*
 * Fills the 1-based title table from an issue's entries, stopping after slot 30.
 */
#include "app/article_titles.h"

std::array<ArticleTitle, MaxIssueEntries + 1> ArticleTitles;

void CopyArticleTitles(const IssueContents& contents)
{
    int k = 1;
    for (const ArticleEntry& entry : contents.Entries) {
        if (k > MaxIssueEntries) break;
        ArticleTitles[k++].Assign(entry.Title);
    }
}
