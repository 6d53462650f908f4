#ifndef HUMIDGAS_REQUEST_STREAM_H_
#define HUMIDGAS_REQUEST_STREAM_H_

// A stream or a state point written on one line: "T,RH" or "T,INPUT=VALUE",
// then optionally ",flow=FLOW" and ",p=P" in any order ("35,rh=40,flow=1000kg/h",
// "30,x=12,p=3"). One reader for a mix's streams and a chart's points.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "humidgas/process/stream.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"
#include "humidgas/request/options.h"

namespace humidgas::request {

using render::Units;

/// A stream as written, every number in the units it was given in.
struct StreamText {
  double t = 0;
  Input humidity = Input::kRh;
  double value = 0;         ///< the humidity input
  std::optional<double> p;  ///< its own pressure, when it gives one
  std::optional<humidgas::Flow> flow;
};

/// How one interface writes its streams: what it calls them, whether they
/// carry a flow, and the refusal around a problem.
struct StreamForm {
  Key key = Key::kStream;       ///< the option its refusals are about
  const char* noun = "stream";  ///< "is not a stream"
  bool flow = false;            ///< takes flow=
  /// What its refusals call p= ("has no valid total pressure").
  const char* pressure_label = "total pressure";
  /// The refusal of `text` for `problem` ("has no humidity input"): one line
  /// that names the option (by Named) and what it accepts.
  std::function<std::string(std::string_view text, const std::string& problem)> refusal;
};

/// Reads `text`, its numbers checked against what each input accepts in `u`.
/// A bare second number is the relative humidity; any other part is
/// INPUT=VALUE, flow=FLOW (when the form takes a flow) or p=P, each once.
/// @throws Refusal about `form.key`, worded by `form.refusal`, or ParseFlow's
///         for a flow it cannot read, naming the option and "flow".
StreamText ReadStream(std::string_view text, Units u, const StreamForm& form);

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_STREAM_H_
