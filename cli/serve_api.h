#ifndef HUMIDGAS_CLI_SERVE_API_H_
#define HUMIDGAS_CLI_SERVE_API_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CLI {
class Option;
}

namespace humidgas::cli {

/// A query's parameters, decoded, in the order given.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

/// The parameters of a request target ("/api/state?t=30&point=20,x%3D12"):
/// after the '?', split at '&' and at each piece's first '=', each side
/// percent-decoded ('+' is a space; a '%' without two hex digits stays).
QueryParams ParseQuery(std::string_view target);

struct ApiReply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
};

/// The answer to GET `path` with `params`: /api/state, /api/chart,
/// /api/list, /api/options and /api/process/NAME run the calculator's
/// command of that name in this process with the parameters as its options
/// (wet_bulb is --wet-bulb), so that the body is what the command prints in
/// JSON (SVG for the chart) and a refusal is the command's own message, as
/// {"error": "..."} with status 400. Only the command's own options are
/// taken, each as one --name=value argument, less those IsServerOnly;
/// anything else is refused naming what is accepted. Other paths: 404.
ApiReply AnswerApi(std::string_view path, const QueryParams& params);

/// True for an option of a command that no request may give: --help, the
/// output's form (--format, which the server chooses) and every option
/// naming a file (its value name says FILE or PATH: -o, a file to read).
bool IsServerOnly(const CLI::Option& option);

/// {"error": message} (invalid UTF-8 replaced).
std::string ErrorJson(std::string_view message);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_SERVE_API_H_
