// What a host window's caption shows (AttachOptions::style).
#pragma once

#include "base/enum_flags.h"

namespace tandrel {

// What a host's caption shows (AttachOptions::style); the values combine.
enum class CaptionStyle : int {
  kNone = 0,
  kIcon = 1,
  kTitle = 2,
  kClose = 4,
  kMaximize = 8,
  kMinimize = 16,
  kButton32 = 32,
  kButton64 = 64,
  kButton128 = 128,
  kMenu = 256,
  kShadow = 512,
  kDefaultCaption = 1024,  // icon, title, close and what the window's own style offers
};
constexpr bool IsFlagEnum(CaptionStyle) { return true; }

}  // namespace tandrel
