// The control gallery as a screen reader reads it: every sample control of
// every class shows up in the window's accessible tree, with a name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dui/core/accessible_object.h"
#include "base/handles.h"
#include "dui/core/host.h"
#include "dui/core/toolkit.h"
#include "tests/support/accessible_client.h"
#include "tools/gallery/gallery.h"

namespace tandrel {
namespace {

using testsupport::ChildObjects;
using testsupport::NameOf;
using testsupport::RoleOf;

// Every object below `object`, by identity, with the names of the nameless.
void Walk(IAccessible* object, std::set<IAccessible*>& seen, std::string& nameless) {
  // Depth-first walk. Each child is recorded by its interface pointer, so the check below matches
  // controls by object identity, not by name.
  for (const ComPtr<IAccessible>& child : ChildObjects(object)) {
    seen.insert(child.get());
    // A nameless object adds its role number to the failure text, so one message lists every
    // offender.
    if (NameOf(child.get()).empty()) nameless += " role " + std::to_string(RoleOf(child.get())) + ";";
    Walk(child.get(), seen, nameless);
  }
}

TEST(GalleryAccessible, EveryControlShowsUpWithAName) {
  ASSERT_TRUE(StartToolkit());
  // The window gets the gallery's own size, so each section can place its samples inside it.
  OwnedWindow window(CreateWindowExW(0, kToolkitClassName, L"Tandrel gallery", WS_POPUP, 0, 0,
                                     gallery::kWindowWidth, gallery::kWindowHeight, nullptr, nullptr,
                                     ToolkitInstance(), nullptr));
  ASSERT_TRUE(window);
  ExHost host;
  AttachOptions options;
  options.style = CaptionStyle::kNone;
  ASSERT_TRUE(host.AttachWindow(window.get(), options));
  gallery::Gallery g;
  g.window = window.get();
  g.host = &host;
  // Every section appends its samples to g.controls, which the loop below reads.
  for (auto section : {gallery::AddGroupBoxes, gallery::AddLabels, gallery::AddButtons, gallery::AddScrollBars,
                       gallery::AddPictures, gallery::AddCaptionButtons, gallery::AddListViews, gallery::AddEdits}) {
    section(g);
  }

  // Only descendants of the root go into `seen`; the window object itself is never tested for a
  // name.
  const ComPtr<IAccessible> root = WindowAccessibleObject(window.get());
  ASSERT_TRUE(root);
  std::set<IAccessible*> seen;
  std::string nameless;
  Walk(root.get(), seen, nameless);
  // The string stays empty only if every object reached had a non-empty name.
  EXPECT_EQ(nameless, "") << "objects without a name";
  int shown = 0;
  for (const auto& control : g.controls) {
    // Hidden samples are neither counted nor looked up in the tree.
    if (control->Visible() == 0) continue;
    ++shown;
    ExControl& sample = *control;
    const ComPtr<IAccessible> object = AccessibleObjectOf(sample);
    // typeid gives the sample's dynamic class, which names the failing control.
    EXPECT_TRUE(seen.count(object.get())) << "not in the tree: " << typeid(sample).name();
  }
  // The lower bound keeps the loop from passing when the sections add nothing.
  EXPECT_GT(shown, 40) << "every section placed its samples";
  // The samples are released while the host is still attached, and Detach comes last.
  g.controls.clear();
  host.Detach(window.get());
}

}  // namespace
}  // namespace tandrel
