// The web server on Boost.Asio, reading requests with Boost.Beast's HTTP/1.1
// parser. A few event loops wait on every connection at once, each
// connection under its deadlines (idle, head, whole request, response
// written), so that a slow or silent client holds no thread. A request read
// whole goes to the queue of its client's address; workers, one a core (at
// most max_connections), compute the answers, taking the addresses in turn
// by the compute time each has used, and hand each answer back to its
// connection's loop to write.
#include "serve/server.h"

#include <ifaddrs.h>
#include <malloc.h>
#include <netdb.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <fmt/format.h>

#include "humidgas/render/inputs.h"
#include "serve/handler.h"
#include "humidgas/batch/thread_pool.h"
#include "humidgas/internal/text.h"

namespace humidgas::serve {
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
// On a stop, how long an idle connection waits for a request already sent.
constexpr milliseconds kIdleStopGrace{250};
// A response is written in slices of this size, and a client that takes
// nothing of it for kWriteStall is cut off.
constexpr std::size_t kWriteSlice = 64u << 10;
constexpr milliseconds kWriteStall{1000};
// What the system may buffer of a response (it doubles this): without a
// bound it grows to megabytes for a client that reads nothing.
constexpr int kSendBuffer = 128 << 10;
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

// A response, and whether the connection ends after it.
struct Reply : Response {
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

// The cores this process may run on.
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

class Session;

// What waits for a worker: a request read whole, its session, and a hold on
// the session's event loop so that the loop still runs to write the answer.
struct Job {
  std::shared_ptr<Session> session;
  std::string target;
  asio::executor_work_guard<asio::io_context::executor_type> keep;
};

// The requests of one client address. Addresses take turns by the compute
// time they have used (start-time fair queueing): the one that has used the
// least goes next, and an address that comes back after a pause starts level
// with those served now, not behind its own past. So a client asking for
// quick answers is served next beside any number asking for slow ones, from
// however many other addresses, and no address is served ahead of another
// by how many connections it holds.
struct ClientQueue {
  std::deque<Job> jobs;
  int computing = 0;
  double used = 0;        // compute seconds on the fair-queueing clock
  double typical = 1e-3;  // seconds one of its answers takes (moving mean)
};

// One client address's connections, oldest first.
struct ClientConnections {
  std::list<Session*> order;
};

// The server's state, shared by its connections.
struct Core {
  explicit Core(ServeLimits l)
      : limits(l),
        pool(std::clamp(Cores(), 2, kMaxLoops)) {
    for (int k = 0; k < pool.size(); ++k) {
      loops.push_back(std::make_unique<asio::io_context>(1));
      guards.push_back(asio::make_work_guard(*loops.back()));
    }
  }
  // The jobs still waiting (after Abort) go before the loops they hold.
  ~Core() {
    StopWorkers();
    queues.clear();
  }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  void Accept();
  void Take(asio::io_context& loop, tcp::socket socket);
  void ArmTrim();
  void Forget(Session* session);
  /// A connection to close for a newer one: the oldest of `peer` that is
  /// not being answered (or of the address holding the most, for none).
  /// Under `mutex`.
  std::shared_ptr<Session> Evictable(const asio::ip::address* peer);
  enum class Turn { kQueued, kBusy };
  /// A request read whole: queued for a worker, or refused when its
  /// address has max_waiting waiting already and every worker is busy.
  Turn Enqueue(const std::shared_ptr<Session>& session, asio::io_context& loop,
               const asio::ip::address& peer, std::string target);
  void StartWorkers();
  void StopWorkers();
  void Work();
  void Note(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      change();
    }
    changed.notify_all();
  }
  std::string Busy(const asio::ip::address& peer) const {
    return fmt::format("the server is busy: {} requests at once, {} more from {} waiting; try "
                       "again",
                       worker_count, limits.max_waiting, peer.to_string());
  }

  static constexpr int kMaxLoops = 4;
  static constexpr std::size_t kRememberedClients = 4096;

  const ServeLimits limits;
  // More workers than cores would only slice the cores finer: a quick
  // answer would wait behind every slow one sharing its core.
  const int worker_count = std::clamp(Cores(), 1, std::max(limits.max_connections, 1));
  int max_open = 0;  // limits.max_open within the files the process may hold
  HostNames hosts;

