// The web server of a program built without Boost.Asio: it says so.
#include "serve/server.h"

#include "humidgas/render/inputs.h"

namespace humidgas::serve {

bool HaveWebServer() { return false; }

struct WebServer::Impl {};
WebServer::WebServer(ServeLimits) {}
WebServer::~WebServer() = default;
int WebServer::Bind(const std::string&, int) {
  throw render::InputError("the web server was not built");
}
void WebServer::AllowHost(const std::string&) {}
void WebServer::Listen() {}
void WebServer::Shutdown() {}
void WebServer::Stop() {}
int WebServer::Abort() { return 0; }
int WebServer::CutOff() const { return 0; }
namespace internal {
bool WaitForServe(WebServer&, const std::function<bool(const ServeProgress&)>&,
                  std::chrono::milliseconds) {
  return false;
}
void PauseAnswers(WebServer&, bool) {}
}  // namespace internal

}  // namespace humidgas::serve
