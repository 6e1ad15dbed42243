// `rebound ads check DIR` reads the two remote ad tables from DIR as the development server serves
// them (CountryCodes.csv, AdsProcess.csv) and reports what the game would make of them: per tier,
// the network lists the configuration chain builds and the shares the mediation fixes from them,
// then unknown network keys, countries without a usable tier and tiers without rows.
//
// Returns 0 when the game can use the tables, 1 when it cannot (a missing or damaged file, a
// missing column, a cell of the wrong type, a country without a tier, a tier without rows), 2 for
// bad usage. Warnings (an unknown network key, a share outside 0..100) do not change the result.
#pragma once
#include <iostream>
#include <string>
#include <vector>

namespace game {

// `args` is the command as typed: {"ads", "check", DIR}.
int RunAdsCommand(const std::vector<std::string>& args, std::ostream& out = std::cout,
                  std::ostream& err = std::cerr);

}  // namespace game