  std::mutex mutex;  // guards what follows, to the atomics
  struct Connection {
    std::weak_ptr<Session> session;
    asio::ip::address peer;
    std::list<Session*>::iterator at;
  };
  std::unordered_map<Session*, Connection> sessions;
  std::map<asio::ip::address, ClientConnections> per_peer;
  std::condition_variable changed;
  bool listening = false, done = false, stop = false;
  internal::ServeProgress progress;
  std::atomic<bool> stopping{false}, aborted{false};
  std::atomic<int> cut_off{0};
  std::atomic<int> answering{0};          // requests read whole, not yet answered
  std::atomic<std::size_t> written{0};    // bytes of responses since memory was last given back

  std::mutex turns;  // guards what follows, to the workers
  std::condition_variable work;
  std::map<asio::ip::address, ClientQueue> queues;
  std::set<std::pair<double, asio::ip::address>> ready;  // (used, address) with jobs waiting
  double clock = 0;  // the fair-queueing clock: `used` of the last job begun
  int computing = 0;
  bool quit = false;
  std::atomic<bool> paused{false};  // answers begun wait to be computed (for tests)
  std::vector<std::thread> workers;

  // One event loop per thread of the pool, each with connections of its
  // own; the answers are computed by the workers.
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

  Session(Core& server, asio::io_context& loop, tcp::socket socket, asio::ip::address peer)
      : server_(server), loop_(loop), socket_(std::move(socket)),
        timer_(socket_.get_executor()), peer_(std::move(peer)) {}
  ~Session() { server_.Forget(this); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  asio::any_io_executor executor() { return socket_.get_executor(); }
  Phase phase() const { return phase_; }
  /// Idle or still being read, and not already chosen to close.
  bool Evictable() const {
    const Phase p = phase_;
    return !marked_ && (p == Phase::kIdle || p == Phase::kHead || p == Phase::kBody);
  }
  void MarkEvicted() { marked_ = true; }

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

  // The server stops: a request being read has the grace to arrive; an idle
  // connection is closed once kIdleStopGrace has passed without a byte, as
  // a request its client sent just before the stop may still be on its way
  // through the system (under load, for some milliseconds).
  void OnStop() {
    if (!started_ || closed_ || stop_end_) return;
    const auto now = Clock::now();
    stop_end_ = now + server_.limits.stop_grace;
    idle_stop_end_ = std::min(*stop_end_, now + kIdleStopGrace);
    if (phase_ == Phase::kIdle || phase_ == Phase::kHead || phase_ == Phase::kBody) Arm();
  }

  // Closed for a newer connection: a request being read is answered with
  // `message`, an idle connection closed, one being answered closed after
  // its answer.
  void Evict(const std::string& message) {
    if (closed_) return;
    evicted_ = true;
    if (!started_ || phase_ == Phase::kIdle) return Close();
    if (phase_ == Phase::kHead || phase_ == Phase::kBody) {
      keep_alive_ = false;
      return Send(Refusal(503, message), Clock::now() + milliseconds(100));
    }
  }

  // The answer, computed by a worker.
  void Deliver(Reply reply) {
    --server_.answering;
    Send(std::move(reply), request_end_);
  }

 private:
  void EnterIdle() {
    phase_ = Phase::kIdle;
    idle_end_ = Clock::now() + server_.limits.keep_alive;
    if (stop_end_) idle_stop_end_ = std::min(*stop_end_, Clock::now() + kIdleStopGrace);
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
    server_.Note([this] { ++server_.progress.requests_begun; });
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
      case Phase::kIdle:
        at = idle_stop_end_ ? std::min(idle_end_, *idle_stop_end_) : idle_end_;
        break;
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
      const auto field = req[http::field::transfer_encoding];
      const std::string_view te(field.data(), field.size());
      const auto first = te.find_first_not_of(" \t");
      const std::string coding =
          first == std::string_view::npos
              ? ""
              : humidgas::internal::Lower(te.substr(first, te.find_last_not_of(" \t") - first + 1));
      if (req.count(http::field::transfer_encoding) > 1 || coding != "chunked")
        return Refusal(400, fmt::format("the Transfer-Encoding \"{}\" is not read; give the "
                                        "body with a Content-Length, or as chunked alone",
                                        humidgas::internal::Echo(te, 80)));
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

  // The request, read whole: handed to the workers.
  void Dispatch() {
    phase_ = Phase::kAnswering;
    Arm();
    ++server_.answering;
    if (server_.Enqueue(shared_from_this(), loop_, peer_, target_) == Core::Turn::kBusy) {
      --server_.answering;
      Send(Refusal(503, server_.Busy(peer_)), request_end_);
    }
  }

  void Send(Reply reply, Clock::time_point deadline) {
    if (closed_) return;
    phase_ = Phase::kWriting;
    ++served_;
    close_after_ = reply.close || !keep_alive_ || server_.stopping || evicted_ ||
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
    if (head_only_) reply_.body.clear();
    sent_ = 0;
    send_end_ = deadline;
    WriteMore();
  }

  // The rest of the response; a client that takes none of it for
  // kWriteStall is cut off, so that an answer nobody reads is not held
  // for the whole request time.
  void WriteMore() {
    write_end_ = std::min(send_end_, Clock::now() + kWriteStall);
    Arm();
    // What is left of the head and the body, a slice at most.
    std::array<asio::const_buffer, 2> out{asio::buffer(head_), asio::buffer(reply_.body)};
    std::size_t skip = sent_, room = kWriteSlice;
    for (asio::const_buffer& b : out) {
      const std::size_t done = std::min(skip, b.size());
      b += done;
      skip -= done;
      b = asio::buffer(b, room);
      room -= b.size();
    }
    socket_.async_write_some(out, [self = shared_from_this()](error_code ec, std::size_t n) {
      self->OnWritten(ec, n);
    });
  }

  std::size_t ResponseSize() const { return head_.size() + reply_.body.size(); }

  void OnWritten(error_code ec, std::size_t n) {
    if (closed_) {
      reply_ = Reply();
      head_.clear();
      return;
    }
    server_.written += n;
    if (ec) return Close();
    sent_ += n;
    if (sent_ < ResponseSize()) return WriteMore();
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
    // An answer dropped unwritten counts toward giving memory back, as one
    // written does (it is freed once its write has ended).
    if (phase_ == Phase::kWriting)
      server_.written += ResponseSize() - std::min(sent_, ResponseSize());
    phase_ = Phase::kClosing;
    error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    ++timer_generation_;
    timer_.cancel();
  }

  Core& server_;
  asio::io_context& loop_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  const asio::ip::address peer_;
  std::atomic<Phase> phase_{Phase::kIdle};
  std::atomic<bool> marked_{false};
  bool started_ = false, closed_ = false, reading_ = false;
  bool keep_alive_ = true, head_only_ = false, close_after_ = false;
  bool evicted_ = false;
  unsigned timer_generation_ = 0;
  int served_ = 0;
  std::size_t drained_ = 0;
  std::size_t head_seen_ = 0, head_used_ = 0, line_end_ = std::string::npos;
  Clock::time_point idle_end_{}, head_end_{}, request_end_{}, write_end_{};
  std::optional<Clock::time_point> stop_end_, idle_stop_end_;
  Clock::time_point send_end_{};
  std::size_t sent_ = 0;
  std::array<char, 4096> buffer_{};
  std::string in_;  // received, not yet parsed
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string target_;
  Reply reply_;
  std::string head_;
};

void Core::Accept() {
  asio::io_context& loop = *loops[next_loop++ % loops.size()];
  acceptor.async_accept(loop, [this, &loop](error_code ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (ec) {
      // Out of files, for one: wait for some to close.
      retry.expires_after(milliseconds(50));
      retry.async_wait([this](error_code e) {
        if (!e) Accept();
      });
      return;
    }
    Take(loop, std::move(socket));
    Accept();
  });
}

// A connection beyond max_per_client from its address, or beyond max_open
// in all, takes the place of the oldest one of that address (or of the
// address holding the most) that is idle or still being read, rather than
// being turned away: connections held open cannot lock out a client that
// sends its requests whole. Only when every one of them is being answered
// is the new one refused.
void Core::Take(asio::io_context& loop, tcp::socket socket) {
  error_code ec;
  const asio::ip::address peer = socket.remote_endpoint(ec).address();
  if (ec) return;
  socket.set_option(tcp::no_delay(true), ec);
  socket.set_option(asio::socket_base::send_buffer_size(kSendBuffer), ec);
  auto session = std::make_shared<Session>(*this, loop, std::move(socket), peer);
  std::shared_ptr<Session> evicted;
  std::string refused, message;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping) return;  // closed as it goes
    ClientConnections& mine = per_peer[peer];
    const int from_peer = static_cast<int>(mine.order.size()) + 1;
    const int open = static_cast<int>(sessions.size()) + 1;
    if (from_peer > limits.max_per_client) {
      evicted = Evictable(&peer);
      message = fmt::format("too many connections from {}: at most {} at once from one address",
                            peer.to_string(), limits.max_per_client);
    } else if (open > max_open) {
      evicted = Evictable(nullptr);
      message = fmt::format("the server is busy: {} connections at once", max_open);
    }
    if (!message.empty() && !evicted) {
      refused = message + "; close some and try again";
      if (mine.order.empty()) per_peer.erase(peer);
    } else {
      mine.order.push_back(session.get());
      sessions.emplace(session.get(), Connection{session, peer, std::prev(mine.order.end())});
      ++progress.accepted;
    }
  }
  changed.notify_all();
  if (!refused.empty()) {
    asio::post(session->executor(), [session, refused] { session->Refuse(refused); });
    return;
  }
  if (evicted) {
    const std::string why = message + "; this one, the oldest, was closed for a newer one";
    asio::post(evicted->executor(), [evicted, why] { evicted->Evict(why); });
  }
  asio::post(session->executor(), [session] { session->Start(); });
}

std::shared_ptr<Session> Core::Evictable(const asio::ip::address* peer) {
  const ClientConnections* from = nullptr;
  if (peer) {
    from = &per_peer[*peer];
  } else {
    for (const auto& [address, connections] : per_peer)
      if (!from || connections.order.size() > from->order.size()) from = &connections;
  }
  if (!from) return nullptr;
  // A session in the map is alive while the lock is held (its end waits for
  // the lock in Forget), so it is asked through its pointer: a reference
  // taken and dropped here could be the last, and end it under the lock.
  for (Session* raw : from->order) {
    if (!raw->Evictable()) continue;
    const auto found = sessions.find(raw);
    if (found == sessions.end()) continue;
    if (std::shared_ptr<Session> chosen = found->second.session.lock()) {
      chosen->MarkEvicted();
      return chosen;
    }
  }
  return nullptr;
}

void Core::Forget(Session* session) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = sessions.find(session);
    if (found == sessions.end()) return;  // never taken
    const auto p = per_peer.find(found->second.peer);
    if (p != per_peer.end()) {
      p->second.order.erase(found->second.at);
      if (p->second.order.empty()) per_peer.erase(p);
    }
    sessions.erase(found);
  }
  changed.notify_all();
}

