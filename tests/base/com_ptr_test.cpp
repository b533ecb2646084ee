/*
 * Checks ComPtr's reference counting, then that Variant copies keep their own text and convert it,
 * then that Bstr keeps embedded zeros and copies deeply. The ComPtr test uses a stack object whose
 * Release only decrements. Nothing is freed at zero, so the test can read the exact count after
 * each change of owner.
 */
#include "base/com_ptr.h"

#include <gtest/gtest.h>

#include <utility>

namespace tandrel {
namespace {

// An object that counts its references; it is never freed by Release.
class Counted : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // Starts at 1, the reference a creator hands over. The final expectation of 0 only holds because
  // of this starting value.
  ULONG refs = 1;
};

TEST(ComPtrTest, HoldsExactlyOneReferencePerOwner) {
  Counted object;
  {
    ComPtr<IUnknown> adopted(&object);  // takes the creator's reference
    EXPECT_EQ(object.refs, 1u);
    ComPtr<IUnknown> copy = adopted;
    EXPECT_EQ(object.refs, 2u);
    ComPtr<IUnknown> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(object.refs, 2u);
    ComPtr<IUnknown> shared = ComPtr<IUnknown>::Share(&object);
    EXPECT_EQ(object.refs, 3u);
    (void)shared.put();  // an out-parameter slot drops what it held
    EXPECT_EQ(object.refs, 2u);
    // release hands the reference to the caller without calling Release, so the count stays 2. At
    // scope end, given->Release takes it to 1 and adopted's destructor takes it to 0. The other
    // owners are already empty.
    IUnknown* given = moved.release();
    EXPECT_EQ(object.refs, 2u);
    given->Release();
  }
  EXPECT_EQ(object.refs, 0u);
  EXPECT_FALSE(ComPtr<IUnknown>::Share(nullptr));
}

TEST(VariantTest, CopiesOwnTheirTextAndConvert) {
  Variant text = Variant::FromText(L"42");
  Variant copy = text;
  ASSERT_EQ(copy.Type(), VT_BSTR);
  // Distinct bstrVal pointers show the copy allocated its own string, so reassigning text below
  // leaves the copy's "42" intact.
  EXPECT_NE(copy.get()->bstrVal, text.get()->bstrVal);
  text = Variant::FromInt(7);
  EXPECT_EQ(copy.TextView(), L"42");
  long value = 0;
  ASSERT_TRUE(copy.ToInt(value));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(text.ToText().View(), L"7");
  EXPECT_EQ(text.TextView(), L"");  // only a BSTR has a view
  EXPECT_FALSE(Variant::FromText(L"x").ToInt(value));
  EXPECT_EQ(Variant().ToText().View(), L"");
}

TEST(BstrTest, KeepsEmbeddedZerosAndCopiesDeeply) {
  const Bstr text(std::wstring_view(L"a\0b", 3));
  const Bstr copy = text;
  EXPECT_EQ(copy.Length(), 3u);
  EXPECT_EQ(copy.View(), std::wstring_view(L"a\0b", 3));
  EXPECT_NE(copy.get(), text.get());
  EXPECT_EQ(Bstr().View(), L"");
}

}  // namespace
}  // namespace tandrel
