// rebound_synth OUT_DIR: writes every sound clip of the game as 16-bit mono WAV under OUT_DIR
// (Sounds/Title, Sounds/BGM, Sounds/Effect, Sounds/UI). Everything is synthesised here from
// oscillators, envelopes and a seeded noise source, so the output is the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/AudioClip.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

struct Noise {
  uint32_t state = 0x9E3779B9u;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// Attack-decay envelope: linear attack, exponential decay to silence at `length`.
double Env(double t, double attack, double length, double curve = 5) {
  if (t < 0 || t >= length) return 0;
  if (t < attack) return t / attack;
  const double x = (t - attack) / std::max(1e-6, length - attack);
  return std::exp(-curve * x) * (1 - x);
}

// Adds a tone at `start` into `b`; `loop` wraps the tail around (for seamless music loops).
void Tone(Buffer& b, double start, double freq, double length, double gain, int timbre, bool loop = false) {
  const int n = static_cast<int>(length * kRate);
  const int s0 = static_cast<int>(start * kRate);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    phase += freq / kRate;
    const double p = 2 * kPi * phase;
    switch (timbre) {
      case 0:
        v = std::sin(p);
        break;  // pure
      case 1:
        v = std::sin(p + 1.6 * std::exp(-6 * t) * std::sin(3.5 * p));
        break;  // bell (FM)
      case 2:
        v = std::sin(p) + 0.35 * std::sin(2 * p) + 0.12 * std::sin(3 * p);
        break;  // pluck body
      case 3:
        v = 0.6 * std::sin(p) + 0.25 * std::sin(2 * p + 0.3) + 0.1 * std::sin(4 * p);
        break;  // soft pad
      default:
        v = std::sin(p);
    }
    const double env =
        timbre == 3 ? std::min(1.0, t / 0.25) * std::min(1.0, (length - t) / 0.4) : Env(t, 0.004, length);
    int at = s0 + i;
    if (loop) at %= static_cast<int>(b.size());
    if (at >= 0 && at < static_cast<int>(b.size())) b[static_cast<size_t>(at)] += gain * env * v;
  }
}

// Notes one after another, `step` seconds apart from `start`, each `length` long (a step of 0
// sounds them together, as a chord).
void Notes(Buffer& b, double start, double step, std::initializer_list<int> notes, double length, double gain,
           int timbre) {
  int i = 0;
  for (int n : notes) Tone(b, start + i++ * step, Midi(n), length, gain, timbre);
}

void Sweep(Buffer& b, double start, double f0, double f1, double length, double gain, bool square = false) {
  double phase = 0;
  const int n = static_cast<int>(length * kRate), s0 = static_cast<int>(start * kRate);
  for (int i = 0; i < n && s0 + i < static_cast<int>(b.size()); ++i) {
    const double x = static_cast<double>(i) / n;
    const double f = f0 * std::pow(f1 / f0, x);
    phase += f / kRate;
    double v = std::sin(2 * kPi * phase);
    if (square) v = std::tanh(3 * v);
    b[static_cast<size_t>(s0 + i)] += gain * v * Env(x * length, 0.003, length, 3);
  }
}

// Noise through a one-pole low-pass whose cut-off falls over time.
void NoiseBurst(Buffer& b, double start, double length, double gain, double bright0, double bright1,
                Noise& noise) {
  double lp = 0;
  const int n = static_cast<int>(length * kRate), s0 = static_cast<int>(start * kRate);
  for (int i = 0; i < n && s0 + i < static_cast<int>(b.size()); ++i) {
    const double x = static_cast<double>(i) / n;
    const double a = bright0 + (bright1 - bright0) * x;
    lp += a * (noise.Next() - lp);
    b[static_cast<size_t>(s0 + i)] += gain * lp * Env(x * length, 0.002, length, 4);
  }
}

