// The web server on Boost.Asio, reading requests with Boost.Beast's HTTP/1.1
// parser. The threads of one event loop wait on every connection at once,
// each connection under its deadlines (idle, head, whole request, response
// written), so that a slow or silent client holds no thread. A request read
// whole is answered on the thread that read it, without a hand-over to
// another thread and back, while max_connections answer at once; beyond
// them it waits for one to end, or beyond max_waiting more is refused.
#include "cli/serve.h"

#include <ifaddrs.h>
#include <malloc.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <fmt/format.h>

#include "cli/serve_api.h"
#include "cli/serve_assets.h"
#include "humidgas/batch/thread_pool.h"
#include "humidgas/internal/text.h"

namespace humidgas::cli {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Threads of the event loop beyond those that may be answering, to read and
// write while every one of those is busy.
constexpr int kSpareThreads = 2;
// Listen backlog (the kernel caps it at net.core.somaxconn).
constexpr int kBacklog = 1024;
// Files the process keeps for itself beyond its connections and its event
// loops' (three each).
constexpr int kSpareFiles = 64;
// After a response that ends the connection, what the client still sends is
// read for this long (at most 1 MiB), so that the close does not reset the
// connection before the client has read the response.
constexpr milliseconds kLinger{200};
constexpr milliseconds kRefusalLinger{50};
// Memory freed after a burst of answers goes back to the system once the
// server is idle and this many bytes of responses were written since.
constexpr std::size_t kTrimAfterBytes = 16u << 20;
constexpr milliseconds kTrimEvery{1000};

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// The time now as an HTTP date: "Mon, 04 Jan 2027 19:11:13 GMT".
std::string HttpDate() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::gmtime_r(&now, &t);
  return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} GMT", kDays[t.tm_wday % 7], t.tm_mday,
                     kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

std::string Seconds(milliseconds t) { return fmt::format("{}", t.count() / 1000.0); }

// A response: status, content, the header fields beyond those every
// response carries, and whether the connection ends after it.
struct Reply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<const char*, std::string>> fields;
  bool close = false;
};

Reply Refusal(int status, std::string_view message, bool close = true) {
  Reply r;
  r.status = status;
  r.body = ErrorJson(message);
  r.close = close;
  if (status == 503) r.fields.emplace_back("Retry-After", "1");
  return r;
}

Reply FromApi(ApiReply a) {
  Reply r;
  r.status = a.status;
  r.content_type = std::move(a.content_type);
  r.body = std::move(a.body);
  return r;
}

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

// The answer to a GET of `target` (origin form: "/api/state?t=30").
Reply Route(std::string_view target) {
  const std::string path = DecodePath(target.substr(0, target.find('?')));
  if (path.rfind("/api/", 0) == 0) {
    const QueryParams params = ParseQuery(target);
    if (const auto refused = RefuseRepeated(path, params)) return FromApi(*refused);
    return FromApi(AnswerApi(path, params));
  }
  if (path == "/" || path == "/index.html" || path == "/app.js" || path == "/style.css") {
    const std::string name = path == "/" ? "index.html" : path.substr(1);
    if (const WebAsset* asset = FindWebAsset(name)) {
      Reply r;
      r.content_type = ContentType(name);
      r.body.assign(asset->data, asset->size);
      r.fields.emplace_back("Cache-Control", "no-cache");
      r.fields.emplace_back("Content-Security-Policy",
                            "default-src 'self'; img-src 'self' data:; style-src 'self'; "
                            "script-src 'self'; frame-ancestors 'none'");
      return r;
    }
  }
  return FromApi(AnswerApi(path, {}));
}

// The names a request may give the server in its Host field (and in an
// absolute target), each with the port listened on or a port of its own.
class HostNames {
 public:
  /// `name` as ParseAllowedHost reads it; false when it refuses it.
  bool Add(const std::string& name) {
    const std::optional<AllowedHost> host = ParseAllowedHost(name);
    if (!host) return false;
    names_.emplace(host->name, host->port);
    return true;
  }
  void SetPort(int port) { port_ = port; }
  int port() const { return port_; }

