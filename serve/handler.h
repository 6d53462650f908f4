#ifndef HUMIDGAS_SERVE_HANDLER_H_
#define HUMIDGAS_SERVE_HANDLER_H_

#include <string_view>

#include "serve/api.h"

namespace humidgas::serve {

/// The response to a GET (or HEAD) of `target`, in origin form
/// ("/api/state?t=30"): the page at / (index.html, app.js, style.css), the
/// API under /api/ (AnswerApi, a parameter given twice refused first), a
/// JSON 404 for any other path. A function of the target alone, called from
/// any thread: the transport reads the request, calls it, and writes what
/// it returns.
Response HandleRequest(std::string_view target);

}  // namespace humidgas::serve

#endif  // HUMIDGAS_SERVE_HANDLER_H_
