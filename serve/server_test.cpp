// The web server over loopback: each test's server listens on a free port of
// 127.0.0.1 and is stopped by the test; every exchange is bounded in time.
#include "serve/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <csignal>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "humidgas/render/inputs.h"
#include "humidgas/testing/spawn.h"
#include "serve/api.h"

namespace humidgas::serve {
namespace {

using render::InputError;

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A raw connection, for what a well-behaved client never sends.
class Socket {
 public:
  /// Connects from `source`, an address of the loopback's 127.0.0.0/8,
  /// receiving into a buffer of `receive_buffer` bytes (0: the system's).
  explicit Socket(int port, const char* source = nullptr, int receive_buffer = 0)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (receive_buffer > 0)
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &from.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Socket() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool Send(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Everything until the server closes, or `limit` passes.
  std::string ReadAll(std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) {
    std::string got;
    const auto end = Clock::now() + limit;
    char buf[4096];
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  // One response, read up to the end of its body (Content-Length); what
  // arrived of the next one stays for the next call.
  std::string ReadResponse() {
    std::string got = std::move(unread_);
    unread_.clear();
    const auto end = Clock::now() + std::chrono::seconds(8);
    char buf[4096];
    while (Clock::now() < end) {
      const auto head_end = got.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const auto cl = got.find("Content-Length: ");
        if (cl != std::string::npos && cl < head_end) {
          const std::size_t size = head_end + 4 + std::stoul(got.substr(cl + 16));
          if (got.size() >= size) {
            unread_ = got.substr(size);
            got.resize(size);
            return got;
          }
        }
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string unread_;
};

// The Host field naming the server on `port` of 127.0.0.1.
std::string HostLine(int port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n"; }

// A response read whole from a connection the server closed after it.
struct Response {
  int status = -1;
  std::string head, body;
  /// The value of the header field `name` (spelled as the server spells
  /// it), or "" when there is none.
  std::string get_header_value(const std::string& name) const {
    const std::string key = "\r\n" + name + ": ";
    const auto at = head.find(key);
    if (at == std::string::npos) return "";
    const auto from = at + key.size();
    return head.substr(from, head.find("\r\n", from) - from);
  }
};

std::optional<Response> ParseResponse(const std::string& raw) {
  const auto end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return std::nullopt;
  Response r;
  r.status = std::stoi(raw.substr(9, 3));
  r.head = raw.substr(0, end + 2);
  r.body = raw.substr(end + 4);
  return r;
}

// Each request on a new connection of its own, asking the server to close
// it after the response.
class Client {
 public:
  explicit Client(int port) : port_(port) {}
  std::optional<Response> Get(const std::string& target) const { return Send("GET", target, ""); }
  std::optional<Response> Post(const std::string& target, const std::string& body,
                               const std::string& type) const {
    return Send("POST", target,
                "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body);
  }

 private:
  std::optional<Response> Send(const std::string& method, const std::string& target,
                               const std::string& rest) const {
    Socket s(port_);
    if (!s.connected()) return std::nullopt;
    s.Send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
           "\r\nConnection: close\r\n" + (rest.empty() ? "\r\n" : rest));
    return ParseResponse(s.ReadAll());
  }
  int port_;
};

// A server on 127.0.0.1 for the life of the object.
class Running {
 public:
  explicit Running(ServeLimits limits = {}, const std::vector<std::string>& allowed = {})
      : server_(limits) {
    for (const std::string& name : allowed) server_.AllowHost(name);
    port_ = server_.Bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_.Listen(); });
    // Connections made before would wait in the system's queue, and a stop
    // before Listen has begun would refuse them.
    listening_ = Until([](const internal::ServeProgress& p) { return p.listening; });
  }
  /// Waits (at most 20 s) until `ready` holds for what the server has done.
  bool Until(const std::function<bool(const internal::ServeProgress&)>& ready) {
    return internal::WaitForServe(server_, ready);
  }
  bool listening() const { return listening_; }
  ~Running() { Stop(); }
  void Stop() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  Client client() const { return Client(port_); }
  WebServer& server() { return server_; }

 private:
  WebServer server_;
  int port_ = 0;
  std::thread thread_;
  bool listening_ = false;
};

int StatusOf(const std::string& response) {
  if (response.rfind("HTTP/1.1 ", 0) != 0) return -1;
  return std::stoi(response.substr(9, 3));
}

json BodyOf(const std::string& response) {
  const auto at = response.find("\r\n\r\n");
  return at == std::string::npos ? json() : json::parse(response.substr(at + 4), nullptr, false);
}

using Cli = humidgas::testing::Outcome;

// The calculator run with `args`, to its end.
Cli RunCli(const std::vector<std::string>& args) {
  return humidgas::testing::RunProgram(HUMIDGAS_CLI_PROGRAM, args);
}

class ServeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new Running(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static Running* server_;
};
Running* ServeTest::server_ = nullptr;

// Each request beside the calculator's arguments for the same inputs: the
// bodies are equal byte for byte.
TEST_F(ServeTest, AnswersWhatTheCalculatorPrints) {
  struct Case {
    const char* target;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"/api/state", {"state", "--format", "json"}},
      {"/api/state?t=30&rh=40", {"state", "-t", "30", "--rh", "40", "--format", "json"}},
      {"/api/state?temperature=30&pressure=2&x=10",
       {"state", "-t", "30", "-p", "2", "--x", "10", "--format", "json"}},
      {"/api/state?t=25&dew=10", {"state", "-t", "25", "--dew", "10", "--format", "json"}},
      {"/api/state?t=25&wet_bulb=18",
       {"state", "-t", "25", "--wet-bulb", "18", "--format", "json"}},
      {"/api/state?t=25&h=50000", {"state", "-t", "25", "--h", "50000", "--format", "json"}},
      {"/api/state?t=25&h=50&kj=1",
       {"state", "-t", "25", "--h", "50", "--kj", "--format", "json"}},
      {"/api/state?t=25&ppmv=5000", {"state", "-t", "25", "--ppmv", "5000", "--format", "json"}},
      {"/api/state?t=25&vol=1.5", {"state", "-t", "25", "--vol", "1.5", "--format", "json"}},
      {"/api/state?t=25&mg_m3=9000",
       {"state", "-t", "25", "--mg-m3", "9000", "--format", "json"}},
      {"/api/state?gas=nitrogen&vapour=acetone&t=15&rh=40",
       {"state", "--gas", "nitrogen", "--vapour", "acetone", "-t", "15", "--rh", "40", "--format",
        "json"}},
      {"/api/state?units=ip&t=86&rh=40&p=14.7",
       {"state", "--units", "ip", "-t", "86", "--rh", "40", "-p", "14.7", "--format", "json"}},
      {"/api/state?t=%2D5&rh=100", {"state", "-t", "-5", "--rh", "100", "--format", "json"}},
      {"/api/state?t=100&rh=0&kj=0", {"state", "-t", "100", "--rh", "0", "--format", "json"}},
      {"/api/chart", {"chart"}},
      {"/api/chart?point=30,40&point=20,x=12&process=1&t=0:40",
       {"chart", "--point", "30,40", "--point", "20,x=12", "--process", "-t", "0:40"}},
      {"/api/chart?gas=nitrogen&vapour=acetone&units=ip&point=60,40",
       {"chart", "--gas", "nitrogen", "--vapour", "acetone", "--units", "ip", "--point",
        "60,40"}},
      {"/api/list", {"list", "--format", "json"}},
      {"/api/process/heat?t=10&rh=80&to=40&flow=1000kg/h",
       {"heat", "-t", "10", "--rh", "80", "--to", "40", "--flow", "1000kg/h", "--format", "json"}},
      {"/api/process/cool?gas=nitrogen&vapour=toluene&t=40&x=50&to=5&flow=500Nm3/h",
       {"cool", "--gas", "nitrogen", "--vapour", "toluene", "-t", "40", "--x", "50", "--to", "5",
        "--flow", "500Nm3/h", "--format", "json"}},
      {"/api/process/mix?stream=35,rh=40,flow=1000kg/h&stream=20,rh=50,flow=2000kg/h",
       {"mix", "--stream", "35,rh=40,flow=1000kg/h", "--stream", "20,rh=50,flow=2000kg/h",
        "--format", "json"}},
      {"/api/process/saturate?t=30&rh=20&to_rh=90",
       {"saturate", "-t", "30", "--rh", "20", "--to-rh", "90", "--format", "json"}},
      {"/api/process/compress?t=30&rh=60&p=1.01325&to_p=8&units=si",
       {"compress", "-t", "30", "--rh", "60", "-p", "1.01325", "--to-p", "8", "--units", "si",
        "--format", "json"}},
      {"/api/process/heat?units=ip&t=50&rh=80&to=104&kj=0",
       {"heat", "--units", "ip", "-t", "50", "--rh", "80", "--to", "104", "--format", "json"}},
  };
  const Client client = server_->client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Cli expected = RunCli(c.args);
    ASSERT_EQ(expected.status, 0) << expected.err;
    const auto res = client.Get(c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, expected.out);
    const bool svg = c.args.front() == "chart";
    EXPECT_EQ(res->get_header_value("Content-Type"),
              svg ? "image/svg+xml" : "application/json");
  }
}

// A refusal of the calculator is the same message, as {"error": ...} with 400.
TEST_F(ServeTest, RefusesWithTheCalculatorsMessage) {
  struct Case {
    const char* target;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"/api/state?rh=abc", {"state", "--rh=abc"}},
      {"/api/state?rh=-5", {"state", "--rh=-5"}},
      {"/api/state?t=inf", {"state", "--temperature=inf"}},
      {"/api/state?t=nan", {"state", "--temperature=nan"}},
      {"/api/state?t=1e999", {"state", "--temperature=1e999"}},
      {"/api/state?t=", {"state", "--temperature="}},
      {"/api/state?p=0", {"state", "--pressure=0"}},
      {"/api/state?p=-1", {"state", "--pressure=-1"}},
      {"/api/state?t=20:30:5", {"state", "--temperature=20:30:5"}},
      {"/api/state?rh=50&x=5&t=20", {"state", "--rh=50", "--x=5", "--temperature=20"}},
      {"/api/state?x=5&dew=3", {"state", "--x=5", "--dew=3"}},
      {"/api/state?altitude=1500&p=1", {"state", "--altitude=1500", "--pressure=1"}},
      {"/api/state?t=1&t=2", {"state", "--temperature=1", "--temperature=2"}},
      {"/api/state?t=1&temperature=2", {"state", "--temperature=1", "--temperature=2"}},
      {"/api/state?gas=krypton", {"state", "--gas=krypton"}},
      {"/api/state?gas=water", {"state", "--gas=water"}},
      {"/api/state?vapour=air", {"state", "--vapour=air"}},
      {"/api/state?units=metric", {"state", "--units=metric"}},
      {"/api/state?units=ip&kj=1", {"state", "--units=ip", "--kj"}},
      {"/api/state?t=%0a--output=x", {"state", "--temperature=\n--output=x"}},
      {"/api/state?gas=%ff%fe", {"state", "--gas=\xff\xfe"}},
      {"/api/chart?t=10", {"chart", "--temperature=10"}},
      {"/api/chart?t=40:10", {"chart", "--temperature=40:10"}},
      {"/api/chart?p=1000", {"chart", "--pressure=1000"}},
      {"/api/chart?point=30", {"chart", "--point=30"}},
      {"/api/chart?point=30,40&process=1", {"chart", "--point=30,40", "--process"}},
      {"/api/process/heat?t=40&to=10", {"heat", "--temperature=40", "--to=10"}},
      {"/api/process/heat?t=10", {"heat", "--temperature=10"}},
      {"/api/process/cool?t=40&to=abc", {"cool", "--temperature=40", "--to=abc"}},
      {"/api/process/mix?stream=35,rh=40,flow=1000kg/h", {"mix", "--stream=35,rh=40,flow=1000kg/h"}},
      {"/api/process/mix?stream=35,40", {"mix", "--stream=35,40"}},
      {"/api/process/saturate?t=30&to=20&to_rh=90", {"saturate", "--temperature=30", "--to=20",
                                                      "--to-rh=90"}},
      {"/api/process/compress?to_p=0", {"compress", "--to-p=0"}},
      {"/api/process/heat?t=10&to=40&flow=12parsecs", {"heat", "--temperature=10", "--to=40",
                                                        "--flow=12parsecs"}},
  };
  const Client client = server_->client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Cli expected = RunCli(c.args);
    ASSERT_EQ(expected.status, 2);
    ASSERT_EQ(expected.err.rfind("humidgas: ", 0), 0u);
    const auto res = client.Get(c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    const json body = json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    const std::string message = expected.err.substr(10, expected.err.size() - 11);
    // The message as the calculator writes it (invalid UTF-8 replaced in JSON).
    EXPECT_EQ(body["error"], json::parse(ErrorJson(message))["error"]);
  }
}

// What only the server refuses: parameters that are no option of the command,
// switches with other values, unknown paths and methods. No value reaches a
// file or the output's form: output, o, format and help are no parameters.
TEST_F(ServeTest, RefusesWhatIsNoParameter) {
  struct Case {
    const char* target;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"/api/state?foo=1", 400, "unknown parameter \"foo\" for /api/state; accepted: gas, vapour, t|temperature"},
      {"/api/state?format=csv", 400, "unknown parameter \"format\""},
      {"/api/state?help=1", 400, "unknown parameter \"help\""},
      {"/api/chart?output=%2Ftmp%2Fx.svg", 400, "unknown parameter \"output\" for /api/chart"},
      {"/api/chart?o=x.svg", 400, "unknown parameter \"o\""},
      {"/api/state?wet-bulb=10", 400, "wet_bulb"},
      {"/api/state?kj=maybe", 400, "kj: \"maybe\" is not a switch value"},
      {"/api/chart?process=2", 400, "process: \"2\" is not a switch value"},
      {"/api/options?x=1", 400, "takes no parameters"},
      {"/api/nowhere", 404, "no such path \"/api/nowhere\"; the page is /, the API /api/chart"},
      {"/favicon.ico", 404, "no such path"},
      {"/../../etc/passwd", 404, "no such path"},
      {"/api/process/boil", 404, "no process \"boil\"; give compress, cool, heat, humidify, mix, saturate"},
      {"/api/process/batch", 404, "no process \"batch\""},
      {"/api/batch", 404, "no such path"},
      {"/api/serve", 404, "no such path"},
      {"/api/table?t=0:100:10", 404, "no such path"},
      {"/api/process/heat?to_p=3", 400, "unknown parameter \"to_p\" for /api/process/heat"},
  };
  const Client client = server_->client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto res = client.Get(c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    const json body = json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    EXPECT_NE(body["error"].get<std::string>().find(c.says), std::string::npos)
        << body["error"];
  }
  const auto post = client.Post("/api/state", "t=20", "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
  EXPECT_NE(json::parse(post->body)["error"].get<std::string>().find("only GET"), std::string::npos);
}

// Whatever options the commands gain, none naming a file is a parameter: the
// request naming one is refused as naming no parameter.
TEST_F(ServeTest, TakesNoOptionNamingAFile) {
  const Client client = server_->client();
  int files = 0;
  const std::string help = RunCli({"--help"}).out;
  std::istringstream commands(help.substr(help.find("Subcommands:\n") + 13));
  for (std::string line; std::getline(commands, line) && line.rfind("  ", 0) == 0;) {
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    if (name == "table" || name == "serve" || name == "batch") continue;
    std::string path = "/api/" + name;
    for (const char* p : {"heat", "cool", "mix", "saturate", "compress", "humidify"})
      if (name == p) path = "/api/process/" + name;
    // Its options as --help shows them: "  -o,--output FILE   write ...".
    std::istringstream options(RunCli({name, "--help"}).out);
    for (std::string option; std::getline(options, option);) {
      const auto spelled = option.find_first_not_of(' ');
      if (spelled == std::string::npos || option[spelled] != '-') continue;
      const std::string spellings = option.substr(spelled, option.find(' ', spelled) - spelled);
      const std::string rest = option.substr(spelled + spellings.size());
      if (rest.find_first_not_of(' ') != rest.find("FILE")) continue;
      ++files;
      std::istringstream each(spellings);
      for (std::string l; std::getline(each, l, ',');) {
        if (l.rfind("--", 0) != 0) continue;
        l = l.substr(2);
        std::replace(l.begin(), l.end(), '-', '_');
        SCOPED_TRACE(path + "?" + l);
        const auto res = client.Get(path + "?" + l + "=x");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_NE(res->body.find("unknown parameter"), std::string::npos) << res->body;
      }
    }
  }
  EXPECT_GE(files, 3);  // chart -o and --process-file, a step's --chart
}

TEST_F(ServeTest, ServesThePageFromTheProgram) {
  const Client client = server_->client();
  for (const char* path : {"/", "/index.html", "/app.js", "/style.css"}) {
    SCOPED_TRACE(path);
    const auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(res->body.empty());
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
  }
  EXPECT_EQ(client.Get("/")->get_header_value("Content-Type"), "text/html; charset=utf-8");
  const auto options = client.Get("/api/options");
  ASSERT_TRUE(options);
  const json o = json::parse(options->body);
  ASSERT_TRUE(o.contains("/api/state"));
  bool wet_bulb = false;
  for (const json& p : o["/api/state"]["parameters"]) wet_bulb |= p["name"] == "wet_bulb";
  EXPECT_TRUE(wet_bulb);
}

// The size bounds: a request line, header fields or a body above 8 KiB are
// answered with 414, 431 and 413 in JSON, and the connection is closed; a
// head of 8 KiB, however many fields it holds, is the most read.
TEST_F(ServeTest, RefusesRequestsAboveTheSizeBounds) {
  struct Case {
    std::string request;
    int status;
    const char* says;
  };
  const std::string host = HostLine(server_->port());
  // A head of `size` bytes, its blank line included.
  const auto Head = [&host](std::size_t size) {
    const std::string start = "GET /api/state HTTP/1.1\r\n" + host + "Connection: close\r\nX: ";
    return start + std::string(size - start.size() - 4, 'a') + "\r\n\r\n";
  };
  const std::string big(9000, 'a');
  const std::string fits(8000, 'a');
  const Case cases[] = {
      {"GET /api/state?t=" + big + " HTTP/1.1\r\n" + host + "\r\n", 414, "request line"},
      {"GET /api/state?t=" + big, 414, "request line"},  // no end of line at all
      {"GET /api/state HTTP/1.1\r\n" + host + "X-Big: " + big + "\r\n\r\n", 431,
       "header fields"},
      {"GET /api/state HTTP/1.1\r\n" + host + "X-A: " + fits + "\r\nX-B: " + fits + "\r\n\r\n",
       431, "header fields"},
      {"POST /api/state HTTP/1.1\r\n" + host + "Content-Length: 9000\r\n\r\n" + big, 413,
       "body"},
      {Head(8192), 200, ""},
      {Head(8193), 431, "header fields"},
      {"GET /api/state HTTP/1.1\r\n" + host + [] {
         std::string many;
         for (int i = 0; i < 2039; ++i) many += "A: x\r\n";
         return many;
       }() + "\r\n", 431, "header fields"},
      {"GET /api/state HTTP/1.1\r\n" + host + "Connection: close\r\nTransfer-Encoding: chunked\r\n"
       "\r\n5\r\nabcde\r\n0\r\n\r\n", 200, ""},
      {"GARBAGE\r\n\r\n", 400, "malformed"},
      {"GET /api/state HTTP/1.1\r\n" + host + "Connection: close\r\nContent-Length: 5\r\n\r\nabcde",
       200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 60));
    Socket s(server_->port());
    ASSERT_TRUE(s.connected());
    s.Send(c.request);
    const std::string response = s.ReadAll();
    EXPECT_EQ(StatusOf(response), c.status) << response.substr(0, 200);
    const json body = BodyOf(response);
    ASSERT_TRUE(body.is_object()) << response.substr(0, 300);
    if (c.status != 200) {
      EXPECT_NE(body["error"].get<std::string>().find(c.says), std::string::npos) << body;
      EXPECT_NE(response.find("Content-Type: application/json"), std::string::npos);
    }
  }
  // The server goes on answering.
  EXPECT_EQ(server_->client().Get("/api/state")->status, 200);
}

// Keep-alive: several requests on one connection, pipelined too.
TEST_F(ServeTest, AnswersRequestsOnOneConnection) {
  Socket s(server_->port());
  ASSERT_TRUE(s.connected());
  const std::string request =
      "GET /api/state?t=25 HTTP/1.1\r\n" + HostLine(server_->port()) + "\r\n";
  s.Send(request + request);
  EXPECT_EQ(StatusOf(s.ReadResponse()), 200);
  EXPECT_EQ(StatusOf(s.ReadResponse()), 200);
  s.Send(request);
  EXPECT_EQ(StatusOf(s.ReadResponse()), 200);
}

// What the head says is checked before anything is answered: one body
// length, a Host naming this server (no other: a page of another site that
// a rebinding name sends here is refused), a path or this server's own
// absolute target. A refusal ends the connection, so that nothing after it
// runs as a request of its own.
TEST_F(ServeTest, RefusesAnAmbiguousHeadOrAnotherServersName) {
  const int port = server_->port();
  const std::string own = "127.0.0.1:" + std::to_string(port);
  const std::string list = "GET /api/list HTTP/1.1\r\nHost: " + own + "\r\n\r\n";
  struct Case {
    std::string head;  // after the request line
    const char* line;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"Host: " + own + "\r\nContent-Length: 5\r\nContent-Length: 47\r\n", nullptr, 400, ""},
      {"Host: " + own + "\r\nContent-Length: 0\r\nContent-Length: 0\r\n", nullptr, 400,
       "more than one Content-Length"},
      {"Host: " + own + "\r\nContent-Length: -1\r\n", nullptr, 400, "malformed"},
      {"Host: " + own + "\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n", nullptr, 400,
       ""},
      // Only chunked is read: with another coding the body would be read
      // as the next request.
      {"Host: " + own + "\r\nTransfer-Encoding: gzip\r\n", nullptr, 400,
       "the Transfer-Encoding \"gzip\" is not read"},
      {"Host: " + own + "\r\nTransfer-Encoding: identity\r\n", nullptr, 400, "identity"},
      {"Host: " + own + "\r\nTransfer-Encoding: xchunked\r\n", nullptr, 400, "xchunked"},
      {"Host: " + own + "\r\nTransfer-Encoding: chunked, identity\r\n", nullptr, 400,
       "chunked, identity"},
      {"Host: " + own + "\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", nullptr,
       400, "Transfer-Encoding"},
      {"", nullptr, 400, "an HTTP/1.1 request needs a Host field naming the server: 127.0.0.1:"},
      {"Host: " + own + "\r\nHost: " + own + "\r\n", nullptr, 400, "more than one Host field"},
      {"", "GET /api/state HTTP/1.0", 200, ""},
      {"Host: " + own + "\r\n", "GET http://127.0.0.1:{}/api/state?t=20 HTTP/1.1", 200, ""},
      {"Host: " + own + "\r\n", "GET http://evil.example:{}/api/state HTTP/1.1", 400,
       "the request's target names another server, \"evil.example:"},
      {"Host: " + own + "\r\n", "GET api/state HTTP/1.1", 400, "is no path"},
      {"Host: evil.example:" + std::to_string(port) + "\r\n", nullptr, 403,
       "the Host field \"evil.example:"},
      {"Host: 127.0.0.1\r\n", nullptr, 403, "names no address of this server"},
      {"Host: 127.0.0.1:1" + std::to_string(port) + "\r\n", nullptr, 403, "names no address"},
      {"Host: 127.0.0.1.evil.example:" + std::to_string(port) + "\r\n", nullptr, 403, ""},
      {"Host: localhost:" + std::to_string(port) + "\r\n", nullptr, 200, ""},
      {"Host: LocalHost:" + std::to_string(port) + "\r\n", nullptr, 200, ""},
      {"Host: [::1]:" + std::to_string(port) + "\r\n", nullptr, 200, ""},
  };
  for (const Case& c : cases) {
    std::string line = c.line ? c.line : "GET /api/state HTTP/1.1";
    if (const auto at = line.find("{}"); at != std::string::npos)
      line.replace(at, 2, std::to_string(port));
    SCOPED_TRACE(line + " | " + c.head);
    Socket s(port);
    ASSERT_TRUE(s.connected());
    // Whatever follows a refused head is not answered.
    s.Send(line + "\r\n" + c.head + "\r\n" + (c.status == 200 ? "" : list));
    const std::string response = s.ReadResponse();
    EXPECT_EQ(StatusOf(response), c.status) << response.substr(0, 300);
    const json body = BodyOf(response);
    ASSERT_TRUE(body.is_object()) << response;
    if (c.status == 200) continue;
    EXPECT_NE(body["error"].get<std::string>().find(c.says), std::string::npos) << body;
    EXPECT_NE(response.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(s.ReadAll(), "") << "a second response";
  }
}

// A name allowed without a port answers with the port listened on; one
// given with a port (as a proxy in front names the server) with that port.
TEST(ServeHostTest, AnswersToANameAllowed) {
  Running server({}, {"calculator.example", "Proxy.example:80", "[fe80::1]:8443", "fe80::2"});
  const std::string port = std::to_string(server.port());
  for (const auto& [host, status] : std::vector<std::pair<std::string, int>>{
           {"calculator.example:" + port, 200},
           {"CALCULATOR.example:" + port, 200},
           {"calculator.example:1", 403},
           {"calculator.example", 403},
           {"other.example:" + port, 403},
           {"proxy.example", 200},
           {"proxy.example:80", 200},
           {"proxy.example:" + port, 403},
           {"proxy.example:", 403},
           {"[fe80::1]:8443", 200},
           {"[fe80::1]:" + port, 403},
           {"[fe80::2]:" + port, 200},
           {"fe80::2", 403}}) {
    SCOPED_TRACE(host);
    Socket s(server.port());
    ASSERT_TRUE(s.connected());
    s.Send("GET /api/list HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(s.ReadAll()), status);
  }
}

// The Date field of `head` is an IMF-fixdate within a minute of now.
void ExpectDateNow(const std::string& head) {
  const auto at = head.find("\r\nDate: ");
  ASSERT_NE(at, std::string::npos) << head;
  const std::string date = head.substr(at + 8, head.find("\r\n", at + 8) - at - 8);
  std::tm t{};
  const char* end = ::strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &t);
  ASSERT_TRUE(end && *end == '\0' && date.size() == 29) << date;
  EXPECT_LT(std::abs(std::difftime(::timegm(&t), std::time(nullptr))), 60.0) << date;
}

// Every response says nosniff and the date; one that ends the connection
// says so and offers no keep-alive, one that does not says how long it waits.
TEST_F(ServeTest, MarksEveryResponse) {
  const int port = server_->port();
  const std::string host = HostLine(port);
  struct Case {
    std::string request;
    int status;
    bool closes;
  };
  const Case cases[] = {
      {"GET /api/state HTTP/1.1\r\n" + host + "\r\n", 200, false},
      {"GET /api/chart HTTP/1.1\r\n" + host + "\r\n", 200, false},
      {"GET / HTTP/1.1\r\n" + host + "\r\n", 200, false},
      {"HEAD /api/state HTTP/1.1\r\n" + host + "\r\n", 200, false},
      {"GET /api/state?rh=abc HTTP/1.1\r\n" + host + "\r\n", 400, false},
      {"GET /nowhere HTTP/1.1\r\n" + host + "\r\n", 404, false},
      {"GET /api/state HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 200, true},
      {"GET /api/state HTTP/1.0\r\n\r\n", 200, true},
      {"DELETE /api/state HTTP/1.1\r\n" + host + "\r\n", 405, true},
      {"GET /api/state HTTP/1.1\r\nHost: evil.example\r\n\r\n", 403, true},
      {"GET / HTTP/1.1\r\n\r\n", 400, true},
      {"POST / HTTP/1.1\r\n" + host + "Content-Length: 9000\r\n\r\n", 413, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 40));
    Socket s(port);
    ASSERT_TRUE(s.connected());
    s.Send(c.request);
    const std::string response =
        c.request.rfind("HEAD", 0) == 0 ? s.ReadAll(std::chrono::milliseconds(1500))
                                        : s.ReadResponse();
    EXPECT_EQ(StatusOf(response), c.status);
    const std::string head = response.substr(0, response.find("\r\n\r\n") + 2);
    EXPECT_NE(head.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos) << head;
    ExpectDateNow(head);
    EXPECT_EQ(head.find("\r\nConnection: close\r\n") != std::string::npos, c.closes) << head;
    EXPECT_EQ(head.find("\r\nKeep-Alive: ") != std::string::npos, !c.closes) << head;
  }
}

// A 404 echoes at most 80 bytes of the path, with controls escaped and no
// markup.
TEST_F(ServeTest, EchoesLittleOfAnUnknownPath) {
  const Client client = server_->client();
  const std::string markup = "/%3Cscript%3Ealert(1)%3C/script%3E%0d%0a" + std::string(300, 'x');
  for (const std::string& path : {markup, "/api/" + markup, "/api/process/" + markup}) {
    SCOPED_TRACE(path.substr(0, 40));
    const auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body.find('<'), std::string::npos) << res->body;
    EXPECT_EQ(res->body.find(std::string(81, 'x')), std::string::npos) << res->body;
    const std::string error = json::parse(res->body)["error"];
    EXPECT_NE(error.find("%3Cscript%3E"), std::string::npos) << error;
    EXPECT_NE(error.find("\\r\\n"), std::string::npos) << error;
    EXPECT_NE(error.find("...\""), std::string::npos) << error;
  }
}

