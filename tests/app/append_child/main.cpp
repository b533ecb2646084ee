// Appends numbered titles to a file through the harvest's own append, so a
// test can run several of these at once: append_child FILE TAG COUNT.
#include <windows.h>

#include <string>
#include <vector>

#include "app/harvest_run.h"
#include "base/command_line.h"

int main() {
  const std::vector<std::wstring> args = tandrel::CommandLineArguments();
  if (args.size() != 4) return 2;
  const std::wstring& path = args[1];
  const std::wstring& tag = args[2];
  const int lines = _wtoi(args[3].c_str());
  const std::string prefix(tag.begin(), tag.end());
  for (int i = 0; i < lines; ++i) {
    if (!tandrel::AppendTitleLine(path, prefix + "-" + std::to_string(i), tandrel::OutputEncoding::kGbk)) return 1;
  }
  return 0;
}
