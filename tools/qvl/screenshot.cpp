/*
 * Carries out the screenshot command: key names become a list of keys, the reader runs with them
 * on the batch host, and its screen is written as text, SVG or PNG. ScreenshotCommand settles the
 * keys, output and format before CaptureReaderScreen starts the run, so a wrong option is reported
 * without running the reader. Failures found here leave as UsageError or CommandFailure, not as a
 * return value.
 */
#include "tools/qvl/screenshot.h"

#include "app/reader.h"
#include "platform/batch/batch_host.h"
#include "tools/qvl/screen_picture.h"
#include "tools/qvl/svg_to_png.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <strings.h>

namespace {

enum class Format { Text, Svg, Png };

Format FormatNamed(std::string_view name)
{
    if (strcasecmp(std::string(name).c_str(), "txt") == 0 || strcasecmp(std::string(name).c_str(), "text") == 0)
        return Format::Text;
    if (strcasecmp(std::string(name).c_str(), "svg") == 0) return Format::Svg;
    if (strcasecmp(std::string(name).c_str(), "png") == 0) return Format::Png;
    throw UsageError{"no picture format \"" + std::string(name) + "\": give txt, svg or png"};
}

Format FormatOf(const ParsedArguments& arguments, const std::optional<std::string>& output)
{
    if (const auto format = arguments.Value("--format")) return FormatNamed(*format);
    if (!output || *output == "-") return Format::Text;
    const std::size_t dot = output->rfind('.');
    const std::size_t slash = output->rfind('/');
    // A dot before the last slash belongs to a directory: in out.d/screen the dot is at 3 and the
    // slash at 5, so there is no extension to go by.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        throw UsageError{"cannot tell the format of " + *output + ": name it .txt, .svg or .png, or give --format"};
    return FormatNamed(output->substr(dot + 1));
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << bytes;
    // Flushing here brings out a write error, such as a full disk, while it can still be reported;
    // the stream's destructor would drop it.
    if (!out || !out.flush()) throw CommandFailure{"cannot write " + path + ": " + std::strerror(errno)};
}

} // namespace

static_assert(std::tuple_size_v<ScreenCells> == TextPageBytes, "the cells are the visible page");

ScreenCells CaptureReaderScreen(const std::vector<BatchKey>& keys)
{
    const BatchRun run = RunWithKeys(keys, [] { RunReader(); });
    switch (run.End) {
    case BatchEnd::Waiting: {
        ScreenCells cells{};
        std::memcpy(cells.data(), run.Screen.data(), cells.size());
        return cells;
    }
    case BatchEnd::Exited: {
        std::string why = "the reader ended with exit status " + std::to_string(run.ExitCode) + " on those keys";
        std::string message = run.Output;
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        if (!message.empty()) why += ", with \"" + message + "\"";
        throw CommandFailure{why + "; there is no screen left to draw"};
    }
    // The one case that leaves the switch and reaches the throw below it; the others return or
    // throw themselves.
    case BatchEnd::Returned: break;
    case BatchEnd::Failed: throw CommandFailure{"cannot run the reader: " + run.Output};
    }
    throw CommandFailure{"the reader returned unexpectedly"};
}

int ScreenshotCommand(const ParsedArguments& arguments, std::ostream& out)
{
    std::vector<BatchKey> keys;
    // --keys may occur more than once; the keys of each are appended in the order of Options.
    for (const auto& [name, value] : arguments.Options)
        if (name == "--keys")
            for (const BatchKey& key : ParseKeyNames(value))
                keys.push_back(key);
    const std::optional<std::string> output = arguments.Value("--output");
    const Format format = FormatOf(arguments, output);
    if (format == Format::Png && (!output || *output == "-")) throw UsageError{"a PNG needs a file: give -o FILE.png"};

    const ScreenCells cells = CaptureReaderScreen(keys);
    const std::string picture = format == Format::Text ? ScreenText(cells) : ScreenSvg(cells);
    // The PNG is made from the SVG. Output is set here, because the check above refused a PNG
    // without a file name.
    if (format == Format::Png)
        WritePng(picture, *output);
    else if (!output || *output == "-")
        out << picture;
    else
        WriteFile(*output, picture);
    return 0;
}
