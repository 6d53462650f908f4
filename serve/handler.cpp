/*
 * Maps a request target to a Response, serving the embedded page files for four fixed paths and
 * passing every other path to AnswerApi.
 */
#include "serve/handler.h"

#include <string>

#include "serve/assets.h"

namespace humidgas::serve {
namespace {

std::string ContentType(std::string_view name) {
  if (name.size() >= 5 && name.substr(name.size() - 5) == ".html")
    return "text/html; charset=utf-8";
  if (name.size() >= 4 && name.substr(name.size() - 4) == ".css") return "text/css; charset=utf-8";
  // The fallback needs no check: of the names HandleRequest passes, only app.js gets here.
  return "text/javascript; charset=utf-8";
}

}  // namespace

Response HandleRequest(std::string_view target) {
  // The query is cut off before decoding, so an encoded %3F stays part of the path; without a '?',
  // find gives npos and substr keeps everything.
  const std::string path = PercentDecoded(target.substr(0, target.find('?')), false);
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
  // Also reached when a page file is not found; the query is dropped here.
  return AnswerApi(path, {});
}

}  // namespace humidgas::serve