// A parameter its command takes once is refused when given twice, a switch
// given on and off as well; those that repeat (point, stream) may.
TEST_F(ServeTest, RefusesAParameterGivenTwice) {
  struct Case {
    const char* target;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"/api/state?kj=1&kj=0", 400, "--kj given more than once; give it once"},
      {"/api/state?kj=0&kj=1", 400, "--kj given more than once"},
      {"/api/state?kj=0&kj=0", 400, "--kj given more than once"},
      {"/api/state?kj=1&kj=1", 400, "--kj given more than once"},
      {"/api/state?t=1&temperature=1", 400, "-t,--temperature given more than once"},
      {"/api/chart?process=1&process=0&point=30,40&point=20,50", 400, "--process given more"},
      {"/api/process/mix?kj=0&kj=no&stream=35,40,flow=1kg/h&stream=20,50,flow=1kg/h", 400,
       "--kj given more than once"},
      {"/api/chart?point=30,40&point=20,50&process=0", 200, ""},
      {"/api/state?kj=0", 200, ""},
  };
  const Client client = server_->client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto res = client.Get(c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status != 400) continue;
    EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find(c.says), std::string::npos)
        << res->body;
  }
}

// A request whose head or whole does not arrive in time is answered with a
// JSON 503.
TEST(ServeLimitsTest, AnswersASlowRequestWith503) {
  ServeLimits limits;
  limits.head_time = std::chrono::milliseconds(300);
  limits.request_time = std::chrono::milliseconds(600);
  Running server(limits);
  const std::string host = HostLine(server.port());
  struct Case {
    std::string part;
    const char* says;
  };
  const Case cases[] = {
      {"GET /api/state HTTP/1.1\r\n" + host, "head (its line and header fields) did not arrive "
                                             "within 0.3 s"},
      {"GET /api/sta", "did not arrive within 0.3 s"},
      {"GET /api/state HTTP/1.1\r\n" + host + "Content-Length: 10\r\n\r\nabc",
       "the request did not arrive within 0.6 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Socket s(server.port());
    ASSERT_TRUE(s.connected());
    s.Send(c.part);
    const std::string response = s.ReadAll();
    EXPECT_EQ(StatusOf(response), 503) << response;
    EXPECT_NE(BodyOf(response)["error"].get<std::string>().find(c.says), std::string::npos)
        << response;
  }
}

// A head sent a byte at a time is cut at its deadline, however steadily the
// bytes come.
TEST(ServeLimitsTest, CutsAHeadTrickledAByteAtATime) {
  ServeLimits limits;
  limits.head_time = std::chrono::milliseconds(400);
  Running server(limits);
  Socket s(server.port());
  ASSERT_TRUE(s.connected());
  const std::string head = "GET /api/state HTTP/1.1\r\n" + HostLine(server.port()) +
                           "X-Padding: " + std::string(100, 'a');
  const auto start = Clock::now();
  std::string response;
  for (char c : head) {
    if (!s.Send(std::string(1, c))) break;
    response += s.ReadAll(std::chrono::milliseconds(50));
    if (!response.empty() || Clock::now() - start > std::chrono::seconds(10)) break;
  }
  EXPECT_EQ(StatusOf(response), 503) << response;
  // Well before the 6 s the whole head would take.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
}

// Slow and silent connections hold no thread: with one thread to answer
// and many of them open, a request is answered at once.
TEST(ServeLimitsTest, AnswersBesideSlowAndIdleConnections) {
  ServeLimits limits;
  limits.max_connections = 1;
  limits.max_waiting = 0;
  limits.head_time = std::chrono::seconds(20);  // a thread held would wait this long
  Running server(limits);
  std::vector<std::unique_ptr<Socket>> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(std::make_unique<Socket>(server.port()));
    ASSERT_TRUE(held.back()->connected());
    if (i % 2) held.back()->Send("GET /api/state HTTP/1.1\r\nHo");
  }
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) {
    return p.open == 40 && p.requests_begun == 20;
  }));
  const auto start = Clock::now();
  const auto res = server.client().Get("/api/state");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

