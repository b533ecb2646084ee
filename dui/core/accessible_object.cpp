/*
 * Implements the IAccessible objects handed to clients for AccessibleNode trees. Each object holds
 * the node's shared AccessibleLink, never the node, so after AccDisconnect every method sees a
 * null node and answers CO_E_OBJNOTCONNECTED. Resolve maps a child id: 0 is the node, 1..items its
 * virtual items, and higher ids its child nodes, each of which gets an object of its own.
 * AccessibleObjectOf reuses the link's live object or makes a new one. AnswerGetObject maps a
 * WM_GETOBJECT id to a node through FindAccessibleNode and returns that node's object.
 */
#include "dui/core/accessible_object.h"

#include <atomic>
#include <climits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tandrel {

namespace {

// Raised by each AccessibleObject constructor and lowered by its destructor; read by
// LiveAccessibleObjects.
std::atomic<long> g_liveObjects{0};

// A child id as clients pass it (VT_I4, sometimes narrower).
bool ChildIdOf(const VARIANT& v, LONG& id) noexcept {
  // VT_I2 and VT_INT are widened to LONG; any other type, VT_EMPTY included, is rejected, which
  // Resolve turns into E_INVALIDARG.
  switch (v.vt) {
    case VT_I4: id = v.lVal; return true;
    case VT_INT: id = v.intVal; return true;
    case VT_I2: id = v.iVal; return true;
    default: return false;
  }
}

void SetInt(VARIANT* out, LONG value) noexcept {
  out->vt = VT_I4;
  out->lVal = value;
}

HRESULT SetDispatch(VARIANT* out, ComPtr<IAccessible> object) noexcept {
  // A null object means the allocation in AccessibleObjectOf failed; the VARIANT is left as the
  // caller initialised it.
  if (!object) return E_OUTOFMEMORY;
  out->vt = VT_DISPATCH;
  // The single reference moves into the VARIANT, which the client then owns.
  out->pdispVal = object.release();
  return S_OK;
}

// A text answer: S_FALSE with no string when there is no text.
HRESULT TextAnswer(const std::wstring& text, BSTR* out) noexcept {
  // Empty text leaves *out null, as every caller sets it beforehand.
  if (text.empty()) return S_FALSE;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// A count as ids may use: never below zero.
LONG ItemCount(const AccessibleNode& node) {
  const LONG count = node.AccItemCount();
  // A negative count from a node is treated as no items.
  return count > 0 ? count : 0;
}

// Items first, then the child nodes; never more ids than a LONG holds.
LONG TotalChildren(const AccessibleNode& node) {
  // Summed in 64 bits so that items plus children cannot overflow; LONG_MAX items and 3 children
  // clamp to LONG_MAX.
  const long long total = static_cast<long long>(ItemCount(node)) + node.AccChildCount();
  return total > LONG_MAX ? LONG_MAX : static_cast<LONG>(total);
}

// One reference count, deleted at zero, and QueryInterface answering
// IUnknown and what the class accepts.
template <class Interface>
class CountedObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // IUnknown is accepted for every class; the other interfaces come from Accepts. The reference
    // added here belongs to the caller.
    if (iid == __uuidof(IUnknown) || Accepts(iid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decremented value is kept in a local, so only one Release sees zero and the return never
    // reads a deleted object.
    const ULONG left = --refs_;
    // The last reference hands the object to an owner that ends it.
    if (left == 0) {
      // The unique_ptr deletes the object at the end of this block through the virtual destructor,
      // so the derived destructor runs.
      const std::unique_ptr<CountedObject> owner(this);
    }
    return left;
  }

  virtual ~CountedObject() = default;

 protected:
  [[nodiscard]] virtual bool Accepts(REFIID iid) const noexcept = 0;

 private:
  // Starts at 1, so the creator holds the first reference.
  std::atomic<ULONG> refs_{1};
};

// The selected items when there are several: a snapshot of their ids.
class IdEnumerator final : public CountedObject<IEnumVARIANT> {
 public:
  // The ids are shared with clones, so each enumerator keeps its own position over the same
  // unchanging snapshot.
  IdEnumerator(std::shared_ptr<const std::vector<LONG>> ids, size_t position) noexcept
      : ids_(std::move(ids)), position_(position) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    for (; n < count && position_ < ids_->size(); ++n, ++position_) {
      VariantInit(&out[n]);
      SetInt(&out[n], (*ids_)[position_]);
    }
    if (fetched) *fetched = n;
    // A short read returns S_FALSE: with 3 ids left and count 5, it fetches 3 and reports 3.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    // position_ never passes the size, so left cannot wrap. Skipping 5 with 2 left moves to the
    // end and returns S_FALSE.
    const size_t left = ids_->size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) IdEnumerator(ids_, position_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  bool Accepts(REFIID iid) const noexcept override { return iid == __uuidof(IEnumVARIANT); }

  std::shared_ptr<const std::vector<LONG>> ids_;
  size_t position_;
};

class AccessibleObject final : public CountedObject<IAccessible> {
 public:
  explicit AccessibleObject(std::shared_ptr<AccessibleLink> link) noexcept : link_(std::move(link)) {
    // Registers this object on the link, so AccessibleObjectOf hands it out again instead of
    // making another.
    link_->object = this;
    ++g_liveObjects;
  }
  ~AccessibleObject() override {
    // Cleared only while the link still names this object.
    if (link_->object == this) link_->object = nullptr;
    --g_liveObjects;
  }

  // --- IDispatch: clients of this object call IAccessible directly ---
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // No type information is offered; the other IDispatch methods answer E_NOTIMPL.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // --- IAccessible ---
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return Unsupported(); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return Unsupported(); }

 private:
  // What a child id names: the node itself or a child node (item 0), or one
  // of the node's items.
  struct Target {
    AccessibleNode* node = nullptr;
    // 0 means the node itself; 1..ItemCount means one of its virtual items.
    LONG item = 0;
  };

  // Null once the node has been destroyed or disconnected.
  [[nodiscard]] AccessibleNode* Node() const noexcept { return link_->node; }
  HRESULT Resolve(const VARIANT& child, Target& target) const;
  // Child id `id` (1..TotalChildren) of `node` as a VARIANT: an item's id, or a child node's object.
  static HRESULT ChildAnswer(AccessibleNode& node, LONG id, VARIANT* out);
  static HRESULT SiblingOf(AccessibleNode& node, LONG step, VARIANT* out);
  // A live node answers that the member is missing; a gone one answers that it is not connected.
  HRESULT Unsupported() const noexcept {
    return Node() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  bool Accepts(REFIID iid) const noexcept override {
    return iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible);
  }

  std::shared_ptr<AccessibleLink> link_;
};

// Example with 3 items and 2 child nodes: id 0 is the node, ids 1 to 3 are its items, id 4 is
// AccChild(0) with item 0, id 5 is AccChild(1), and id 6 or any negative id gives E_INVALIDARG.
HRESULT AccessibleObject::Resolve(const VARIANT& child, Target& target) const {
  AccessibleNode* node = Node();
  if (!node) return CO_E_OBJNOTCONNECTED;
  LONG id = 0;
  if (!ChildIdOf(child, id) || id < 0) return E_INVALIDARG;
  const LONG items = ItemCount(*node);
  if (id <= items) {
    target = {node, id};
    return S_OK;
  }
  const LONG index = id - items - 1;
  AccessibleNode* childNode = index < node->AccChildCount() ? node->AccChild(index) : nullptr;
  if (!childNode) return E_INVALIDARG;
  target = {childNode, 0};
  return S_OK;
}

// An item is answered as its VT_I4 id on this object; a child node as its own IDispatch. A missing
// child returns S_FALSE with the VARIANT still empty.
HRESULT AccessibleObject::ChildAnswer(AccessibleNode& node, LONG id, VARIANT* out) {
  const LONG items = ItemCount(node);
  if (id <= items) {
    SetInt(out, id);
    return S_OK;
  }
  AccessibleNode* child = node.AccChild(id - items - 1);
  if (!child) return S_FALSE;
  return SetDispatch(out, AccessibleObjectOf(*child));
}

// The node's neighbour among its parent's child nodes.
HRESULT AccessibleObject::SiblingOf(AccessibleNode& node, LONG step, VARIANT* out) {
  // A root has no parent, so it has no siblings here.
  const AccessibleNode* parent = node.AccParent();
  if (!parent) return S_FALSE;
  const LONG count = parent->AccChildCount();
  for (LONG i = 0; i < count; ++i) {
    // The node's own index is found by identity; a node its parent does not list returns S_FALSE.
    if (parent->AccChild(i) != &node) continue;
    const LONG other = i + step;
    AccessibleNode* sibling = other >= 0 && other < count ? parent->AccChild(other) : nullptr;
    if (!sibling) return S_FALSE;
    return SetDispatch(out, AccessibleObjectOf(*sibling));
  }
  return S_FALSE;
}

HRESULT AccessibleObject::get_accParent(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  AccessibleNode* node = Node();
  if (!node) return CO_E_OBJNOTCONNECTED;
  if (AccessibleNode* parent = node->AccParent()) {
    *out = AccessibleObjectOf(*parent).release();
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // A root's parent is its window's standard object.
  const HWND window = node->AccWindow();
  if (!window) return S_FALSE;
  ComPtr<IDispatch> windowObject;
  // Failing to get the window's object is reported as no parent, not as an error.
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW),
                                        __uuidof(IDispatch), windowObject.put_void()))) {
    return S_FALSE;
  }
  *out = windowObject.release();
  return S_OK;
}

