/*
 * Wraps IDispatch late binding: DispatchId resolves a name to a DISPID, and DispatchInvoke copies
 * the Variant arguments into DISPPARAMS, marks property writes with the named DISPID_PROPERTYPUT,
 * calls Invoke and frees any exception texts. The name overload chains the two, so an unknown name
 * surfaces as DISP_E_MEMBERNOTFOUND.
 */
#include "web/dispatch.h"

#include <iterator>

namespace tandrel {

DISPID DispatchId(IDispatch* object, const wchar_t* name) noexcept {
  if (!object || !name) return DISPID_UNKNOWN;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  // One name and no argument names are asked for; any failure becomes DISPID_UNKNOWN, which
  // DispatchInvoke turns into DISP_E_MEMBERNOTFOUND.
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return DISPID_UNKNOWN;
  return id;
}

HRESULT DispatchInvoke(IDispatch* object, DISPID id, WORD kind, std::initializer_list<const Variant*> args,
                       Variant* result) noexcept {
  if (!object) return E_POINTER;
  if (id == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
  constexpr std::size_t kMaxArgs = 8;
  // Arguments go into a fixed stack array of eight, so more are refused before anything is copied.
  if (args.size() > kMaxArgs) return E_INVALIDARG;
  // Invoke takes the arguments last to first; it only reads them, so shallow
  // copies of the caller's variants are enough.
  VARIANTARG reversed[kMaxArgs];
  std::size_t count = 0;
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) {
    if (!*it) return E_POINTER;
    reversed[count++] = *(*it)->get();
  }
  // A property write must pass its value as the named argument DISPID_PROPERTYPUT, and it gets no
  // result slot.
  const bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{};
  params.rgvarg = count ? reversed : nullptr;
  params.cArgs = static_cast<UINT>(count);
  if (put) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  Variant ignored;
  // Calls and reads always get a result slot: the caller's, or a local Variant that discards the
  // value when result is null.
  VARIANT* out = put ? nullptr : result ? result->put() : ignored.get();
  EXCEPINFO info{};
  UINT argError = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, out, &info, &argError);
  // A failing member may hand back its error texts; they are not reported.
  const Bstr errorTexts[] = {Bstr::Adopt(info.bstrSource), Bstr::Adopt(info.bstrDescription),
                             Bstr::Adopt(info.bstrHelpFile)};
  // Adopting the three BSTRs above makes their destructors free them at return; on failure the
  // caller's result is cleared.
  if (FAILED(hr) && result) result->reset();
  return hr;
}

HRESULT DispatchInvoke(IDispatch* object, const wchar_t* name, WORD kind, std::initializer_list<const Variant*> args,
                       Variant* result) noexcept {
  return DispatchInvoke(object, DispatchId(object, name), kind, args, result);
}

}  // namespace tandrel