// Requests beyond the workers and the queue are answered with a JSON 503 at
// once; the others are served.
TEST(ServeLimitsTest, TurnsAwayRequestsBeyondTheBound) {
  ServeLimits limits;
  limits.max_connections = 1;
  limits.max_waiting = 0;
  Running server(limits);
  ASSERT_TRUE(server.listening());
  // The one worker held on the first request while the others arrive.
  internal::PauseAnswers(server.server(), true);
  struct Resume {
    WebServer& server;
    ~Resume() { internal::PauseAnswers(server, false); }
  } resume{server.server()};
  const std::string request = "GET /api/chart?point=30,40 HTTP/1.1\r\n" +
                              HostLine(server.port()) + "Connection: close\r\n\r\n";
  Socket first(server.port());
  first.Send(request);
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) { return p.begun.size() == 1; }));
  for (int i = 0; i < 4; ++i) {
    Socket s(server.port());
    ASSERT_TRUE(s.connected());
    s.Send(request);
    const std::string response = s.ReadAll();
    EXPECT_EQ(StatusOf(response), 503) << response.substr(0, 300);
    EXPECT_NE(response.find("Retry-After: 1"), std::string::npos);
    EXPECT_NE(BodyOf(response)["error"].get<std::string>().find(
                  "the server is busy: 1 requests at once, 0 more from 127.0.0.1 waiting"),
              std::string::npos)
        << response;
  }
  internal::PauseAnswers(server.server(), false);
  EXPECT_EQ(StatusOf(first.ReadAll()), 200);
  EXPECT_EQ(server.client().Get("/api/state")->status, 200);
}

