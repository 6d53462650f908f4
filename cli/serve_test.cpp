// The web server over loopback: each test's server listens on a free port of
// 127.0.0.1 and is stopped by the test; every exchange is bounded in time.
#include "cli/serve.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "cli/app.h"
#include "cli/serve_api.h"
#include "humidgas/testing/outcome.h"

namespace humidgas::cli {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A server on 127.0.0.1 for the life of the object.
class Running {
 public:
  explicit Running(ServeLimits limits = {}) : server_(limits) {
    port_ = server_.Bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_.Listen(); });
  }
  ~Running() { Stop(); }
  void Stop() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    c.set_write_timeout(5);
    return c;
  }

 private:
  WebServer server_;
  int port_ = 0;
  std::thread thread_;
};

// A raw connection, for what a well-behaved client never sends.
class Socket {
 public:
  explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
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

int StatusOf(const std::string& response) {
  if (response.rfind("HTTP/1.1 ", 0) != 0) return -1;
  return std::stoi(response.substr(9, 3));
}

json BodyOf(const std::string& response) {
  const auto at = response.find("\r\n\r\n");
  return at == std::string::npos ? json() : json::parse(response.substr(at + 4), nullptr, false);
}

using Cli = humidgas::testing::Outcome;

Cli RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), "humidgas");
  std::ostringstream out, err;
  const int status = Run(args, out, err);
  return {status, out.str(), err.str()};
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
  httplib::Client client = server_->Client();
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
  httplib::Client client = server_->Client();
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
  httplib::Client client = server_->Client();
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
  httplib::Client client = server_->Client();
  int files = 0;
  for (const auto& command : MakeCommands()) {
    const std::string name = command->name();
    std::string path = "/api/" + name;
    for (const char* p : {"heat", "cool", "mix", "saturate", "compress", "humidify"})
      if (name == p) path = "/api/process/" + name;
    if (name == "table" || name == "serve") continue;
    CLI::App app;
    CLI::App* sub = app.add_subcommand(name, "");
    command->Define(*sub);
    for (const CLI::Option* opt : sub->get_options()) {
      if (opt->get_type_name().find("FILE") == std::string::npos) continue;
      ++files;
      for (std::string l : opt->get_lnames()) {
        std::replace(l.begin(), l.end(), '-', '_');
        SCOPED_TRACE(path + "?" + l);
        const auto res = client.Get(path + "?" + l + "=x");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_NE(res->body.find("unknown parameter"), std::string::npos) << res->body;
      }
    }
  }
  EXPECT_GE(files, 1);  // chart -o at least
}

TEST_F(ServeTest, ServesThePageFromTheProgram) {
  httplib::Client client = server_->Client();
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
// answered with 414, 431 and 413 in JSON, and the connection is closed.
TEST_F(ServeTest, RefusesRequestsAboveTheSizeBounds) {
  struct Case {
    std::string request;
    int status;
    const char* says;
  };
  const std::string big(9000, 'a');
  const std::string fits(8000, 'a');
  const Case cases[] = {
      {"GET /api/state?t=" + big + " HTTP/1.1\r\nHost: x\r\n\r\n", 414, "request line"},
      {"GET /api/state?t=" + big, 414, "request line"},  // no end of line at all
      {"GET /api/state HTTP/1.1\r\nHost: x\r\nX-Big: " + big + "\r\n\r\n", 431,
       "header fields"},
      {"GET /api/state HTTP/1.1\r\nHost: x\r\nX-A: " + fits + "\r\nX-B: " + fits + "\r\n\r\n",
       431, "header fields"},
      {"POST /api/state HTTP/1.1\r\nHost: x\r\nContent-Length: 9000\r\n\r\n" + big, 413,
       "body"},
      {"GARBAGE\r\n\r\n", 400, "malformed"},
      {"GET /api/state HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde", 200, ""},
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
  EXPECT_EQ(server_->Client().Get("/api/state")->status, 200);
}

// Keep-alive: several requests on one connection, pipelined too.
TEST_F(ServeTest, AnswersRequestsOnOneConnection) {
  Socket s(server_->port());
  ASSERT_TRUE(s.connected());
  const std::string request = "GET /api/state?t=25 HTTP/1.1\r\nHost: x\r\n\r\n";
  s.Send(request + request);
  EXPECT_EQ(StatusOf(s.ReadResponse()), 200);
  EXPECT_EQ(StatusOf(s.ReadResponse()), 200);
  s.Send(request);
  EXPECT_EQ(StatusOf(s.ReadResponse()), 200);
}

// A request that does not arrive in time is answered with a JSON 503.
TEST(ServeLimitsTest, AnswersASlowRequestWith503) {
  ServeLimits limits;
  limits.request_time = std::chrono::milliseconds(300);
  Running server(limits);
  for (const std::string part : {"GET /api/state HTTP/1.1\r\nHost: x\r\n", "GET /api/sta"}) {
    SCOPED_TRACE(part);
    Socket s(server.port());
    ASSERT_TRUE(s.connected());
    s.Send(part);
    const std::string response = s.ReadAll();
    EXPECT_EQ(StatusOf(response), 503) << response;
    EXPECT_NE(BodyOf(response)["error"].get<std::string>().find("did not arrive within 0.3 s"),
              std::string::npos);
  }
  // An idle connection is closed without an answer once keep-alive ends.
}

// Connections beyond the threads and the queue are answered with a JSON 503
// at once; the others are served.
TEST(ServeLimitsTest, TurnsAwayConnectionsBeyondTheBound) {
  ServeLimits limits;
  limits.max_connections = 2;
  limits.max_waiting = 1;
  limits.request_time = std::chrono::milliseconds(3000);
  Running server(limits);
  // Two connections hold the threads, one waits; each holds a request half sent.
  std::vector<std::unique_ptr<Socket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Socket>(server.port()));
    ASSERT_TRUE(held.back()->connected());
    held.back()->Send("GET /api/state HTTP/1.1\r\n");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Socket extra(server.port());
  ASSERT_TRUE(extra.connected());
  extra.Send("GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::string response = extra.ReadAll();
  EXPECT_EQ(StatusOf(response), 503) << response;
  EXPECT_NE(response.find("Retry-After: 1"), std::string::npos);
  EXPECT_NE(BodyOf(response)["error"].get<std::string>().find("the server is busy"),
            std::string::npos);
  // The held requests are finished and answered.
  for (auto& s : held) {
    s->Send("Host: x\r\n\r\n");
    EXPECT_EQ(StatusOf(s->ReadResponse()), 200);
  }
}

// Stop answers a request already sent on an open connection, then ends.
TEST(ServeStopTest, AnswersTheRequestInFlight) {
  Running server;
  Socket s(server.port());
  ASSERT_TRUE(s.connected());
  const std::string request = "GET /api/chart HTTP/1.1\r\nHost: x\r\n\r\n";
  s.Send(request);
  ASSERT_EQ(StatusOf(s.ReadResponse()), 200);
  s.Send(request);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Cli run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
}  // namespace humidgas::cli
