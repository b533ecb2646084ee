/*
 * Splits the process's own command line into wide strings with CommandLineToArgvW; ArgumentList
 * frees the list it returns.
 */
#include "base/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "base/handles.h"

namespace tandrel {

std::vector<std::wstring> CommandLineArguments() {
  std::vector<std::wstring> args;
  int count = 0;
  const ArgumentList list(CommandLineToArgvW(GetCommandLineW(), &count));
  // A failed split returns an empty vector.
  if (!list) return args;
  for (int i = 0; i < count; ++i) args.emplace_back(list.get()[i]);
  return args;
}

}  // namespace tandrel
