// The kernel handle owner: closes exactly what it owns, and knows where it came from.
#include "base/kernel_handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace tandrel {
namespace {

[[nodiscard]] bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return ::GetHandleInformation(h, &flags) != FALSE;
}

TEST(KernelHandleTest, ClosesOnceAcrossMovesAndRecordsItsOrigin) {
  KernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr), HandleOrigin::kCreateEvent);
  ASSERT_TRUE(event);
  const HANDLE raw = event.get();
  EXPECT_EQ(event.origin(), HandleOrigin::kCreateEvent);
  {
    KernelHandle moved(std::move(event));
    EXPECT_FALSE(event);
    EXPECT_EQ(event.origin(), HandleOrigin::kNone);
    EXPECT_EQ(moved.get(), raw);
    EXPECT_EQ(moved.origin(), HandleOrigin::kCreateEvent);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

TEST(KernelHandleTest, FailedCreateFileIsEmptyWhateverItReturned) {
  // CreateFile fails with INVALID_HANDLE_VALUE, other calls with null: both are "no handle".
  KernelHandle file(::CreateFileW(L"Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                    HandleOrigin::kCreateFile);
  EXPECT_FALSE(file);
  EXPECT_EQ(file.get(), nullptr);
  EXPECT_EQ(file.origin(), HandleOrigin::kNone);
}

TEST(KernelHandleTest, AssignmentClosesTheHandleItReplaces) {
  KernelHandle first(::CreateEventW(nullptr, TRUE, FALSE, nullptr), HandleOrigin::kCreateEvent);
  KernelHandle second(::CreateWaitableTimerW(nullptr, TRUE, nullptr), HandleOrigin::kCreateWaitableTimer);
  const HANDLE replaced = first.get();
  first = std::move(second);
  EXPECT_FALSE(IsOpen(replaced));
  EXPECT_EQ(first.origin(), HandleOrigin::kCreateWaitableTimer);
  first.Reset();
  EXPECT_FALSE(first);
}

}  // namespace
}  // namespace tandrel
