/*
 * Checks the two ad tables by passing them through the game's own readers, list builder and share
 * calculation, and prints the result per tier. Check works in stages that share one Findings:
 * load, columns, rows, tiers. An error in one stage keeps the later ones from working on data they
 * could not use. Messages are collected and printed after the tier report, warnings to `out` and
 * errors to `err`, and only errors make the result 1.
 */
#include "game/ads/AdsCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "engine/base/QuoteInput.h"
#include "engine/services/net/SheetTables.h"
#include "game/ads/SheetManager.h"
#include "game/ads/TotalAdsManager.h"
#include "game/data/DataManager.h"

namespace game {
namespace {

using rebound::sheets::Table;

struct Findings {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

bool HasColumn(const Table& t, const std::string& c) {
  return std::find(t.columns.begin(), t.columns.end(), c) != t.columns.end();
}

void NeedColumns(const Table& t, const std::vector<std::string>& columns, Findings& f) {
  for (const std::string& c : columns)
    if (!HasColumn(t, c)) f.errors.push_back(t.name + ": no column \"" + c + "\"");
}

// The table's rows exactly as the game reads the server's answer.
std::vector<std::string> Served(const Table& t) { return {rebound::sheets::RowsJson(t)}; }

template <class Entry>
std::string ListText(const std::vector<Entry>& list) {
  if (list.empty()) return "(none)";
  std::string s;
  for (const Entry& e : list)
    s += (s.empty() ? "" : ", ") + rebound::InputExcerpt(e.type) + " " + std::to_string(e.percent);
  return s;
}

template <class Entry>
std::string SharesText(const std::vector<Entry>& list, const std::string& kind, int tier, Findings& f) {
  if (list.empty()) return "fixed path";
  // Ends in one of three texts: an empty list never reaches this call, a list without usable
  // shares gives no value, and otherwise the shares are printed. Lines reported by the calculation
  // become warnings marked with tier and kind.
  const std::optional<std::vector<int>> shares =
      TotalAdsManager::FixedShares(list, TotalAdsManager::ModuleNames(), [&](const std::string& line) {
        f.warnings.push_back("tier " + std::to_string(tier) + " " + kind + ": " + line);
      });
  if (!shares) return "none usable: fixed path";
  std::string s;
  const std::vector<std::string>& names = TotalAdsManager::ModuleNames();
  int total = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    // Shares are matched to networks by position: entry i belongs to name i of the same
    // ModuleNames() list that was passed to FixedShares.
    s += (i ? ", " : "") + names[i] + " " + std::to_string((*shares)[i]);
    total += (*shares)[i];
  }
  return s + " (total " + std::to_string(total) + ")";
}

int Check(const std::string& folder, std::ostream& out, std::ostream& err) {
  Findings f;
  std::optional<Table> countries, ads;
  for (auto [name, table] : {std::pair{SheetManager::TableName_CountryCode, &countries},
                             std::pair{SheetManager::TableName_AdsData, &ads}}) {
    // Caught per table, so a damaged first table does not hide a problem in the second.
    try {
      *table = rebound::sheets::LoadTable(folder, name);
    } catch (const std::runtime_error& e) {
      f.errors.push_back(e.what());
    }
  }
  if (countries) NeedColumns(*countries, {"COUNTRY", "ISO_CODES_1", "TEAR"}, f);
  if (ads) NeedColumns(*ads, {"tear", "vp", "type", "vs", "v", "ps", "p", "bs", "b"}, f);
  // Makes a cell of the wrong type an error, where the readers only pass a line to their warning
  // callback.
  const SheetManager::Warn wrongType = [&](const std::string& line) { f.errors.push_back(line); };

  // Tiers the countries name, and the countries without a usable tier.
  std::map<int32_t, std::vector<std::string>> countriesOfTier;
  // No errors so far means that the needed columns exist, so the search for "TEAR" below cannot
  // run off the end.
  if (countries && f.errors.empty()) {
    const std::vector<SheetManager::CountryCodeInfoData> rows =
        SheetManager::ReadCountryRows(Served(*countries), wrongType);
    const size_t tierColumn =
        std::find(countries->columns.begin(), countries->columns.end(), "TEAR") - countries->columns.begin();
    // Parsed and raw rows are paired by index, which needs the reader to return one entry per
    // table row, in order.
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string who = rows[i].ISO_CODES_1.empty() ? "row " + std::to_string(i + 1)
                                                          : rebound::InputExcerpt(rows[i].ISO_CODES_1);
      if (rows[i].ISO_CODES_1.empty()) f.errors.push_back("CountryCodes: " + who + " has no ISO_CODES_1");
      // The raw cell is tested because the parsed value cannot tell an empty cell from a real tier
      // 0.
      if (countries->rows[i][tierColumn].empty())
        f.errors.push_back("country without a tier: " + who + " (the game would read tier 0)");
      else
        countriesOfTier[rows[i].TEAR].push_back(who);
    }
  }

