#include "web/regex_object.h"

#include <memory>
#include <utility>

#include "base/com_ptr.h"
#include "base/text_conversion.h"
#include "web/dispatch.h"
#include "web/encodings.h"

namespace tandrel {
namespace {

// Members used, each on the one class that has it.
enum Member : int {
  kIgnoreCase, kMultiline, kGlobal, kPattern, kExecute, kReplace,  // RegExp
  kMatchesCount, kMatchesItem,                                     // MatchCollection
  kMatchValue, kMatchFirstIndex, kMatchSubMatches,                 // Match
  kSubMatchesCount, kSubMatchesItem,                               // SubMatches
  kMemberCount
};
constexpr const wchar_t* kMemberNames[kMemberCount] = {
    L"IgnoreCase", L"Multiline", L"Global", L"Pattern", L"Execute", L"Replace",
    L"Count", L"Item", L"Value", L"FirstIndex", L"SubMatches", L"Count", L"Item"};

// Creating the object by ProgID costs far more than a search, and the harvest
// searches once per keyword character of every title. So each thread keeps the
// class factory while at least one instance lives there; every Search still
// gets a fresh object from it. Member names are looked up once as well: the
// DISPIDs come from the classes' type library, the same for every object.
struct ThreadFactory {
  ComPtr<IClassFactory> factory;
  int users = 0;
  DISPID ids[kMemberCount] = {};
  bool known[kMemberCount] = {};
};
// Only a plain pointer is thread_local: a thread_local with a destructor
// crashes this toolchain's thread exit, and would release after CoUninitialize.
thread_local ThreadFactory* t_factory = nullptr;

ThreadFactory& ThisThread() {
  if (!t_factory) t_factory = std::make_unique<ThreadFactory>().release();
  return *t_factory;
}

void JoinThreadFactory() { ++ThisThread().users; }

// Must run while the instance's COM initialisation is still in force: the
// last instance out releases the factory.
void LeaveThreadFactory() {
  if (--ThisThread().users > 0) return;
  t_factory->factory.reset();
  const std::unique_ptr<ThreadFactory> gone(std::exchange(t_factory, nullptr));
}

[[nodiscard]] DISPID IdOf(IDispatch* object, Member member) {
  ThreadFactory& state = ThisThread();
  if (!state.known[member]) {
    const DISPID id = DispatchId(object, kMemberNames[member]);
    if (id == DISPID_UNKNOWN) return id;
    state.ids[member] = id;
    state.known[member] = true;
  }
  return state.ids[member];
}

HRESULT GetMember(IDispatch* object, Member member, Variant& result, std::initializer_list<const Variant*> args = {}) {
  if (!object) return E_POINTER;
  return DispatchInvoke(object, IdOf(object, member), DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result);
}

HRESULT PutMember(IDispatch* object, Member member, const Variant& value) {
  if (!object) return E_POINTER;
  return DispatchInvoke(object, IdOf(object, member), DISPATCH_PROPERTYPUT, {&value}, nullptr);
}

[[nodiscard]] ComPtr<IDispatch> CreateRegExp() {
  ComPtr<IClassFactory>& factory = ThisThread().factory;
  if (!factory) {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"VBScript.RegExp", &clsid))) return {};
    if (FAILED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                factory.put_void()))) {
      return {};
    }
  }
  ComPtr<IDispatch> object;
  if (FAILED(factory->CreateInstance(nullptr, IID_IDispatch, object.put_void()))) return {};
  return object;
}

[[nodiscard]] std::string TextOf(const Variant& value) { return WideToGbk(value.ToText().View()); }

[[nodiscard]] ComPtr<IDispatch> ItemOf(IDispatch* collection, int index) {
  if (!collection || index < 0) return {};
  Variant item;
  const Variant at = Variant::FromInt(index);
  if (FAILED(GetMember(collection, kMatchesItem, item, {&at}))) return {};
  return item.ToDispatch();
}

[[nodiscard]] int CountOf(IDispatch* collection, Member member) {
  Variant count;
  long value = 0;
  if (!collection || FAILED(GetMember(collection, member, count)) || !count.ToInt(value) || value < 0) return 0;
  return static_cast<int>(value);
}

// FirstIndex counts UTF-16 units. The GBK form of the subject before that
// index gives the match's byte offset exactly; the text is then looked for
// from there at character boundaries, so neither an earlier occurrence nor a
// trail byte can be taken for it.
[[nodiscard]] int BytePosition(IDispatch* match, std::wstring_view wide, std::string_view subject, std::string_view text) {
  Variant firstIndex;
  long first = 0;
  if (FAILED(GetMember(match, kMatchFirstIndex, firstIndex)) || !firstIndex.ToInt(first) || first < 0) return -2;
  if (static_cast<std::size_t>(first) > wide.size()) return -2;
  const std::size_t approx = WideToGbk(wide.substr(0, static_cast<std::size_t>(first))).size();

  std::size_t start = 0;
  while (start < subject.size() && start + GbkCharLength(subject, start) <= approx) {
    start += GbkCharLength(subject, start);
  }
  for (std::size_t at = start; at <= subject.size(); at += at < subject.size() ? GbkCharLength(subject, at) : 1) {
    if (subject.compare(at, text.size(), text) == 0) return static_cast<int>(at);
  }
  return -2;
}

}  // namespace