  /// "name:port", "[v6]:port", or a name alone for port 80.
  bool Allows(std::string_view host) const {
    if (host.empty() || host.back() == ':') return false;
    const std::optional<AllowedHost> asked = ParseAllowedHost(std::string(host));
    if (!asked || (asked->name.front() == '[' && host.front() != '[')) return false;
    const int port = asked->port < 0 ? 80 : asked->port;
    return names_.count({asked->name, port}) > 0 ||
           (port == port_ && names_.count({asked->name, -1}) > 0);
  }

 private:
  std::set<std::pair<std::string, int>> names_;  // port -1: the one listened on
  int port_ = 0;
};

// This machine's addresses and host name.
std::vector<std::string> OwnNames() {
  std::vector<std::string> names;
  char host[256] = "";
  if (::gethostname(host, sizeof host - 1) == 0 && host[0]) names.emplace_back(host);
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) == 0) {
    for (const ifaddrs* a = all; a; a = a->ifa_next) {
      if (!a->ifa_addr) continue;
      const int family = a->ifa_addr->sa_family;
      if (family != AF_INET && family != AF_INET6) continue;
      char text[NI_MAXHOST] = "";
      const socklen_t len = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
      if (::getnameinfo(a->ifa_addr, len, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
        std::string name = text;
        name = name.substr(0, name.find('%'));  // no zone of a link-local address
        names.push_back(std::move(name));
      }
    }
    ::freeifaddrs(all);
  }
  return names;
}

// Lets the process hold `wanted` files if its hard limit allows; returns
// how many it may hold.
int RaiseFileLimit(int wanted) {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
  if (r.rlim_cur != RLIM_INFINITY && r.rlim_cur < static_cast<rlim_t>(wanted)) {
    rlimit raised = r;
    raised.rlim_cur = r.rlim_max == RLIM_INFINITY ? static_cast<rlim_t>(wanted)
                                                  : std::min<rlim_t>(r.rlim_max, wanted);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
  }
  return r.rlim_cur == RLIM_INFINITY ? wanted
                                     : static_cast<int>(std::min<rlim_t>(r.rlim_cur, wanted));
}

class Session;

// The server's state, shared by its connections.
struct Core {
  explicit Core(ServeLimits l)
      : limits(l), pool(std::max(limits.max_connections, 1) + kSpareThreads) {
    for (int k = 0; k < pool.size(); ++k) {
      loops.push_back(std::make_unique<asio::io_context>(1));
      guards.push_back(asio::make_work_guard(*loops.back()));
    }
  }
  // The sessions still waiting (after Abort) go before the loop they use.
  ~Core() { waiting.clear(); }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  void Accept();
  void Take(tcp::socket socket);
  void ArmTrim();
  void Forget(Session* session, const asio::ip::address& peer);
  enum class Turn { kNow, kQueued, kBusy };
  /// A request read whole: answered now (it takes one of max_connections),
  /// queued for the next to end, or refused.
  Turn Admit(const std::shared_ptr<Session>& session);
  /// An answer computed: its place goes to the first waiting.
  void Answered();
  std::string Busy() const {
    return fmt::format("the server is busy: {} requests at once, {} waiting; try again",
                       limits.max_connections, limits.max_waiting);
  }

  const ServeLimits limits;
  int max_open = 0;  // limits.max_open within the files the process may hold
  HostNames hosts;

  std::mutex mutex;  // guards sessions, per_peer and the three flags below them
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::map<asio::ip::address, int> per_peer;
  std::condition_variable changed;
  bool listening = false, done = false, stop = false;
  std::atomic<bool> stopping{false}, aborted{false};
  std::atomic<int> cut_off{0};
  std::atomic<int> answering{0};          // requests read whole, not yet answered
  std::atomic<std::size_t> written{0};    // bytes of responses since memory was last given back