HRESULT AccessibleObject::get_accChildCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  AccessibleNode* node = Node();
  if (!node) return CO_E_OBJNOTCONNECTED;
  *count = TotalChildren(*node);
  return S_OK;
}

HRESULT AccessibleObject::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  if (target.item > 0) return S_FALSE;  // a simple element: the caller keeps using us with its id
  *out = AccessibleObjectOf(*target.node).release();
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleObject::get_accName(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  // An item's name comes from a fresh AccItem call, the node's from AccName.
  return TextAnswer(target.item ? target.node->AccItem(target.item).name : target.node->AccName(), out);
}

HRESULT AccessibleObject::get_accValue(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  std::optional<std::wstring> value;
  if (target.item) {
    AccessibleItem item = target.node->AccItem(target.item);
    // Checked before the value is taken, so a protected item or node answers E_ACCESSDENIED
    // whatever its value.
    if (item.state & STATE_SYSTEM_PROTECTED) return E_ACCESSDENIED;
    value = std::move(item.value);
  } else {
    if (target.node->AccState() & STATE_SYSTEM_PROTECTED) return E_ACCESSDENIED;
    value = target.node->AccValue();
  }
  // No value differs from an empty value: an empty string gives an empty BSTR with S_OK, while a
  // missing value gives DISP_E_MEMBERNOTFOUND.
  if (!value) return DISP_E_MEMBERNOTFOUND;
  *out = SysAllocStringLen(value->data(), static_cast<UINT>(value->size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleObject::get_accDescription(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  // Items have no description of their own, so they answer S_FALSE.
  return target.item ? S_FALSE : TextAnswer(target.node->AccDescription(), out);
}

HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  SetInt(out, target.item ? target.node->AccItem(target.item).role : target.node->AccRole());
  return S_OK;
}

HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  const DWORD state = target.item ? target.node->AccItem(target.item).state : target.node->AccState();
  SetInt(out, static_cast<LONG>(state));
  return S_OK;
}

HRESULT AccessibleObject::get_accHelp(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  // Help is never offered, but a bad or stale id still reports its own error first.
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
  if (!file || !topic) return E_POINTER;
  *file = nullptr;
  *topic = 0;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  return target.item ? S_FALSE : TextAnswer(target.node->AccKeyboardShortcut(), out);
}

// The focused item, else the child node that holds the focus, else ourselves.
HRESULT AccessibleObject::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  AccessibleNode* node = Node();
  if (!node) return CO_E_OBJNOTCONNECTED;
  if (const LONG item = node->AccFocusedItem(); item > 0) {
    SetInt(out, item);
    return S_OK;
  }
  if (AccessibleNode* child = node->AccFocusedChild()) return SetDispatch(out, AccessibleObjectOf(*child));
  // Only the node's own FOCUSED flag counts here; otherwise nothing inside is focused and the
  // answer is S_FALSE.
  if (node->AccState() & STATE_SYSTEM_FOCUSED) {
    SetInt(out, CHILDID_SELF);
    return S_OK;
  }
  return S_FALSE;
}

