// qvl's standard output and standard error. The output is made a C++ stream
// only for a command that asks for one: making any stream sets up the C++
// locales first, which would cost a search a tenth of its time.
#pragma once

#include <ostream>
#include <string_view>

// Standard output as a buffered stream, made at the first call.
std::ostream& OutputStream();
// Text to standard output, after what the stream holds.
void WriteOutput(std::string_view text);
// What the stream holds written out; false once any output could not be.
bool FlushOutput();
// Text to standard error at once, as unbuffered as the C library's.
void WriteError(std::string_view text);
// All of Text to Descriptor, past interrupted writes; false on an error,
// with errno set.
bool WriteAll(int descriptor, std::string_view text);
