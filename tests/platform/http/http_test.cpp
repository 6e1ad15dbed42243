// The HTTP client against a cpp-httplib server in this process, on 127.0.0.1: what goes out,
// what comes back, how transfers fail, and that answers reach the caller only through the
// main-thread queue while frames go on; in lockstep (headless runs), at the frame that game time
// makes due, however long the server took.
#include "engine/platform/http/Http.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/RefusedPort.h"
#include "support/Session.h"

namespace rebound {
namespace {

class HttpTest : public testing::EngineTest {
 protected:
  HttpTest() {
    const auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(
          req.method + "|" + req.get_header_value("X-Test") + "|" + req.get_param_value("q") + "|" + req.body,
          "text/plain");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.get_param_value("code"));
      if (req.has_param("after")) res.set_header("Retry-After", req.get_param_value("after"));
      res.set_content("slow down", "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.get_param_value("ms"))));
      res.set_content("slow", "text/plain");
    });
    server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++hanging_;
      release_.wait(lock, [&] { return released_; });
      res.set_content("late", "text/plain");
    });
    // Writes 64 KB chunks for as long as anyone reads them.
    server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string chunk(64 * 1024, 'x');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2 * 1024 * 1024, 'x'), "text/plain");
    });
    server_.Get("/reset", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink&) { return false; });
    });
    server_.set_keep_alive_max_count(1);  // no idle connection for stop() to wait out
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~HttpTest() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    release_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string RefusedUrl() const { return refused_.Url("/"); }
  int Hanging() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return hanging_;
  }

  // Waits, running no frame, until the worker has posted an answer.
  bool WaitPosted() {
    return testing::SleepUntil([&] { return ctx.mainThread.PendingCount() > 0; });
  }

  // Sends through `client` and runs frames until the answer has come.
  HttpResponse Fetch(HttpRequest r) {
    std::optional<HttpResponse> got;
    client.Send(std::move(r), [&](const HttpResponse& answer) { got = answer; });
    EXPECT_TRUE(WaitFor([&] { return got.has_value(); }));
    return got.value_or(HttpResponse{"no answer", 0, "", -1});
  }

  HttpClient client{ctx.mainThread};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable release_;
  bool released_ = false;
  int hanging_ = 0;
  testing::RefusedPort refused_;
};

TEST_F(HttpTest, AnswersCarryStatusRetryAfterAndBody) {
  struct Case {
    const char* name;
    HttpRequest::Method method;
    std::string path;
    std::string body;
    int status;
    std::string answer;
    double retryAfter;
  };
  const Case cases[] = {
      {"GET with a header and a query", HttpRequest::Method::Get, "/echo?q=a%20b%26c", "", 200,
       "GET|hi|a b&c|", -1},
      {"POST with a header and a body", HttpRequest::Method::Post, "/echo", "payload=1", 200,
       "POST|hi||payload=1", -1},
      {"429 with Retry-After seconds", HttpRequest::Method::Get, "/status?code=429&after=7", "", 429,
       "slow down", 7},
      {"503 with a Retry-After date gone by", HttpRequest::Method::Get,
       "/status?code=503&after=Wed,%2021%20Oct%202015%2007:28:00%20GMT", "", 503, "slow down", 0},
      {"an unreadable Retry-After", HttpRequest::Method::Get, "/status?code=429&after=soon", "", 429,
       "slow down", -1},
      {"404 without Retry-After", HttpRequest::Method::Get, "/status?code=404", "", 404, "slow down", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest r;
    r.method = c.method;
    r.url = Url(c.path);
    r.body = c.body;
    r.headers = {{"X-Test", "hi"}};
    const HttpResponse got = Fetch(r);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.body, c.answer);
    EXPECT_EQ(got.retryAfterSeconds, c.retryAfter);
  }
}