HRESULT AccessibleObject::get_accSelection(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  AccessibleNode* node = Node();
  if (!node) return CO_E_OBJNOTCONNECTED;
  // Copied into a shared snapshot, so an enumerator keeps its ids even if the selection changes
  // later.
  auto ids = std::make_shared<const std::vector<LONG>>(node->AccSelectedItems());
  if (ids->empty()) return S_FALSE;
  // One selected item is answered by its id, several by an enumerator, and none by S_FALSE with
  // VT_EMPTY.
  if (ids->size() == 1) {
    SetInt(out, ids->front());
    return S_OK;
  }
  // The enumerator's first reference passes to the VARIANT.
  IEnumVARIANT* enumerator = new (std::nothrow) IdEnumerator(std::move(ids), 0);
  if (!enumerator) return E_OUTOFMEMORY;
  out->vt = VT_UNKNOWN;
  out->punkVal = enumerator;
  return S_OK;
}

HRESULT AccessibleObject::get_accDefaultAction(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  return TextAnswer(target.item ? target.node->AccItem(target.item).defaultAction
                                : target.node->AccDefaultAction(),
                    out);
}

HRESULT AccessibleObject::accSelect(LONG flags, VARIANT child) {
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  constexpr LONG kAddAndRemove = SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION;
  // Unknown flag bits, or ADDSELECTION together with REMOVESELECTION, are refused before the node
  // is asked.
  if ((flags & ~SELFLAG_VALID) || (flags & kAddAndRemove) == kAddAndRemove) return E_INVALIDARG;
  // SELFLAG_NONE is accepted and does nothing.
  if (flags == SELFLAG_NONE) return S_OK;
  // For a child node target.item is 0, so the child is asked about itself.
  return target.node->AccSelect(target.item, flags) ? S_OK : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleObject::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                      VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  const std::optional<AccessibleBounds> bounds =
      target.item ? target.node->AccItem(target.item).bounds : target.node->AccLocation();
  // With no location, all four outputs stay zero and the answer is S_FALSE.
  if (!bounds) return S_FALSE;
  *left = bounds->left;
  *top = bounds->top;
  *width = bounds->width;
  *height = bounds->height;
  return S_OK;
}

