// A spreadsheet web service that answers with the rows of a table, whole or filtered by one
// field: the remote ad configuration reads its two tables through it.
//
// An answer goes to every registered listener as the query kind, the table names (the first
// names the answer's table) and texts each holding a JSON array of flat row objects whose keys
// are the column headers. A request that fails gets no answer. Every answer arrives on the main
// thread, never from inside the call that asked for it.
//
// The null backend, the default in every context, never answers.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rebound {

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

std::unique_ptr<SheetConnector> MakeNullSheetConnector();

}  // namespace rebound