struct RegexObject::State {
  ComInit com;  // first in, last out: everything below is released before it
  ComPtr<IDispatch> regex;
  ComPtr<IDispatch> matches;
  Variant subject;
  std::string subjectGbk;  // the same subject, for byte positions
};

RegexObject::RegexObject() : state_(std::make_unique<State>()) { JoinThreadFactory(); }

RegexObject::~RegexObject() {
  state_->matches.reset();
  state_->regex.reset();
  state_->subject.reset();
  LeaveThreadFactory();
}

RegexObject::RegexObject(const RegexObject& other) : state_(std::make_unique<State>()) {
  JoinThreadFactory();
  *this = other;
}

RegexObject& RegexObject::operator=(const RegexObject& other) {
  if (this != &other) {
    state_->regex = other.state_->regex;
    state_->matches = other.state_->matches;
    state_->subject = other.state_->subject;
    state_->subjectGbk = other.state_->subjectGbk;
  }
  return *this;
}

bool RegexObject::Search(std::string_view pattern, std::string_view subject, const Flags& flags) {
  State& s = *state_;
  s.matches.reset();
  s.regex.reset();
  s.subjectGbk.assign(subject);
  s.subject = Variant::FromText(GbkToWide(subject));

  s.regex = CreateRegExp();
  if (!s.regex) return false;
  std::wstring widePattern = GbkToWide(pattern);
  if (flags.quoteWord) {
    constexpr std::wstring_view kQuoteWord = L"#\u5F15\u53F7";  // "#引号"
    for (std::size_t at = 0; (at = widePattern.find(kQuoteWord, at)) != std::wstring::npos; ++at) {
      widePattern.replace(at, kQuoteWord.size(), L"\"");
    }
  }
  if (FAILED(PutMember(s.regex.get(), kIgnoreCase, Variant::FromBool(!flags.caseSensitive))) ||
      FAILED(PutMember(s.regex.get(), kMultiline, Variant::FromBool(flags.multiLine))) ||
      FAILED(PutMember(s.regex.get(), kGlobal, Variant::FromBool(flags.global))) ||
      FAILED(PutMember(s.regex.get(), kPattern, Variant::FromText(widePattern)))) {
    return false;
  }
  // A pattern the object rejects fails here, leaving no collection.
  Variant result;
  if (FAILED(GetMember(s.regex.get(), kExecute, result, {&s.subject}))) return false;
  s.matches = result.ToDispatch();
  return static_cast<bool>(s.matches);
}

std::string RegexObject::GetPattern() const {
  Variant pattern;
  if (!state_->regex || FAILED(GetMember(state_->regex.get(), kPattern, pattern))) return {};
  return TextOf(pattern);
}

std::string RegexObject::ReplaceMatches(std::string_view replacement) const {
  Variant result;
  const Variant with = Variant::FromText(GbkToWide(replacement));
  if (!state_->regex || FAILED(GetMember(state_->regex.get(), kReplace, result, {&state_->subject, &with}))) {
    return {};
  }
  return TextOf(result);
}

int RegexObject::MatchCount() const { return CountOf(state_->matches.get(), kMatchesCount); }

std::string RegexObject::MatchText(int match, int* position) const {
  if (position) *position = -2;
  const ComPtr<IDispatch> item = ItemOf(state_->matches.get(), match - 1);
  Variant value;
  if (!item || FAILED(GetMember(item.get(), kMatchValue, value))) return {};
  std::string text = TextOf(value);
  if (position) *position = BytePosition(item.get(), state_->subject.TextView(), state_->subjectGbk, text);
  return text;
}

std::string RegexObject::SubMatchText(int match, int subMatch, int* position) const {
  if (position) *position = -2;
  const ComPtr<IDispatch> item = ItemOf(state_->matches.get(), match - 1);
  if (!item) return {};
  Variant subMatches;
  if (FAILED(GetMember(item.get(), kMatchSubMatches, subMatches))) return {};
  Variant value;
  const Variant at = Variant::FromInt(subMatch - 1);
  const ComPtr<IDispatch> groups = subMatches.ToDispatch();
  if (!groups || subMatch < 1 || FAILED(GetMember(groups.get(), kSubMatchesItem, value, {&at}))) return {};
  std::string text = TextOf(value);  // a group that took no part is empty
  if (position) *position = BytePosition(item.get(), state_->subject.TextView(), state_->subjectGbk, text);
  return text;
}

int RegexObject::SubMatchCount() const {
  const ComPtr<IDispatch> item = ItemOf(state_->matches.get(), 0);
  Variant subMatches;
  if (!item || FAILED(GetMember(item.get(), kMatchSubMatches, subMatches))) return 0;
  return CountOf(subMatches.ToDispatch().get(), kSubMatchesCount);
}

}  // namespace tandrel