// Logical directions only: first and last child of the node, next and
// previous among the node's children or among its parent's child nodes.
HRESULT AccessibleObject::accNavigate(LONG direction, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  Target target;
  if (const HRESULT hr = Resolve(start, target); FAILED(hr)) return hr;
  // The spatial directions (up, down, left, right) pass this range check and reach
  // DISP_E_MEMBERNOTFOUND below.
  if (direction <= NAVDIR_MIN || direction >= NAVDIR_MAX) return E_INVALIDARG;
  // Resolve succeeded, so Node() is not null here.
  AccessibleNode& node = *Node();
  LONG from = 0;
  // Navigation works on the raw id within this node, not on the node that Resolve found.
  ChildIdOf(start, from);
  const LONG total = TotalChildren(node);
  switch (direction) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD:
      // First and last child can only be asked from the node itself.
      if (from != CHILDID_SELF) return E_INVALIDARG;
      if (total == 0) return S_FALSE;
      // With 2 items and 3 children, total is 5: FIRSTCHILD answers item 1 as an id, and LASTCHILD
      // answers the third child node's object.
      return ChildAnswer(node, direction == NAVDIR_FIRSTCHILD ? 1 : total, out);
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS: {
      const LONG step = direction == NAVDIR_NEXT ? 1 : -1;
      // From the node itself, next and previous move among the parent's child nodes.
      if (from == CHILDID_SELF) return SiblingOf(node, step, out);
      const LONG to = from + step;
      // From an id the step moves to the neighbouring id: with 5 ids, NEXT from 5 or PREVIOUS from
      // 1 gives S_FALSE, and NEXT from the last item id reaches the first child node.
      return to >= 1 && to <= total ? ChildAnswer(node, to, out) : S_FALSE;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT AccessibleObject::accHitTest(LONG x, LONG y, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  AccessibleNode* node = Node();
  if (!node) return CO_E_OBJNOTCONNECTED;
  const POINT point{x, y};
  const std::optional<AccessibleBounds> bounds = node->AccLocation();
  // A point outside the node's own location answers S_FALSE, without asking its items or children.
  if (!bounds || !bounds->Contains(point)) return S_FALSE;
  // Items are tested before child nodes; a point on neither answers the node itself.
  if (const LONG item = node->AccItemAt(point); item > 0) {
    SetInt(out, item);
    return S_OK;
  }
  if (AccessibleNode* child = node->AccChildAt(point)) return SetDispatch(out, AccessibleObjectOf(*child));
  SetInt(out, CHILDID_SELF);
  return S_OK;
}

// A disabled element does nothing, as it would for a click.
HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) {
  Target target;
  if (const HRESULT hr = Resolve(child, target); FAILED(hr)) return hr;
  AccessibleNode& node = *target.node;
  if (target.item) {
    // A disabled item fails before its action is asked for.
    if (node.AccItem(target.item).state & STATE_SYSTEM_UNAVAILABLE) return E_FAIL;
    return node.DoAccItemAction(target.item) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  if (node.AccState() & STATE_SYSTEM_UNAVAILABLE) return E_FAIL;
  // A false answer means there is no action; the node may be gone after the call, so nothing
  // touches it afterwards.
  return node.DoAccDefaultAction() ? S_OK : DISP_E_MEMBERNOTFOUND;
}

}  // namespace

ComPtr<IAccessible> AccessibleObjectOf(AccessibleNode& node) {
  const std::shared_ptr<AccessibleLink>& link = node.AccLink();
  // While an object for this connection lives, every request shares it.
  if (link->object) return ComPtr<IAccessible>::Share(link->object);
  // On allocation failure the result is null; callers turn that into E_OUTOFMEMORY or a zero
  // LRESULT.
  return ComPtr<IAccessible>(new (std::nothrow) AccessibleObject(link));
}

LONG AccessibleObjectId(const AccessibleNode& node) {
  // A root answers OBJID_CLIENT; any other node answers its link id, which makes the link on first
  // use, so FindAccessibleNode can later match it.
  return node.AccParent() ? node.AccLink()->id : OBJID_CLIENT;
}

AccessibleNode* FindAccessibleNode(AccessibleNode& root, LONG objectId) {
  // OBJID_CLIENT names the given root only when it has no parent.
  if (objectId == OBJID_CLIENT) return root.AccParent() ? nullptr : &root;
  // System object ids are zero or negative and never name a node here.
  if (objectId <= 0) return nullptr;
  // Reads the current id without creating a link, so a node never handed out cannot match.
  if (root.AccCurrentId() == objectId) return &root;
  const LONG count = root.AccChildCount();
  // Searches the child nodes depth first and returns the first match.
  for (LONG i = 0; i < count; ++i) {
    AccessibleNode* child = root.AccChild(i);
    if (AccessibleNode* found = child ? FindAccessibleNode(*child, objectId) : nullptr) return found;
  }
  return nullptr;
}

LRESULT AnswerGetObject(AccessibleNode& root, WPARAM wparam, LPARAM lparam) {
  // The id arrives as a DWORD; a 64-bit lParam may or may not carry its sign.
  const LONG objectId = static_cast<LONG>(static_cast<DWORD>(lparam));
  // OBJID_CLIENT goes straight to the root; other ids are searched for in the tree.
  AccessibleNode* node = objectId == OBJID_CLIENT ? &root : FindAccessibleNode(root, objectId);
  if (!node) return 0;
  const ComPtr<IAccessible> object = AccessibleObjectOf(*node);
  if (!object) return 0;
  // Our reference is released when object leaves scope; the result carries its own for the client.
  return LresultFromObject(__uuidof(IAccessible), wparam, object.get());
}

// Counts every object not yet destroyed, whether connected or not.
long LiveAccessibleObjects() noexcept { return g_liveObjects.load(); }

}  // namespace tandrel