Core::Turn Core::Enqueue(const std::shared_ptr<Session>& session, asio::io_context& loop,
                         const asio::ip::address& peer, std::string target) {
  {
    std::lock_guard<std::mutex> lock(turns);
    ClientQueue& q = queues[peer];
    if (computing >= worker_count &&
        q.jobs.size() >= static_cast<std::size_t>(std::max(limits.max_waiting, 0))) {
      if (q.jobs.empty() && q.computing == 0 && q.used <= clock) queues.erase(peer);
      return Turn::kBusy;
    }
    if (q.jobs.empty()) {
      q.used = std::max(q.used, clock);  // back after a pause: level with the others
      ready.emplace(q.used, peer);
    }
    q.jobs.push_back(Job{session, std::move(target), asio::make_work_guard(loop)});
  }
  work.notify_one();
  return Turn::kQueued;
}

void Core::StartWorkers() {
  std::lock_guard<std::mutex> lock(turns);
  for (int k = static_cast<int>(workers.size()); k < worker_count; ++k) {
    try {
      workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      if (workers.empty()) throw;
      break;  // those started share the work
    }
  }
}

void Core::StopWorkers() {
  std::vector<std::thread> joined;
  {
    std::lock_guard<std::mutex> lock(turns);
    quit = true;
    joined.swap(workers);
  }
  work.notify_all();
  for (std::thread& t : joined) t.join();
}

