#ifndef HUMIDGAS_SERVE_ASSETS_H_
#define HUMIDGAS_SERVE_ASSETS_H_

#include <cstddef>
#include <string_view>

namespace humidgas::serve {

/// A file of the web page, carried in the program (serve/web/, embedded when
/// the program is built).
struct WebAsset {
  const char* name;  ///< "index.html", "app.js", "style.css"
  const char* data;
  std::size_t size;
  std::string_view text() const { return {data, size}; }
};

/// The asset of that name, or null.
const WebAsset* FindWebAsset(std::string_view name);

}  // namespace humidgas::serve

#endif  // HUMIDGAS_SERVE_ASSETS_H_