// Addresses take turns by the compute time they used: a client's quick
// request is answered next beside a queue of slow ones from another
// address, not after them.
TEST(ServeLimitsTest, ServesAnotherAddressBesideAQueueOfSlowAnswers) {
  ServeLimits limits;
  limits.max_connections = 1;
  Running server(limits);
  ASSERT_TRUE(server.listening());
  constexpr int kSlow = 32;
  std::vector<std::unique_ptr<Socket>> flood;
  const std::string chart = "GET /api/chart?style=handbook HTTP/1.1\r\n" +
                            HostLine(server.port()) + "Connection: close\r\n\r\n";
  for (int i = 0; i < kSlow; ++i) {
    flood.push_back(std::make_unique<Socket>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(flood.back()->connected());
    flood.back()->Send(chart);
  }
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) {
    return p.requests_begun == kSlow && !p.begun.empty();
  }));
  Socket quick(server.port(), "127.0.0.3");
  quick.Send("GET /api/state HTTP/1.1\r\n" + HostLine(server.port()) + "Connection: close\r\n\r\n");
  EXPECT_EQ(StatusOf(quick.ReadAll()), 200);
  for (auto& s : flood) EXPECT_EQ(StatusOf(s->ReadAll()), 200);
  std::vector<std::string> begun;
  ASSERT_TRUE(server.Until([&begun](const internal::ServeProgress& p) {
    begun = p.begun;
    return p.begun.size() == kSlow + 1;
  }));
  const auto at = std::find(begun.begin(), begun.end(), "127.0.0.3") - begun.begin();
  // First come, first served would put it last; a chart or two may have
  // begun before it arrived.
  EXPECT_LT(at, kSlow / 2) << ::testing::PrintToString(begun);
}

