// Reads the spreadsheet connector's answer (engine/services/net/SheetProtocol.h) as it came off the
// network, before any listener sees it. Outside input: anything may arrive.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rebound {

struct SheetAnswer {
  std::vector<std::string> tables;  // the first names the answer's table
  std::vector<std::string> data;    // JSON arrays of flat row objects, written compactly
};

// Empty when `body` is a well-formed answer to a `query` ("getObjects" | "getTable") for
// `table`, `answer` then filled in; otherwise one line saying what is wrong (bounded, no input
// quoted whole), `answer` then unspecified.
std::string ReadSheetAnswer(std::string_view body, std::string_view query, const std::string& table,
                            SheetAnswer& answer);

}  // namespace rebound
