#include "app/feedback.h"

#include "app/number_text.h"
#include "platform/dos_files.h"
#include "platform/speaker.h"
#include "toolkit/screen_writing.h"

bool FilePresent(std::string_view name)
{
    FindFirstEntry(name, 63);
    return SearchResult == 0;
}

void MissingIssueNotice(std::uint8_t issueNumber)
{
    DrawFilledFrame(10, 15, 70, 19, 15, 4, 2);
    String255 text(" Quirevale #");
    text.Append(NumberToText(issueNumber).View());
    text.Append(" not in default directory ");
    ShowCentred(17, 15, 4, text.View());
    WaitMilliseconds(3000);
}

void ErrorBeep()
{
    ToneOn(800);
    WaitMilliseconds(150);
    ToneOn(600);
    WaitMilliseconds(100);
    ToneOff();
}
