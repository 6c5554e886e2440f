#include "app/reader.h"

#include "platform/console.h"
#include "platform/program.h"
#include "toolkit/command_keys.h"
#include "toolkit/cursor_control.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_writing.h"

void StartServices()
{
    StartConsole();
    InitScreenWriting();
    InitInput();
    InitCursorControl();
    ResetPickListSettings();
    HideTextCursor();
    SetConsoleForeground(0);
    SetConsoleBackground(0);
    ClearScreen();
}

void ShutDown()
{
    SetConsoleForeground(7);
    ShowTextCursor();
    ClearScreen();
    EndProgram(0);
}
