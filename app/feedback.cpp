#include "app/feedback.h"

#include "app/number_text.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/ibm_colours.h"
#include "platform/pc/speaker.h"
#include "toolkit/screen_writing.h"

namespace {

// Any kind of entry counts: read-only, hidden, system, label, directory, archive.
constexpr std::uint8_t AnyEntry = 63;

// The notice box covers the lower rows of the selection menu.
constexpr std::uint8_t NoticeLeft = 10, NoticeTop = 15, NoticeRight = 70, NoticeBottom = 19;
constexpr std::uint8_t NoticeTextRow = 17;
constexpr unsigned NoticeMs = 3000;

// 800 Hz, then 600 Hz without a pause between.
constexpr unsigned BeepHighHz = 800, BeepHighMs = 150;
constexpr unsigned BeepLowHz = 600, BeepLowMs = 100;

} // namespace

bool FilePresent(std::string_view name)
{
    FindFirstEntry(name, AnyEntry);
    return SearchResult == 0;
}

void MissingIssueNotice(std::uint8_t issueNumber)
{
    DrawFilledFrame(NoticeLeft, NoticeTop, NoticeRight, NoticeBottom, White, Red, DoubleLines);
    String255 text(" Quirevale #");
    text.Append(NumberToText(issueNumber).View());
    text.Append(" not in default directory ");
    ShowCentred(NoticeTextRow, White, Red, text.View());
    WaitMilliseconds(NoticeMs);
}

void ErrorBeep()
{
    ToneOn(BeepHighHz);
    WaitMilliseconds(BeepHighMs);
    ToneOn(BeepLowHz);
    WaitMilliseconds(BeepLowMs);
    ToneOff();
}