TEST_F(HttpTest, FailedTransfersGiveAnErrorAndNoBody) {
  const std::string refused = RefusedUrl();
  struct Case {
    const char* name;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    double timeout;
    std::string error;  // a part of the error text
  };
  const Case cases[] = {
      {"a server that never answers", Url("/hang"), {}, 0.3, "timed out"},
      {"an endless answer", Url("/endless"), {}, 30, "larger than 1048576 bytes"},
      {"an announced answer over the cap", Url("/big"), {}, 30, "larger than 1048576 bytes"},
      {"a connection closed inside the answer", Url("/reset"), {}, 30, ""},
      {"a refused connection", refused, {}, 30, ""},
      {"a header with a line break", Url("/echo"), {{"X-Test", "a\r\nX-Injected: 1"}}, 30, "malformed"},
      {"a scheme other than http and https", "ftp://127.0.0.1/", {}, 30, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest r;
    r.url = c.url;
    r.headers = c.headers;
    r.timeoutSeconds = c.timeout;
    const HttpResponse got = Fetch(r);
    EXPECT_NE(got.error, "");
    EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.body, "");
  }
}

// A loopback server that answers the first request twice on its connection: its answer at once,
// and, when the test says, a second one nobody asked for. Every later request, on whatever
// connection, is answered "fresh". Raw sockets, as no library server sends an answer unasked.
class TwoAnswerServer {
 public:
  TwoAnswerServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 8) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
      throw std::runtime_error(std::string("cannot start the server: ") + std::strerror(errno));
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  TwoAnswerServer(const TwoAnswerServer&) = delete;
  ~TwoAnswerServer() {
    Ask([&] { stop_ = true; });
    thread_.join();
    for (const int fd : {listen_, wake_[0], wake_[1]}) ::close(fd);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Connections() const { return connections_; }
  // Sends the unasked answer on the first request's connection and returns once it is out (at
  // once when the client has closed that connection).
  void SendUnasked() {
    Ask([&] { unasked_ = true; });
    std::unique_lock<std::mutex> lock(mutex_);
    ASSERT_TRUE(sent_.wait_for(lock, std::chrono::seconds(20), [&] { return unaskedDone_; }));
  }

 private:
  struct Connection {
    int fd;
    std::string in;
    bool first = false;  // the first request came on it
  };

  template <class F>
  void Ask(F&& f) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      f();
    }
    ASSERT_EQ(::write(wake_[1], "x", 1), 1);
  }
  static void Answer(int fd, const std::string& body) {
    const std::string text =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  }

  void Run() {
    std::vector<Connection> open;
    int served = 0;
    for (;;) {
      std::vector<pollfd> polled{{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      for (const Connection& c : open) polled.push_back({c.fd, POLLIN, 0});
      if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) break;
      if (polled[1].revents) {
        char drained[16];
        (void)!::read(wake_[0], drained, sizeof drained);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) break;
        if (unasked_ && !unaskedDone_) {
          for (const Connection& c : open)
            if (c.first) Answer(c.fd, "stale");
          unaskedDone_ = true;
          sent_.notify_all();
        }
      }
      if (polled[0].revents & POLLIN) {
        if (const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) {
          open.push_back({fd, {}, false});
          ++connections_;
        }
      }
      for (size_t i = 2; i < polled.size(); ++i) {
        if (!polled[i].revents) continue;
        Connection& c = open[i - 2];
        char buf[4096];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n <= 0) {
          ::close(c.fd);
          c.fd = -1;
          continue;
        }
        c.in.append(buf, static_cast<size_t>(n));
        for (size_t end = c.in.find("\r\n\r\n"); end != std::string::npos; end = c.in.find("\r\n\r\n")) {
          c.in.erase(0, end + 4);
          c.first = served == 0;
          Answer(c.fd, served++ == 0 ? "first" : "fresh");
        }
      }
      std::erase_if(open, [](const Connection& c) { return c.fd < 0; });
    }
    for (const Connection& c : open) ::close(c.fd);
  }

  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable sent_;
  bool stop_ = false;         // under mutex_
  bool unasked_ = false;      // under mutex_
  bool unaskedDone_ = false;  // under mutex_
  std::thread thread_;        // last: it starts running in the constructor
};

