// The web server on cpp-httplib. The library parses requests and routes
// them; this file owns the connections: each is read through a stream that
// stops at the size and time limits, so that no request is kept beyond
// them, and the number of connections is bounded by the thread pool here.
#include "cli/serve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <fmt/format.h>
#include <httplib.h>

#include "cli/serve_api.h"
#include "cli/serve_assets.h"
#include "humidgas/batch/thread_pool.h"

namespace humidgas::cli {
namespace {

using Clock = std::chrono::steady_clock;

// What went wrong with the request being read, for the error handler.
struct Exchange {
  bool over_line = false;    // the request line reached the head's limit
  bool over_head = false;    // the header fields did
  bool timed_out = false;    // the request did not arrive in time
  bool close_after = false;  // a body left unread: the connection cannot go on
};

// The exchange of the connection this thread serves: the library handles a
// connection on one thread, and calls the error handler on it.
thread_local Exchange* t_exchange = nullptr;
// Set on the accepting thread while it turns a connection away.
thread_local bool t_turn_away = false;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

// Waits until `fd` is ready for `events` or `deadline` passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, RemainingMs(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

bool SendAll(int fd, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Closes after the response: stops sending, then reads what the client still
// sends for at most `linger` (until it closes), so that the close does not
// reset the connection before the client has read the response.
void LingeringClose(int fd, std::chrono::milliseconds linger = std::chrono::milliseconds(200)) {
  ::shutdown(fd, SHUT_WR);
  const auto deadline = Clock::now() + linger;
  char scratch[4096];
  std::size_t drained = 0;
  while (drained < (1u << 20) && WaitFor(fd, POLLIN, deadline)) {
    const ssize_t n = ::recv(fd, scratch, sizeof scratch, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

const char* Reason(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// A whole response written here, for a request the library gave up on.
std::string RawResponse(int status, std::string_view message) {
  const std::string body = ErrorJson(message);
  return fmt::format(
      "HTTP/1.1 {} {}\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
      "Connection: close\r\n{}\r\n{}",
      status, Reason(status), body.size(), status == 503 ? "Retry-After: 1\r\n" : "", body);
}

// The socket as the library's stream, reading at most the head's limit up to
// the blank line that ends the head, then at most the body's limit, and
// nothing after the request's deadline.
class BoundedStream : public httplib::Stream {
 public:
  BoundedStream(int fd, const ServeLimits& limits) : fd_(fd), limits_(limits) {}

  void StartRequest(Exchange* exchange) {
    exchange_ = exchange;
    deadline_ = Clock::now() + limits_.request_time;
    budget_ = limits_.max_head;
    in_head_ = true;
    line_done_ = false;
    tail_ = 0;
    delivered_ = 0;
    written_ = 0;
  }
  bool Buffered() const { return pos_ < end_; }
  std::size_t delivered() const { return delivered_; }
  std::size_t written() const { return written_; }

  bool is_readable() const override { return Buffered() || WaitFor(fd_, POLLIN, deadline_); }
  bool is_writable() const override { return WaitFor(fd_, POLLOUT, deadline_); }

  ssize_t read(char* ptr, size_t size) override {
    if (budget_ == 0) {
      if (in_head_) (line_done_ ? exchange_->over_head : exchange_->over_line) = true;
      return 0;
    }
    if (!Buffered()) {
      if (!WaitFor(fd_, POLLIN, deadline_)) {
        exchange_->timed_out = true;
        return -1;
      }
      ssize_t n;
      do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min({size, end_ - pos_, budget_});
    std::memcpy(ptr, buffer_ + pos_, n);
    pos_ += n;
    delivered_ += n;
    budget_ -= n;
    if (in_head_) Watch(ptr, n);
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!SendAll(fd_, {ptr, size}, deadline_)) return -1;
    written_ += size;
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Name(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Name(false, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  // Follows the head's bytes to its end (CR LF CR LF), where the body's
  // limit takes over.
  void Watch(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n && in_head_; ++i) {
      if (p[i] == '\n') line_done_ = true;
      tail_ = (tail_ << 8) | static_cast<unsigned char>(p[i]);
      if (tail_ == 0x0d0a0d0a) {
        in_head_ = false;
        budget_ = limits_.max_body + 1;  // one more shows the library a body too long
      }
    }
  }

  void Name(bool remote, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    auto* sa = reinterpret_cast<sockaddr*>(&a);
    const int r = remote ? ::getpeername(fd_, sa, &len) : ::getsockname(fd_, sa, &len);
    char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
    if (r == 0 && ::getnameinfo(sa, len, host, sizeof host, serv, sizeof serv,
                                NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(serv);
    }
  }

  int fd_;
  const ServeLimits& limits_;
  Exchange* exchange_ = nullptr;
  Clock::time_point deadline_{};
  std::size_t budget_ = 0;
  bool in_head_ = true, line_done_ = false;
  std::uint32_t tail_ = 0;
  std::size_t delivered_ = 0, written_ = 0;
  char buffer_[4096];
  std::size_t pos_ = 0, end_ = 0;
};

// A thread per connection served, a bounded queue of those waiting; beyond
// both, the connection is turned away on the accepting thread.
class Workers : public httplib::TaskQueue {
 public:
  Workers(int threads, int waiting) : pool_(threads, static_cast<std::size_t>(waiting)) {}
  void enqueue(std::function<void()> fn) override {
    if (pool_.TrySubmit(std::move(fn))) return;
    t_turn_away = true;
    fn();
    t_turn_away = false;
  }
  void shutdown() override { pool_.Shutdown(); }
  /// Connections waiting for a thread.
  std::size_t waiting() { return pool_.waiting(); }

 private:
  humidgas::internal::ThreadPool pool_;
};

std::string Limit(std::size_t bytes) { return fmt::format("{} bytes", bytes); }

class Server : public httplib::Server {
 public:
  explicit Server(const ServeLimits& limits) : limits_(limits) {
    new_task_queue = [this] {
      workers_ = new Workers(limits_.max_connections, limits_.max_waiting);
      return workers_;
    };
    set_payload_max_length(limits_.max_body);
    // Without the library's SO_REUSEPORT, so that a port in use is refused.
    set_socket_options([](socket_t fd) {
      const int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_keep_alive_max_count(static_cast<std::size_t>(limits_.requests_per_connection));
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.keep_alive).count());
  }
  std::atomic<bool> stopping{false};

 private:
  bool process_and_close_socket(socket_t fd) override {
    if (t_turn_away) {
      TurnAway(fd);
      return true;
    }
    // The head and the body go out in two writes: without this, the second
    // waits for the client's delayed acknowledgement of the first.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    BoundedStream stream(fd, limits_);
    for (int count = 1;; ++count) {
      if (!WaitForRequest(stream)) break;
      Exchange exchange;
      t_exchange = &exchange;
      stream.StartRequest(&exchange);
      const bool last = stopping || count >= limits_.requests_per_connection ||
                        (workers_ && workers_->waiting() > 0);
      bool closed = false;
      const bool ok = process_request(stream, last, closed, nullptr);
      t_exchange = nullptr;
      const bool failed = exchange.timed_out || exchange.over_line || exchange.over_head;
      if (!ok && failed && stream.delivered() > 0 && stream.written() == 0) {
        // The library gave up before answering (the request line never ended).
        const int status = exchange.timed_out ? 503 : 414;
        SendAll(fd, RawResponse(status, Message(status, exchange)),
                Clock::now() + std::chrono::seconds(1));
      }
      if (!ok || closed || last || failed || exchange.close_after) break;
    }
    LingeringClose(fd);
    return true;
  }

  // Waits for the next request, closing an idle connection when the server
  // stops (after a request already sent is answered) or keep-alive ends.
  bool WaitForRequest(BoundedStream& stream) {
    if (stream.Buffered()) return true;
    const auto idle_end = Clock::now() + limits_.keep_alive;
    const int fd = stream.socket();
    while (Clock::now() < idle_end) {
      if (stopping) return WaitFor(fd, POLLIN, Clock::now());
      if (WaitFor(fd, POLLIN, std::min(idle_end, Clock::now() + std::chrono::milliseconds(100))))
        return true;
    }
    return false;
  }

  void TurnAway(int fd) {
    // Read what the client sent at once, then answer and close.
    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    char scratch[4096];
    std::size_t read = 0;
    while (read < limits_.max_head && WaitFor(fd, POLLIN, deadline)) {
      const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
      if (n <= 0) break;
      read += static_cast<std::size_t>(n);
    }
    SendAll(fd,
            RawResponse(503, fmt::format("the server is busy: {} connections at once, {} waiting; "
                                         "try again",
                                         limits_.max_connections, limits_.max_waiting)),
            Clock::now() + std::chrono::milliseconds(100));
    // On the accepting thread: at most 200 ms in all for a client that sends
    // nothing and never closes.
    LingeringClose(fd, std::chrono::milliseconds(50));
  }

 public:
  std::string Message(int status, const Exchange& e) const {
    if (e.timed_out)
      return fmt::format("the request did not arrive within {} s; send it whole at once",
                         limits_.request_time.count() / 1000.0);
    switch (status) {
      case 413:
        return fmt::format("the request's body is above {}; the API takes GET requests without "
                           "a body",
                           Limit(limits_.max_body));
      case 414:
        return fmt::format("the request line is above {}; give shorter parameters",
                           Limit(limits_.max_head));
      case 431:
        return fmt::format("the request line and header fields are above {} together",
                           Limit(limits_.max_head));
      case 404:
        return "no such path; the page is /, the API under /api/ (see /api/options)";
      case 405:
        return "only GET (and HEAD) are accepted";
      default:
        return fmt::format("a malformed HTTP request (status {}); send GET /api/... HTTP/1.1",
                           status);
    }
  }

 private:
  const ServeLimits& limits_;
  Workers* workers_ = nullptr;  // owned by the library while it listens
};

void Answer(httplib::Response& res, const ApiReply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.content_type.c_str());
}

std::string ContentType(std::string_view name) {
  if (name.size() >= 5 && name.substr(name.size() - 5) == ".html") return "text/html; charset=utf-8";
  if (name.size() >= 4 && name.substr(name.size() - 4) == ".css") return "text/css; charset=utf-8";
  return "text/javascript; charset=utf-8";
}

}  // namespace

struct WebServer::Impl {
  explicit Impl(ServeLimits l) : limits(l), server(limits) {}
  ServeLimits limits;
  Server server;
  std::mutex mutex;
  std::condition_variable changed;
  bool listening = false, done = false, stop = false;
};

bool HaveWebServer() { return true; }

WebServer::WebServer(ServeLimits limits) : impl_(std::make_unique<Impl>(limits)) {
  Server& s = impl_->server;
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const bool body = req.has_header("Transfer-Encoding") ||
                      req.get_header_value<std::uint64_t>("Content-Length") > 0;
    if (body && t_exchange) t_exchange->close_after = true;  // the library leaves it unread
    if (body) res.set_header("Connection", "close");
    if (req.get_header_value<std::uint64_t>("Content-Length") > impl_->limits.max_body) {
      res.status = 413;
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      res.set_header("Allow", "GET, HEAD");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.Get("/api/.*", [](const httplib::Request& req, httplib::Response& res) {
    Answer(res, AnswerApi(req.path, ParseQuery(req.target)));
  });
  s.Get("/(|index\\.html|app\\.js|style\\.css)", [](const httplib::Request& req,
                                                      httplib::Response& res) {
    const std::string name = req.path == "/" ? "index.html" : req.path.substr(1);
    const WebAsset* asset = FindWebAsset(name);
    if (!asset) return Answer(res, AnswerApi(req.path, {}));
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; img-src 'self' data:; style-src 'self'; "
                   "script-src 'self'; frame-ancestors 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(asset->data, asset->size, ContentType(name).c_str());
  });
  s.Get(".*", [](const httplib::Request& req, httplib::Response& res) {
    Answer(res, AnswerApi(req.path, {}));
  });
  s.set_error_handler(httplib::Server::HandlerWithResponse([&s](const httplib::Request&,
                                                                 httplib::Response& res) {
    const Exchange none;
    const Exchange& e = t_exchange ? *t_exchange : none;
    if (e.timed_out) res.status = 503;
    else if (e.over_line) res.status = 414;
    else if (e.over_head) res.status = 431;
    else if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    // After a request the library could not read, the next one cannot be found.
    if (res.status == 400 && t_exchange) t_exchange->close_after = true;
    if (e.timed_out || e.over_line || e.over_head || res.status == 400)
      res.set_header("Connection", "close");
    res.set_content(ErrorJson(s.Message(res.status, e)), "application/json");
    return httplib::Server::HandlerResponse::Handled;
  }));
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(ErrorJson("internal error"), "application/json");
  });
}

WebServer::~WebServer() { Stop(); }

int WebServer::Bind(const std::string& host, int port) {
  Server& s = impl_->server;
  const int bound = port == 0 ? s.bind_to_any_port(host) : (s.bind_to_port(host, port) ? port : -1);
  if (bound > 0) return bound;
  // The library does not say why; a bind of our own does.
  std::string reason = "not an address of this machine";
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) == 0 && found) {
    const int fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (fd >= 0) {
      const int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0) reason = std::strerror(errno);
      ::close(fd);
    }
    ::freeaddrinfo(found);
  }
  throw InputError(fmt::format("cannot listen on {} port {}: {}; give --host an address of this "
                               "machine (default 127.0.0.1) and --port a free port (0: any)",
                               Echo(host), port, reason));
}

void WebServer::Listen() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->stop) return;
    impl_->listening = true;
  }
  impl_->server.listen_after_bind();
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->done = true;
  impl_->changed.notify_all();
}

void WebServer::Stop() {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  impl_->stop = true;
  impl_->server.stopping = true;
  // The library may not have reached its accept loop yet: wait for it, and
  // stop it once (a second stop is an error in the library).
  bool stopped = false;
  while (impl_->listening && !impl_->done) {
    if (!stopped && impl_->server.is_running()) {
      impl_->server.stop();
      stopped = true;
    }
    impl_->changed.wait_for(lock, std::chrono::milliseconds(10));
  }
}

}  // namespace humidgas::cli
