// The fourteen contents tables against a listing typed by hand (fixtures/
// issue_contents.txt) that nothing in the build writes: every entry's title
// and lines, every composite's segments, each issue's file, count and header.
// The sample magazine, the site and the book take their titles from the
// tables, so this listing is what keeps a typo in them from passing.
#include "app/issues/issue_contents.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/issues/all_issues.h"
#include "app/issues/selected_shorts.h"

namespace {

// One segment, written Skip/First-Last in the listing. SegmentsOf copies the tables' segments into
// this type, so one defaulted comparison covers all three numbers.
struct Segment {
    int Skip = 0, First = 0, Last = 0;
    bool operator==(const Segment&) const = default;
};

// What an info or a shorts line says. Present stays false for an issue without that line, and the
// tests then skip ExpectComposite for it. FirstTriple and Triples are read from shorts lines only.
struct ListedComposite {
    bool Present = false;
    std::string Notice;
    bool FillUp = false;
    int Entry = 0, FirstTriple = 0, Triples = 0;
    std::vector<Segment> Segments;
};

// One article of an issue. The ranges line sets either Composite or First and Last, so a composite
// keeps 0 in both; Title comes from a generic or title line.
struct ListedEntry {
    bool Composite = false;
    int First = 0, Last = 0;
    std::string Title;
};

// Started by an issue line, which also sizes Entries; the lines below it, up to the next issue
// line, fill in the rest.
struct ListedIssue {
    int Number = 0;
    std::string FileName;
    int EntryCount = 0;
    std::string Header;
    std::vector<ListedEntry> Entries;
    ListedComposite Info, Shorts;
    int Lines = 0; // of the listing, for messages
};

// The path is built from this source file's own compiled-in path, so the listing is read from the
// source tree at run time and must stay in fixtures beside this file.
std::filesystem::path ListingPath()
{
    return std::filesystem::path(__FILE__).parent_path() / "fixtures" / "issue_contents.txt";
}

// "A-B" as two numbers.
bool ReadRange(std::string_view text, int& first, int& last)
{
    // In "12-40" the dash is at 2: the first stoi must use exactly 2 characters and the second
    // exactly 5 - 2 - 1 = 2. "12-40x" is refused because one character is left over, and "-40"
    // because stoi throws on the empty first half.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return false;
    try {
        std::size_t used = 0;
        first = std::stoi(std::string(text.substr(0, dash)), &used);
        if (used != dash) return false;
        last = std::stoi(std::string(text.substr(dash + 1)), &used);
        return used == text.size() - dash - 1;
    } catch (const std::exception&) {
        return false;
    }
}

// Splits at commas and trims spaces around each item. Empty items are kept: "1-4," gives two items
// and an empty text gives one, so a stray comma reaches the callers' checks instead of vanishing.
std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // The bound is <= so that an empty item after a final comma is still added; once the last item
    // is taken, start is text.size() + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view item = text.substr(start, comma - start);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        items.emplace_back(item);
        start = comma + 1;
    }
    return items;
}

// The text between the first pair of double quotes after From; From moves past it.
bool ReadQuoted(std::string_view line, std::size_t& from, std::string& text)
{
    // There is no escape for a quote inside the text. On failure neither from nor text is changed.
    const std::size_t open = line.find('"', from);
    if (open == std::string_view::npos) return false;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    text = std::string(line.substr(open + 1, close - open - 1));
    from = close + 1;
    return true;
}

// Turns "0/5-9, 2/14-20" into {0,5,9} and {2,14,20}. An item without a slash or with a bad range
// throws, and so does an empty list, which SplitList returns as one empty item.
std::vector<Segment> ReadSegments(std::string_view text)
{
    std::vector<Segment> segments;
    for (const std::string& item : SplitList(text)) {
        Segment segment;
        const std::size_t slash = item.find('/');
        if (slash == std::string::npos ||
            !ReadRange(std::string_view(item).substr(slash + 1), segment.First, segment.Last))
            throw std::runtime_error("not a segment: " + item);
        segment.Skip = std::stoi(item.substr(0, slash));
        segments.push_back(segment);
    }
    return segments;
}