  std::mutex turns;  // guards computing and waiting
  int computing = 0;
  std::deque<std::shared_ptr<Session>> waiting;

  // One event loop per thread of the pool, each with connections of its
  // own: no loop waits on another's lock, and a loop busy answering delays
  // only its own connections.
  humidgas::internal::ThreadPool pool;
  std::atomic<std::size_t> next_loop{0};
  // Last, so that the handlers they still hold, and the sessions those
  // hold, go before what they use.
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  asio::io_context io{1};  // the listening socket's, on the thread of Listen
  tcp::acceptor acceptor{io};
  asio::steady_timer retry{io}, trim{io};
};

// One connection, its handlers run on the one thread of its event loop.
class Session : public std::enable_shared_from_this<Session> {
 public:
  enum class Phase { kIdle, kHead, kBody, kAnswering, kWriting, kClosing };

  Session(Core& server, tcp::socket socket, asio::ip::address peer)
      : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()),
        peer_(std::move(peer)) {}
  ~Session() { server_.Forget(this, peer_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  asio::any_io_executor executor() { return socket_.get_executor(); }
  Phase phase() const { return phase_; }

  void Start() {
    started_ = true;
    EnterIdle();
    if (server_.stopping) OnStop();
  }

  // A connection beyond the bounds: the refusal, then the close.
  void Refuse(std::string_view message) {
    started_ = true;
    keep_alive_ = false;
    Send(Refusal(503, message), Clock::now() + milliseconds(100));
  }

  // The server stops: an idle connection is closed (unless a request is
  // already on its way), a request being read has the grace to arrive.
  void OnStop() {
    if (!started_ || closed_) return;
    const auto grace = Clock::now() + server_.limits.stop_grace;
    switch (phase_) {
      case Phase::kIdle: {
        error_code ec;
        if (in_.empty() && socket_.available(ec) == 0) {
          // A read in flight may have taken a request's first bytes already,
          // its completion queued behind this: look again after it.
          if (reading_ && !stop_looked_again_) {
            stop_looked_again_ = true;
            asio::post(executor(), [self = shared_from_this()] { self->OnStop(); });
            return;
          }
          return Close();
        }
        stop_end_ = grace;
        Arm();
        return;
      }
      case Phase::kHead:
      case Phase::kBody:
        stop_end_ = grace;
        Arm();
        return;
      default:
        return;  // answered, then closed
    }
  }

 private:
  void EnterIdle() {
    phase_ = Phase::kIdle;
    idle_end_ = Clock::now() + server_.limits.keep_alive;
    Arm();
    if (!reading_) Read();
  }

  void BeginRequest() {
    phase_ = Phase::kHead;
    const auto now = Clock::now();
    request_end_ = now + server_.limits.request_time;
    head_end_ = now + std::min(server_.limits.head_time, server_.limits.request_time);
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(
        std::min<std::size_t>(server_.limits.max_head, UINT32_MAX)));
    parser_->body_limit(server_.limits.max_body);
    parser_->eager(false);
    head_seen_ = 0;
    head_used_ = 0;
    line_end_ = std::string::npos;
    NoteHead(in_);
    Arm();
  }

  // Where the request line ends, to tell a line too long from a head too
  // long (the parser may have taken the line by then).
  void NoteHead(std::string_view bytes) {
    if (line_end_ == std::string::npos) {
      const auto at = bytes.find('\n');
      if (at != std::string_view::npos) line_end_ = head_seen_ + at;
    }
    head_seen_ += bytes.size();
  }

  // The timer at the deadline of the phase.
  void Arm() {
    std::optional<Clock::time_point> at;
    switch (phase_) {
      case Phase::kIdle: at = idle_end_; break;
      case Phase::kHead: at = std::min(head_end_, request_end_); break;
      case Phase::kBody: at = request_end_; break;
      case Phase::kAnswering: break;
      case Phase::kWriting:
      case Phase::kClosing: at = write_end_; break;
    }
    if (stop_end_ && at && phase_ != Phase::kWriting && phase_ != Phase::kClosing)
      at = std::min(*at, *stop_end_);
    const unsigned generation = ++timer_generation_;
    if (!at) {
      timer_.cancel();
      return;
    }
    timer_.expires_at(*at);
    timer_.async_wait([self = shared_from_this(), generation](error_code ec) {
      if (!ec && generation == self->timer_generation_) self->OnDeadline();
    });
  }

  void OnDeadline() {
    if (closed_) return;
    const bool stopping = stop_end_ && Clock::now() >= *stop_end_;
    switch (phase_) {
      case Phase::kIdle:
        return Close();
      case Phase::kHead:
      case Phase::kBody:
        if (stopping) {
          ++server_.cut_off;
          return Send(Refusal(503, "the server is stopping; send the request again once it is "
                                   "back"),
                      Clock::now() + milliseconds(500));
        }
        if (phase_ == Phase::kHead && head_end_ < request_end_)
          return Send(Refusal(503, fmt::format("the request's head (its line and header fields) "
                                               "did not arrive within {} s; send the request "
                                               "whole at once",
                                               Seconds(server_.limits.head_time))),
                      Clock::now() + milliseconds(1000));
        return Send(Refusal(503, fmt::format("the request did not arrive within {} s; send it "
                                             "whole at once",
                                             Seconds(server_.limits.request_time))),
                    Clock::now() + milliseconds(1000));
      case Phase::kWriting:
        // A client that does not read its response.
        if (server_.stopping) ++server_.cut_off;
        return Close();
      case Phase::kClosing:
        return Close();
      case Phase::kAnswering:
        return;
    }
  }

  void Read() {
    reading_ = true;
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this()](error_code ec, std::size_t n) {
                              self->OnRead(ec, n);
                            });
  }

  void OnRead(error_code ec, std::size_t n) {
    reading_ = false;
    if (closed_) return;
    if (phase_ == Phase::kClosing) {
      drained_ += n;
      if (ec || n == 0 || drained_ >= (1u << 20)) return Close();
      return Read();
    }
    if (ec) return Close();  // the client closed, or the connection broke
    in_.append(buffer_.data(), n);
    if (phase_ == Phase::kWriting || phase_ == Phase::kAnswering) return;  // read after the answer
    if (phase_ == Phase::kIdle) BeginRequest();
    else if (phase_ == Phase::kHead) NoteHead({buffer_.data(), n});
    Parse();
  }

  // Hands what arrived to the parser: the head once whole, then the body.
  void Parse() {
    while (!parser_->is_done()) {
      error_code ec;
      const std::size_t used = in_.empty() ? 0 : parser_->put(asio::buffer(in_), ec);
      in_.erase(0, used);
      if (ec && ec != http::error::need_more) return Malformed(ec);
      if (phase_ == Phase::kHead) {
        // The parser stops at the head's end (eager only for the body), so
        // that what it took is the head, the blank line after it included.
        head_used_ += used;
        const bool done = parser_->is_header_done();
        if (head_used_ + (done ? 0 : in_.size()) > server_.limits.max_head)
          return Malformed(http::error::header_limit);
      }
      if (phase_ == Phase::kHead && parser_->is_header_done()) {
        parser_->eager(true);
        phase_ = Phase::kBody;
        if (std::optional<Reply> refused = CheckHead())
          return Send(std::move(*refused), request_end_);
        Arm();
      }
      if (used == 0 || in_.empty()) break;
    }
    if (parser_->is_done()) return Dispatch();
    Read();
  }

  void Malformed(error_code ec) {
    const ServeLimits& l = server_.limits;
    if (ec == http::error::header_limit) {
      const bool line_ended = line_end_ < l.max_head;
      if (!line_ended)
        return Send(Refusal(414, fmt::format("the request line is above {} bytes; give shorter "
                                             "parameters",
                                             l.max_head)),
                    request_end_);
      return Send(Refusal(431, fmt::format("the request line and header fields are above {} "
                                           "bytes together",
                                           l.max_head)),
                  request_end_);
    }
    if (ec == http::error::body_limit)
      return Send(Refusal(413, fmt::format("the request's body is above {} bytes; the API takes "
                                           "GET requests without a body",
                                           l.max_body)),
                  request_end_);
    const std::string what =
        ec == http::error::bad_content_length
            ? "a Content-Length that is no length, or one beside another that differs"
            : ec.message();
    return Send(Refusal(400, fmt::format("a malformed HTTP request ({}); send GET /api/... "
                                         "HTTP/1.1 with a Host field",
                                         what)),
                request_end_);
  }

  std::string Names() const {
    const int port = server_.hosts.port();
    return fmt::format("127.0.0.1:{}, localhost:{} or [::1]:{} (or a name given to "
                       "--allow-host)",
                       port, port, port);
  }

  // What the head says, checked before the body is read or the request
  // answered.
  std::optional<Reply> CheckHead() {
    const auto& req = parser_->get();
    keep_alive_ = req.keep_alive();
    head_only_ = req.method() == http::verb::head;
    const std::size_t hosts = req.count(http::field::host);
    if (hosts > 1) return Refusal(400, "more than one Host field; give one");
    if (hosts == 0 && req.version() >= 11)
      return Refusal(400, fmt::format("an HTTP/1.1 request needs a Host field naming the "
                                      "server: {}",
                                      Names()));
    if (req.count(http::field::content_length) > 1)
      return Refusal(400, "more than one Content-Length field; give one");
    if (req.count(http::field::content_length) > 0 && req.count(http::field::transfer_encoding) > 0)
      return Refusal(400, "both Content-Length and Transfer-Encoding given; give one");
    // Only a chunked body is read: any other coding would leave its bytes to
    // be read as a request of their own.
    if (req.count(http::field::transfer_encoding) > 0) {
      const auto te = req[http::field::transfer_encoding];
      std::string coding = humidgas::internal::Lower(std::string_view(te.data(), te.size()));
      const auto first = coding.find_first_not_of(" \t");
      coding = first == std::string::npos ? "" : coding.substr(first, coding.find_last_not_of(" \t") - first + 1);
      if (req.count(http::field::transfer_encoding) > 1 || coding != "chunked")
        return Refusal(400, fmt::format("the Transfer-Encoding \"{}\" is not read; give the "
                                        "body with a Content-Length, or as chunked alone",
                                        humidgas::internal::Echo(std::string_view(te.data(), te.size()), 80)));
    }
    const std::string_view target(req.target().data(), req.target().size());
    if (!target.empty() && target.front() == '/') {
      target_ = std::string(target);
    } else if (target.size() > 7 && humidgas::internal::Lower(target.substr(0, 7)) == "http://") {
      const std::string_view rest = target.substr(7);
      const std::size_t end = std::min(rest.find('/'), rest.find('?'));
      const std::string_view authority = rest.substr(0, end);
      if (!server_.hosts.Allows(authority))
        return Refusal(400, fmt::format("the request's target names another server, \"{}\"; "
                                        "give the path alone (/api/state?t=30)",
                                        humidgas::internal::Echo(authority, 80)));
      target_ = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
      if (target_.front() == '?') target_ = "/" + target_;
    } else {
      return Refusal(400, fmt::format("the request's target \"{}\" is no path; give one such "
                                      "as /api/state?t=30",
                                      humidgas::internal::Echo(target, 80)));
    }
    if (hosts == 1) {
      const auto host = req[http::field::host];
      const std::string_view name(host.data(), host.size());
      if (!server_.hosts.Allows(name))
        return Refusal(403, fmt::format("the Host field \"{}\" names no address of this "
                                        "server; it answers to {}",
                                        humidgas::internal::Echo(name, 80), Names()));
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
      Reply r = Refusal(405, "only GET (and HEAD) are accepted");
      r.fields.emplace_back("Allow", "GET, HEAD");
      return r;
    }
    return std::nullopt;
  }

  // The request, read whole: answered here, or once a place is free.
  void Dispatch() {
    phase_ = Phase::kAnswering;
    Arm();
    ++server_.answering;
    switch (server_.Admit(shared_from_this())) {
      case Core::Turn::kNow: return Answer();
      case Core::Turn::kQueued: return;
      case Core::Turn::kBusy:
        --server_.answering;
        return Send(Refusal(503, server_.Busy()), request_end_);
    }
  }

 public:
  // On its event loop, with a place taken.
  void Answer() {
    Reply reply;
    try {
      reply = Route(target_);
    } catch (const std::exception&) {
      reply = Refusal(500, "internal error", false);
    }
    server_.Answered();
    --server_.answering;
    Send(std::move(reply), request_end_);
  }

 private:
  void Send(Reply reply, Clock::time_point deadline) {
    if (closed_) return;
    phase_ = Phase::kWriting;
    ++served_;
    close_after_ = reply.close || !keep_alive_ || server_.stopping ||
                   served_ >= server_.limits.requests_per_connection;
    reply_ = std::move(reply);
    std::string& h = head_;
    h = fmt::format("HTTP/1.1 {} {}\r\nDate: {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n"
                    "X-Content-Type-Options: nosniff\r\n",
                    reply_.status, Reason(reply_.status), HttpDate(), reply_.content_type,
                    reply_.body.size());
    for (const auto& [name, value] : reply_.fields) h += fmt::format("{}: {}\r\n", name, value);
    if (close_after_) {
      h += "Connection: close\r\n";
    } else {
      h += fmt::format("Keep-Alive: timeout={}, max={}\r\n", Seconds(server_.limits.keep_alive),
                       server_.limits.requests_per_connection - served_);
      if (parser_ && parser_->get().version() < 11) h += "Connection: keep-alive\r\n";
    }
    h += "\r\n";
    write_end_ = deadline;
    Arm();
    const std::array<asio::const_buffer, 2> out{
        asio::buffer(head_), head_only_ ? asio::const_buffer() : asio::buffer(reply_.body)};
    asio::async_write(socket_, out, [self = shared_from_this()](error_code ec, std::size_t n) {
      self->OnWritten(ec, n);
    });
  }

  void OnWritten(error_code ec, std::size_t n) {
    if (closed_) return;
    server_.written += n;
    if (ec) return Close();
    reply_ = Reply();
    head_.clear();
    if (close_after_) return Linger();
    parser_.reset();
    head_only_ = false;
    // A stop that came while the response was written treats the next
    // request as it treats any other: one already on its way has the grace
    // to arrive and is answered, an idle connection is closed.
    if (!in_.empty()) {
      BeginRequest();
      if (server_.stopping) OnStop();
      return Parse();
    }
    EnterIdle();
    if (server_.stopping) OnStop();
  }

  void Linger() {
    phase_ = Phase::kClosing;
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    write_end_ = Clock::now() + (served_ == 1 && !parser_ ? kRefusalLinger : kLinger);
    Arm();
    if (!reading_) Read();
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    phase_ = Phase::kClosing;
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    ++timer_generation_;
    timer_.cancel();
  }

  Core& server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  const asio::ip::address peer_;
  std::atomic<Phase> phase_{Phase::kIdle};
  bool started_ = false, closed_ = false, reading_ = false;
  bool keep_alive_ = true, head_only_ = false, close_after_ = false;
  bool stop_looked_again_ = false;
  unsigned timer_generation_ = 0;
  int served_ = 0;
  std::size_t drained_ = 0;
  std::size_t head_seen_ = 0, head_used_ = 0, line_end_ = std::string::npos;
  Clock::time_point idle_end_{}, head_end_{}, request_end_{}, write_end_{};
  std::optional<Clock::time_point> stop_end_;
  std::array<char, 4096> buffer_{};
  std::string in_;  // received, not yet parsed
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string target_;
  Reply reply_;
  std::string head_;
};

