// The two outside services the remote ad configuration reads, as client interfaces:
//
// - SheetConnector: a spreadsheet web service that answers with the rows of a table, whole or
//   filtered by one field. An answer goes to every registered listener as the query kind, the
//   table names (the first names the answer's table) and texts each holding a JSON array of flat
//   row objects whose keys are the column headers. A request that fails gets no answer.
// - GeoIpService: one HTTP GET of a geo-IP endpoint that answers with a JSON object about the
//   caller's public address ("status", "countryCode", ...).
//
// Every answer arrives on the main thread, never from inside the call that asked for it.
//
// The null backends, the default in every context: the connector never answers; the geo-IP
// lookup ends with the transport error "no network".
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rebound {

class MainThreadQueue;

class SheetConnector {
 public:
  enum class Query { GetObjects, GetTable };
  using Listener = std::function<void(Query query, const std::vector<std::string>& objTypeNames,
                                      const std::vector<std::string>& jsonData)>;

  virtual ~SheetConnector() = default;
  // Listeners stay registered for the connector's life.
  virtual void AddListener(Listener listener) = 0;
  // The objects of `table` whose field `field` equals `value`.
  virtual void GetObjects(const std::string& table, const std::string& field, const std::string& value) = 0;
  virtual void GetTable(const std::string& table) = 0;
};

class GeoIpService {
 public:
  // How one request ended. `error` is the transport error (empty when an HTTP answer came back);
  // `retryAfterSeconds` is the server's Retry-After, or a negative number when it sent none.
  struct Answer {
    std::string error;
    int httpStatus = 0;
    std::string body;
    double retryAfterSeconds = -1;
  };
  using Done = std::function<void(const Answer& answer)>;

  virtual ~GeoIpService() = default;
  // One GET of the endpoint. `done` is called exactly once, on the main thread, unless the
  // service is destroyed first.
  virtual void Get(Done done) = 0;
};

std::unique_ptr<SheetConnector> MakeNullSheetConnector();
std::unique_ptr<GeoIpService> MakeNullGeoIp(MainThreadQueue& queue);

}  // namespace rebound
