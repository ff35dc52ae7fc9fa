// The frame loop allocates nothing: a run of 110 frames makes exactly as many heap allocations
// as a run of 10 frames of the same cartridge.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string_view>
#include <vector>

#include "headless/headless_support.h"
#include "headless/runner.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace tarvo::headless::test {
namespace {

long AllocationsOfRun(const std::string& frames, const std::string& wav) {
  const std::string cartridge = DemoPath().string();
  const std::vector<std::string_view> args = {
      "--frames", frames, "--clock", "2026-12-22T01:02:03", "--press", "5-200:XRIGHT",
      "--wav",    wav,    cartridge};
  std::ostringstream out, err;
  const long before = allocations.load();
  const int status = RunCommandLine(args, out, err);
  const long count = allocations.load() - before;
  EXPECT_EQ(status, 0) << err.str();
  return count;
}

TEST(HeadlessLoop, FramesAllocateNothing) {
  ASSERT_TRUE(std::filesystem::exists(DemoPath()));
  const std::string wav = (FreshFolder() / "run.wav").string();
  AllocationsOfRun("1", wav);  // first-use allocations of the libraries
  EXPECT_EQ(AllocationsOfRun("110", wav), AllocationsOfRun("10", wav));
}

}  // namespace
}  // namespace tarvo::headless::test
