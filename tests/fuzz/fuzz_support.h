// What the fuzz targets share: a failed check that libFuzzer reports as a
// crash, and the text-file rules written out plainly so that what the reader
// returns can be compared line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Aborts with the broken invariant named: libFuzzer keeps the input that did it.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// The lines of an issue file as the reader must see them: the text ends at
// the first Ctrl-Z or the end; a line ends at CR, and an LF right after the
// CR belongs to that end; any other byte, a bare LF included, is text.
class TextModel {
  public:
    explicit TextModel(std::string_view bytes);
    // The next line, or nothing once the text has ended (then every call gives nothing).
    bool Next(std::string_view& line);

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};
