// The whole map from the system's errors to the DOS error numbers that the
// run-time error stop prints: each errno that has a DOS meaning of its own,
// and every other errno the system knows giving the general failure.
#include "platform/pc/dos_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace {

struct ErrorRow {
    int Errno;
    int Dos;
};

// clang-format off
constexpr ErrorRow ErrorRows[] = {
    {ENOENT,         2}, // file not found
    {ENOTDIR,        3}, // path not found
    {ENAMETOOLONG,   3},
    {ELOOP,          3},
    {EMFILE,         4}, // too many open files
    {ENFILE,         4},
    {EACCES,         5}, // access denied
    {EPERM,          5},
    {EISDIR,         5},
    {EROFS,          5},
    {ETXTBSY,        5},
    {ENXIO,        152}, // drive not ready
    {ENODEV,       152},
    {ENOMEDIUM,    152},
    {ESTALE,       152},
    {EIO,          161}, // device read fault
};
// clang-format on

constexpr int GeneralFailure = 162;

} // namespace

TEST(DosErrorMap, EveryErrnoWithADosMeaningGivesItsNumber)
{
    for (const ErrorRow& row : ErrorRows)
        EXPECT_EQ(DosErrorFor(row.Errno), row.Dos) << std::strerror(row.Errno);
}

TEST(DosErrorMap, EveryOtherErrnoIsTheGeneralFailure)
{
    std::set<int> mapped;
    for (const ErrorRow& row : ErrorRows)
        mapped.insert(row.Errno);
    // 0 and numbers past the last errno too: no error of the system's own.
    for (int error = 0; error <= 200; ++error) {
        if (mapped.count(error) != 0) continue;
        EXPECT_EQ(DosErrorFor(error), GeneralFailure) << error << ": " << std::strerror(error);
    }
    EXPECT_EQ(DosErrorFor(-1), GeneralFailure);
}
