// qvl's command line: options and operands, the issue and entry arguments,
// and the two ways a command fails.
#pragma once

#include "app/issues/issue_contents.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Something the user typed that does not make sense: exit status 2.
struct UsageError {
    std::string Message;
};
// A command that cannot do its work (a missing folder or file, an unreadable
// file): the message and the exit status.
struct CommandFailure {
    std::string Message;
    int Status = 2;
};

struct KnownOption {
    std::string_view Short; // "-o", or empty
    std::string_view Long;  // "--output", or empty
    bool TakesValue;
};

struct ParsedArguments {
    std::vector<std::string> Operands;
    // Each option under its long name (its short one if it has none), in order.
    std::vector<std::pair<std::string, std::string>> Options;

    bool Has(std::string_view name) const;
    // The last value given for Name.
    std::optional<std::string> Value(std::string_view name) const;
};

// Splits Arguments by the known options: "--name=value", "--name value", "-oVALUE",
// "-o VALUE"; "--" ends the options. Throws UsageError for an unknown option
// or a missing value.
ParsedArguments ParseArguments(std::span<const std::string> arguments, std::span<const KnownOption> known);

// An issue given as 1 to 14, a letter A to N (as on the selection menu) or
// its file name in any case. Throws UsageError.
const IssueContents& IssueFromArgument(std::string_view argument);
// An entry number of Issue, 1 to its entry count. Throws UsageError.
int EntryFromArgument(const IssueContents& issue, std::string_view argument);
