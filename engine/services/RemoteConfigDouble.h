// Test doubles of the spreadsheet connector and the geo-IP lookup. Both record what was asked and
// answer through the context's queue, on the main thread and never inside the call, as the real
// backends do; each can also stay silent, as a failed or hanging request does.
// Thread-unsafe by design: tests drive them from the main thread.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/RemoteConfig.h"

namespace rebound {

class SheetConnectorDouble final : public SheetConnector {
 public:
  struct Request {
    Query query = Query::GetTable;
    std::string table;
    std::string field;  // GetObjects only
    std::string value;
  };
  struct Reply {
    Query query = Query::GetTable;
    std::vector<std::string> objTypeNames;
    std::vector<std::string> jsonData;
  };
  // The answer a connector gives to `request`: its own query kind and table, and these texts.
  static Reply ReplyTo(const Request& request, std::vector<std::string> jsonData);

  explicit SheetConnectorDouble(MainThreadQueue& queue) : queue_(queue) {}

  // How requests are answered: `respond`, when set, decides each answer (nullopt: silence);
  // otherwise the next entry of `queued`; with neither, the request gets no answer.
  std::function<std::optional<Reply>(const Request&)> respond;
  std::deque<Reply> queued;

  std::vector<Request> requests;  // what the game asked for, in order
  size_t listenerCount() const { return listeners_.size(); }

  // An answer nobody asked for, delivered the same way.
  void Send(Reply reply);

  void AddListener(Listener listener) override { listeners_.push_back(std::move(listener)); }
  void GetObjects(const std::string& table, const std::string& field, const std::string& value) override;
  void GetTable(const std::string& table) override;

 private:
  void Answer(const Request& request);
  MainThreadQueue& queue_;
  std::vector<Listener> listeners_;
};

class GeoIpDouble final : public GeoIpService {
 public:
  // One scripted answer: delivered `delayFrames` frames after the frame that asked (0: the
  // next), or never (held: only Release answers it).
  struct Step {
    Answer answer;
    int delayFrames = 0;
    bool never = false;
  };
  static Step Silent() { return Step{{}, 0, true}; }
  // An HTTP 200 answer with `body`; a successful lookup of `countryCode`.
  static Answer Ok(std::string body);
  static Answer Success(const std::string& countryCode);

  explicit GeoIpDouble(MainThreadQueue& queue) : queue_(queue) {}

  // Each request takes the next step; once they are used up, every request gets `otherwise`.
  std::deque<Step> script;
  Step otherwise = Silent();

  int requests = 0;
  size_t heldCount() const { return held_.size(); }
  // Answers the oldest held request, `delayFrames` frames after the next; false when none is held.
  bool Release(const Answer& answer, int delayFrames = 0);

  void Get(Done done) override;

 private:
  MainThreadQueue& queue_;
  std::deque<Done> held_;
};

}  // namespace rebound
