#ifndef HUMIDGAS_SERVE_ALLOWED_HOST_H_
#define HUMIDGAS_SERVE_ALLOWED_HOST_H_

#include <optional>
#include <string>

namespace humidgas::serve {

/// A name given to --allow-host: "calc.example", "calc.example:80",
/// "[fe80::1]:8080" or "fe80::1"; port -1 when none is given.
struct AllowedHost {
  std::string name;  ///< lower case; an IPv6 address in brackets
  int port = -1;
};
/// The name and port of `text`, or none for an empty name, a port that is
/// not 1 to 65535, or a space, '/', '?', '#' or '@'.
std::optional<AllowedHost> ParseAllowedHost(const std::string& text);

}  // namespace humidgas::serve

#endif  // HUMIDGAS_SERVE_ALLOWED_HOST_H_
