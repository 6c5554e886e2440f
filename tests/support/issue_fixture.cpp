#include "support/issue_fixture.h"

#include "app/article_loader.h"
#include "app/reader.h"
#include "platform/console.h"
#include "platform/headless_host.h"
#include "support/headless_screen.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

std::string NumberedLine(int n) { return "line " + std::to_string(n); }

std::string NumberedLines(int count)
{
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += NumberedLine(n) + "\r\n";
    return bytes;
}

void StartHeadlessScreen()
{
    ResetHeadless();
    StartServices();
}

std::string ArticleSlot(int k) { return std::string(ArticleLines[k].View()); }

void SpoilArticleLines(std::string_view text)
{
    for (ArticleLine& line : ArticleLines) line.Assign(text);
}

void FillNumberedArticle(int count)
{
    for (int k = 1; k <= count; ++k) ArticleLines[k].Assign(NumberedLine(k));
    ArticleLineCount = static_cast<std::int16_t>(count);
}

void ScriptKeyCode(KeyCode key, int times)
{
    for (int i = 0; i < times; ++i) {
        if (key >= 256) ScriptExtendedKey(static_cast<std::uint8_t>(key - 256));
        else ScriptKey(static_cast<std::uint8_t>(key));
    }
}

int LineNumberOnRow(int y)
{
    const std::string text = RowText(y, 6, 70);
    const auto end = text.find_last_not_of(' ');
    if (end == std::string::npos) return 0;
    const std::string shown = text.substr(0, end + 1);
    if (!shown.starts_with("line ") || shown.size() == 5) return -1;
    for (std::size_t i = 5; i < shown.size(); ++i)
        if (shown[i] < '0' || shown[i] > '9') return -1;
    return std::stoi(shown.substr(5));
}