void Core::Accept() {
  asio::io_context& loop = *loops[next_loop++ % loops.size()];
  acceptor.async_accept(loop, [this](error_code ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (ec) {
      // Out of files, for one: wait for some to close.
      retry.expires_after(milliseconds(50));
      retry.async_wait([this](error_code e) {
        if (!e) Accept();
      });
      return;
    }
    Take(std::move(socket));
    Accept();
  });
}

void Core::Take(tcp::socket socket) {
  error_code ec;
  const asio::ip::address peer = socket.remote_endpoint(ec).address();
  if (ec) return;
  socket.set_option(tcp::no_delay(true), ec);  // the head and the body go out in two writes
  auto session = std::make_shared<Session>(*this, std::move(socket), peer);
  int from_peer = 0, open = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping) return;  // closed as it goes
    sessions.emplace(session.get(), session);
    from_peer = ++per_peer[peer];
    open = static_cast<int>(sessions.size());
  }
  if (from_peer > limits.max_per_client) {
    const std::string message = fmt::format(
        "too many connections from {}: at most {} at once from one address; close some and try "
        "again",
        peer.to_string(), limits.max_per_client);
    asio::post(session->executor(), [session, message] { session->Refuse(message); });
  } else if (open > max_open) {
    const std::string message =
        fmt::format("the server is busy: {} connections at once; try again", max_open);
    asio::post(session->executor(), [session, message] { session->Refuse(message); });
  } else {
    asio::post(session->executor(), [session] { session->Start(); });
  }
}

