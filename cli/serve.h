#ifndef HUMIDGAS_CLI_SERVE_H_
#define HUMIDGAS_CLI_SERVE_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "cli/commands.h"

namespace humidgas::cli {

/// `humidgas serve`; in a program built without the web server it says so.
std::unique_ptr<Command> MakeServeCommand();

/// True when this program has the web server.
bool HaveWebServer();

/// What one client may ask of the server. A request beyond them is answered
/// with a JSON error and its connection closed.
struct ServeLimits {
  std::size_t max_head = 8192;  ///< bytes of request line and header fields (414, 431)
  std::size_t max_body = 8192;  ///< bytes of body (413)
  int max_connections = 64;     ///< served at once, one thread each
  int max_waiting = 64;         ///< accepted beyond those, waiting for a thread; more: 503
  /// From a request's first byte to its response written (503 when the
  /// request has not arrived by then).
  std::chrono::milliseconds request_time{10000};
  std::chrono::milliseconds keep_alive{5000};  ///< an idle connection's wait for its next request
  int requests_per_connection = 1000;
};

/// The web server: the page at /, the calculator's API under /api/.
/// Only with HaveWebServer().
class WebServer {
 public:
  explicit WebServer(ServeLimits limits = {});
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  /// Binds to `host` (an address or a name of this machine) and `port` (0:
  /// any free port) and returns the port.
  /// @throws InputError naming the address and the system's reason.
  int Bind(const std::string& host, int port);
  /// Serves until Stop, then returns once the requests already received are
  /// answered.
  void Listen();
  /// From any thread but a signal handler's.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_SERVE_H_
