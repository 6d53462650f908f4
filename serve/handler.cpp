#include "serve/handler.h"

#include <string>

#include "serve/assets.h"

namespace humidgas::serve {
namespace {

std::string ContentType(std::string_view name) {
  if (name.size() >= 5 && name.substr(name.size() - 5) == ".html")
    return "text/html; charset=utf-8";
  if (name.size() >= 4 && name.substr(name.size() - 4) == ".css") return "text/css; charset=utf-8";
  return "text/javascript; charset=utf-8";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A target's path with its %XX decoded ('+' stays: it is a space only in
// the query).
std::string DecodePath(std::string_view path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 &&
        HexValue(path[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

}  // namespace

Response HandleRequest(std::string_view target) {
  const std::string path = DecodePath(target.substr(0, target.find('?')));
  if (path.rfind("/api/", 0) == 0) {
    const QueryParams params = ParseQuery(target);
    if (auto refused = RefuseRepeated(path, params)) return std::move(*refused);
    return AnswerApi(path, params);
  }
  if (path == "/" || path == "/index.html" || path == "/app.js" || path == "/style.css") {
    const std::string name = path == "/" ? "index.html" : path.substr(1);
    if (const WebAsset* asset = FindWebAsset(name)) {
      Response r;
      r.content_type = ContentType(name);
      r.body.assign(asset->data, asset->size);
      r.fields.emplace_back("Cache-Control", "no-cache");
      r.fields.emplace_back("Content-Security-Policy",
                            "default-src 'self'; img-src 'self' data:; style-src 'self'; "
                            "script-src 'self'; frame-ancestors 'none'");
      return r;
    }
  }
  return AnswerApi(path, {});
}

}  // namespace humidgas::serve