// An answer its client does not read is dropped once the client has taken
// none of it for a second, not held for the whole time a request may take.
TEST(ServeLimitsTest, DropsAnAnswerItsClientDoesNotRead) {
  ServeLimits limits;
  limits.request_time = std::chrono::seconds(120);
  limits.keep_alive = std::chrono::seconds(120);
  Running server(limits);
  ASSERT_TRUE(server.listening());
  std::string target = "/api/process/mix?";
  for (int i = 0; i < 340; ++i) target += "stream=9,9,flow=1kg/h&";
  target.pop_back();
  // A mix of many streams: an answer far beyond what the system buffers for
  // a client that reads nothing.
  const auto size = server.client().Get(target)->body.size();
  ASSERT_GT(size, 300000u);
  Socket s(server.port(), nullptr, 4096);
  ASSERT_TRUE(s.connected());
  s.Send("GET " + target + " HTTP/1.1\r\n" + HostLine(server.port()) + "\r\n");
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) {
    return p.requests_begun == 2 && p.begun.size() == 2;
  }));
  EXPECT_TRUE(server.Until([](const internal::ServeProgress& p) { return p.open == 0; }));
}

// One address may hold max_per_client connections: one more takes the
// place of the oldest that is idle or still being read (a request being
// read is answered with a JSON 503 naming the bound), so that connections
// held open cannot lock out a client sending its requests whole. Beyond
// max_open in all, the address holding the most gives up its oldest.
TEST(ServeLimitsTest, BoundsTheConnectionsOfOneAddress) {
  ServeLimits limits;
  limits.max_per_client = 3;
  limits.max_open = 5;
  Running server(limits);
  ASSERT_TRUE(server.listening());
  const auto open_from = [&server](const std::string& address, int n) {
    return server.Until([&](const internal::ServeProgress& p) {
      const auto at = p.open_from.find(address);
      return (at == p.open_from.end() ? 0 : at->second) == n;
    });
  };
  const std::string request =
      "GET /api/state HTTP/1.1\r\n" + HostLine(server.port()) + "Connection: close\r\n\r\n";
  std::vector<std::unique_ptr<Socket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Socket>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(held.back()->connected());
    ASSERT_TRUE(open_from("127.0.0.2", i + 1));  // in this order, the oldest first
  }
  held[1]->Send("GET /api/state HTTP/1.1\r\n");
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) { return p.requests_begun == 1; }));
  // The oldest, idle, is closed without a word; then, beside a new idle
  // one, the one being read is told why.
  for (const int oldest : {0, 1}) {
    SCOPED_TRACE(oldest);
    Socket extra(server.port(), "127.0.0.2");
    ASSERT_TRUE(extra.connected());
    extra.Send(request);
    EXPECT_EQ(StatusOf(extra.ReadAll()), 200);
    const std::string closed = held[oldest]->ReadAll();
    if (oldest == 0) {
      EXPECT_EQ(closed, "");
    } else {
      EXPECT_EQ(StatusOf(closed), 503) << closed;
      EXPECT_NE(BodyOf(closed)["error"].get<std::string>().find(
                    "too many connections from 127.0.0.2: at most 3 at once from one address; "
                    "this one, the oldest, was closed for a newer one"),
                std::string::npos)
          << closed;
    }
    ASSERT_TRUE(open_from("127.0.0.2", 2));
    if (oldest == 0) {
      held.push_back(std::make_unique<Socket>(server.port(), "127.0.0.2"));
      ASSERT_TRUE(open_from("127.0.0.2", 3));
    }
  }
  // 5 in all: with 127.0.0.2 holding 2 and 127.0.0.3 three, a newcomer from
  // 127.0.0.4 closes the oldest of 127.0.0.3.
  std::vector<std::unique_ptr<Socket>> more;
  for (int i = 0; i < 3; ++i) {
    more.push_back(std::make_unique<Socket>(server.port(), "127.0.0.3"));
    ASSERT_TRUE(open_from("127.0.0.3", i + 1));
  }
  Socket newcomer(server.port(), "127.0.0.4");
  newcomer.Send(request);
  EXPECT_EQ(StatusOf(newcomer.ReadAll()), 200);
  EXPECT_EQ(more[0]->ReadAll(), "");
  EXPECT_TRUE(open_from("127.0.0.3", 2));
  EXPECT_TRUE(open_from("127.0.0.2", 2));
}

