// The screen DPI a test program runs at: tests/support/at_dpi.sh sets the
// Wine prefix's DPI and says which in TANDREL_TEST_DPI.
#pragma once

#include <optional>

namespace tandrel::testsupport {

// The DPI the run was started at, when it was started at one.
[[nodiscard]] std::optional<int> RequestedTestDpi();

}  // namespace tandrel::testsupport
