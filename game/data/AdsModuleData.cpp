// The remote ad configuration chain of the data store: the geo-IP lookup gives the country, the
// table "CountryCodes" its ads tier, the table "AdsProcess" the networks' shares in that tier,
// which become the three network lists the mediation reads. It sets the completion flags the boot
// waits on. Every step runs on the main thread: the tasks are the store's, the answers arrive
// through the context's queue.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/QuoteInput.h"
#include "engine/core/Context.h"
#include "engine/core/Trace.h"
#include "game/data/DataManager.h"

namespace game {

using rebound::Context;

namespace {
constexpr double kGeoIpAttemptLimit = 10.0;  // seconds of game time before a further attempt starts
constexpr double kRetryPauseMax = 64.0;      // the retry pause doubles up to this
constexpr double kRetryAfterMax = 600.0;     // a server's Retry-After is honoured up to this

// One attempt's request, shared with the service's callback: the attempt's task may be gone
// (the store destroyed) when the answer arrives.
struct GeoIpRequest {
  bool finished = false;
  rebound::GeoIpService::Answer answer;
};

template <class Entry>
void Append(std::vector<Entry>& list, bool serves, const std::string& type, int32_t percent) {
  if (!serves) return;
  Entry e;
  e.type = type;
  e.percent = percent;
  list.push_back(std::move(e));
}

// Highest percentage first; equal percentages keep their table order.
template <class Entry>
void SortByPercent(std::vector<Entry>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const Entry& a, const Entry& b) { return a.percent > b.percent; });
}

// "0 :: <color=cyan> GA :: 70 </color> / 1 :: ..." for the debug line.
template <class Entry>
std::string Entries(const std::vector<Entry>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i)
    out += std::to_string(i) + " :: <color=cyan> " + rebound::InputExcerpt(list[i].type) +
           " :: " + std::to_string(list[i].percent) + " </color> / ";
  return out;
}

// [{"type":"GA","percent":70},...] for the trace; a network key is the sheet's text, so bounded.
template <class Entry>
std::string JsonList(const std::vector<Entry>& list) {
  std::string out = "[";
  for (const Entry& e : list) {
    if (out.size() > 1) out += ",";
    out += "{\"type\":" + rebound::JsonQuote(rebound::InputExcerpt(e.type)) +
           ",\"percent\":" + std::to_string(e.percent) + "}";
  }
  return out + "]";
}
}  // namespace

rebound::Task DataManager::InitTotalAdsManager() {
  SheetManager::Instance().Initialize();
  co_await rebound::NextFrame();  // the save file has been loaded by now
  AdsModuleDataLoad();
}

void DataManager::AdsModuleDataLoad() {
  // Offline at start: nothing more in this process.
  if (IsNetworkConnected()) StartTask("GetGeoIP", GetGeoIP());
}

rebound::Task DataManager::GetGeoIP() {
  Context& ctx = world().context();
  const int attempt = ++_geoIpAttempts;
  _geoIpAttemptFrame = ctx.time.frameCount;
  const auto request = std::make_shared<GeoIpRequest>();
  ctx.services.geoIp->Get([request](const rebound::GeoIpService::Answer& answer) {
    request->answer = answer;
    request->finished = true;
  });
  const auto traceAttempt = [&ctx, attempt](const char* result) {
    rebound::Trace::Line line = ctx.trace.Emit("geoip");
    line.Int("attempt", attempt).Str("result", result);
    return line;  // written when the caller's statement ends
  };
  // Attempts overlap: past the limit this attempt starts a further one and goes on waiting for
  // its own answer, which it handles whenever it comes. It does not wait for the further attempt
  // to end first: with a service slower than the limit, each answer would then wait on a newer
  // attempt that times out in turn, and no answer would ever be used. One further attempt at
  // most, and none once any attempt's answer has been handled since this one started.
  // Never in a frame in which an attempt started: a frame longer than the limit (a replay's, a
  // stalled clock's) would have each further attempt, started inside this one's turn, time out
  // at once and start the next within the same call, until the stack ran out. Deferred to the
  // next frame, the further attempts come one a frame at most.
  const int answersBefore = _geoIpAnswersHandled;
  double elapsed = 0.0;
  bool startedFurther = false;
  while (!request->finished) {
    elapsed += ctx.time.deltaTime;
    if (elapsed > kGeoIpAttemptLimit && !startedFurther && _geoIpAnswersHandled == answersBefore &&
        ctx.time.frameCount != _geoIpAttemptFrame) {
      startedFurther = true;
      traceAttempt("timeout");
      StartTask("GetGeoIP", GetGeoIP());
    }
    co_await rebound::NextFrame();
  }
  ++_geoIpAnswersHandled;

  const rebound::GeoIpService::Answer& answer = request->answer;
  const bool rateLimited = answer.error.empty() && answer.httpStatus == 429;
  if (!answer.error.empty() || (!rateLimited && (answer.httpStatus < 200 || answer.httpStatus > 299))) {
    // A transport error, or an HTTP error status that is not the rate limit: the saved tier stays.
    const std::string error = answer.error.empty()
                                  ? "geo-IP answer: HTTP status " + std::to_string(answer.httpStatus)
                                  : answer.error;
    ctx.log.Info("<color=red>" + error + "</color>");
    traceAttempt(answer.error.empty() ? "http" : "error");
    EndAdsModuleLoad();
    co_return;
  }
  bool readable = true;
  if (!rateLimited) {
    if (answer.body.empty()) {
      ctx.log.Info("geo-IP answer: the body is empty");
      traceAttempt("empty");
      EndAdsModuleLoad();
      co_return;
    }
    _geoData = GeoData{};
    std::string problem;
    readable = ReadGeoData(answer.body, _geoData, problem);
    if (!readable) {
      ctx.log.Error("<color=cyan>Could not get geo data: </color>" + problem);
      SetAdsDataFlags();  // the boot goes on; the retry below may still configure the ads
    }
    if (_geoData.status == GeoData::SuccessResult) {
      traceAttempt("success");
      GetAdsModuleData(_geoData.countryCode);
      co_return;
    }
    ctx.log.Info("<color=cyan>Unsuccessful geo data request: </color>" + rebound::QuoteInput(answer.body));
  }

  // Retried without a count limit, paced: the public services ban callers that ask too often.
  double pause = _geoIpRetryPause;
  if (rateLimited) {
    const double asked = answer.retryAfterSeconds;
    if (std::isfinite(asked) && asked >= 0) pause = std::max(pause, std::min(asked, kRetryAfterMax));
    ctx.log.Info("geo-IP answer: rate-limited (HTTP 429), the next attempt in " + std::to_string(pause) +
                 " s");
  }
  _geoIpRetryPause = std::min(_geoIpRetryPause * 2, kRetryPauseMax);
  traceAttempt(rateLimited ? "429" : readable ? "status" : "unreadable").Float("pause", pause);
  co_await rebound::WaitForSeconds(static_cast<float>(pause));
  const rebound::TaskRef next = StartTask("GetGeoIP", GetGeoIP());
  co_await rebound::WaitForTask(next);
}

