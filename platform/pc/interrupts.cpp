#include "platform/pc/mouse_driver.h"
#include "platform/pc/registers.h"
#include "platform/pc/video_adapter.h"

void SoftwareInterrupt(std::uint8_t number, RegisterSet& r)
{
    switch (number) {
    case 0x10: VideoService(r); break;
    case 0x33: MouseService(r); break;
    default: break; // no handler installed: the call returns at once
    }
}