// Stop answers a request already sent on an open connection, then ends.
TEST(ServeStopTest, AnswersTheRequestInFlight) {
  Running server;
  Socket s(server.port());
  ASSERT_TRUE(s.connected());
  const std::string request = "GET /api/chart HTTP/1.1\r\n" + HostLine(server.port()) + "\r\n";
  s.Send(request);
  ASSERT_EQ(StatusOf(s.ReadResponse()), 200);
  s.Send(request);
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) { return p.requests_begun == 2; }));
  const auto start = Clock::now();
  std::thread stopper([&] { server.Stop(); });
  const std::string second = s.ReadResponse();
  stopper.join();
  EXPECT_EQ(StatusOf(second), 200);
  EXPECT_NE(second.find("</svg>"), std::string::npos);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  Socket after(server.port());
  EXPECT_FALSE(after.connected());
}

// Stop closes idle connections at once, gives a request being read a second
// to arrive, then cuts it off with a 503 and counts it.
TEST(ServeStopTest, WaitsASecondForARequestBeingRead) {
  Running server;
  ASSERT_TRUE(server.listening());
  Socket idle(server.port());
  Socket half(server.port());
  ASSERT_TRUE(idle.connected() && half.connected());
  half.Send("GET /api/state HTTP/1.1\r\n");
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) {
    return p.open == 2 && p.requests_begun == 1;
  }));
  const auto start = Clock::now();
  std::thread stopper([&] { server.Stop(); });
  EXPECT_EQ(idle.ReadAll(std::chrono::milliseconds(3000)), "");
  // Closed after a quarter of a second for a request on its way, while the
  // one being read still has its second.
  EXPECT_EQ(server.server().CutOff(), 0);
  const std::string cut = half.ReadAll(std::chrono::milliseconds(3000));
  stopper.join();
  const auto took = Clock::now() - start;
  EXPECT_EQ(StatusOf(cut), 503) << cut;
  EXPECT_NE(BodyOf(cut)["error"].get<std::string>().find("the server is stopping"),
            std::string::npos);
  EXPECT_GT(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(server.server().CutOff(), 1);
}