void Core::Forget(Session* session, const asio::ip::address& peer) {
  std::lock_guard<std::mutex> lock(mutex);
  if (sessions.erase(session) == 0) return;  // never taken
  const auto p = per_peer.find(peer);
  if (p != per_peer.end() && --p->second == 0) per_peer.erase(p);
}

Core::Turn Core::Admit(const std::shared_ptr<Session>& session) {
  std::lock_guard<std::mutex> lock(turns);
  if (computing < limits.max_connections) {
    ++computing;
    return Turn::kNow;
  }
  if (waiting.size() >= static_cast<std::size_t>(std::max(limits.max_waiting, 0)))
    return Turn::kBusy;
  waiting.push_back(session);
  return Turn::kQueued;
}

void Core::Answered() {
  std::lock_guard<std::mutex> lock(turns);
  --computing;
  while (computing < limits.max_connections && !waiting.empty()) {
    std::shared_ptr<Session> next = std::move(waiting.front());
    waiting.pop_front();
    ++computing;
    auto* raw = next.get();
    asio::post(raw->executor(), [next = std::move(next)] { next->Answer(); });
  }
}

void Core::ArmTrim() {
  trim.expires_after(kTrimEvery);
  trim.async_wait([this](error_code ec) {
    if (ec || !acceptor.is_open()) return;
    // glibc keeps what each thread freed in that thread's arena; after a
    // burst of large answers that stays resident until given back.
    if (written >= kTrimAfterBytes && answering == 0) {
      written = 0;
      ::malloc_trim(0);
    }
    ArmTrim();
  });
}

}  // namespace

