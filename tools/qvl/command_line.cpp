/*
 * Turns a command's words into named options and operands, and resolves operands to an issue or to
 * an entry number within it. ParseArguments checks each option against the caller's table and
 * files it under one stored name, so Has and Value must be asked for the long name wherever an
 * option has one. An entry number is checked against an issue already found, because its upper
 * bound is that issue's entry count. Input that fits nothing leaves by a thrown UsageError, so
 * callers get no half-valid result.
 */
#include "tools/qvl/command_line.h"

#include "app/issues/all_issues.h"

#include <charconv>
#include <strings.h>

namespace {

// ParseArguments passes names of at least two characters, so an empty Short or Long in the table
// cannot match by accident.
const KnownOption* FindOption(std::span<const KnownOption> known, std::string_view name)
{
    for (const KnownOption& option : known)
        if (name == option.Short || name == option.Long) return &option;
    return nullptr;
}

std::string StoredName(const KnownOption& option)
{
    return std::string(option.Long.empty() ? option.Short : option.Long);
}

std::optional<int> WholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits with at most a leading minus: "12" gives 12, while "12x",
    // "+12", " 12", an empty text and a number too large for int give nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

bool SameNameAnyCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

bool ParsedArguments::Has(std::string_view name) const
{
    for (const auto& option : Options)
        if (option.first == name) return true;
    return false;
}

std::optional<std::string> ParsedArguments::Value(std::string_view name) const
{
    std::optional<std::string> value;
    // No early return here: a later option overwrites an earlier one. An option without a value
    // yields an empty string, which differs from the nullopt of an option not given.
    for (const auto& option : Options)
        if (option.first == name) value = option.second;
    return value;
}

ParsedArguments ParseArguments(std::span<const std::string> arguments, std::span<const KnownOption> known)
{
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is an operand because of the length test. A negative number such as "-5" is
        // taken for an option unless "--" came before it.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.Operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        if (argument.starts_with("--")) {
            // The first '=' splits, so "--output=a=b" gives the name "--output" and the value
            // "a=b".
            if (const auto equals = argument.find('='); equals != std::string::npos) {
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
            }
        } else if (argument.size() > 2) {
            // "-ofile" becomes "-o" with the value "file". Short options cannot be bundled: the
            // rest of the word counts as a value, which an option without one rejects.
            name = argument.substr(0, 2);
            inlineValue = argument.substr(2);
        }
        const KnownOption* option = FindOption(known, name);
        if (option == nullptr) throw UsageError{"unknown option \"" + argument + "\""};
        if (!option->TakesValue) {
            if (inlineValue) throw UsageError{"the option " + name + " takes no value"};
            parsed.Options.emplace_back(StoredName(*option), "");
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) throw UsageError{"the option " + name + " needs a value"};
            // The next word is taken whatever it looks like, even "--" or another option's name;
            // advancing i keeps it from being parsed again.
            inlineValue = arguments[++i];
        }
        parsed.Options.emplace_back(StoredName(*option), *inlineValue);
    }
    return parsed;
}

const IssueContents& IssueFromArgument(std::string_view argument)
{
    if (const auto number = WholeNumber(argument); number && *number >= 1 && *number <= IssueCount)
        return ContentsOfIssue(*number);
    if (argument.size() == 1) {
        // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'c' (0x63) becomes
        // 'C' (0x43), which gives issue 3. A digit lands below 'A' and falls through.
        const char letter = static_cast<char>(argument[0] & ~0x20);
        if (letter >= 'A' && letter < 'A' + IssueCount) return ContentsOfIssue(letter - 'A' + 1);
    }
    for (int issue = 1; issue <= IssueCount; ++issue)
        if (SameNameAnyCase(argument, ContentsOfIssue(issue).FileName)) return ContentsOfIssue(issue);
    throw UsageError{"no issue \"" + std::string(argument) +
                     "\": give 1 to 14, a letter A to N or an issue file name such as QVL-02.TXT"};
}

int EntryFromArgument(const IssueContents& issue, std::string_view argument)
{
    const int count = static_cast<int>(issue.Entries.size());
    const auto number = WholeNumber(argument);
    if (number && *number >= 1 && *number <= count) return *number;
    throw UsageError{"issue " + std::to_string(issue.Number) + " has no entry \"" + std::string(argument) +
                     "\": its entries are 1 to " + std::to_string(count)};
}
