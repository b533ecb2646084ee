// How page requests reach the site: through the system's proxy, directly, or
// through one named HTTP proxy (plain pages in absolute form, secure ones
// tunnelled with CONNECT).
#pragma once

#include <string>

namespace tandrel {

enum class ProxyKind : int {
  kSystem = 0,  // the automatic proxy where the system offers one, else its default proxy
  kDirect = 1,
  kNamed = 2,
};

struct ProxySetting {
  ProxyKind kind = ProxyKind::kSystem;
  std::string server;  // kNamed: "host:port", ASCII; empty otherwise

  friend bool operator==(const ProxySetting&, const ProxySetting&) = default;
};

}  // namespace tandrel
