/*
 * Turns the argument list into one AppOptions value, or throws UsageError with a message for the
 * user. ParseOptions walks the words once, left to right; an option that takes a value pulls in
 * the next word itself, and Number converts it where a number is wanted. A value is checked on its
 * own where it is read, while checks that weigh options against each other wait until the walk is
 * over, so the order in which those options were typed makes no difference to them.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cmath>

#include "engine/base/Numbers.h"
#include "engine/base/QuoteInput.h"

namespace rebound::app {
namespace {

// The caller picks N to match the option's field, and `opt` serves only to name the option in the
// error.
template <class N>
N Number(const std::string& opt, const std::string& text) {
  N v{};
  auto [p, ec] = FromChars(text.data(), text.data() + text.size(), v);
  // Parsing must succeed and also end at the last character, so "12x" is refused instead of being
  // read as 12.
  if (ec != std::errc() || p != text.data() + text.size())
    throw UsageError(opt + " expects a number, got " + QuoteInput(text));
  return v;
}

}  // namespace

// Adjacent literals join into one string. The defaults quoted here (60, 6, 10 s) are set in
// AppOptions and RunHeadless, so a change there needs one here.
const char* UsageText() {
  return "usage: rebound [options]\n"
         "  (no options)              play in a window\n"
         "  --headless                no window, no sound device, fixed-step clock\n"
         "  --frames N | --seconds S  how long to run (headless default: until the script ends, else 10 s;\n"
         "                            a window closes after them, else when it is closed)\n"
         "  --fps F                   the headless clock's rate (default 60)\n"
         "  --seed N                  the random seed (default: from the clock; printed)\n"
         "  --script FILE             input lines: <game time in s> tap|down|up|back|click <control>\n"
         "  --record FILE             write the run as a replay (seed, settings, start, frames, input)\n"
         "  --replay FILE             play a recorded run back headless (its own seed, settings and start,\n"
         "                            on a temporary data folder unless --data-dir)\n"
         "  --autoplay                a simple bot plays\n"
         "  --trace FILE|-            the game's events, one JSON object per line\n"
         "  --screenshot FILE.png     save the last frame as a PNG (headless: the canvas, offscreen;\n"
         "                            a window: as the window showed it)\n"
         "  --frames-dir DIR          save every Nth frame as DIR/frame-00000.png, ... (headless)\n"
         "  --frames-every N          N for --frames-dir (default 6)\n"
         "  --audio-capture FILE.wav  write the run's mix (a window: mixed beside the sound device)\n"
         "  --data-dir DIR            the data folder (save file and preferences)\n"
         "  --set KEY=VALUE           override a setting (repeatable)\n"
         "  --log                     keep the debug log on\n"
         "  --version                 print the version\n"
         "rebound save decode FILE | save encode JSON_FILE OUT_FILE  (--set KEY=VALUE allowed too)\n"
         "rebound ads check DIR     what the game makes of the ad tables DIR/CountryCodes.csv, "
         "DIR/AdsProcess.csv\n";
}

// `args` must not hold the program's own name, which would be refused as an unknown option. A
// repeated option keeps its last value, except --set, which adds up in order. --help and --version
// only set flags: the walk goes on, and a bad word after them still throws.
AppOptions ParseOptions(const std::vector<std::string>& args) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances `i` onto the value, so the loop's own step then moves past it. `a` refers to the
    // element itself and still names the option afterwards. The next word is taken whatever it
    // looks like: "--script --log" makes "--log" the script's name.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--frames")
      o.frames = Number<uint64_t>(a, value());
    else if (a == "--seconds") {
      o.seconds = Number<double>(a, value());
      // Infinity and NaN would both pass a bare "< 0" test, hence isfinite. Zero is allowed.
      if (!std::isfinite(*o.seconds) || *o.seconds < 0)
        throw UsageError("--seconds must be a non-negative number");
    } else if (a == "--fps") {
      o.fps = Number<float>(a, value());
      // The default is also 60, so the value alone cannot tell whether --fps was typed; the checks
      // after the loop need to know.
      o.fpsGiven = true;
      // The negated range refuses NaN too, as both comparisons are false for it.
      if (!(o.fps >= 1 && o.fps <= 1000)) throw UsageError("--fps must be between 1 and 1000");
    } else if (a == "--seed")
      o.seed = Number<uint32_t>(a, value());
    else if (a == "--script")
      o.script = value();  // read with the other files' checks: a folder is refused there
    else if (a == "--record") {
      o.record = value();
      // An empty path is how StartRecording recognises a run without --record, so letting one
      // through would silently drop the recording.
      if (o.record.empty()) throw UsageError("--record needs a file, got an empty path");
    } else if (a == "--replay") {
      o.replay = value();
      // Likewise, an empty path would read as no replay and skip the replay checks below.
      if (o.replay.empty()) throw UsageError("--replay needs a file, got an empty path");
    } else if (a == "--autoplay")
      o.autoplay = true;
    else if (a == "--trace")
      o.trace = value();
    else if (a == "--screenshot")
      o.screenshot = value();
    else if (a == "--frames-dir") {
      o.framesDir = value();
      if (o.framesDir.empty()) throw UsageError("--frames-dir needs a folder, got an empty path");
    } else if (a == "--frames-every") {
      o.framesEvery = Number<uint32_t>(a, value());
      // FrameWriter takes its frame count modulo this number, so zero would be a division by zero.
      if (o.framesEvery == 0) throw UsageError("--frames-every must be at least 1");
    } else if (a == "--audio-capture")
      o.audioCapture = value();
    else if (a == "--data-dir") {
      // Empty would silently mean the default folder: the player's real save, not the one asked for.
      o.dataDir = value();
      if (o.dataDir.empty()) throw UsageError("--data-dir needs a folder, got an empty path");
    } else if (a == "--set")
      o.assignments.push_back(value());
    else if (a == "--log")
      o.log = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "ads" && o.command.empty()) {
      // Takes "ads" and every word after it unparsed, so options for the program itself have to
      // come before it.
      o.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    } else if (a == "save" && o.command.empty()) {
      // The save command's own words, with --set allowed among them: a person recovering a save
      // kept aside types the key it was written with after the file's name as easily as before.
      for (size_t j = i; j < args.size(); ++j) {
        // "save decode F --set K=V" gives the command {save, decode, F} and the assignment K=V.
        // Other words starting with dashes stay in the command.
        if (args[j] != "--set") {
          o.command.push_back(args[j]);
          continue;
        }
        // value() moves `i`, but this loop runs on `j`, so the same check is made by hand.
        if (j + 1 >= args.size()) throw UsageError("--set needs a value");
        o.assignments.push_back(args[++j]);
      }
      // The inner loop has used up the words without moving `i`; going on would parse them again
      // as options.
      break;
    } else
      throw UsageError("unknown option " + QuoteInput(a));
  }
  // Both are optionals, so an explicit 0 counts as given.
  if (o.frames && o.seconds) throw UsageError("--frames and --seconds exclude each other");
  if (!o.replay.empty()) {
    if (!o.headless) throw UsageError("--replay runs headless: add --headless");
    // The file holds the run's length, frame times and every input: any of these would change it.
    if (o.frames || o.seconds || !o.script.empty() || o.autoplay || o.fpsGiven || !o.record.empty())
      throw UsageError(
          "--replay plays its recorded frames and input: it excludes --frames, --seconds, "
          "--fps, --script, --autoplay and --record");
  }
  // A window's frames come at the display's pace and size: only the fixed-step offscreen run
  // gives pictures that a later run makes again, and only it has a clock whose rate can be set.
  if (!o.framesDir.empty() && !o.headless) throw UsageError("--frames-dir needs --headless");
  if (o.fpsGiven && !o.headless)
    throw UsageError("--fps sets the headless clock: a window runs at the display's pace (add --headless)");
  return o;
}

}  // namespace rebound::app