void Core::Work() {
  std::unique_lock<std::mutex> lock(turns);
  for (;;) {
    // After Abort the jobs left wait to go with the server, unanswered.
    work.wait(lock, [this] { return quit || (!aborted && !ready.empty()); });
    if (aborted || ready.empty()) {
      if (quit) return;
      continue;
    }
    // The address that has used the least goes next.
    const asio::ip::address peer = ready.begin()->second;
    ready.erase(ready.begin());
    ClientQueue& q = queues[peer];
    Job job = std::move(q.jobs.front());
    q.jobs.pop_front();
    clock = std::max(clock, q.used);
    // Charged what its answers take, before it is computed, so that an
    // address with many waiting takes no more workers meanwhile.
    const double charged = q.typical;
    q.used += charged;
    if (!q.jobs.empty()) ready.emplace(q.used, peer);
    ++q.computing;
    ++computing;
    lock.unlock();
    Note([this, &peer] {
      if (progress.begun.size() < internal::ServeProgress::kBegunKept)
        progress.begun.push_back(peer.to_string());
    });
    if (paused) {
      lock.lock();
      work.wait(lock, [this] { return !paused || quit; });
      lock.unlock();
    }

    const auto start = Clock::now();
    Reply reply;
    try {
      reply = Reply{HandleRequest(job.target)};
    } catch (const std::exception&) {
      reply = Refusal(500, "internal error", false);
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();

    // The worker is free before its answer goes out: a client that has its
    // answer finds the place it held free again.
    lock.lock();
    --computing;
    ClientQueue& mine = queues[peer];
    --mine.computing;
    mine.typical += (took - mine.typical) / 4;
    // The charge made right: what it took, not what was expected.
    const double was = mine.used;
    mine.used = std::max(clock, mine.used + took - charged);
    if (!mine.jobs.empty() && was != mine.used) {
      ready.erase({was, peer});
      ready.emplace(mine.used, peer);
    }
    if (mine.jobs.empty() && mine.computing == 0 && mine.used <= clock) queues.erase(peer);
    // Addresses gone quiet with a debt on the clock are forgotten in bulk,
    // so that many addresses asking once each hold no memory.
    if (queues.size() > kRememberedClients) {
      for (auto q = queues.begin(); q != queues.end();)
        q = q->second.jobs.empty() && q->second.computing == 0 ? queues.erase(q) : std::next(q);
    }
    lock.unlock();
    Session* raw = job.session.get();
    asio::post(raw->executor(), [session = std::move(job.session), keep = std::move(job.keep),
                                 reply = std::move(reply)]() mutable {
      session->Deliver(std::move(reply));
    });
    lock.lock();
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
    throw render::InputError(fmt::format("\"{}\" is not a host name to allow", render::Echo(name)));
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
  throw render::InputError(
      fmt::format("cannot listen on {} port {}: {}; give --host an address of this machine "
                  "(default 127.0.0.1) and --port a free port (0: any)",
                  render::Echo(host), port, reason));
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
  s.StartWorkers();
  asio::post(s.io, [&s] {
    s.Accept();
    s.ArmTrim();
    s.Note([&s] { s.progress.listening = true; });
  });
  for (auto& loop : s.loops) s.pool.TrySubmit([&loop] { loop->run(); });
  s.io.run();  // until the listening socket is closed
  // Each loop ends once its connections have, their answers written.
  s.guards.clear();
  s.pool.Shutdown();
  s.StopWorkers();
  s.Note([&s] {
    s.done = true;
    s.progress.listening = false;
  });
}

void WebServer::Shutdown() {
  Core& s = impl_->core;
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stop = true;
    if (s.stopping.exchange(true)) return;
    if (!s.listening) {
      // Listen will not run: the connections the system queued are refused now.
      error_code ec;
      s.acceptor.close(ec);
      return;
    }
    for (const auto& [raw, connection] : s.sessions)
      if (auto session = connection.session.lock()) open.push_back(std::move(session));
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
    for (const auto& [raw, connection] : s.sessions)
      if (auto session = connection.session.lock()) open.push_back(std::move(session));
  }
  s.io.stop();
  for (auto& loop : s.loops) loop->stop();
  s.work.notify_all();
  for (const auto& session : open) {
    const Session::Phase phase = session->phase();
    if (phase != Session::Phase::kIdle && phase != Session::Phase::kClosing) ++s.cut_off;
  }
  return s.cut_off;
}

int WebServer::CutOff() const { return impl_->core.cut_off; }

namespace internal {

bool WaitForServe(WebServer& server, const std::function<bool(const ServeProgress&)>& ready,
                  std::chrono::milliseconds limit) {
  Core& s = server.impl_->core;
  std::unique_lock<std::mutex> lock(s.mutex);
  return s.changed.wait_for(lock, limit, [&] {
    ServeProgress now = s.progress;
    now.open = static_cast<int>(s.sessions.size());
    for (const auto& [address, connections] : s.per_peer)
      now.open_from[address.to_string()] = static_cast<int>(connections.order.size());
    return ready(now);
  });
}

void PauseAnswers(WebServer& server, bool paused) {
  Core& s = server.impl_->core;
  {
    std::lock_guard<std::mutex> lock(s.turns);
    s.paused = paused;
  }
  s.work.notify_all();
}

}  // namespace internal

}  // namespace humidgas::serve
