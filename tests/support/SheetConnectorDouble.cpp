/*
 * Each request is appended to `requests` and answered from that stored entry. A chosen reply is
 * posted to the queue with a copy of the listener list, so listeners run only when the queue does.
 */
#include "support/SheetConnectorDouble.h"

#include "engine/base/MainThreadQueue.h"

namespace rebound {

SheetConnectorDouble::Reply SheetConnectorDouble::ReplyTo(const Request& request,
                                                          std::vector<std::string> jsonData) {
  return Reply{request.query, {request.table}, std::move(jsonData)};
}

// A listener added after this call misses the reply already posted.
void SheetConnectorDouble::Send(Reply reply) {
  // The listeners as registered now, so the delivery needs nothing of this object.
  queue_.Post([listeners = listeners_, reply = std::move(reply)] {
    for (const Listener& l : listeners) l(reply.query, reply.objTypeNames, reply.jsonData);
  });
}

void SheetConnectorDouble::GetObjects(const std::string& table, const std::string& field,
                                      const std::string& value) {
  requests.push_back({Query::GetObjects, table, field, value});
  Answer(requests.back());
}

void SheetConnectorDouble::GetTable(const std::string& table) {
  requests.push_back({Query::GetTable, table, {}, {}});
  Answer(requests.back());
}

void SheetConnectorDouble::Answer(const Request& request) {
  std::optional<Reply> reply;
  // A set `respond` that returns nullopt means silence; `queued` is then left untouched, not used
  // as a fallback.
  if (respond) {
    reply = respond(request);
  } else if (!queued.empty()) {
    reply = std::move(queued.front());
    queued.pop_front();
  }
  if (reply) Send(std::move(*reply));
}

}  // namespace rebound
