// The article loaders over arbitrary file bytes, arbitrary line ranges and
// arbitrary segment lists. Every slot the load writes must hold the model's
// line, cut to 70; the count stays within 0..665 (and 25 or more where the
// article is filled up); slot 0 and the slots past the count, the canaries,
// keep what was there; and the file is closed again. The file is read from
// memory through the file layer's own buffer, and nothing is allocated per
// run that can be kept from the last one.
#include "fuzz_support.h"

#include "app/article_loader.h"
#include "platform/headless/headless_host.h"
#include "platform/pc/console.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MaxSegments = 24;
// The lines a composite load may skip in all: well past any file a run
// builds, but not the 24 x 32767 that 24 segments could ask for, which made
// every run slow with reads past the end that reach nothing new. Segments
// past the budget are left out.
constexpr long SkipBudget = 8192;
// A length no write can give a slot: every load sets a slot's length to 70 or less.
constexpr std::uint8_t CanaryLength = 0xFF;

MemoryTextFile File{"QVL-FUZZ.TXT", {}};

// Mostly numbers near the file, sometimes anything a 16-bit field holds.
std::int16_t LineNumber(FuzzedDataProvider& input)
{
    if (input.ConsumeBool()) return input.ConsumeIntegralInRange<std::int16_t>(-3, 120);
    return input.ConsumeIntegral<std::int16_t>();
}

int LinesIn(std::int16_t first, std::int16_t last) { return last < first ? 0 : last - first + 1; }

// The file's lines, cut as a slot cuts them; past the end, empty. Only as
// many lines as a load can reach are split off.
struct ModelFile {
    void Read(std::string_view bytes, long upTo)
    {
        Lines.clear();
        TextModel model(bytes);
        std::string_view line;
        while (static_cast<long>(Lines.size()) < upTo && model.Next(line))
            Lines.push_back(line.substr(0, std::min(line.size(), ArticleLineLength)));
    }
    std::string_view Line(long n) const
    {
        if (n < 1 || n > static_cast<long>(Lines.size())) return {};
        return Lines[static_cast<std::size_t>(n - 1)];
    }
    std::vector<std::string_view> Lines;
};
ModelFile Model;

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
    FUZZ_CHECK(ArticleLines[0].Length == CanaryLength);
    for (int k = 1; k <= MaxArticleLines; ++k) {
        const ArticleLine& slot = ArticleLines[static_cast<std::size_t>(k)];
        if (k <= copied)
            FUZZ_CHECK(slot.View() == expected.Slots[static_cast<std::size_t>(k - 1)]);
        else if (k <= count)
            FUZZ_CHECK(slot.Length == 0);
        else
            FUZZ_CHECK(slot.Length == CanaryLength);
    }
}

// Slots written by the last run become canaries again; the others still are,
// or that run would have failed.
void PlaceCanaries()
{
    static bool first = true;
    const int written = first ? MaxArticleLines : std::clamp<int>(ArticleLineCount, 0, MaxArticleLines);
    for (int k = 0; k <= written; ++k)
        ArticleLines[static_cast<std::size_t>(k)].Length = CanaryLength;
    first = false;
}

} // namespace

// The screen is set up once: what a load shows does not change what it loads.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FileInMemory = &File;
    ResetHeadless();
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool composite = input.ConsumeBool();
    std::int16_t first = LineNumber(input);
    std::int16_t last = LineNumber(input);
    static std::vector<ArticleSegment> segments;
    segments.clear();
    std::string notice;
    bool fillUp = false;
    if (composite) {
        const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, MaxSegments);
        long skipped = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int16_t skip = LineNumber(input);
            const std::int16_t segmentFirst = LineNumber(input);
            const std::int16_t segmentLast = LineNumber(input);
            skipped += std::max<long>(skip, 0);
            if (skipped > SkipBudget) break;
            segments.push_back({skip, segmentFirst, segmentLast});
        }
        notice = input.ConsumeRandomLengthString(100);
        fillUp = input.ConsumeBool();
    }
    // The provider takes its numbers from the end: what is left is the front.
    const std::string_view bytes(reinterpret_cast<const char*>(data), input.remaining_bytes());
    File.Bytes = bytes;

    ResetHeadless();
    PlaceCanaries();
    ArticleLineCount = -1;
    BindTextFile(IssueFile, File.Name);

    static ExpectedLoad expected;
    expected.Slots.clear();
    const ModelFile& model = Model;
    if (!composite) {
        const long start = first > 1 ? first : 1;
        const int lines = std::min(LinesIn(first, last), int{MaxArticleLines});
        Model.Read(bytes, start + lines - 1);
        for (int k = 0; k < lines; ++k)
            expected.Slots.push_back(model.Line(start + k));
        expected.FillUp = true;
        LoadArticle(first, last);
    } else {
        long reach = 1;
        for (const ArticleSegment& segment : segments)
            reach += std::max<long>(segment.Skip, 0) + LinesIn(segment.First, segment.Last);
        Model.Read(bytes, reach);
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
    FUZZ_CHECK(IssueFile.Name.View() == File.Name);
    return 0;
}
