#include "app/article_loader.h"

#include "platform/pc/console.h"
#include "platform/pc/ibm_colours.h"
#include "toolkit/screen_writing.h"

std::array<ArticleLine, MaxArticleLines + 1> ArticleLines;
std::int16_t ArticleLineCount = 0;
TextFile IssueFile;

namespace {

constexpr std::uint8_t NoticeRow = 12;
constexpr std::uint8_t NoticeFore = Blink + White;
constexpr std::uint8_t NoticeBack = Red;

FixedString<SkippedLineLength> SkippedLine;

void SkipLines(int count)
{
    for (int i = 0; i < count; ++i)
        ReadTextLine(IssueFile, SkippedLine);
}

// Copies Count lines into the next slots. Once the buffer is full the rest
// is not read: there is nowhere to put it.
void CopyLines(int count)
{
    for (int i = 0; i < count && ArticleLineCount < MaxArticleLines; ++i) {
        ++ArticleLineCount;
        ReadTextLine(IssueFile, ArticleLines[ArticleLineCount]);
    }
}

int LinesIn(std::int16_t first, std::int16_t last) { return last < first ? 0 : last - first + 1; }

} // namespace

void LoadArticle(std::int16_t first, std::int16_t last)
{
    ClearScreen();
    ShowCentred(NoticeRow, NoticeFore, NoticeBack, " Looking For Article ");
    OpenTextFile(IssueFile);
    SkipLines(first - 1);
    ArticleLineCount = 0;
    CopyLines(LinesIn(first, last));
    CloseTextFile(IssueFile);
    FillShortArticle();
}

void FillShortArticle()
{
    if (ArticleLineCount >= MinArticleLines) return;
    for (std::int16_t slot = static_cast<std::int16_t>(ArticleLineCount + 1); slot <= MinArticleLines; ++slot)
        ArticleLines[slot].Clear();
    ArticleLineCount = MinArticleLines;
}

void LoadCompositeArticle(const CompositeArticle& composite)
{
    ClearScreen();
    if (!composite.Notice.empty()) ShowCentred(NoticeRow, NoticeFore, NoticeBack, composite.Notice);
    OpenTextFile(IssueFile);
    ArticleLineCount = 0;
    // By count only: a segment's recorded first line is never compared with
    // the position reached, so the lines reached are the ones copied.
    for (const ArticleSegment& segment : composite.Segments) {
        SkipLines(segment.Skip);
        CopyLines(LinesIn(segment.First, segment.Last));
    }
    CloseTextFile(IssueFile);
    if (composite.FillUp) FillShortArticle();
}
