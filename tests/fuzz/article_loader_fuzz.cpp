// The article loaders over arbitrary file bytes, arbitrary line ranges and
// arbitrary segment lists. Every slot the load writes must hold the model's
// line, cut to 70; the count stays within 0..665 (and 25 or more where the
// article is filled up); slot 0 and the slots past the count, the canaries,
// keep what was there; and the file is closed again.
#include "fuzz_support.h"

#include "app/article_loader.h"
#include "platform/console.h"
#include "platform/headless_host.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MaxSegments = 24;
constexpr std::string_view Canary = "canary: never written by a load";

MemoryFile& File()
{
    static MemoryFile file;
    return file;
}

// Mostly numbers near the file, sometimes anything a 16-bit field holds.
std::int16_t LineNumber(FuzzedDataProvider& input)
{
    if (input.ConsumeBool()) return input.ConsumeIntegralInRange<std::int16_t>(-3, 120);
    return input.ConsumeIntegral<std::int16_t>();
}

int LinesIn(std::int16_t first, std::int16_t last) { return last < first ? 0 : last - first + 1; }

// The file's lines, cut as a slot cuts them; past the end, empty.
struct ModelFile {
    explicit ModelFile(std::string_view bytes)
    {
        TextModel model(bytes);
        std::string_view line;
        while (model.Next(line))
            Lines.emplace_back(line.substr(0, std::min(line.size(), ArticleLineLength)));
    }
    std::string_view Line(long n) const
    {
        if (n < 1 || n > static_cast<long>(Lines.size())) return {};
        return Lines[n - 1];
    }
    std::vector<std::string> Lines;
};

// What the buffer must hold: the slots written, in order.
struct ExpectedLoad {
    std::vector<std::string_view> Slots;
    bool FillUp = false;
};

void CheckBuffer(const ExpectedLoad& expected)
{
    const int copied = static_cast<int>(expected.Slots.size());
    FUZZ_CHECK(copied <= MaxArticleLines);
    const int count = expected.FillUp ? std::max(copied, int{MinArticleLines}) : copied;
    FUZZ_CHECK(ArticleLineCount == count);
    FUZZ_CHECK(ArticleLineCount >= 0 && ArticleLineCount <= MaxArticleLines);
    FUZZ_CHECK(ArticleLines[0].View() == Canary);
    for (int k = 1; k <= MaxArticleLines; ++k) {
        const ArticleLine& slot = ArticleLines[k];
        FUZZ_CHECK(slot.Size() <= ArticleLineLength);
        if (k <= copied)
            FUZZ_CHECK(slot.View() == expected.Slots[k - 1]);
        else if (k <= count)
            FUZZ_CHECK(slot.Size() == 0);
        else
            FUZZ_CHECK(slot.View() == Canary);
    }
}

void StartScreen()
{
    ResetHeadless();
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool composite = input.ConsumeBool();
    std::int16_t first = LineNumber(input);
    std::int16_t last = LineNumber(input);
    std::vector<ArticleSegment> segments;
    std::string notice;
    bool fillUp = false;
    if (composite) {
        const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, MaxSegments);
        for (std::size_t i = 0; i < count; ++i) {
            const std::int16_t skip = LineNumber(input);
            const std::int16_t segmentFirst = LineNumber(input);
            segments.push_back({skip, segmentFirst, LineNumber(input)});
        }
        notice = input.ConsumeRandomLengthString(100);
        fillUp = input.ConsumeBool();
    }
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    File().Fill(bytes);
    const ModelFile model(bytes);

    StartScreen();
    for (ArticleLine& slot : ArticleLines)
        slot.Assign(Canary);
    ArticleLineCount = -1;
    BindTextFile(IssueFile, File().Name());

    ExpectedLoad expected;
    if (!composite) {
        const long start = first > 1 ? first : 1;
        const int lines = std::min(LinesIn(first, last), int{MaxArticleLines});
        for (int k = 0; k < lines; ++k)
            expected.Slots.push_back(model.Line(start + k));
        expected.FillUp = true;
        LoadArticle(first, last);
    } else {
        int position = 1;
        for (const ArticleSegment& segment : segments) {
            const SegmentLines reached = LinesReached(segment, position);
            for (int line = reached.First; line <= reached.Last && expected.Slots.size() < MaxArticleLines; ++line)
                expected.Slots.push_back(model.Line(line));
            position = reached.Last + 1;
        }
        expected.FillUp = fillUp;
        const CompositeArticle article{notice, segments, fillUp};
        LoadCompositeArticle(article);
    }
    CheckBuffer(expected);
    FUZZ_CHECK(IssueFile.Descriptor == -1);
    FUZZ_CHECK(IssueFile.Name.View() == File().Name());
    return 0;
}