TEST_F(HttpTest, AConnectionThatDeliveredMoreThanItsAnswerIsNeverUsedAgain) {
  TwoAnswerServer server;
  HttpRequest r;
  r.url = server.Url("/one");
  EXPECT_EQ(Fetch(r).body, "first");
  server.SendUnasked();
  r.url = server.Url("/two");
  const HttpResponse next = Fetch(r);
  EXPECT_EQ(next.error, "");
  EXPECT_EQ(next.body, "fresh") << "the next request took the answer nobody asked for";
  EXPECT_EQ(server.Connections(), 2);
}

// Out of lockstep (a window's real clock) an answer lands at the first frame after it came.
TEST_F(HttpTest, TheAnswerWaitsInTheQueueForTheFrame) {
  bool called = false;
  HttpRequest r;
  r.url = Url("/echo");
  client.Send(r, [&](const HttpResponse&) { called = true; });
  EXPECT_FALSE(called);  // never from inside Send
  ASSERT_TRUE(WaitPosted());
  EXPECT_FALSE(called);  // posted, and nothing runs it until a frame does
  Frames(1);
  EXPECT_TRUE(called);
}

// Headless runs: whatever the network takes, an answer lands at the frame after its request.
TEST_F(HttpTest, FramesGoOnWhileARequestHangs) {
  std::optional<HttpResponse> got;
  HttpRequest r;
  r.url = Url("/hang");
  r.timeoutSeconds = 0.5;
  client.Send(r, [&](const HttpResponse& answer) { got = answer; });
  const uint64_t before = ctx.time.frameCount;
  ASSERT_TRUE(WaitFor([&] { return Hanging() > 0; }));
  Frames(10);  // the server holds the request: frames still run at once
  EXPECT_FALSE(got.has_value());
  ASSERT_TRUE(WaitFor([&] { return got.has_value(); }));
  EXPECT_GE(ctx.time.frameCount - before, 10u);
  EXPECT_NE(got->error.find("timed out"), std::string::npos);
}

