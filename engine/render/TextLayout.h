// How a label's text is set in its rectangle: the lines it is drawn in and the size it is drawn
// at. The renderer measures with its font (engine/render/gles/Textures.h); anything that can say
// how wide a line is can use it.
//
// Lines break at spaces and after path separators ('/'), never elsewhere inside a word: a piece
// with no break in it that is wider than a line is shortened from its middle with an ellipsis
// ("GameInf…dat.bad") rather than split. A text taller or wider than its box is set smaller, down
// to kSmallestFit of its size; if it still does not fit, its paths are shortened from the middle
// ("/home/…/rebound/GameInfo.dat.bad"), each to a line. What overflows even then is the caller's
// to clip.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rebound {

inline constexpr float kSmallestFit = 0.7f;
inline constexpr std::string_view kEllipsis = "\xe2\x80\xa6";  // U+2026

using LineWidth = std::function<float(std::string_view line)>;

// What a font of one size measures.
struct TextMetrics {
  LineWidth width;
  float lineHeight = 0;  // from one line's top to the next line's
  float height = 0;      // of one line
};

struct TextSetting {
  std::vector<std::string> lines;
  int px = 0;  // the size the lines were measured at
  bool fits = true;
};

// The text's lines at `maxWidth`; its own line breaks ('\n') are kept, blank lines included.
std::vector<std::string> BreakLines(std::string_view text, float maxWidth, const LineWidth& width);

// `word` shortened from its middle, code point by code point, to the widest form that fits
// `maxWidth` (the ellipsis alone when nothing else does).
std::string ShortenMiddle(std::string_view word, float maxWidth, const LineWidth& width);

// `path` shortened from its middle to fit `maxWidth`: whole folders go from the middle first,
// keeping its start and its last part (a file's name); then the start goes; then the rest as
// ShortenMiddle does.
std::string ShortenPath(std::string_view path, float maxWidth, const LineWidth& width);

// The text set in a box of `boxWidth` x `boxHeight` (0: no limit that way) at `px` or the largest
// smaller size that fits, wrapped at the box's width when `wrap`, else a line for each of its own.
TextSetting FitText(std::string_view text, float boxWidth, float boxHeight, int px, bool wrap,
                    const std::function<TextMetrics(int px)>& metricsAt);

}  // namespace rebound