// A stop with nothing in flight cuts nothing off; Abort ends at once and
// counts the request it cuts.
TEST(ServeStopTest, AbortEndsAtOnce) {
  {
    Running server;
    Socket idle(server.port());
    ASSERT_TRUE(idle.connected());
    server.Stop();
    EXPECT_EQ(server.server().CutOff(), 0);
  }
  Running server;
  Socket half(server.port());
  ASSERT_TRUE(half.connected());
  half.Send("GET /api/state HTTP/1.1\r\n");
  ASSERT_TRUE(server.Until([](const internal::ServeProgress& p) { return p.requests_begun == 1; }));
  const auto start = Clock::now();
  server.server().Shutdown();
  EXPECT_EQ(server.server().Abort(), 1);
  server.Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(ServeBindTest, RefusesAnAddressItCannotListenOn) {
  Running first;
  WebServer second;
  try {
    second.Bind("127.0.0.1", first.port());
    FAIL() << "bound twice";
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot listen on 127.0.0.1 port"), std::string::npos)
        << e.what();
  }
  WebServer third;
  EXPECT_THROW(third.Bind("no-such-host.invalid", 0), InputError);
}

// What the program wrote on stderr without the warning of an address beyond
// loopback that may come first.
std::string WithoutWarning(const std::string& err) {
  if (err.rfind("humidgas: warning: ", 0) != 0) return err;
  return err.substr(err.find('\n') + 1);
}

// The command refuses a port or host it cannot use, in one line, with 2.
TEST(ServeCommandTest, RefusesWhatItCannotListenOn) {
  Running taken;
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"serve", "--port", "abc"}, "--port: \"abc\" is not a port; give a whole number from 0"},
      {{"serve", "--port", "65536"}, "--port: \"65536\" is not a port"},
      {{"serve", "--port=-1"}, "--port: \"-1\" is not a port"},
      {{"serve", "--port="}, "--port needs a value"},
      {{"serve", "--host="}, "--host needs a value"},
      {{"serve", "--port", std::to_string(taken.port())},
       "cannot listen on 127.0.0.1 port " + std::to_string(taken.port())},
      {{"serve", "--port", "0", "--host", "no-such-host.invalid"},
       "cannot listen on no-such-host.invalid port 0"},
      {{"serve", "extra"}, "unexpected argument \"extra\" for serve"},
      {{"serve", "--max-per-client", "0"},
       "--max-per-client: \"0\" is not a count of connections; give a whole number from 1"},
      {{"serve", "--max-per-client", "many"}, "--max-per-client: \"many\" is not a count"},
      {{"serve", "--allow-host", "evil.example/x"},
       "--allow-host: \"evil.example/x\" is not a host name"},
      {{"serve", "--allow-host="}, "--allow-host needs a value"},
      {{"serve", "--allow-host", "calc.example:0"}, "--allow-host: \"calc.example:0\" is not a "
                                                    "host name; give a name such as "
                                                    "calculator.example, or one with a port from 1 "
                                                    "to 65535"},
      {{"serve", "--allow-host", "calc.example:65536"}, "is not a host name"},
      {{"serve", "--allow-host", "calc.example:"}, "is not a host name"},
      {{"serve", "--allow-host", ":80"}, "is not a host name"},
      {{"serve", "--allow-host", "[::1"}, "is not a host name"},
      // Repeated, each name read: the command goes on to the port, taken.
      {{"serve", "--allow-host", "a.example", "--allow-host", "b.example:80", "--port",
        std::to_string(taken.port())},
       "cannot listen on 127.0.0.1 port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Cli run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    const std::string refusal = WithoutWarning(run.err);
    EXPECT_NE(refusal.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(refusal.find('\n'), refusal.size() - 1) << run.err;
  }
}