struct WebServer::Impl {
  explicit Impl(ServeLimits limits) : core(limits) {}
  Core core;
};

bool HaveWebServer() { return true; }

WebServer::WebServer(ServeLimits limits) : impl_(std::make_unique<Impl>(limits)) {
  impl_->core.hosts.Add("127.0.0.1");
  impl_->core.hosts.Add("localhost");
  impl_->core.hosts.Add("::1");
}

WebServer::~WebServer() {
  Stop();
  error_code ec;
  impl_->core.acceptor.close(ec);
}

void WebServer::AllowHost(const std::string& name) {
  if (!impl_->core.hosts.Add(name))
    throw InputError(fmt::format("\"{}\" is not a host name to allow", Echo(name)));
}

int WebServer::Bind(const std::string& host, int port) {
  Core& s = impl_->core;
  std::string reason = "not an address of this machine";
  error_code ec;
  tcp::resolver resolver(s.io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
  if (!ec && !found.empty()) {
    const tcp::endpoint at = found.begin()->endpoint();
    s.acceptor.open(at.protocol(), ec);
    if (!ec) s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(at, ec);
    if (!ec) s.acceptor.listen(kBacklog, ec);
    if (!ec) {
      const int bound = s.acceptor.local_endpoint().port();
      s.hosts.SetPort(bound);
      s.hosts.Add(host);
      const asio::ip::address address = at.address();
      if (!address.is_loopback()) {
        for (std::string& name : OwnNames()) s.hosts.Add(std::move(name));
      }
      const int spare = kSpareFiles + 3 * static_cast<int>(s.loops.size());
      s.max_open = std::max(
          1, std::min(s.limits.max_open,
                      RaiseFileLimit(s.limits.max_open + spare) - spare));
      return bound;
    }
    reason = ec.message();
    error_code ignored;
    s.acceptor.close(ignored);
  }
  throw InputError(fmt::format("cannot listen on {} port {}: {}; give --host an address of this "
                               "machine (default 127.0.0.1) and --port a free port (0: any)",
                               Echo(host), port, reason));
}

void WebServer::Listen() {
  Core& s = impl_->core;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.stop || !s.acceptor.is_open()) return;
    s.listening = true;
  }
  // An answer's large blocks (a mix of many streams answers with close to
  // 1 MB) come from the system and go back to it when freed: glibc would
  // otherwise raise this threshold after the first such block, and keep the
  // blocks of a burst in the arenas of the threads that answered it.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  asio::post(s.io, [&s] {
    s.Accept();
    s.ArmTrim();
  });
  for (auto& loop : s.loops) s.pool.TrySubmit([&loop] { loop->run(); });
  s.io.run();  // until the listening socket is closed
  // Each loop ends once its connections have.
  s.guards.clear();
  s.pool.Shutdown();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.done = true;
  s.changed.notify_all();
}

