// A soak of the whole reader: random keys and mouse events through every
// screen, with the invariants of each screen checked at every input wait,
// read off the screen itself. QUIREVALE_SOAK_STEPS sets the number of events
// (10,000 by default; make soak runs 100,000), QUIREVALE_SOAK_SEED the seed.
#include "app/article_loader.h"
#include "app/issue_selection.h"
#include "app/key_reader.h"
#include "platform/pc/video_adapter.h"
#include "support/headless_screen.h"
#include "support/issue_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr int DefaultSteps = 10000;
constexpr unsigned DefaultSeed = 6;
constexpr int IssueFileLines = 4400; // past the last line any article names
constexpr int MissingIssue = 5;      // one issue file is absent, for the notice

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0
// from atoi, not the fallback.
int FromEnvironment(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// The enumerators serve as indexes into ScreenNames and visits_, so a new screen needs a name at
// the same position and a larger count array.
enum class Screen { Title, Selection, ArticleMenu, PickList, Viewer };
constexpr const char* ScreenNames[] = {"title", "selection menu", "article menu", "pick list", "viewer"};

// How deep a screen is: Esc goes up one level, and only Esc does.
int Level(Screen screen)
{
    switch (screen) {
    case Screen::Title:
    case Screen::Selection: return 0;
    case Screen::ArticleMenu:
    case Screen::PickList: return 1;
    case Screen::Viewer: return 2;
    }
    return -1;
}

// Carries no data, because Fail has already recorded the report by the time it throws this. It
// ends the soak at the first broken invariant.
struct SoakFailure {};

// Strips trailing spaces only; leading ones stay and count in comparisons. A blank row becomes an
// empty string.
std::string Trimmed(std::string text)
{
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The events, as the user makes them.
enum class EventKind { Movement, Enter, Esc, Letter, AnyChar, AnyExtended, MouseMove, MouseButton, MouseWheel };

// The meaning of A to D depends on Kind. Keys use A for the character or scan code, MouseMove uses
// A and B for column and row, MouseButton uses A for the button, B for pressed, and C and D for
// the position, and MouseWheel uses a nonzero A for up.
struct Event {
    EventKind Kind;
    int A = 0, B = 0, C = 0, D = 0;
};

std::string Describe(const Event& event)
{
    std::ostringstream text;
    switch (event.Kind) {
    case EventKind::Movement: text << "extended key " << event.A; break;
    case EventKind::Enter: text << "Enter"; break;
    case EventKind::Esc: text << "Esc"; break;
    case EventKind::Letter:
    case EventKind::AnyChar: text << "key " << event.A; break;
    case EventKind::AnyExtended: text << "extended key " << event.A; break;
    case EventKind::MouseMove: text << "mouse to " << event.A << "," << event.B; break;
    case EventKind::MouseButton:
        text << "mouse button " << event.A << (event.B ? " down" : " up") << " at " << event.C << "," << event.D;
        break;
    case EventKind::MouseWheel: text << "wheel " << (event.A ? "up" : "down"); break;
    }
    return text.str();
}

// The seed fixes the whole sequence, because values inside braces are drawn from left to right.
// The distribution's algorithm is left to the standard library, so another library may turn the
// same seed into other events.
Event RandomEvent(std::mt19937& random)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    constexpr int movementScans[] = {Scan::Up, Scan::Down, Scan::PgUp, Scan::PgDn, Scan::Home, Scan::End};
    // The limits below are cumulative percentages: up to 30 is movement, 31 to 38 Enter, 39 to 42
    // Esc, and so on, with the last 7 left for the wheel. Widening one band means moving all the
    // limits after it.
    const int roll = pick(1, 100);
    if (roll <= 30) return {EventKind::Movement, movementScans[pick(0, 5)]};
    if (roll <= 38) return {EventKind::Enter};
    if (roll <= 42) return {EventKind::Esc};
    if (roll <= 52) {
        // Issue 14, the only one on the pick list, a quarter of the time; either case.
        const int letter = pick(1, 4) == 1 ? 'N' : pick('A', 'M');
        return {EventKind::Letter, pick(0, 1) ? letter : letter - 'A' + 'a'};
    }
    if (roll <= 58) return {EventKind::AnyChar, pick(1, 255)};
    if (roll <= 63) return {EventKind::AnyExtended, pick(0, 255)};
    if (roll <= 80) return {EventKind::MouseMove, pick(1, 80), pick(1, 25)};
    // Button numbers are 0 or 2. Press and release are drawn independently, so a release may come
    // without a press before it.
    if (roll <= 93) return {EventKind::MouseButton, pick(0, 1) * 2, pick(0, 1), pick(1, 80), pick(1, 25)};
    return {EventKind::MouseWheel, pick(0, 1)};
}

void ScriptEvent(const Event& event)
{
    switch (event.Kind) {
    case EventKind::Movement:
    case EventKind::AnyExtended: ScriptExtendedKey(static_cast<std::uint8_t>(event.A)); break;
    case EventKind::Enter: ScriptKey(13); break;
    case EventKind::Esc: ScriptKey(27); break;
    case EventKind::Letter:
    case EventKind::AnyChar: ScriptKey(static_cast<std::uint8_t>(event.A)); break;
    case EventKind::MouseMove: ScriptMouseMove(event.A, event.B); break;
    case EventKind::MouseButton:
        ScriptMouseButton(static_cast<std::uint8_t>(event.A), event.B != 0, event.C, event.D);
        break;
    case EventKind::MouseWheel: ScriptMouseWheel(event.A != 0); break;
    }
}

// Whether the event may take the program up a level: Esc, and in the pick
// list the right button, which cancels it.
bool IsEsc(const Event& event)
{
    // AnyChar draws from 1 to 255 and can hit 27, which reaches the reader as the same key as Esc.
    // Testing Kind alone would report that way out as an error.
    return event.Kind == EventKind::Esc || (event.Kind == EventKind::AnyChar && event.A == 27);
}

bool MayClose(const Event& event, Screen screen)
{
    if (IsEsc(event)) return true;
    // Button 2 counts when pressed, not when released.
    return screen == Screen::PickList && event.Kind == EventKind::MouseButton && event.A == 2 && event.B != 0;
}

// Holds what one soak must remember between input waits. Check runs as a scripted call after each
// event, compares the screen with previous_ and lastEvent_, and then updates them. The two are
// cleared for each run of the reader, while visits_, runs_ and history_ build up over all
// adapters.
class ReaderSoak : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (const IssueCatalogueEntry& issue : IssueCatalogue)
            if (issue.IssueNumber != MissingIssue)
                directory_.WriteFile(std::string(issue.FileName), NumberedLines(IssueFileLines));
    }

    // ADD_FAILURE records the failure but does not leave the function; the throw does, and it
    // makes noreturn true.
    [[noreturn]] void Fail(const std::string& what)
    {
        ADD_FAILURE() << "after step " << step_ << " (" << (lastEvent_ ? Describe(*lastEvent_) : "start") << "), seed "
                      << seed_ << ": " << what << "\n"
                      << ScreenDump() << "\nrecently:\n"
                      << history_;
        throw SoakFailure{};
    }

    // The message is built at the call even when the condition holds, so it must not dereference
    // something the condition is there to check.
    void Require(bool holds, const std::string& what)
    {
        if (!holds) Fail(what);
    }

    // Recognises a screen by its fixed texts. The article menu and the pick list show the same Esc
    // text and are told apart by its row, 24 for the menu and 25 for the list. An empty result
    // means that no known screen matched.
    std::optional<Screen> Identify() const
    {
        const std::string top = RowText(1), status = RowText(25);
        if (status.find(" Press any key when ready ") != std::string::npos) return Screen::Title;
        if (top.find(" Quirevale Magazine Selection ") != std::string::npos &&
            status.find(" <Esc> Return to DOS ") != std::string::npos)
            return Screen::Selection;
        if (status.starts_with(" \x18-Up  \x19-Down")) return Screen::Viewer;
        if (RowText(24).find(" <Esc> Magazine Selection Menu ") != std::string::npos) return Screen::ArticleMenu;
        if (status.find(" <Esc> Magazine Selection Menu ") != std::string::npos) return Screen::PickList;
        return std::nullopt;
    }

    // The windowed menu: the window's rows show entries TopIndex.. and the
    // status line Selection, which is TopIndex + BarRow - 1.
    void CheckArticleMenu()
    {
        const IssueContents* contents = nullptr;
        for (const IssueCatalogueEntry& issue : IssueCatalogue)
            if (RowText(2).find(issue.Contents->HeaderText) != std::string::npos) contents = issue.Contents;
        Require(contents != nullptr && contents->Number <= 13, "an article menu of no issue 1-13");
        issue_ = contents->Number;
        const int count = static_cast<int>(contents->Entries.size());
        const auto title = [&](int entry) { return std::string(contents->Entries[entry - 1].Title); };

        int barRow = 0;
        for (int row = 1; row <= 13; ++row) {
            // The bar is found by its colour attribute in column 16. The rows are window rows, so
            // row 1 is screen row 7.
            if (CellAttr(16, 6 + row) != 0x03) continue;
            Require(barRow == 0, "two bars");
            barRow = row;
        }
        Require(barRow >= 1, "no bar in the window");
        int topIndex = 0;
        // Tries each full window until its 13 titles match the screen. With 16 entries, as in
        // issue 3, the starts tried are 1 to 4. Titles do not repeat within an issue, so at most
        // one start can match.
        for (int top = 1; top + 12 <= count && topIndex == 0; ++top) {
            bool all = true;
            for (int row = 1; row <= 13 && all; ++row)
                all = Trimmed(RowText(6 + row, 18, 47)) == title(top + row - 1);
            if (all) topIndex = top;
        }
        Require(topIndex >= 1, "the window shows no run of 13 titles");
        const std::string status = RowText(4);
        const std::string label = " Article Selection: ";
        const auto at = status.find(label);
        Require(at != std::string::npos, "no status line");
        // The number is read right after the label, and atoi stops at the " of" that follows it.
        const int selection = std::atoi(status.c_str() + at + label.size());
        Require(status.find(" of " + std::to_string(count) + " ") != std::string::npos, "the status counts wrong");
        Require(selection >= 1 && selection <= count, "Selection out of 1.." + std::to_string(count));
        Require(topIndex <= count - 12, "TopIndex past the last full window");
        // Ties together three values read from separate places on the screen. A window starting at
        // entry 5 with the bar on row 5 must show selection 5 + 5 - 1 = 9.
        Require(selection == topIndex + barRow - 1, "Selection " + std::to_string(selection) + " is not TopIndex " +
                                                        std::to_string(topIndex) + " + BarRow " +
                                                        std::to_string(barRow) + " - 1");
        Require(Trimmed(RowText(6 + barRow, 18, 47)) == title(selection), "the bar is not on the selected title");
    }

    // The pick list: FirstShown on its first row, Current under the bar.
    void CheckPickList()
    {
        const IssueContents& contents = *IssueCatalogue[13].Contents;
        Require(RowText(1).find(contents.HeaderText) != std::string::npos, "a pick list of no issue 14");
        issue_ = 14;
        const int count = static_cast<int>(contents.Entries.size());
        const auto title = [&](int entry) { return std::string(contents.Entries[entry - 1].Title); };
        constexpr int top = 4, rows = 17;
        int left = 0, right = 0;
        for (int x = 1; x <= 80; ++x) {
            if (CellChar(x, top) == 218) left = x;
            if (CellChar(x, top) == 191) right = x;
        }
        Require(left > 0 && right > left + 6, "no list frame on row 4");
        // Titles begin at left + 4 and may run to right - 2, which makes right - left - 5 columns.
        // A frame at columns 20 and 61 leaves 36, the length of issue 14's longest title.
        const int width = right - left - 5;
        int barRow = 0;
        for (int row = 1; row <= rows; ++row) {
            if (CellChar(left + 1, top + row) != 0x10) continue;
            Require(barRow == 0, "two bars");
            barRow = row;
        }
        Require(barRow >= 1, "no bar in the list");
        // One title is enough to place the list, because titles do not repeat; the loop further
        // down then checks the other rows against it.
        int firstShown = 0;
        for (int entry = 1; entry <= count && firstShown == 0; ++entry)
            if (Trimmed(RowText(top + 1, left + 4, width)) == title(entry)) firstShown = entry;
        Require(firstShown >= 1, "the list's first row is no title");
        const int current = firstShown + barRow - 1;
        for (int row = 1; row <= rows; ++row)
            Require(Trimmed(RowText(top + row, left + 4, width)) == title(firstShown + row - 1),
                    "row " + std::to_string(row) + " is not entry FirstShown + " + std::to_string(row - 1));
        Require(current >= 1 && current <= count, "Current out of range");
        Require(firstShown <= count - rows + 1, "FirstShown past the last full view");
        // An arrow must be there exactly when entries are hidden on its side. With 25 entries and
        // 17 rows, the last view starts at 9, and 9 + 17 - 1 = 25 leaves nothing below, so no down
        // arrow.
        Require((CellChar(right, top + 1) == 0x18) == (firstShown > 1), "the up arrow disagrees with FirstShown");
        Require((CellChar(right, top + rows) == 0x19) == (firstShown + rows - 1 < count),
                "the down arrow disagrees with FirstShown");
    }

    // The viewer: rows 1-24 are buffer lines TopLine.., with TopLine in
    // 1..ArticleLineCount - 23, and the indicator says where that is.
    void CheckViewer()
    {
        Require(ArticleLineCount >= MinArticleLines && ArticleLineCount <= MaxArticleLines,
                "ArticleLineCount " + std::to_string(ArticleLineCount));
        // The last top line that still fills 24 rows: an article of 100 lines gives 77, showing 77
        // to 100.
        const int last = ArticleLineCount - 23;
        const std::string indicator = RowText(25, 73, 7);
        std::string rows[25];
        for (int row = 1; row <= 24; ++row)
            rows[row] = Trimmed(RowText(row, 6, 70));
        bool found = false;
        for (int topLine = 1; topLine <= last && !found; ++topLine) {
            bool all = true;
            for (int row = 1; row <= 24 && all; ++row)
                all = rows[row] == Trimmed(ArticleSlot(topLine + row - 1));
            const std::string want = topLine == 1 ? " Begin " : topLine == last ? "  End  " : " More  ";
            // Page and indicator must fit the same TopLine. Pages with equal text can match at
            // several lines, so the search goes on until one also explains the indicator. When the
            // article fills just one page, " Begin " is the text wanted.
            found = all && indicator == want;
        }
        Require(found,
                "no TopLine in 1.." + std::to_string(last) + " shows this page with indicator \"" + indicator + "\"");
    }

    void Check()
    {
        const std::optional<Screen> screen = Identify();
        if (!screen) Fail("a screen that is none of the reader's");
        Require(LastKey == 0, "LastKey is " + std::to_string(LastKey) + " while a screen waits for a key");
        switch (*screen) {
        case Screen::Title:
        case Screen::Selection: break;
        case Screen::ArticleMenu: CheckArticleMenu(); break;
        case Screen::PickList: CheckPickList(); break;
        case Screen::Viewer: CheckViewer(); break;
        }
        // The first check of a run has no earlier screen or event to compare with and skips the
        // transition rules.
        if (previous_ && lastEvent_) {
            const int from = Level(*previous_), to = Level(*screen);
            if (to < from) {
                Require(MayClose(*lastEvent_, *previous_),
                        "left the " + std::string(ScreenNames[int(*previous_)]) + " without Esc");
                Require(to == from - 1,
                        "Esc closed two levels at once, from the " + std::string(ScreenNames[int(*previous_)]));
            }
            if (*previous_ == Screen::Viewer && to == 1)
                Require(issue_ == viewedIssue_, "back from the viewer in another issue's menu");
        }
        // Remembered on entry, while issue_ still holds the issue of the menu the viewer was
        // opened from. An empty previous_ compares unequal to Viewer.
        if (*screen == Screen::Viewer && previous_ != Screen::Viewer) viewedIssue_ = issue_;
        history_ += std::to_string(issue_) + " " + std::to_string(VirtualNowMs()) + " " +
                    std::string(ScreenNames[int(*screen)]) + (lastEvent_ ? " after " + Describe(*lastEvent_) : "") +
                    "\n";
        // Keeps the last 2000 characters, so the oldest line in a failure report may be cut short.
        if (history_.size() > 2000) history_.erase(0, history_.size() - 2000);
        ++visits_[int(*screen)];
        previous_ = screen;
        // Counts checks, not events: each run adds one for the screen it starts on.
        ++step_;
    }

    // Runs the reader over Steps events; restarts it when it ends on Esc.
    void Soak(int steps, DisplayAdapter adapter)
    {
        // Created once, outside the loop, so a restarted reader gets new events instead of the
        // same walk again.
        std::mt19937 random(seed_);
        while (step_ < steps) {
            ResetHeadless(adapter, true);
            LastKey = 0; // as in a fresh process: the last run left its Esc there
            std::vector<Event> events;
            previous_.reset();
            lastEvent_.reset();
            const int remaining = steps - step_;
            // Needed for correctness, not speed. The scripted calls keep pointers to elements of
            // the vector, and growing past the reserved room would move the elements and leave
            // those pointers dangling.
            events.reserve(remaining);
            ScriptCall([this] { Check(); });
            for (int i = 0; i < remaining; ++i) {
                events.push_back(RandomEvent(random));
                const Event* event = &events.back();
                // Queued before the event itself, so a check made while the event is handled
                // already knows its cause.
                ScriptCall([this, event] { lastEvent_ = *event; });
                ScriptEvent(*event);
                ScriptCall([this] { Check(); });
            }
            const RunOutcome outcome = RunReaderScripted(true);
            // Still waiting for input means that the script ran out before the reader ended, so
            // this adapter is finished.
            if (outcome.WaitingForInput) break;
            ++runs_;
            Require(outcome.Exited && outcome.ExitCode == 0,
                    "the program ended with " + std::to_string(outcome.ExitCode));
            // No check follows the key that ends the program, so previous_ still holds the last
            // screen seen and lastEvent_ the final key. Leaving is right from a level 0 screen on
            // Esc, and from nowhere else.
            Require(previous_ && Level(*previous_) == 0 && lastEvent_ && IsEsc(*lastEvent_),
                    "the program ended from the " + std::string(previous_ ? ScreenNames[int(*previous_)] : "start") +
                        " on " + (lastEvent_ ? Describe(*lastEvent_) : "nothing"));
        }
    }

    ScratchDirectory directory_;
    unsigned seed_ = static_cast<unsigned>(FromEnvironment("QUIREVALE_SOAK_SEED", DefaultSeed));
    int step_ = 0;
    int runs_ = 0;
    int issue_ = 0;
    int viewedIssue_ = 0;
    std::optional<Screen> previous_;
    std::optional<Event> lastEvent_;
    int visits_[5] = {};
    std::string history_;
};