// Loudness for a loop that plays under the effects at a fifth of their volume: a compressor
// (its envelope carried round the loop once first, so the seam sees the level it would in
// play) pulls the loud beats down towards the quiet ones, then a soft clipper rounds the peaks
// that are left. Without it the loop's peaks, set by the kick and the chord starts, stand 18 dB
// over its body, and at the music's volume the body is lost under the effects.
void MasterLoop(Buffer& b) {
  double peak = 1e-9;
  for (double v : b) peak = std::max(peak, std::fabs(v));
  for (double& v : b) v /= peak;
  const double attack = 1 - std::exp(-1.0 / (0.01 * kRate)), release = 1 - std::exp(-1.0 / (0.2 * kRate));
  const double threshold = 0.05, ratio = 6;
  double env = 0;
  Buffer out(b.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < b.size(); ++i) {
      const double power = b[i] * b[i];  // the level is the signal's power, not its waveform
      env += (power > env ? attack : release) * (power - env);
      const double level = std::sqrt(env);
      const double gain = level > threshold ? std::pow(threshold / level, 1 - 1 / ratio) : 1.0;
      out[i] = b[i] * gain;
    }
  peak = 1e-9;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  constexpr double kDrive = 2.5;
  for (size_t i = 0; i < b.size(); ++i) b[i] = std::tanh(kDrive * out[i] / peak) / std::tanh(kDrive);
}