void WebServer::Shutdown() {
  Core& s = impl_->core;
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stop = true;
    if (s.stopping.exchange(true)) return;
    for (const auto& [raw, weak] : s.sessions)
      if (auto session = weak.lock()) open.push_back(std::move(session));
  }
  asio::post(s.io, [&s] {
    error_code ec;
    s.acceptor.close(ec);
    s.retry.cancel();
    s.trim.cancel();
  });
  for (auto& session : open) {
    auto* raw = session.get();
    asio::post(raw->executor(), [session = std::move(session)] { session->OnStop(); });
  }
}

void WebServer::Stop() {
  Shutdown();
  Core& s = impl_->core;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.changed.wait(lock, [&s] { return !s.listening || s.done; });
}

int WebServer::Abort() {
  Core& s = impl_->core;
  Shutdown();
  if (s.aborted.exchange(true)) return s.cut_off;
  std::vector<std::shared_ptr<Session>> open;  // released after the lock: a session's end takes it
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const auto& [raw, weak] : s.sessions)
      if (auto session = weak.lock()) open.push_back(std::move(session));
  }
  s.io.stop();
  for (auto& loop : s.loops) loop->stop();
  for (const auto& session : open) {
    const Session::Phase phase = session->phase();
    if (phase != Session::Phase::kIdle && phase != Session::Phase::kClosing) ++s.cut_off;
  }
  return s.cut_off;
}

int WebServer::CutOff() const { return impl_->core.cut_off; }

}  // namespace humidgas::cli
