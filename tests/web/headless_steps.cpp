// The reader on the headless platform, driven by the steps the web test also
// sends to the page: prints the 80x25 cells and the cursor (mode, column,
// row, start and end lines, hidden) after the start and after each step,
// then the tones that sounded and how the program ended.
//
//   web_headless_steps FOLDER STEP...
//   c:N  a character     x:N  an extended key's scan code    b  Ctrl-C
//   m:C,R  the pointer to cell C,R    p:B,C,R / r:B,C,R  button B pressed / released there
//   w:up / w:down  a notch of the wheel
#include "app/reader.h"
#include "platform/headless/headless_host.h"
#include "platform/pc/exit_notes.h"
#include "platform/pc/video_adapter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void PrintCells()
{
    static int step = 0;
    std::printf("cells %d ", step++);
    const std::uint8_t* page = VisibleTextPage();
    for (int i = 0; i < TextPageBytes; ++i)
        std::printf("%02x", page[i]);
    const VideoState& video = CurrentVideoState();
    std::printf(" %d %d %d %d %d %d\n", video.Mode, video.CursorColumn, video.CursorRow, video.CursorStart,
                video.CursorEnd, CursorHidden() ? 1 : 0);
}

bool ScriptStep(const std::string& step)
{
    int a = 0, b = 0, c = 0;
    if (step == "b")
        ScriptBreak();
    else if (step == "w:up" || step == "w:down")
        ScriptMouseWheel(step == "w:up");
    else if (std::sscanf(step.c_str(), "c:%d", &a) == 1)
        ScriptKey(static_cast<std::uint8_t>(a));
    else if (std::sscanf(step.c_str(), "x:%d", &a) == 1)
        ScriptExtendedKey(static_cast<std::uint8_t>(a));
    else if (std::sscanf(step.c_str(), "m:%d,%d", &a, &b) == 2)
        ScriptMouseMove(a, b);
    else if (std::sscanf(step.c_str(), "p:%d,%d,%d", &a, &b, &c) == 3)
        ScriptMouseButton(static_cast<std::uint8_t>(a), true, b, c);
    else if (std::sscanf(step.c_str(), "r:%d,%d,%d", &a, &b, &c) == 3)
        ScriptMouseButton(static_cast<std::uint8_t>(a), false, b, c);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: web_headless_steps FOLDER STEP...\n");
        return 2;
    }
    ResetHeadless(DisplayAdapter::Vga, true);
    SetIssueFolder("");
    ScriptCall(PrintCells);
    for (int i = 2; i < argc; ++i) {
        if (!ScriptStep(argv[i])) {
            std::fprintf(stderr, "web_headless_steps: unknown step %s\n", argv[i]);
            return 2;
        }
        ScriptCall(PrintCells);
    }
    int code = -1;
    try {
        RunReader();
    } catch (const ProgramExit& exit) {
        code = exit.Code;
        PrintCells();
    } catch (const ScriptExhausted&) {
    }
    for (const ToneRecord& tone : RecordedTones())
        std::printf("tone %u %lld\n", tone.Hertz, static_cast<long long>(tone.DurationMs));
    if (code >= 0) std::printf("exit %d\n", code);
    return 0;
}