// Reads the listing line by line: the first word is the key, and every key but issue adds to the
// issue begun last. Anything malformed throws, so a caller gets the whole listing or none of it.
std::vector<ListedIssue> ReadListing()
{
    std::ifstream in(ListingPath());
    if (!in) throw std::runtime_error("cannot read " + ListingPath().string());
    std::vector<ListedIssue> issues;
    std::string line;
    int number = 0;
    // Never returns, so the code after a failed check can rely on what was checked. It captures by
    // reference and thus reports the line being read at the time.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("line " + std::to_string(number) + ": " + why + ": " + line);
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "issue") {
            ListedIssue issue;
            std::istringstream fields(rest);
            if (!(fields >> issue.Number >> issue.FileName >> issue.EntryCount)) fail("not an issue line");
            // The entries exist from here on, so the ranges and title lines can fill them by index
            // in either order.
            issue.Entries.resize(static_cast<std::size_t>(issue.EntryCount));
            issue.Lines = number;
            issues.push_back(issue);
            continue;
        }
        if (issues.empty()) fail("before the first issue");
        ListedIssue& issue = issues.back();
        std::size_t at = 0;
        if (key == "header") {
            if (!ReadQuoted(rest, at, issue.Header)) fail("no quoted header");
        } else if (key == "ranges") {
            const std::vector<std::string> ranges = SplitList(rest);
            // Checked before the loop, since ranges[k] is stored in Entries[k] and a longer list
            // would run past the end.
            if (static_cast<int>(ranges.size()) != issue.EntryCount) fail("not one range for each entry");
            for (std::size_t k = 0; k < ranges.size(); ++k) {
                ListedEntry& entry = issue.Entries[k];
                if (ranges[k] == "C")
                    entry.Composite = true;
                else if (!ReadRange(ranges[k], entry.First, entry.Last))
                    fail("not a range: " + ranges[k]);
            }
        } else if (key == "generic" || key == "title") {
            // Reads pairs such as 2 "News", 5 "Letters" from left to right. stoi reports how many
            // characters it used, so at lands just behind the number, and ReadQuoted then moves it
            // behind the closing quote.
            while (at < rest.size()) {
                while (at < rest.size() && (rest[at] == ' ' || rest[at] == ','))
                    ++at;
                if (at >= rest.size()) break;
                std::size_t used = 0;
                const int entry = std::stoi(rest.substr(at), &used);
                at += used;
                std::string title;
                if (!ReadQuoted(rest, at, title)) fail("no quoted title");
                if (entry < 1 || entry > issue.EntryCount) fail("no such entry");
                std::string& slot = issue.Entries[static_cast<std::size_t>(entry - 1)].Title;
                // Generic and title lines fill the same slots, so an entry may be named by only
                // one of them. An empty slot means not yet titled.
                if (!slot.empty()) fail("an entry titled twice");
                slot = title;
            }
        } else if (key == "info" || key == "shorts") {
            // The first colon ends the head, so the notice in an info line cannot contain one.
            const std::size_t colon = rest.find(':');
            if (colon == std::string::npos) fail("no segments");
            ListedComposite& composite = key == "info" ? issue.Info : issue.Shorts;
            composite.Present = true;
            const std::string head = rest.substr(0, colon);
            if (key == "info") {
                if (!ReadQuoted(head, at, composite.Notice)) fail("no quoted notice");
                // ReadQuoted left at just behind the closing quote, and the + 1 steps over a
                // single space. What remains must be exactly on or off, with the colon directly
                // after it.
                const std::string fill = head.substr(at + 1);
                if (fill != "on" && fill != "off") fail("fill-up is on or off");
                composite.FillUp = fill == "on";
                // An info line carries no entry number; this composite is always the issue's first
                // entry.
                composite.Entry = 1;
            } else {
                std::istringstream fields(head);
                if (!(fields >> composite.Entry >> composite.FirstTriple >> composite.Triples)) fail("bad shorts line");
                // The notice of a shorts line is not in the listing but fixed here, spaces
                // included. FillUp keeps its default, so these composites are expected to have it
                // off.
                composite.Notice = " Looking For Selected Shorts ";
            }
            composite.Segments = ReadSegments(std::string_view(rest).substr(colon + 1));
        } else {
            fail("unknown field");
        }
    }
    return issues;
}

std::vector<Segment> SegmentsOf(const CompositeArticle& composite)
{
    std::vector<Segment> segments;
    for (const ArticleSegment& segment : composite.Segments)
        segments.push_back({segment.Skip, segment.First, segment.Last});
    return segments;
}

// The ASSERT checks leave only this function, not the test that called it, so a caller that goes
// on to use entry.Composite has to check the pointer again.
void ExpectComposite(const ArticleEntry& entry, const ListedComposite& listed)
{
    ASSERT_EQ(entry.Kind, ArticleKind::Composite);
    ASSERT_NE(entry.Composite, nullptr);
    EXPECT_EQ(entry.Composite->Notice, listed.Notice);
    EXPECT_EQ(entry.Composite->FillUp, listed.FillUp);
    const std::vector<Segment> segments = SegmentsOf(*entry.Composite);
    ASSERT_EQ(segments.size(), listed.Segments.size());
    // The sizes were asserted equal above, so one index is valid in both lists.
    for (std::size_t s = 0; s < segments.size(); ++s) {
        EXPECT_EQ(segments[s], listed.Segments[s])
            << "segment " << s + 1 << ": " << segments[s].Skip << "/" << segments[s].First << "-" << segments[s].Last
            << " where the listing has " << listed.Segments[s].Skip << "/" << listed.Segments[s].First << "-"
            << listed.Segments[s].Last;
    }
}

