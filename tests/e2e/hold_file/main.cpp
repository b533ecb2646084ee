// Holds a file open without sharing, as a spreadsheet or an editor holds the
// file it shows: writes "<file>.held" once it holds it, and lets go when
// "<file>.release" appears or after the given milliseconds.
//   hold_file <file> <milliseconds>
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/kernel_handle.h"

int main() {
  const std::vector<std::wstring> args = tandrel::CommandLineArguments();
  if (args.size() != 3) return 2;
  tandrel::KernelHandle held(
      CreateFileW(args[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held) return 1;
  const std::wstring marker = args[1] + L".held";
  const std::wstring release = args[1] + L".release";
  DeleteFileW(release.c_str());
  tandrel::KernelHandle mark(
      CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  mark.reset();
  const ULONGLONG until = GetTickCount64() + std::wcstoul(args[2].c_str(), nullptr, 10);
  while (GetTickCount64() < until && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  held.reset();
  DeleteFileW(marker.c_str());
  DeleteFileW(release.c_str());
  return 0;
}
