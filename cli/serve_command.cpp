// `humidgas serve`: its options read, then the web server of serve/ run
// until a signal.
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "cli/serve.h"
#include "serve/server.h"

namespace humidgas::cli {
namespace {

// "8080" as a port; -1 for anything but a whole number from 0 to 65535.
int ParsePort(const std::string& text) {
  if (text.empty() || text.size() > 5) return -1;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : -1;
}

// True when every address `host` names is a loopback address (127/8, ::1);
// false too for a name that names none.
bool OnlyLoopback(const std::string& host) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  bool loopback = true;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      loopback &= (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (a->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
      loopback &= IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) != 0;
    } else {
      loopback = false;
    }
  }
  ::freeaddrinfo(found);
  return loopback;
}

std::string Url(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return fmt::format("http://{}{}{}:{}/", v6 ? "[" : "", host, v6 ? "]" : "", port);
}

class ServeCommand : public Command {
 public:
  const char* name() const override { return "serve"; }
  const char* summary() const override {
    return "the calculator in the browser: a local web page and its JSON API";
  }
  void Define(CLI::App& app) override {
    app.add_option("--port", port_text_, "port to listen on (default 8080; 0: any free port)")
        ->type_name("N");
    app.add_option("--host", host_,
                   "address to listen on (default 127.0.0.1, this machine only)")
        ->type_name("ADDRESS");
    app.add_option("--max-per-client", max_per_client_text_,
                   fmt::format("connections one address may hold open at once (default {})",
                               serve::ServeLimits{}.max_per_client))
        ->type_name("N");
    app.add_option("--allow-host", allowed_hosts_,
                   "a name the server answers to in a request's Host field, beside 127.0.0.1, "
                   "localhost and [::1] (and, with a --host other than loopback, this "
                   "machine's addresses and host name), with the port listened on, or with its "
                   "own (calc.example:80, behind a proxy); may be repeated")
        ->type_name("NAME[:PORT]")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.footer(
        "Serves the page at / and the API: /api/state, /api/chart, /api/list, /api/options "
        "and /api/process/NAME, each taking its command's options as parameters "
        "(/api/state?t=30&rh=40, wet_bulb for --wet-bulb). Ctrl-C (or SIGTERM) stops it once "
        "the requests running are answered, waiting at most 1 s for those still being read; "
        "a second one stops it at once. It ends with 0, or with 1 when requests were cut "
        "off.");
  }
  std::string Text() override {
    const int port = ParsePort(port_text_);
    if (port < 0)
      throw render::InputError(fmt::format("--port: \"{}\" is not a port; give a whole number from 0 "
                                   "(any free port) to 65535",
                                   render::Echo(port_text_)));
    if (host_.empty()) throw render::InputError("--host: empty; give an address such as 127.0.0.1");
    const int per_client = ParseCount(max_per_client_text_);
    if (per_client < 1)
      throw render::InputError(fmt::format("--max-per-client: \"{}\" is not a count of connections; "
                                   "give a whole number from 1 to 100000",
                                   render::Echo(max_per_client_text_)));
    for (const std::string& name : allowed_hosts_)
      if (!serve::ParseAllowedHost(name))
        throw render::InputError(fmt::format("--allow-host: \"{}\" is not a host name; give a name such "
                                     "as calculator.example, or one with a port from 1 to 65535 "
                                     "(calculator.example:80, [fe80::1]:8080), without a path",
                                     render::Echo(name)));
    if (!serve::HaveWebServer())
      throw render::InputError(
          "the web server was not built; build humidgas with Boost.Asio (Debian: "
          "libboost-dev) and -DHUMIDGAS_SERVE=ON");
    serve::ServeLimits limits;
    limits.max_per_client = per_client;
    const int cut_off = Serve(port, limits);
    // Exit status 1, with the line saying so.
    if (cut_off > 0)
      throw OutputError(fmt::format("stopped with {} request{} cut off", cut_off,
                                    cut_off == 1 ? "" : "s"));
    return "";
  }

 private:
  // "256" as a count from 1 to 100000; -1 for anything else.
  static int ParseCount(const std::string& text) {
    if (text.empty() || text.size() > 6) return -1;
    int n = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 100000 ? n : -1;
  }

  // Serves until a signal; returns the requests cut off by the stop.
  int Serve(int port, const serve::ServeLimits& limits) {
    // The signals go to the thread that waits for them, not to a server thread.
    sigset_t signals, old;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, &old);
    // Once a signal has asked for the stop, they stay blocked: the process
    // is ending, and one more during its exit must not end it by the
    // default action, with another status than the stop's.
    struct Restore {
      const sigset_t& mask;
      bool keep = false;
      ~Restore() {
        if (!keep) pthread_sigmask(SIG_SETMASK, &mask, nullptr);
      }
    } restore{old};

    serve::WebServer server(limits);
    for (const std::string& name : allowed_hosts_) server.AllowHost(name);
    if (!OnlyLoopback(host_))
      std::cerr << "humidgas: warning: " << render::Echo(host_)
                << " is not a loopback address; the API has no authentication, and anyone who "
                   "can reach this address can use it"
                << std::endl;
    const int bound = server.Bind(host_, port);
    std::cout << "humidgas: serving on " << Url(host_, bound) << " (Ctrl-C stops)" << std::endl;
    std::atomic<bool> done{false};
    std::thread listener([&] {
      server.Listen();
      done = true;
    });
    // The first signal stops the server once the requests running are
    // answered; a second one during that stop ends it at once.
    int signals_seen = 0, cut_off = 0;
    while (!done) {
      const timespec slice{0, 50 * 1000 * 1000};
      const int sig = sigtimedwait(&signals, nullptr, &slice);
      if (sig != SIGINT && sig != SIGTERM) continue;
      restore.keep = true;
      if (++signals_seen == 1) {
        server.Shutdown();
      } else {
        cut_off = server.Abort();
        break;
      }
    }
    listener.join();
    return std::max(cut_off, server.CutOff());
  }

  std::string port_text_ = "8080";
  std::string host_ = "127.0.0.1";
  std::string max_per_client_text_ = std::to_string(serve::ServeLimits{}.max_per_client);
  std::vector<std::string> allowed_hosts_;
};

}  // namespace

std::unique_ptr<Command> MakeServeCommand() { return std::make_unique<ServeCommand>(); }

}  // namespace humidgas::cli
