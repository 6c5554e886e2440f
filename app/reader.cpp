/*
 * Runs the program's phases in one fixed order, from start-up to an exit that does not return. The
 * console starts before the services and drawing calls that follow it, and both colours are black
 * before the first clear.
 */
#include "app/reader.h"

#include "app/issue_selection.h"
#include "app/title_screen.h"

#include "platform/pc/console.h"
#include "platform/pc/ibm_colours.h"
#include "platform/pc/program.h"
#include "toolkit/command_keys.h"
#include "toolkit/cursor_control.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_writing.h"

void StartServices(const HostOptions& options)
{
    StartConsole(options);
    InitScreenWriting();
    InitInput();
    InitCursorControl();
    ResetPickListSettings();
    HideTextCursor();
    SetConsoleForeground(Black);
    SetConsoleBackground(Black);
    ClearScreen();
}

void ShutDown()
{
    // The background is still black from the start.
    SetConsoleForeground(LightGray);
    ShowTextCursor();
    ClearScreen();
    EndProgram(0);
}

void RunReader(const HostOptions& options)
{
    StartServices(options);
    // The key that ends the title screen is still unread when the selection starts.
    ShowTitleScreen();
    RunIssueSelection();
    ShutDown();
}
