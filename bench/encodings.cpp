// Cost of the per-response text work, each against a baseline measured in the
// same run:
//   UnescapeText, SplitGbkChars on a 64 KB response body / a plain byte copy
//   of the same buffer;
//   and, for information only, one RegexObject search beside the same search
//   on an object created by ProgID each time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/text_conversion.h"
#include "web/dispatch.h"
#include "web/encodings.h"
#include "web/regex_object.h"

namespace {

using tandrel::ComInit;
using tandrel::ComPtr;
using tandrel::Variant;

volatile std::size_t g_sink = 0;

inline void Barrier() {
#if defined(__GNUC__)
  asm volatile("" ::: "memory");
#endif
}

// Seconds per call of `fn`: the best of several rounds of ~20 ms each.
template <class Fn>
double SecondsPerCall(Fn&& fn) {
  using Clock = std::chrono::steady_clock;
  long iterations = 1;
  for (;;) {  // calibrate
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) fn();
    if (Clock::now() - start > std::chrono::milliseconds(20)) break;
    iterations *= 2;
  }
  double best = 1e30;
  for (int round = 0; round < 7; ++round) {
    const auto start = Clock::now();
    for (long i = 0; i < iterations; ++i) fn();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    best = std::min(best, elapsed.count() / static_cast<double>(iterations));
  }
  return best;
}

// A search result page as the service sends it: HTML in a JSON string, with
// escaped quotes and slashes, \u escapes, GBK titles, <b> marks and CR LF.
std::string ResponseBody(std::size_t size) {
  const std::wstring entry =
      L"<li class=\\\"item\\\"><a href=\\\"\\/question\\/123456789.html\\\">"
      L"<div class=\\\"search-line2 g-lineclamp\\\">\u5982\u4F55<b>\u5B66\u4E60</b>\u4E2D\u6587"
      L"\\u7F16\\u7A0B\u7684\u95EE\u9898 it's 100%25 ok<\\/div><\\/a>"
      L"<span class=\\\"time\\\">2024-01-02<\\/span><\\/li>\r\n";
  const std::string gbk = tandrel::WideToGbk(entry);
  std::string body;
  while (body.size() < size) body += gbk;
  // Cut at a character boundary so the body stays valid GBK.
  std::size_t cut = 0;
  for (std::size_t i = 0; i < size;) {
    const std::size_t len = static_cast<unsigned char>(body[i]) < 0x80 ? 1 : 2;
    if (i + len > size) break;
    i += len;
    cut = i;
  }
  body.resize(cut);
  return body;
}

// A search done the slow way: a new object by ProgID for every search.
int SearchByProgId(const std::wstring& pattern, const Variant& subject) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"VBScript.RegExp", &clsid))) return -1;
  ComPtr<IDispatch> regex;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, regex.put_void()))) return -1;
  (void)tandrel::DispatchPut(regex.get(), L"IgnoreCase", Variant::FromBool(true));
  (void)tandrel::DispatchPut(regex.get(), L"Multiline", Variant::FromBool(true));
  (void)tandrel::DispatchPut(regex.get(), L"Global", Variant::FromBool(true));
  (void)tandrel::DispatchPut(regex.get(), L"Pattern", Variant::FromText(pattern));
  Variant matches;
  if (FAILED(tandrel::DispatchGet(regex.get(), L"Execute", matches, {&subject}))) return -1;
  Variant count;
  long value = -1;
  if (FAILED(tandrel::DispatchGet(matches.ToDispatch().get(), L"Count", count)) || !count.ToInt(value)) return -1;
  return static_cast<int>(value);
}

}  // namespace

int main() {
  const ComInit com;
  const std::string body = ResponseBody(64 * 1024);
  std::vector<char> copy(body.size());

  const double copySeconds = SecondsPerCall([&] {
    std::memcpy(copy.data(), body.data(), body.size());
    Barrier();
    g_sink = g_sink + static_cast<unsigned char>(copy[body.size() / 2]);
  });
  const double unescapeSeconds = SecondsPerCall([&] { g_sink = g_sink + tandrel::UnescapeText(body).size(); });
  std::vector<std::string> chars;
  const double splitSeconds = SecondsPerCall([&] { g_sink = g_sink + tandrel::SplitGbkChars(body, chars); });

  // The character tester: one keyword character against one title.
  const std::string title = tandrel::WideToGbk(L"\u5982\u4F55\u5B66\u4E60\u4E2D\u6587\u7F16\u7A0B\u7684\u95EE\u9898");
  const std::string character = tandrel::WideToGbk(L"\u6587");
  tandrel::RegexObject tester;
  const double searchSeconds = SecondsPerCall([&] {
    tester.Search(character, title);
    g_sink = g_sink + static_cast<std::size_t>(tester.MatchCount());
  });
  const std::wstring widePattern = tandrel::GbkToWide(character);
  const Variant wideTitle = Variant::FromText(tandrel::GbkToWide(title));
  const double progIdSeconds = SecondsPerCall([&] {
    g_sink = g_sink + static_cast<std::size_t>(SearchByProgId(widePattern, wideTitle));
  });

  std::printf("# body %zu bytes; byte copy %.2f us, UnescapeText %.1f us, SplitGbkChars %.1f us\n", body.size(),
              copySeconds * 1e6, unescapeSeconds * 1e6, splitSeconds * 1e6);
  std::printf("# character search %.2f us, by ProgID %.2f us\n", searchSeconds * 1e6, progIdSeconds * 1e6);
  std::printf("UnescapeText ratio %.1f\n", unescapeSeconds / copySeconds);
  std::printf("SplitGbkChars ratio %.1f\n", splitSeconds / copySeconds);
  return 0;
}
