/*
 * Answers whether a network is up, passes links on to be opened, and turns a POSIX locale into a
 * language name. OpenURL only records a link and calls the installed urlOpener; LaunchUrl is a
 * separate function that starts the desktop's opener and waits for it.
 */
#include "engine/platform/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>

extern char** environ;

namespace rebound {

NetworkReachability Device::internetReachability() const {
  switch (reachabilityMode) {
    case ReachabilityMode::Online:
      return NetworkReachability::ReachableViaLocalAreaNetwork;
    case ReachabilityMode::Offline:
      return NetworkReachability::NotReachable;
    case ReachabilityMode::Auto:
      break;
  }
  ifaddrs* list = nullptr;
  // A failed query counts as no network.
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  // One interface that is up, running and not loopback is enough; entries without an address are
  // passed over. It shows a link, not that the internet answers.
  for (ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) &&
        !(i->ifa_flags & IFF_LOOPBACK))
      up = true;
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Device::OpenURL(const std::string& url) {
  // Recorded before the opener runs, and also when none is set.
  openedUrls.push_back(url);
  if (urlOpener) urlOpener(url);
}

bool LaunchUrl(const std::string& url) {
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // The spawn takes a writable argv, hence the local copies above. No shell parses the link, so
  // characters such as '&' stay literal.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open hands the link to the desktop and exits at once; reap it so no zombie is left.
  int status = 0;
  waitpid(pid, &status, 0);
  // A non-zero exit of xdg-open, or its death by a signal, also gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LanguageFromLocale(const std::string& locale) {
  static const std::map<std::string, std::string> names = {
      {"af", "Afrikaans"}, {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},
      {"ca", "Catalan"},   {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},
      {"el", "Greek"},     {"en", "English"},   {"es", "Spanish"},    {"et", "Estonian"},
      {"eu", "Basque"},    {"fi", "Finnish"},   {"fo", "Faroese"},    {"fr", "French"},
      {"he", "Hebrew"},    {"hu", "Hungarian"}, {"id", "Indonesian"}, {"is", "Icelandic"},
      {"it", "Italian"},   {"ja", "Japanese"},  {"ko", "Korean"},     {"lt", "Lithuanian"},
      {"lv", "Latvian"},   {"nb", "Norwegian"}, {"nl", "Dutch"},      {"nn", "Norwegian"},
      {"no", "Norwegian"}, {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},
      {"ru", "Russian"},   {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sv", "Swedish"},
      {"th", "Thai"},      {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"}};
  const size_t end = locale.find_first_of("_.@");
  // With no separator `end` is npos and the whole text is the code.
  const std::string code = locale.substr(0, end);
  if (code == "C" || code == "POSIX") return "English";
  // For "zh_TW.UTF-8" `end` is 2 and the next separator is at 5, so the region is 5 - 2 - 1 = 2
  // characters, "TW". In "zh_TW" the count is huge and substr stops at the end. Plain "zh" has no
  // region and gives simplified.
  if (code == "zh") {
    // The script follows the region: Taiwan, Hong Kong and Macao write traditional characters.
    const std::string region = end != std::string::npos && locale[end] == '_'
                                   ? locale.substr(end + 1, locale.find_first_of(".@", end) - end - 1)
                                   : std::string();
    if (region == "TW" || region == "HK" || region == "MO") return "ChineseTraditional";
    return "ChineseSimplified";
  }
  // The match is exact and case-sensitive; an empty locale ends here as "Unknown".
  auto it = names.find(code);
  return it == names.end() ? "Unknown" : it->second;
}

}  // namespace rebound
