// A test double of the spreadsheet connector. It records what was asked and answers through the
// context's queue, on the main thread and never inside the call, as the real backend does; it can
// also stay silent, as a failed or hanging request does.
// Thread-unsafe by design: tests drive it from the main thread.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/SheetConnector.h"

namespace rebound {

class MainThreadQueue;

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

}  // namespace rebound
