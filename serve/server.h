#ifndef HUMIDGAS_SERVE_SERVER_H_
#define HUMIDGAS_SERVE_SERVER_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serve/allowed_host.h"

namespace humidgas::serve {

/// True when this program has the web server (built with Boost.Asio); the
/// WebServer of one without it refuses to bind.
bool HaveWebServer();

/// What one client may ask of the server. A request beyond them is answered
/// with a JSON error and its connection closed.
struct ServeLimits {
  std::size_t max_head = 8192;  ///< bytes of request line and header fields (414, 431)
  std::size_t max_body = 8192;  ///< bytes of body (413)
  /// Answers computed at once, one worker thread each (no more than the
  /// machine's cores).
  int max_connections = 64;
  /// Requests of one client address waiting for a worker while every
  /// worker is busy; more: 503.
  int max_waiting = 64;
  /// Connections open at once (no more than the process may open files).
  /// One more takes the place of the oldest connection, idle or still being
  /// read, of the address holding the most; with none such it gets a 503.
  /// An open connection holds no thread while it waits.
  int max_open = 4096;
  /// Connections open at once from one address; one more takes the place of
  /// that address's oldest, idle or still being read (else: 503).
  int max_per_client = 256;
  /// From a request's first byte to the end of its head (503 when it has
  /// not arrived by then).
  std::chrono::milliseconds head_time{2000};
  /// From a request's first byte to its response written (503 when the
  /// request has not arrived by then).
  std::chrono::milliseconds request_time{10000};
  std::chrono::milliseconds keep_alive{5000};  ///< an idle connection's wait for its next request
  int requests_per_connection = 1000;
  /// On Stop, the wait for the requests still being read; those running are
  /// answered.
  std::chrono::milliseconds stop_grace{1000};
};

class WebServer;

namespace internal {

/// What a server has done so far, for a test that waits for an event
/// rather than sleeping.
struct ServeProgress {
  bool listening = false;    ///< taking connections
  int accepted = 0;          ///< connections taken so far
  int requests_begun = 0;    ///< requests whose first bytes were read
  int open = 0;              ///< connections open now
  std::map<std::string, int> open_from;  ///< connections open now, by client address
  /// The client address of each answer begun, in order, the first kBegunKept.
  std::vector<std::string> begun;
  static constexpr std::size_t kBegunKept = 64;
};

/// Waits until `ready` holds for what `server` has done, at most `limit`;
/// false when it did not.
bool WaitForServe(WebServer& server, const std::function<bool(const ServeProgress&)>& ready,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));

/// While paused, each answer a worker begins waits before it is computed,
/// its worker held: a test's way to keep every worker busy.
void PauseAnswers(WebServer& server, bool paused);

}  // namespace internal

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
  /// @throws render::InputError naming the address and the system's reason.
  int Bind(const std::string& host, int port);
  /// Lets requests name the server as `name` in their Host field, beside
  /// 127.0.0.1, localhost and [::1] (and, bound to a wildcard or another
  /// address than loopback, the machine's own addresses and host name):
  /// with the port listened on, or with the port `name` gives
  /// ("calc.example:80", as a proxy in front of the server names it).
  /// Before Bind. @throws render::InputError for a name ParseAllowedHost refuses.
  void AllowHost(const std::string& name);
  /// Serves until Stop, then returns once the requests running are answered.
  void Listen();
  /// Begins to stop and returns at once: no new connection is taken, idle
  /// ones are closed once a quarter second passes without a request on its
  /// way, requests still being read have stop_grace to arrive, those
  /// running or waiting for a worker are answered. From any thread but a
  /// signal handler's.
  void Shutdown();
  /// Shutdown, then waits until Listen has returned.
  void Stop();
  /// Ends at once, cutting off every request begun; Listen returns when the
  /// answers being computed are done. Returns the requests cut off.
  int Abort();
  /// Requests cut off by the stop so far: read in part, or begun and not
  /// answered.
  int CutOff() const;

 private:
  friend bool internal::WaitForServe(WebServer&,
                                     const std::function<bool(const internal::ServeProgress&)>&,
                                     std::chrono::milliseconds);
  friend void internal::PauseAnswers(WebServer&, bool);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace humidgas::serve

#endif  // HUMIDGAS_SERVE_SERVER_H_
