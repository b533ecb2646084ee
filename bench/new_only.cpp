// Loading an output file of 10^6 titles into a run's set of known titles
// (new_only) against its floor, reading and decoding the same file once;
// measured side by side. Also prints what the loaded set occupies.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/ordered_text_set.h"
#include "app/output_survey.h"
#include "app/text_file.h"
#include "bench/side_by_side.h"

namespace {

volatile std::size_t g_sink = 0;

// Lines shaped like harvested titles: about 20 Chinese characters and a number, GBK, CR LF.
std::wstring WriteTitles(std::size_t count) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"tandrel-bench-new-only.txt";
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  // "手机充电的时候发烫是什么原因怎么办呢" in GBK.
  const std::string stem =
      "\xca\xd6\xbb\xfa\xb3\xe4\xb5\xe7\xb5\xc4\xca\xb1\xba\xf2\xb7\xa2\xcc\xcc\xca\xc7\xca\xb2\xc3\xb4\xd4\xad"
      "\xd2\xf2\xd4\xf5\xc3\xb4\xb0\xec\xc4\xd8";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += stem.substr((i % 7) * 2);
    text += std::to_string(i * 2654435761u % 1000000007u);
    text += "\r\n";
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

// The process's committed private memory, region by region (the process
// counters are not kept under every Windows emulation).
std::size_t PrivateBytes() {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (auto* at = static_cast<char*>(nullptr); VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
  }
  return total;
}

}  // namespace

int main() {
  constexpr std::size_t kTitles = 1000000;
  const std::wstring path = WriteTitles(kTitles);

  auto load = [&] {
    tandrel::OrderedTextSet known;
    static_cast<void>(tandrel::LoadKnownTitles(path, tandrel::OutputEncoding::kGbk, known));
    g_sink = g_sink + known.Count();
  };
  auto read = [&] {
    const tandrel::FileBytes file = tandrel::ReadFileBytes(path, 1ull << 32);
    const auto text = tandrel::DecodeText(file.bytes, tandrel::TextEncoding::kGbk, false);
    g_sink = g_sink + (text ? text->size() : 0);
  };
  const auto [loadSeconds, readSeconds] = tandrel::bench::SecondsPerCall(load, read, 5);

  std::uint64_t fileBytes = 0;
  {
    const tandrel::FileBytes file = tandrel::ReadFileBytes(path, 1ull << 32);
    fileBytes = file.bytes.size();
  }
  const std::size_t before = PrivateBytes();
  std::size_t count = 0;
  std::size_t held = 0;
  {
    tandrel::OrderedTextSet known;
    static_cast<void>(tandrel::LoadKnownTitles(path, tandrel::OutputEncoding::kGbk, known));
    count = known.Count();
    held = PrivateBytes() - before;
  }
  DeleteFileW(path.c_str());
  if (count != kTitles) {
    std::fprintf(stderr, "loaded %zu titles, not %zu\n", count, kTitles);
    return 1;
  }
  std::printf("# load %.1f ms, read and decode %.1f ms; file %.1f MB, known titles hold %.1f MB (%.0f bytes a title)\n",
              loadSeconds * 1e3, readSeconds * 1e3, static_cast<double>(fileBytes) / 1048576.0,
              static_cast<double>(held) / 1048576.0, static_cast<double>(held) / static_cast<double>(kTitles));
  std::printf("new_only_load_1e6_vs_read ratio %.3f\n", loadSeconds / readSeconds);
  return 0;
}
