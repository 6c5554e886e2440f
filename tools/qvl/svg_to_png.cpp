/*
 * Turns an SVG picture into a PNG by running an outside program. WritePng puts the picture into a
 * temporary file, tries the converters that OnPath finds, in the order listed, and stops at the
 * first one that RunQuietly reports as successful and whose output StartsAsPng accepts. The
 * temporary file is removed whether or not a converter succeeds, and failures reach the caller as
 * CommandFailure.
 */
#include "tools/qvl/svg_to_png.h"

#include "tools/qvl/command_line.h"
#include "tools/qvl/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A program of that name on the PATH.
bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs Arguments quietly; true when it exits with status 0.
bool RunQuietly(const std::vector<std::string>& arguments)
{
    // The pointers lead into Arguments, which therefore must not change until the child is
    // started; the null after them marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A child ended by a signal counts as a failure, and so does status 127, with which some
    // systems report a program that could not be started.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StartsAsPng(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in.gcount() == 8 && std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0;
}

} // namespace

void WritePng(const std::string& svg, const std::string& path)
{
    char temporary[] = "/tmp/qvl-screen-XXXXXX.svg";
    // The 4 is the length of .svg, the part after the six X letters that has to stay in the name.
    const int descriptor = mkstemps(temporary, 4);
    if (descriptor < 0) throw CommandFailure{std::string("cannot make a temporary file: ") + std::strerror(errno)};
    const bool written = WriteAll(descriptor, svg);
    // Kept at once, because close may change errno; the message gives the reason of the write if
    // that failed, else of the close.
    const int error = errno;
    if (close(descriptor) != 0 || !written) {
        const int reason = written ? errno : error;
        std::remove(temporary);
        throw CommandFailure{"cannot write " + std::string(temporary) + ": " + std::strerror(reason)};
    }

    const std::vector<std::vector<std::string>> converters = {
        {"rsvg-convert", "--format=png", "--output", path, temporary},
        {"magick", temporary, path},
        {"convert", temporary, path},
    };
    bool anyFound = false, made = false;
    for (const auto& converter : converters) {
        if (!OnPath(converter[0])) continue;
        anyFound = true;
        if (RunQuietly(converter) && StartsAsPng(path)) {
            made = true;
            break;
        }
    }
    std::remove(temporary);
    if (made) return;
    std::remove(path.c_str()); // whatever a failed converter left there
    if (!anyFound)
        throw CommandFailure{"cannot make a PNG without rsvg-convert (librsvg2-bin) or ImageMagick; .svg and .txt "
                             "need neither"};
    throw CommandFailure{"the SVG converters found could not make " + path +
                         " (rsvg-convert from librsvg2-bin or ImageMagick will)"};
}
