// The kernel handle owner: closes exactly what it owns, and holds a failed
// CreateFile as no handle.
#include "base/kernel_handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace tandrel {
namespace {

// GetHandleInformation fails on a closed handle, which lets the tests observe whether a close
// happened without owning the handle.
[[nodiscard]] bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return ::GetHandleInformation(h, &flags) != FALSE;
}

TEST(KernelHandleTest, ClosesOnceAcrossMoves) {
  KernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  const HANDLE raw = event.get();
  {
    KernelHandle moved(std::move(event));
    EXPECT_FALSE(event);
    EXPECT_EQ(moved.get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  // Only the moved-to owner closed raw. event, emptied by the move, closed nothing, and a second
  // close would have hit an invalid handle.
  EXPECT_FALSE(IsOpen(raw));
}

TEST(KernelHandleTest, FailedCreateFileIsEmptyWhateverItReturned) {
  KernelHandle file(::CreateFileW(L"Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  // CreateFileW reports failure with INVALID_HANDLE_VALUE rather than null, yet the owner holds it
  // as null and reports false.
  EXPECT_FALSE(file);
  EXPECT_EQ(file.get(), nullptr);
}

TEST(KernelHandleTest, AssignmentClosesTheHandleItReplaces) {
  KernelHandle first(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  KernelHandle second(::CreateWaitableTimerW(nullptr, TRUE, nullptr));
  const HANDLE replaced = first.get();
  const HANDLE kept = second.get();
  // Move assignment closes the event first held. The timer stays open until the reset below closes
  // it.
  first = std::move(second);
  EXPECT_FALSE(IsOpen(replaced));
  EXPECT_TRUE(IsOpen(kept));
  first.reset();
  EXPECT_FALSE(first);
  EXPECT_FALSE(IsOpen(kept));
}

}  // namespace
}  // namespace tandrel
