/*
 * Reads from the environment the DPI a test run was started at.
 */
#include "tests/support/test_dpi.h"

#include <cstdlib>
#include <string>

namespace tandrel::testsupport {

std::optional<int> RequestedTestDpi() {
  const char* text = std::getenv("TANDREL_TEST_DPI");
  if (text == nullptr || *text == '\0') return std::nullopt;
  try {
    // std::stoi takes the leading digits, so "144x" gives 144. Text that starts with no number, or
    // is out of int range, throws and gives nullopt.
    return std::stoi(text);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tandrel::testsupport