  std::vector<SheetManager::AdsInfoData> adsRows;
  if (ads && f.errors.empty()) adsRows = SheetManager::ReadAdsRows(Served(*ads), wrongType);
  // The union of both sources, in ascending order: a tier known only from countries shows up as
  // one without rows, and a tier known only from rows is listed with 0 countries.
  std::set<int32_t> tiers;
  for (const auto& [tier, _] : countriesOfTier) tiers.insert(tier);
  for (const SheetManager::AdsInfoData& r : adsRows) tiers.insert(r.tear);

  const std::vector<std::string>& known = TotalAdsManager::ModuleNames();
  for (size_t i = 0; i < adsRows.size(); ++i)
    if (std::find(known.begin(), known.end(), adsRows[i].type) == known.end())
      f.warnings.push_back("unknown network key " + rebound::QuoteInput(adsRows[i].type) +
                           " in AdsProcess row " + std::to_string(i + 1) + ": the mediation ignores it");

  // Both tables are set here, since a failed load would have left an error. Errors added inside
  // the loop do not stop it, so the remaining tiers are still listed.
  if (f.errors.empty()) {
    out << "tables in " << folder << ": " << countries->rows.size() << " countries, " << adsRows.size()
        << " network rows\n";
    for (int32_t tier : tiers) {
      std::vector<SheetManager::AdsInfoData> rows;
      std::copy_if(adsRows.begin(), adsRows.end(), std::back_inserter(rows),
                   [tier](const SheetManager::AdsInfoData& r) { return r.tear == tier; });
      const size_t nCountries = countriesOfTier.count(tier) ? countriesOfTier[tier].size() : 0;
      out << "tier " << tier << ": " << rows.size() << " rows, " << nCountries << " countries";
      if (rows.empty()) {
        out << "\n";
        std::string names;
        // A tier without rows can only have come from the countries, so its entry exists and names
        // at least one.
        for (const std::string& c : countriesOfTier[tier]) names += (names.empty() ? "" : ", ") + c;
        f.errors.push_back("tier without rows: " + std::to_string(tier) + " (countries " + names +
                           "): the configuration never completes there");
        continue;
      }
      // Reading the first row relies on the empty case having left the loop above.
      out << ", video share " << rows.front().vp << "%\n";
      // Such a tier is only noted in the report; it adds neither a warning nor an error.
      if (tier < 0 || tier > 2) {
        out << "  no lists: the game builds none outside tiers 0 to 2\n";
        continue;
      }
      const DataManager::TierLists lists = DataManager::BuildTierLists(rows, tier);
      out << "  video:        " << ListText(lists.video) << "  ->  "
          << SharesText(lists.video, "video", tier, f) << "\n";
      out << "  interstitial: " << ListText(lists.panel) << "  ->  "
          << SharesText(lists.panel, "interstitial", tier, f) << "\n";
      out << "  banner:       " << ListText(lists.banner) << "  ->  "
          << SharesText(lists.banner, "banner", tier, f) << "\n";
    }
  }
  // Printed only now because SharesText adds warnings while the tiers are being listed.
  for (const std::string& w : f.warnings) out << "warning: " << w << "\n";
  for (const std::string& e : f.errors) err << "error: " << e << "\n";
  if (!f.errors.empty()) {
    err << "rebound ads check: the game cannot use the tables in " << folder << "\n";
    return 1;
  }
  out << "the game can use these tables\n";
  return 0;
}

}  // namespace

int RunAdsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The size is tested first, so the indexing that follows stays in range for a shorter command.
  if (args.size() != 3 || args[0] != "ads" || args[1] != "check") {
    err << "usage: rebound ads check DIR\n";
    return 2;
  }
  return Check(args[2], out, err);
}

}  // namespace game
