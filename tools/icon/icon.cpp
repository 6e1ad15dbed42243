// rebound_icon OUT_DIR NAME BALL_MATERIAL STRIPE_MATERIAL SIZE...: draws the application icon at
// each SIZE and writes it as OUT_DIR/hicolor/<SIZE>x<SIZE>/apps/<NAME>.png, the icon theme's layout,
// so the folder installs as is. The picture is the game in one glance: the character over a bar on
// a rounded dark tile, with a short trail of its last bounces. The ball wears the character's own
// colours, read from its two materials (assets/Materials/character.json and character_stripe.json),
// so the icon follows the character when its look changes. Every size is drawn from the same shapes
// (not scaled from another size), with 4x4 supersampling so small sizes stay smooth; the output is
// the same on every build.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgba {
  double r, g, b, a;
};

// Source-over of `top` onto `under`, straight (not premultiplied) alpha.
Rgba Over(const Rgba& top, const Rgba& under) {
  const double a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](double t, double u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Signed distance from (x, y) to a rounded rectangle centred at (cx, cy); negative inside.
double RoundedBox(double x, double y, double cx, double cy, double hw, double hh, double radius) {
  const double qx = std::abs(x - cx) - hw + radius;
  const double qy = std::abs(y - cy) - hh + radius;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double Circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }

// The ball: its centre and radius in the unit square, and the stripe's half height: the
// character's stripe is a flattened sphere a little wider than its body, so seen from the front
// it shows only as a thin band round the middle.
constexpr double kBallX = 0.60, kBallY = 0.36, kBallRadius = 0.15;
constexpr double kStripeHalfHeight = kBallRadius * 0.08;

// The character's colours, straight from its materials.
struct Character {
  Rgba body, stripe;
};

// A material's "color" as [r, g, b] or [r, g, b, a], each 0 to 1; throws with the file named.
Rgba MaterialColor(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  const nlohmann::json* color = doc.is_object() && doc.contains("color") ? &doc["color"] : nullptr;
  if (!color || !color->is_array() || color->size() < 3 || color->size() > 4)
    throw std::runtime_error(file.string() + ": no \"color\" of three or four numbers");
  double c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < color->size(); ++i) {
    const nlohmann::json& v = (*color)[i];
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
      throw std::runtime_error(file.string() + ": \"color\" holds a value that is not a number from 0 to 1");
    c[i] = v.get<double>();
  }
  return {c[0], c[1], c[2], c[3]};
}

// The icon at one point of the unit square (0..1, y down).
Rgba Sample(const Character& character, double x, double y) {
  Rgba c{0, 0, 0, 0};
  // The tile: a vertical gradient, deep blue to violet.
  if (RoundedBox(x, y, 0.5, 0.5, 0.47, 0.47, 0.18) < 0) c = {0.10 + 0.16 * y, 0.12, 0.32 - 0.08 * y, 1};
  // The walls' glow along the tile's sides.
  if (RoundedBox(x, y, 0.5, 0.5, 0.47, 0.47, 0.18) < 0 && RoundedBox(x, y, 0.5, 0.5, 0.41, 0.41, 0.13) > 0)
    c = Over({0.45, 0.75, 1.0, 0.35}, c);
  // The floor bar.
  if (RoundedBox(x, y, 0.5, 0.80, 0.28, 0.035, 0.035) < 0) c = Over({1.0, 0.68, 0.25, 1}, c);
  // The trail: fading copies of the ball along its arc up from the bar.
  const Rgba& body = character.body;
  const double trail[][3] = {{0.26, 0.62, 0.05}, {0.33, 0.47, 0.065}, {0.42, 0.37, 0.08}};
  for (int i = 0; i < 3; ++i)
    if (Circle(x, y, trail[i][0], trail[i][1], trail[i][2]) < 0)
      c = Over({body.r, body.g, body.b, 0.25 + 0.15 * i}, c);
  // The ball, lit from up and to the left, with the stripe round its middle as the character wears it.
  if (Circle(x, y, kBallX, kBallY, kBallRadius) < 0) {
    const double shade = std::clamp(1.15 - 2.2 * std::hypot(x - 0.56, y - 0.31), 0.55, 1.0);
    const Rgba& paint = std::abs(y - kBallY) < kStripeHalfHeight ? character.stripe : body;
    c = Over({paint.r * shade, paint.g * shade, paint.b * shade, 1}, c);
  }
  if (Circle(x, y, 0.55, 0.30, 0.04) < 0) c = Over({1, 1, 1, 0.75}, c);
  return c;
}

std::vector<uint8_t> Draw(const Character& character, int size) {
  constexpr int kSub = 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba s = Sample(character, (px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size);
          // Averaged premultiplied, so a sample's colour counts by its coverage.
          r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
        }
      uint8_t* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      out[0] = a > 0 ? byte(r / a) : 0;
      out[1] = a > 0 ? byte(g / a) : 0;
      out[2] = a > 0 ? byte(b / a) : 0;
      out[3] = byte(a / (kSub * kSub));
    }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: rebound_icon OUT_DIR NAME BALL_MATERIAL STRIPE_MATERIAL SIZE...\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string name = argv[2];
  Character character;
  try {
    character = {MaterialColor(argv[3]), MaterialColor(argv[4])};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rebound_icon: %s\n", e.what());
    return 1;
  }
  for (int i = 5; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (*end != '\0' || size < 8 || size > 1024) {
      std::fprintf(stderr, "rebound_icon: size must be a whole number from 8 to 1024, got \"%s\"\n", argv[i]);
      return 2;
    }
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = out / "hicolor" / dim / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "rebound_icon: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
    const std::vector<uint8_t> pixels = Draw(character, static_cast<int>(size));
    const std::filesystem::path file = dir / (name + ".png");
    const int s = static_cast<int>(size);
    if (!stbi_write_png(file.c_str(), s, s, 4, pixels.data(), s * 4)) {
      std::fprintf(stderr, "rebound_icon: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