void Write(const std::filesystem::path& path, Buffer b, double peak = 0.85) {
  double max = 1e-9;
  for (double v : b) max = std::max(max, std::fabs(v));
  const double scale = peak / max;
  std::vector<int16_t> pcm;
  pcm.reserve(b.size());
  for (double v : b)
    pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(v * scale, -1.0, 1.0) * 32767)));
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << rebound::EncodeWav(pcm, kRate, 1);
  if (!out) {
    std::fprintf(stderr, "rebound_synth: cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

Buffer Seconds(double s) { return Buffer(static_cast<size_t>(s * kRate), 0.0); }

// A bright rising arpeggio over a major chord, ending on a held bell chord.
Buffer TitleJingle() {
  Buffer b = Seconds(2.4);
  Notes(b, 0, 0.11, {60, 64, 67, 72, 76, 79}, 0.6, 0.5, 1);
  Notes(b, 0.7, 0, {72, 76, 79, 84}, 1.7, 0.35, 1);
  Tone(b, 0.7, Midi(48), 1.6, 0.5, 2);
  return b;
}

// 16 s at 120 bpm: C - G - Am - F twice, bass, plucked arpeggios, a pad and light percussion.
// Every note's tail wraps around, so the loop point is seamless.
Buffer MusicLoop() {
  const double beat = 0.5;
  Buffer b = Seconds(32 * beat);
  Noise noise;
  const int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};
  const int roots[4] = {48, 43, 45, 41};
  const int melody[16] = {76, 74, 72, 74, 74, 71, 67, 71, 72, 71, 69, 67, 69, 72, 77, 76};
  for (int bar = 0; bar < 8; ++bar) {
    const int c = bar % 4;
    const double t0 = bar * 4 * beat;
    Tone(b, t0, Midi(roots[c]), 1.9, 0.55, 2, true);
    Tone(b, t0 + 2 * beat, Midi(roots[c] + 12), 0.9, 0.35, 2, true);
    for (int n : chords[c]) Tone(b, t0, Midi(n), 4 * beat, 0.16, 3, true);
    for (int step = 0; step < 8; ++step) {
      const int n = chords[c][step % 3] + (step >= 4 ? 12 : 0);
      Tone(b, t0 + step * beat / 2, Midi(n), 0.35, 0.16, 1, true);
    }
    if (bar >= 4)
      for (int k = 0; k < 2; ++k)
        Tone(b, t0 + k * 2 * beat, Midi(melody[(bar - 4) * 4 + k * 2]), 0.9, 0.22, 1, true);
    for (int k = 0; k < 4; ++k) {  // soft kick on every beat, tick on the off-beats
      const double tb = t0 + k * beat;
      Buffer kick = Seconds(0.2);
      Sweep(kick, 0, 110, 45, 0.2, 0.4);
      for (size_t i = 0; i < kick.size(); ++i) b[(static_cast<size_t>(tb * kRate) + i) % b.size()] += kick[i];
      Buffer tick = Seconds(0.05);
      NoiseBurst(tick, 0, 0.05, 0.12, 0.9, 0.6, noise);
      for (size_t i = 0; i < tick.size(); ++i)
        b[(static_cast<size_t>((tb + beat / 2) * kRate) + i) % b.size()] += tick[i];
    }
  }
  MasterLoop(b);
  return b;
}

Buffer Bounce() {
  Buffer b = Seconds(0.18);
  Sweep(b, 0, 520, 260, 0.16, 0.8);
  Sweep(b, 0, 1040, 520, 0.06, 0.2);
  return b;
}

Buffer Shield() {
  Buffer b = Seconds(0.8);
  Notes(b, 0, 0.06, {72, 76, 79, 84, 88}, 0.5, 0.4, 1);
  Sweep(b, 0, 300, 1200, 0.5, 0.15);
  return b;
}

Buffer Boom() {
  Buffer b = Seconds(0.8);
  Noise noise;
  NoiseBurst(b, 0, 0.75, 1.0, 0.5, 0.03, noise);
  Sweep(b, 0, 140, 38, 0.5, 0.9);
  return b;
}

Buffer LineBoom() {
  Buffer b = Seconds(0.9);
  Noise noise;
  Sweep(b, 0, 1800, 160, 0.7, 0.5, true);
  Sweep(b, 0.02, 2400, 220, 0.6, 0.25);
  NoiseBurst(b, 0.05, 0.8, 0.6, 0.35, 0.02, noise);
  return b;
}

Buffer Death() {
  Buffer b = Seconds(1.1);
  Notes(b, 0, 0.16, {67, 63, 60, 55}, 0.45, 0.5, 2);
  Sweep(b, 0.6, 300, 70, 0.45, 0.4, true);
  return b;
}

Buffer Result() {
  Buffer b = Seconds(1.5);
  Notes(b, 0, 0.12, {67, 72, 76, 79}, 0.5, 0.45, 1);
  Notes(b, 0.5, 0, {72, 76, 79}, 1.0, 0.3, 1);
  return b;
}

// The shield giving way: a bright crack of noise, then glassy shards falling apart (inharmonic
// bell partials, each a little lower and later than the last).
Buffer ShieldBreak() {
  Buffer b = Seconds(0.6);
  Noise noise;
  NoiseBurst(b, 0, 0.12, 0.9, 0.95, 0.5, noise);
  const double shards[][2] = {{3520, 0.0}, {2790, 0.03}, {2350, 0.07}, {1860, 0.12}, {1480, 0.18}};
  for (const auto& [freq, at] : shards) Tone(b, at, freq, 0.35, 0.28, 1);
  Sweep(b, 0, 900, 240, 0.3, 0.25);
  return b;
}

// A stage level rising: a quick fanfare up a major arpeggio, landing on a held chord with a
// shimmer over it.
Buffer StageUp() {
  Buffer b = Seconds(1.0);
  Notes(b, 0, 0.07, {67, 71, 74, 79}, 0.3, 0.45, 2);
  Notes(b, 0.28, 0, {79, 83, 86}, 0.7, 0.3, 1);
  Sweep(b, 0.28, 2000, 4200, 0.5, 0.08);
  return b;
}

// A short "hey!": a glottal buzz through two vowel formants.
Buffer Voice() {
  Buffer b = Seconds(0.45);
  double phase = 0, y1a = 0, y2a = 0, y1b = 0, y2b = 0;
  auto resonator = [](double x, double f, double bw, double& y1, double& y2) {
    const double r = std::exp(-kPi * bw / kRate), c = 2 * r * std::cos(2 * kPi * f / kRate);
    const double y = (1 - r) * x + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  };
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f0 = 210 - 60 * t;
    phase += f0 / kRate;
    const double buzz = phase - std::floor(phase) - 0.5;
    const double f1 = 550 + 200 * std::min(1.0, t * 6), f2 = 1900 - 300 * std::min(1.0, t * 4);
    const double v = resonator(buzz, f1, 90, y1a, y2a) + 0.6 * resonator(buzz, f2, 120, y1b, y2b);
    b[i] = v * Env(t, 0.02, 0.45, 2.5);
  }
  return b;
}

Buffer Click() {
  Buffer b = Seconds(0.06);
  Noise noise;
  Tone(b, 0, 1800, 0.04, 0.6, 0);
  NoiseBurst(b, 0, 0.02, 0.3, 0.8, 0.4, noise);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rebound_synth OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::path(argv[1]) / "Sounds";
  Write(out / "Title/title_01.wav", TitleJingle());
  Write(out / "BGM/Llena_de_Plena.wav", MusicLoop(), 0.95);
  Write(out / "Effect/voice_011.wav", Voice());
  Write(out / "Effect/bounce.wav", Bounce(), 0.7);
  Write(out / "Effect/get_shield.wav", Shield());
  Write(out / "Effect/get_boom.wav", Boom());
  Write(out / "Effect/get_lineBoom.wav", LineBoom());
  Write(out / "Effect/death.wav", Death());
  Write(out / "Effect/result.wav", Result());
  Write(out / "Effect/shield_break.wav", ShieldBreak());
  Write(out / "Effect/stage_up.wav", StageUp());
  Write(out / "UI/btn_00.wav", Click(), 0.6);
  return 0;
}
