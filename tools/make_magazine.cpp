// make_magazine [--force] DIR: writes the sample magazine's fourteen issue
// files into DIR, creating it.
#include <iostream>
#include <string>
#include <vector>

#include "tools/make_magazine_command.h"

int main(int argc, char** argv)
{
    return RunMakeMagazine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
