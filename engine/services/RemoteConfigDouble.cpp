#include "engine/services/RemoteConfigDouble.h"

#include "engine/core/MainThreadQueue.h"

namespace rebound {

namespace {
// Runs `work` after `frames` more passes of the queue: work posted while the queue runs waits
// for the next frame, so each re-post is one frame. Holds no pointer to the double, which a test
// may replace while an answer is on its way.
void PostAfterFrames(MainThreadQueue& queue, int frames, std::function<void()> work) {
  if (frames <= 0) {
    queue.Post(std::move(work));
    return;
  }
  queue.Post([&queue, frames, work = std::move(work)]() mutable {
    PostAfterFrames(queue, frames - 1, std::move(work));
  });
}
}  // namespace

SheetConnectorDouble::Reply SheetConnectorDouble::ReplyTo(const Request& request,
                                                          std::vector<std::string> jsonData) {
  return Reply{request.query, {request.table}, std::move(jsonData)};
}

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
  if (respond) {
    reply = respond(request);
  } else if (!queued.empty()) {
    reply = std::move(queued.front());
    queued.pop_front();
  }
  if (reply) Send(std::move(*reply));
}

GeoIpService::Answer GeoIpDouble::Ok(std::string body) {
  Answer a;
  a.httpStatus = 200;
  a.body = std::move(body);
  return a;
}

GeoIpService::Answer GeoIpDouble::Success(const std::string& countryCode) {
  return Ok(R"({"status":"success","country":"Somewhere","countryCode":")" + countryCode +
            R"(","query":"192.0.2.1"})");
}

void GeoIpDouble::Get(Done done) {
  ++requests;
  Step step = otherwise;
  if (!script.empty()) {
    step = std::move(script.front());
    script.pop_front();
  }
  if (!done) return;
  if (step.never) {
    held_.push_back(std::move(done));
    return;
  }
  PostAfterFrames(queue_, step.delayFrames,
                  [done = std::move(done), answer = std::move(step.answer)] { done(answer); });
}

bool GeoIpDouble::Release(const Answer& answer, int delayFrames) {
  if (held_.empty()) return false;
  PostAfterFrames(queue_, delayFrames, [done = std::move(held_.front()), answer] { done(answer); });
  held_.pop_front();
  return true;
}

}  // namespace rebound