// A --host beyond loopback is warned of on stderr, before it is bound (here
// it cannot be: the port is taken), and a loopback one is not.
TEST(ServeCommandTest, WarnsOfAnAddressBeyondLoopback) {
  Running taken;
  const std::string port = std::to_string(taken.port());
  for (const auto& [host, warns] : std::vector<std::pair<std::string, bool>>{
           {"0.0.0.0", true}, {"127.0.0.1", false}, {"localhost", false}}) {
    SCOPED_TRACE(host);
    const Cli run = RunCli({"serve", "--host", host, "--port", port});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot listen on " + host), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("humidgas: warning: " + host +
                                " is not a loopback address; the API has no authentication",
                            0) == 0,
              warns)
        << run.err;
  }
}

// The program itself, started with --port 0, its port read from what it
// says first; killed at the end of the test if it still runs.
class Program {
 public:
  Program() : child_(HUMIDGAS_CLI_PROGRAM, {"serve", "--port", "0"}) {
    // "humidgas: serving on http://127.0.0.1:PORT/ (Ctrl-C stops)"
    const std::string said = child_.ReadOutUntil("/ (", std::chrono::seconds(10));
    const auto at = said.find("127.0.0.1:");
    if (at != std::string::npos) port_ = std::atoi(said.c_str() + at + 10);
  }
  int port() const { return port_; }
  void Signal(int sig) const { child_.Signal(sig); }
  int Wait(std::chrono::milliseconds limit) { return child_.Wait(limit); }
  std::string err() { return child_.ReadErr(std::chrono::seconds(2)); }
  /// Waits (at most 10 s) until the program takes no new connection: it has
  /// begun to stop.
  bool Stopping() const {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      if (!Socket(port_).connected()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  humidgas::testing::Child child_;
  int port_ = 0;
};

// SIGTERM with nothing in flight ends the program with 0; with a request
// half sent, it waits a second for it, then ends with 1 and says so; a
// second signal during that second ends it at once, with the same count.
TEST(ServeProgramTest, StopsOnASignalAndCountsTheRequestsCutOff) {
  struct Case {
    std::vector<int> signals;
    bool half_sent;
    int status;
    std::chrono::milliseconds at_least, within;
  };
  using std::chrono::milliseconds;
  // Each signal but the last once the one before it has begun the stop.
  const Case cases[] = {
      // Bounds loose enough for a loaded machine: a stop with nothing cut
      // off well inside the 10 s a request may take, a second signal
      // before the 1 s the first one grants.
      {{SIGTERM}, false, 0, milliseconds(0), milliseconds(2500)},
      {{SIGINT}, false, 0, milliseconds(0), milliseconds(2500)},
      {{SIGTERM}, true, 1, milliseconds(900), milliseconds(4000)},
      {{SIGTERM, SIGTERM}, true, 1, milliseconds(0), milliseconds(900)},
      {{SIGINT, SIGTERM}, true, 1, milliseconds(0), milliseconds(900)},
      {{SIGTERM, SIGINT}, false, 0, milliseconds(0), milliseconds(2500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.signals.size() << " signals, half sent "
                                      << c.half_sent);
    Program program;
    ASSERT_GT(program.port(), 0);
    // A request answered on the connection shows it taken; the half
    // request after it reaches a connection the server reads.
    Socket half(program.port());
    half.Send("GET /api/state HTTP/1.1\r\n" + HostLine(program.port()) + "\r\n");
    ASSERT_EQ(StatusOf(half.ReadResponse()), 200);
    if (c.half_sent) half.Send("GET /api/state HTTP/1.1\r\n");
    const auto start = Clock::now();
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
      program.Signal(c.signals[i]);
      if (i + 1 < c.signals.size()) {
        ASSERT_TRUE(program.Stopping());
      }
    }
    const int status = program.Wait(std::chrono::seconds(5));
    const auto took = Clock::now() - start;
    EXPECT_EQ(status, c.status);
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.within);
    const std::string err = program.err();
    EXPECT_EQ(err, c.status ? "humidgas: stopped with 1 request cut off\n" : "");
  }
}

}  // namespace
}  // namespace humidgas::serve
