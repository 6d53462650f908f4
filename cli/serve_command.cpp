// `humidgas serve`, built always; the server itself only with cpp-httplib.
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "cli/serve.h"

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
    app.footer(
        "Serves the page at / and the API: /api/state, /api/chart, /api/list, /api/options "
        "and /api/process/NAME, each taking its command's options as parameters "
        "(/api/state?t=30&rh=40, wet_bulb for --wet-bulb). Ctrl-C (or SIGTERM) stops it once "
        "the requests in flight are answered.");
  }
  std::string Run() override {
    const int port = ParsePort(port_text_);
    if (port < 0)
      throw InputError(fmt::format("--port: \"{}\" is not a port; give a whole number from 0 "
                                   "(any free port) to 65535",
                                   Echo(port_text_)));
    if (host_.empty()) throw InputError("--host: empty; give an address such as 127.0.0.1");
    if (!HaveWebServer())
      throw InputError(
          "the web server was not built; build humidgas with cpp-httplib (Debian: "
          "libcpp-httplib-dev) and -DHUMIDGAS_SERVE=ON");
    Serve(port);
    return "";
  }

 private:
  void Serve(int port) {
    // The signals go to the thread that waits for them, not to a server thread.
    sigset_t signals, old;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, &old);
    struct Restore {
      const sigset_t& mask;
      ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{old};

    WebServer server;
    const int bound = server.Bind(host_, port);
    std::cout << "humidgas: serving on " << Url(host_, bound) << " (Ctrl-C stops)" << std::endl;
    std::atomic<bool> done{false};
    std::thread listener([&] {
      server.Listen();
      done = true;
    });
    while (!done) {
      const timespec slice{0, 100 * 1000 * 1000};
      const int sig = sigtimedwait(&signals, nullptr, &slice);
      if (sig == SIGINT || sig == SIGTERM) break;
    }
    server.Stop();
    listener.join();
  }

  std::string port_text_ = "8080";
  std::string host_ = "127.0.0.1";
};

}  // namespace

std::unique_ptr<Command> MakeServeCommand() { return std::make_unique<ServeCommand>(); }

#ifndef HUMIDGAS_HAVE_SERVE
bool HaveWebServer() { return false; }

struct WebServer::Impl {};
WebServer::WebServer(ServeLimits) {}
WebServer::~WebServer() = default;
int WebServer::Bind(const std::string&, int) { throw InputError("the web server was not built"); }
void WebServer::Listen() {}
void WebServer::Stop() {}
#endif

}  // namespace humidgas::cli
