// The HTTP client's cap on an answer's body, at its edge: a body of exactly the cap is delivered
// whole, one byte more is refused, whether the server announces the length (Content-Length) or
// streams the body in chunks with no length at all. Against a cpp-httplib server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <string>
#include <thread>

#include "engine/platform/http/Http.h"
#include "support/NamedCase.h"
#include "support/Session.h"

namespace rebound {
namespace {

using testing::CaseName;
using testing::NamedCase;

// A body of n bytes ("n" in the query): "/announced" with its Content-Length, "/streamed" chunked
// in pieces of "chunk" bytes, so the cap can fall inside a piece or at its end.
class BodyCapServer {
 public:
  BodyCapServer() {
    server_.Get("/announced", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'a'), "text/plain");
    });
    server_.Get("/streamed", [](const httplib::Request& req, httplib::Response& res) {
      const size_t n = std::stoul(req.get_param_value("n")), chunk = std::stoul(req.get_param_value("chunk"));
      res.set_chunked_content_provider("text/plain", [n, chunk](size_t offset, httplib::DataSink& sink) {
        if (offset >= n) {
          sink.done();
          return true;
        }
        const std::string piece(std::min(chunk, n - offset), 's');
        return sink.write(piece.data(), piece.size());
      });
    });
    server_.set_keep_alive_max_count(1);  // no idle connection for stop() to wait out
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~BodyCapServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct CapCase : NamedCase {
  bool streamed;
  size_t cap;    // the request's maxBodyBytes (0: the default)
  size_t chunk;  // the streamed body's piece size
  long overCap;  // the body's size, as bytes past the cap (0: exactly the cap, 1: one past it)
};

class HttpBodyCapTest : public testing::EngineTest, public ::testing::WithParamInterface<CapCase> {
 protected:
  HttpResponse Fetch(HttpRequest r) {
    std::optional<HttpResponse> got;
    client.Send(std::move(r), [&](const HttpResponse& answer) { got = answer; });
    EXPECT_TRUE(WaitFor([&] { return got.has_value(); }));
    return got.value_or(HttpResponse{"no answer", 0, "", -1});
  }
  BodyCapServer server;
  HttpClient client{ctx.mainThread};
};

TEST_P(HttpBodyCapTest, ABodyOfTheCapComesWholeAndOneByteMoreIsRefused) {
  const CapCase& c = GetParam();
  HttpRequest r;
  if (c.cap) r.maxBodyBytes = c.cap;
  const size_t cap = r.maxBodyBytes;
  const size_t size = cap + static_cast<size_t>(c.overCap);
  r.url = server.Url(std::string(c.streamed ? "/streamed" : "/announced") + "?n=" + std::to_string(size) +
                     "&chunk=" + std::to_string(c.chunk));
  const HttpResponse got = Fetch(r);
  if (c.overCap <= 0) {
    EXPECT_EQ(got.error, "") << "a body of " << size << " bytes with a cap of " << cap << " was refused";
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body.size(), size);
  } else {
    EXPECT_EQ(got.error, "the answer is larger than " + std::to_string(cap) + " bytes")
        << "a body of " << size << " bytes with a cap of " << cap << " was let through";
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.body, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, HttpBodyCapTest,
    ::testing::Values(
        CapCase{"announcedAtTheCap", false, 1000, 0, 0}, CapCase{"announcedOnePast", false, 1000, 0, 1},
        CapCase{"announcedOneShort", false, 1000, 0, -1}, CapCase{"announcedAtTheDefaultCap", false, 0, 0, 0},
        CapCase{"announcedOnePastTheDefaultCap", false, 0, 0, 1},
        // The cap falls at the end of a piece (100 x 10), or inside the last one.
        CapCase{"streamedAtTheCap", true, 1000, 100, 0}, CapCase{"streamedOnePast", true, 1000, 100, 1},
        CapCase{"streamedOnePastInsideAPiece", true, 1000, 333, 1},
        CapCase{"streamedAtTheDefaultCap", true, 0, 64 * 1024, 0},
        CapCase{"streamedOnePastTheDefaultCap", true, 0, 64 * 1024, 1}),
    CaseName());

}  // namespace
}  // namespace rebound
