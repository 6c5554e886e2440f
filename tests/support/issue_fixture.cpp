/*
 * Makes numbered text for files and for the global article slots, so a test can tell a slot by its
 * content.
 */
#include "support/issue_fixture.h"

#include "app/article_loader.h"

std::string NumberedLine(int n) { return "line " + std::to_string(n); }

std::string NumberedLines(int count)
{
    std::string bytes;
    for (int n = 1; n <= count; ++n)
        bytes += NumberedLine(n) + "\r\n";
    return bytes;
}

std::string ArticleSlot(int k) { return std::string(ArticleLines[k].View()); }

void SpoilArticleLines(std::string_view text)
{
    for (ArticleLine& line : ArticleLines)
        line.Assign(text);
}

void FillNumberedArticle(int count)
{
    // Slots count from 1; slot 0 and those past Count keep their old text.
    for (int k = 1; k <= count; ++k)
        ArticleLines[k].Assign(NumberedLine(k));
    ArticleLineCount = static_cast<std::int16_t>(count);
}
