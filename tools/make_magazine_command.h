// make_magazine's command line, apart from main so that tests can run it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs make_magazine with Arguments (without the program's name), writing
// help to Out and errors to Err. Gives the exit status: 0 written, 1 the
// files could not be written, 2 a usage error or a folder that already holds
// an issue file (unless --force).
int RunMakeMagazine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
