/*
 * Parses JSON text under a nesting limit and turns parser failures into one-line JsonTextError
 * messages. A callback watches the parse as it runs and leaves behind the last key seen, which the
 * error paths use to say where the trouble is.
 */
#include "engine/platform/JsonText.h"

namespace rebound {

using nlohmann::json;

const char* JsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::binary:
      return "binary";
    case json::value_t::discarded:
      return "nothing";
    default:
      return "a number";
  }
}

json ParseJsonText(std::string_view text, const std::string& source, int maxDepth) {
  std::string lastKey;
  // Set before the throw so the catch can supply the message the exception lacks.
  bool tooDeep = false;
  // The callback sees every key (for the messages) and the depth of each opened container.
  const json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && parsed.is_string()) {
      lastKey = parsed.get_ref<const std::string&>();
    } else if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
               depth >= maxDepth) {
      // The root container has depth 0, so a limit of 2 accepts [[]] and stops [[[]]] at its third
      // bracket, before deeper levels are built.
      tooDeep = true;
      throw JsonTextError("");
    }
    return true;
  };
  const auto near = [&] {
    return lastKey.empty() ? std::string() : " (after key " + QuoteInput(lastKey) + ")";
  };
  try {
    return json::parse(text, watch);
  } catch (const JsonTextError&) {
    if (!tooDeep) throw;
    throw JsonTextError(source + ": nested deeper than " + std::to_string(maxDepth) + " levels" + near());
  } catch (const json::parse_error& e) {
    throw JsonTextError(source + ": not valid JSON at byte " + std::to_string(e.byte) + near());
  } catch (const json::out_of_range&) {
    throw JsonTextError(source + ": a number is out of range" + near());
  } catch (const json::exception&) {
    // Must come last: parse_error and out_of_range derive from json::exception and would be caught
    // here first.
    throw JsonTextError(source + ": not valid JSON" + near());
  }
}

}  // namespace rebound
