// Read-only view of one component's settings in a template or scene file. Missing keys and
// values of the wrong type give the default.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace rebound {

class Properties {
 public:
  struct Data;
  Properties();
  explicit Properties(std::shared_ptr<const Data> data);

  bool Has(std::string_view key) const;
  float Float(std::string_view key, float def = 0) const;
  int Int(std::string_view key, int def = 0) const;
  bool Bool(std::string_view key, bool def = false) const;
  std::string String(std::string_view key, std::string_view def = {}) const;
  Vec3 Vector3(std::string_view key, Vec3 def = {}) const;
  Color ColorValue(std::string_view key, Color def = {}) const;
  std::vector<std::string> Strings(std::string_view key) const;
  std::vector<float> Floats(std::string_view key) const;
  Properties Child(std::string_view key) const;

  const Data* data() const { return data_.get(); }

 private:
  std::shared_ptr<const Data> data_;
};

}  // namespace rebound
