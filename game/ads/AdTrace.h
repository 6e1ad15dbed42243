// The trace event of the ad adapters: one `ad` line per step of an ad's life.
//   kind: banner | interstitial | video; network: admob | vendor | audience | adcolony;
//   what: requested | loaded | failed | shown | closed | rewarded.
// Ids and other account settings never go into it.
#pragma once
#include <string_view>

#include "engine/core/Trace.h"

namespace game {

inline void TraceAd(rebound::Trace& trace, std::string_view kind, std::string_view network,
                    std::string_view what) {
  trace.Emit("ad").Str("kind", kind).Str("network", network).Str("what", what);
}

}  // namespace game