TEST_F(HttpTest, DestroyingTheClientAbortsAHangingRequestWithoutAnAnswer) {
  bool called = false;
  {
    HttpClient doomed(ctx.mainThread);
    HttpRequest r;
    r.url = Url("/hang");
    r.timeoutSeconds = 300;
    doomed.Send(r, [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(WaitFor([&] { return Hanging() > 0; }));
  }  // the destructor must not wait for the server
  Frames(3);
  EXPECT_FALSE(called);
}

TEST_F(HttpTest, AnAnswerPostedBeforeTheClientEndsIsDropped) {
  bool called = false;
  {
    HttpClient doomed(ctx.mainThread);
    HttpRequest r;
    r.url = Url("/echo");
    doomed.Send(r, [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(WaitPosted());
  }
  Frames(1);
  EXPECT_FALSE(called);
}

// Headless runs: answers land by game time, 0.1 s (6 frames at 60 fps) after their request.
class HttpLockstepTest : public HttpTest {
 protected:
  HttpLockstepTest() { ctx.mainThread.SetLockstep(true, 0.1); }

  struct Sent {
    std::string name;
    uint64_t frame;  // when it was sent, so the frames after it can be counted
  };
  // Sends `r` now; its answer is logged in `landed` as its name and the frames since it was sent.
  void Send(const std::string& name, HttpRequest r) {
    const Sent sent{name, ctx.time.frameCount};
    client.Send(std::move(r), [this, sent](const HttpResponse& answer) {
      landed.push_back({sent.name, ctx.time.frameCount - sent.frame});
      answers.push_back(answer);
    });
  }
  HttpRequest Get(const std::string& url, double timeout = 30) {
    HttpRequest r;
    r.url = url;
    r.timeoutSeconds = timeout;
    return r;
  }
  // Runs frames, with no pause between them, until `n` answers have landed.
  void FramesUntilLanded(size_t n) {
    FramesUntil([&] { return landed.size() >= n; }, kWaitFrames);
  }

  std::vector<Sent> landed;
  std::vector<HttpResponse> answers;
};

TEST_F(HttpLockstepTest, AnAnswerLandsAtTheSameFrameWhateverTheServerTakes) {
  struct Case {
    const char* name;
    std::string url;
    int status;
  };
  const Case cases[] = {
      {"at once", Url("/slow?ms=0"), 200},        {"after 50 ms", Url("/slow?ms=50"), 200},
      {"after 200 ms", Url("/slow?ms=200"), 200}, {"an error status", Url("/status?code=503"), 503},
      {"a refused connection", RefusedUrl(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    landed.clear();
    answers.clear();
    Frames(2);  // each case sent at another game time
    Send(c.name, Get(c.url));
    FramesUntilLanded(1);
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].frame, 6u);
    EXPECT_EQ(answers[0].status, c.status);
    EXPECT_EQ(answers[0].error.empty(), c.status != 0) << answers[0].error;
  }
}

TEST_F(HttpLockstepTest, AnswersLandInDueOrderThenRequestOrderAndATimeOutAtItsOwnTime) {
  Send("slow", Get(Url("/slow?ms=200")));
  Send("fast", Get(Url("/slow?ms=0")));   // comes first, lands second
  Send("hangs", Get(Url("/hang"), 0.3));  // times out 0.3 s (18 frames) after it was sent
  Frames(2);
  Send("sent later", Get(Url("/slow?ms=0")));  // due 2 frames after the first two
  FramesUntilLanded(4);
  std::vector<std::pair<std::string, uint64_t>> got;
  for (const Sent& s : landed) got.emplace_back(s.name, s.frame);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, uint64_t>>{
                     {"slow", 6}, {"fast", 6}, {"sent later", 6}, {"hangs", 18}}));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_NE(answers[3].error.find("timed out"), std::string::npos) << answers[3].error;
}

TEST_F(HttpLockstepTest, DestroyingTheClientDropsHeldAnswersWithoutWaiting) {
  bool called = false;
  {
    HttpClient doomed(ctx.mainThread);
    for (const char* path : {"/echo", "/hang"}) {
      HttpRequest r = Get(Url(path), 300);
      doomed.Send(r, [&](const HttpResponse&) { called = true; });
    }
    // One answer held and filled, one still on the network: no frame has made either due.
    testing::SleepUntil([&] { return ctx.mainThread.FilledHeldCount() >= 1 && Hanging() >= 1; });
    ASSERT_EQ(ctx.mainThread.FilledHeldCount(), 1u);
    ASSERT_EQ(Hanging(), 1);
  }
  Frames(30);  // past their due frame: a frame that waited for the hanging one would take 300 s
  EXPECT_FALSE(called);
}

// A server whose certificate no authority signed: the client must refuse it, not read its answer.
class HttpsTest : public testing::EngineTest {
 protected:
  static EVP_PKEY* Key() { return EVP_EC_gen("P-256"); }
  static X509* SelfSigned(EVP_PKEY* key) {
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    return cert;
  }
};

TEST_F(HttpsTest, ASelfSignedCertificateIsRefused) {
  EVP_PKEY* key = Key();
  ASSERT_NE(key, nullptr);
  X509* cert = SelfSigned(key);
  httplib::SSLServer server(cert, key);
  ASSERT_TRUE(server.is_valid());
  server.Get(
      "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });

  HttpClient client(ctx.mainThread);
  std::optional<HttpResponse> got;
  HttpRequest r;
  r.url = "https://127.0.0.1:" + std::to_string(port) + "/";
  client.Send(r, [&](const HttpResponse& answer) { got = answer; });
  EXPECT_TRUE(WaitFor([&] { return got.has_value(); }));
  server.stop();
  thread.join();
  X509_free(cert);
  EVP_PKEY_free(key);
  ASSERT_TRUE(got.has_value());
  EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
  EXPECT_EQ(got->body, "");
}

TEST(UrlEncode, KeepsUnreservedCharactersAndEncodesTheRest) {
  EXPECT_EQ(UrlEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(UrlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

}  // namespace
}  // namespace rebound
