#ifndef HUMIDGAS_SERVE_API_H_
#define HUMIDGAS_SERVE_API_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace humidgas::serve {

/// A query's parameters, decoded, in the order given.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

/// The parameters of a request target ("/api/state?t=30&point=20,x%3D12"):
/// after the '?', split at '&' and at each piece's first '=', each side
/// percent-decoded ('+' is a space; a '%' without two hex digits stays).
QueryParams ParseQuery(std::string_view target);
/// `text` with its %XX decoded; `plus_is_space` for a query's names and
/// values, where a '+' is a space (in a path it stays '+').
std::string PercentDecoded(std::string_view text, bool plus_is_space);

/// A response: its status, content, and the header fields beyond those
/// every response carries.
struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<const char*, std::string>> fields;
};

/// The answer to GET `path` with `params`. /api/state, /api/list,
/// /api/ranges, /api/chart and /api/process/NAME (heat, cool, mix, saturate,
/// compress, humidify) answer with what the calculator's command of that
/// name prints in JSON (SVG for the chart): the parameters, rows of the
/// option table, are read by the request layer's readers and the answer
/// rendered by the shared rendering, as the command does; a refusal is the
/// command's message, as {"error": "..."} with status 400. A parameter is
/// named by its row's web name and the calculator's long spelling (t or
/// temperature for -t, wet_bulb for --wet-bulb; a switch such as kj takes
/// 1/true/on/yes, an empty value, or 0/false/off/no); there is none for the
/// output's form or for a file. Anything else is refused naming what is
/// accepted. /api/options lists each path's parameters and the inputs of a
/// state. Other paths: 404.
Response AnswerApi(std::string_view path, const QueryParams& params);

/// The refusal (400) of a parameter given more than once where `path` takes
/// it once, a switch given on and off included; none when there is none.
/// AnswerApi reads a switch that is off as not given, as the calculator has
/// no way to give it; a server refuses the pair before answering.
std::optional<Response> RefuseRepeated(std::string_view path, const QueryParams& params);

/// {"error": message} (invalid UTF-8 replaced).
std::string ErrorJson(std::string_view message);

}  // namespace humidgas::serve

#endif  // HUMIDGAS_SERVE_API_H_
