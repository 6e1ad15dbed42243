// Toast test double: keeps every text it is asked to show, in order, and shows none.
#pragma once
#include <string>
#include <vector>

#include "engine/services/Toast.h"

namespace rebound {

class ToastRecorder final : public ToastService {
 public:
  void Show(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

}  // namespace rebound
