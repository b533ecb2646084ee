// The program's own command line, split the way the C runtime splits it.
#pragma once

#include <string>
#include <vector>

namespace tandrel {

// Every argument, the program name first; empty when the line cannot be split.
// Wide, so paths of any name pass through.
[[nodiscard]] std::vector<std::wstring> CommandLineArguments();

}  // namespace tandrel
