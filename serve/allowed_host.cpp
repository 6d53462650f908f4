#include "serve/allowed_host.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace humidgas::serve {
namespace {

// A whole number from 1 to 65535, or -1.
int ParseNonZeroPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return -1;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535 ? port : -1;
}

}  // namespace

std::optional<AllowedHost> ParseAllowedHost(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t\r\n/?#@") != std::string::npos) return std::nullopt;
  AllowedHost out;
  std::string_view name = text, port;
  if (text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos || close == 1) return std::nullopt;
    name = std::string_view(text).substr(0, close + 1);
    const std::string_view rest = std::string_view(text).substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const auto colon = text.find(':');
    name = std::string_view(text).substr(0, colon);
    port = std::string_view(text).substr(colon + 1);
    if (name.empty() || port.empty()) return std::nullopt;
  }
  if (!port.empty()) {
    out.port = ParseNonZeroPort(port);
    if (out.port < 0) return std::nullopt;
  }
  out.name.assign(name);
  std::transform(out.name.begin(), out.name.end(), out.name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (out.name.front() != '[' && out.name.find(':') != std::string::npos)
    out.name = "[" + out.name + "]";
  return out;
}

}  // namespace humidgas::serve