// The file is read once, at the first call, and shared by all tests. If reading throws, the static
// stays uninitialised and the next call tries again, so each test first wraps the call in
// ASSERT_NO_THROW.
const std::vector<ListedIssue>& Listing()
{
    static const std::vector<ListedIssue> listing = ReadListing();
    return listing;
}

} // namespace

TEST(ContentsListing, HoldsFourteenIssuesEachWholly)
{
    ASSERT_NO_THROW(Listing());
    ASSERT_EQ(Listing().size(), static_cast<std::size_t>(IssueCount));
    for (std::size_t k = 0; k < Listing().size(); ++k) {
        const ListedIssue& issue = Listing()[k];
        SCOPED_TRACE(::testing::Message() << "issue " << issue.Number << " (listing line " << issue.Lines << ")");
        // Issues must be listed in order without gaps: the one at index 0 is issue 1, and so on.
        // The other tests pass these numbers to ContentsOfIssue.
        EXPECT_EQ(issue.Number, static_cast<int>(k) + 1);
        EXPECT_FALSE(issue.Header.empty());
        // Catches entries that no generic or title line named, which ReadListing itself lets
        // through.
        for (const ListedEntry& entry : issue.Entries)
            EXPECT_FALSE(entry.Title.empty());
        // Issues 1 to 7 must have an info line and 1 to 11 a shorts line, and later issues must
        // not; a forgotten line would otherwise just skip the composite checks below.
        EXPECT_EQ(issue.Info.Present, issue.Number <= 7);
        EXPECT_EQ(issue.Shorts.Present, issue.Number <= 11);
    }
}

TEST(ContentsListing, EachIssueHasTheListedFileCountAndHeader)
{
    ASSERT_NO_THROW(Listing());
    for (const ListedIssue& listed : Listing()) {
        SCOPED_TRACE(::testing::Message() << "issue " << listed.Number);
        const IssueContents& issue = ContentsOfIssue(listed.Number);
        EXPECT_EQ(issue.Number, listed.Number);
        EXPECT_EQ(issue.FileName, listed.FileName);
        EXPECT_EQ(static_cast<int>(issue.Entries.size()), listed.EntryCount);
        EXPECT_EQ(issue.HeaderText, listed.Header);
    }
}

TEST(ContentsListing, EveryEntryHasTheListedTitleKindAndLines)
{
    ASSERT_NO_THROW(Listing());
    for (const ListedIssue& listed : Listing()) {
        const IssueContents& issue = ContentsOfIssue(listed.Number);
        // Must stop the test on a mismatch, because the loop indexes both lists with k.
        ASSERT_EQ(issue.Entries.size(), listed.Entries.size()) << "issue " << listed.Number;
        for (std::size_t k = 0; k < listed.Entries.size(); ++k) {
            SCOPED_TRACE(::testing::Message() << "issue " << listed.Number << " entry " << k + 1);
            const ArticleEntry& entry = issue.Entries[k];
            const ListedEntry& want = listed.Entries[k];
            EXPECT_EQ(entry.Title, want.Title);
            EXPECT_EQ(entry.Kind, want.Composite ? ArticleKind::Composite : ArticleKind::Plain);
            // A composite has no range in the listing, so its lines are compared through its
            // segments in the next test; a plain entry must have no composite attached.
            if (!want.Composite) {
                EXPECT_EQ(entry.Range.First, want.First);
                EXPECT_EQ(entry.Range.Last, want.Last);
                EXPECT_EQ(entry.Composite, nullptr);
            }
        }
    }
}

TEST(ContentsListing, EveryCompositeHasTheListedNoticeFillUpAndSegments)
{
    ASSERT_NO_THROW(Listing());
    for (const ListedIssue& listed : Listing()) {
        const IssueContents& issue = ContentsOfIssue(listed.Number);
        if (listed.Info.Present) {
            SCOPED_TRACE(::testing::Message() << "issue " << listed.Number << " entry 1");
            ExpectComposite(issue.Entries.front(), listed.Info);
        }
        if (listed.Shorts.Present) {
            SCOPED_TRACE(::testing::Message() << "issue " << listed.Number << " entry " << listed.Shorts.Entry);
            // Ties the listed number to the last entry, which is the one back() picks below.
            ASSERT_EQ(listed.Shorts.Entry, listed.EntryCount);
            const ArticleEntry& entry = issue.Entries.back();
            ExpectComposite(entry, listed.Shorts);
            ASSERT_NE(entry.Composite, nullptr);
            // Checks where the segments lie, not just their values: they must be a stretch of the
            // shared SelectedShortsSegments array. The position counts from 1, so a composite
            // starting at index 6 must be listed with FirstTriple 7.
            EXPECT_EQ(entry.Composite->Segments.data() - SelectedShortsSegments.data() + 1, listed.Shorts.FirstTriple);
            EXPECT_EQ(static_cast<int>(entry.Composite->Segments.size()), listed.Shorts.Triples);
        }
    }
}
