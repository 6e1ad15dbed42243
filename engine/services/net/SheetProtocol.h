// The spreadsheet connector's protocol: what the desktop connector
// (engine/services/net/HttpSheetConnector.cpp) sends and what the development server (tools/devserver)
// answers. Both sides include this header, so the names below are the only spelling of the protocol.
//
// Request: the configured endpoint ("ads.sheetUrl"), by the configured method ("ads.sheetMethod"):
//   GET  <endpoint>?query=getTable&id=<spreadsheet id>&table=<table>
//   GET  <endpoint>?query=getObjects&id=<spreadsheet id>&table=<table>&field=<field>&value=<value>
//   POST <endpoint>  with the same fields as an application/x-www-form-urlencoded body
// Every value is percent-encoded. The service password travels only in the header
// "X-Sheet-Password" (left out when the password setting is empty): never in the address, so it
// reaches no server log, proxy log or history that records addresses.
//
// Answer, status 200, a JSON object:
//   {"query":"getObjects","tables":["CountryCodes"],"data":["[{\"COUNTRY\":\"Korea\",...}]"]}
// "query" repeats the request's kind, "tables" names the answer's table first, "data" holds one
// text per table: a JSON array of flat row objects (keys the column headers; numbers, booleans
// and strings as values), with no white space at either end. An empty array is no rows.
// Failures answer a status other than 200 with {"error":"<reason>"}: 400 a malformed request,
// 401 no password, 403 a wrong password, 404 no such table, 500 a table that cannot be read.
#pragma once

namespace rebound::sheets::protocol {

inline constexpr const char* kPasswordHeader = "X-Sheet-Password";
inline constexpr const char* kQuery = "query";
inline constexpr const char* kId = "id";
inline constexpr const char* kTable = "table";
inline constexpr const char* kField = "field";
inline constexpr const char* kValue = "value";
inline constexpr const char* kGetObjects = "getObjects";
inline constexpr const char* kGetTable = "getTable";
// Keys of the answer object.
inline constexpr const char* kAnswerQuery = "query";
inline constexpr const char* kAnswerTables = "tables";
inline constexpr const char* kAnswerData = "data";
inline constexpr const char* kAnswerError = "error";

}  // namespace rebound::sheets::protocol
