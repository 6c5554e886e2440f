#include "platform/registers.h"
#include "platform/video_adapter.h"

void SoftwareInterrupt(std::uint8_t number, RegisterSet& r)
{
    switch (number) {
    case 0x10: VideoService(r); break;
    default: break; // no handler installed: the call returns at once
    }
}
