#include "app/issue_selection.h"

int main() { RunReader(); }