TEST_F(ReaderSoak, RandomKeysAndMouseKeepEveryScreenConsistent)
{
    const int steps = FromEnvironment("QUIREVALE_SOAK_STEPS", DefaultSteps);
    constexpr DisplayAdapter adapters[] = {DisplayAdapter::Vga, DisplayAdapter::OldColour, DisplayAdapter::Monochrome};
    int done = 0;
    for (const DisplayAdapter adapter : adapters) {
        SCOPED_TRACE(static_cast<int>(adapter));
        step_ = 0;
        try {
            // Each adapter gets a third by integer division: 10,000 steps make 3,333 for each.
            Soak(steps / 3, adapter);
        } catch (const SoakFailure&) {
            // The failure is already recorded, so the visit counts of an interrupted walk are not
            // judged.
            return;
        }
        done += step_;
        // Gives each adapter its own walk: with the default seed they use 6, 7 and 8. A failure
        // report names the seed of the walk that failed.
        seed_ += 1;
    }
    // The random walk must have reached every screen, or it proved little.
    for (int screen = 0; screen < 5; ++screen)
        EXPECT_GT(visits_[screen], 0) << "never saw the " << ScreenNames[screen];
    RecordProperty("steps", done);
    RecordProperty("runs", runs_);
    for (int screen = 0; screen < 5; ++screen)
        RecordProperty(ScreenNames[screen], visits_[screen]);
}

} // namespace
