#include "web/com_ptr.h"

#include <gtest/gtest.h>

#include <utility>

namespace tandrel {
namespace {

// Counts its references; never frees itself, so the test can read the count.
class CountedObject : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 0;
};

TEST(ComPtrTest, EveryOwnerReleasesExactlyItsReference) {
  CountedObject object;
  {
    object.refs = 1;  // as an out parameter hands it over
    auto adopted = ComPtr<IUnknown>::Adopt(&object);
    EXPECT_EQ(object.refs, 1u);
    auto shared = ComPtr<IUnknown>::Share(&object);
    EXPECT_EQ(object.refs, 2u);
    ComPtr<IUnknown> copy(adopted);
    EXPECT_EQ(object.refs, 3u);
    ComPtr<IUnknown> moved(std::move(copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(object.refs, 3u);
    moved = moved;  // self-assignment keeps the reference
    EXPECT_EQ(object.refs, 3u);
    shared = adopted;
    EXPECT_EQ(object.refs, 3u);
    EXPECT_FALSE(adopted.As<IDispatch>());  // a refused interface costs nothing
    EXPECT_EQ(object.refs, 3u);
    EXPECT_TRUE(adopted.As<IUnknown>());
    EXPECT_EQ(object.refs, 3u);
    (void)moved.Put();  // an out slot releases what was there
    EXPECT_EQ(object.refs, 2u);
  }
  EXPECT_EQ(object.refs, 0u);
}

TEST(VariantTest, CopiesOwnTheirTextAndConvert) {
  Variant text = Variant::FromText(L"42");
  Variant copy = text;
  ASSERT_EQ(copy.Type(), VT_BSTR);
  EXPECT_NE(copy.Get()->bstrVal, text.Get()->bstrVal);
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
  EXPECT_NE(copy.Get(), text.Get());
  EXPECT_EQ(Bstr().View(), L"");
}

}  // namespace
}  // namespace tandrel
