#pragma once
// The arguments after the program name, in UTF-8 on every platform: Windows hands main() its arguments in the
// ANSI code page, which cannot hold every Chinese item name or folder.

#include <string>
#include <vector>

namespace varnel::app {

std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace varnel::app