void DataManager::GetAdsModuleData(const std::string& countryCode) {
  const rebound::Ref<DataManager> self = this;
  SheetManager::Instance().RetrieveCountryCodeData(
      countryCode, [self](const std::vector<SheetManager::CountryCodeInfoData>& rows) {
        if (DataManager* store = self.Get()) store->CountryCodeDataSingleCallback(rows);
      });
}

void DataManager::CountryCodeDataSingleCallback(
    const std::vector<SheetManager::CountryCodeInfoData>& countryCodeArray) {
  if (countryCodeArray.empty()) {  // a country without a tier: the saved one stays
    EndAdsModuleLoad();
    return;
  }
  CurrentCountryCodeData = countryCodeArray.front();
  CurrentAdsTearNumber = CurrentCountryCodeData.TEAR;
  CountryCode = CurrentCountryCodeData.ISO_CODES_1;
  const rebound::Ref<DataManager> self = this;
  SheetManager::Instance().RetrieveAdsListData([self](const std::vector<SheetManager::AdsInfoData>& rows) {
    if (DataManager* store = self.Get()) store->RetrieveAdsDataListCallback(rows);
  });
}

DataManager::TierLists DataManager::BuildTierLists(const std::vector<SheetManager::AdsInfoData>& rowsOfTier,
                                                   int32_t tier) {
  TierLists lists;
  if (tier >= 0 && tier <= 2) {
    for (const SheetManager::AdsInfoData& r : rowsOfTier) {
      if (tier != 0) Append(lists.video, r.vs, r.type, r.v);
      Append(lists.panel, r.ps, r.type, r.p);
      Append(lists.banner, r.bs, r.type, r.b);
    }
  }
  SortByPercent(lists.video);
  SortByPercent(lists.panel);
  SortByPercent(lists.banner);
  return lists;
}

void DataManager::RetrieveAdsDataListCallback(const std::vector<SheetManager::AdsInfoData>& adsInfoArray) {
  if (adsInfoArray.empty()) {
    EndAdsModuleLoad();
    return;
  }
  std::vector<SheetManager::AdsInfoData> rows;
  std::copy_if(adsInfoArray.begin(), adsInfoArray.end(), std::back_inserter(rows),
               [this](const SheetManager::AdsInfoData& r) { return r.tear == CurrentAdsTearNumber; });
  if (rows.empty()) {  // no flag: the boot waits until its own limit
    TraceAdsConfig();
    return;
  }
  AdsVideoPercent = rows.front().vp;
  // A second pass (overlapping attempts) builds the lists afresh rather than doubling them.
  const int32_t tier = CurrentAdsTearNumber;
  TierLists lists = BuildTierLists(rows, tier);
  VideoAdsDataList = std::move(lists.video);
  PanelAdsDataList = std::move(lists.panel);
  BannerAdsDataList = std::move(lists.banner);
  std::string line = " TEAR :: [ " + std::to_string(tier) + " ]\n" + Entries(VideoAdsDataList);
  if (!PanelAdsDataList.empty()) line += "\n" + Entries(PanelAdsDataList);
  if (!BannerAdsDataList.empty()) line += "\n" + Entries(BannerAdsDataList);
  world().context().log.Info(line);
  EndAdsModuleLoad();
}

void DataManager::SetAdsModuleComplete(const std::string& /*msg*/) { SetAdsDataFlags(); }

void DataManager::SetAdsDataFlags() {
  IsAdsDataLoadComplete = true;
  FirstAdsDataLoadComplete = true;
}

void DataManager::EndAdsModuleLoad() {
  SetAdsDataFlags();
  TraceAdsConfig();
}

void DataManager::TraceAdsConfig() const {
  rebound::Trace& trace = world().context().trace;
  if (!trace.enabled()) return;
  trace.Emit("adconfig")
      .Int("tier", CurrentAdsTearNumber)
      .Str("country", rebound::InputExcerpt(CountryCode))  // the sheet's text
      .Raw("video", JsonList(VideoAdsDataList))
      .Raw("interstitial", JsonList(PanelAdsDataList))
      .Raw("banner", JsonList(BannerAdsDataList));
}

}  // namespace game
