#pragma once
// Fills the text element on its object with the localised text of a key set in the layout.
#include <string>

#include "platform/Object.h"

namespace korvix::localization {

class LocaHelper : public platform::ComponentT<LocaHelper> {
 public:
  std::string needKey;
  void Awake() override;
};

}  // namespace korvix::localization
