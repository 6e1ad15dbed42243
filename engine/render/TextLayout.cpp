#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace rebound {
namespace {

std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> out;
  for (size_t from = 0;;) {
    const size_t end = text.find(at, from);
    out.push_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return out;
    from = end + 1;
  }
}

// A word's pieces, each ending after a path separator that has something before and after it:
// "/tmp/d2/GameInfo.dat" gives "/tmp/", "d2/", "GameInfo.dat"; a word without one is one piece.
std::vector<std::string_view> Pieces(std::string_view word) {
  std::vector<std::string_view> out;
  size_t from = 0;
  for (size_t i = 0; i + 1 < word.size(); ++i)
    if (word[i] == '/' && word[i + 1] != '/' && word.find_first_not_of('/', from) < i) {
      out.push_back(word.substr(from, i + 1 - from));
      from = i + 1;
    }
  out.push_back(word.substr(from));
  return out;
}

// Where each code point starts, and the text's end.
std::vector<size_t> CodePointStarts(std::string_view s) {
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  out.push_back(s.size());
  return out;
}

bool IsPath(std::string_view word) { return Pieces(word).size() > 1; }

}  // namespace

std::string ShortenMiddle(std::string_view word, float maxWidth, const LineWidth& width) {
  if (width(word) <= maxWidth) return std::string(word);
  const std::vector<size_t> starts = CodePointStarts(word);
  const size_t n = starts.size() - 1;
  if (n == 0) return {};
  // Keep `keep` code points, the one more of them before the ellipsis when odd.
  for (size_t keep = n - 1; keep > 0; --keep) {
    const size_t front = (keep + 1) / 2, back = keep - front;
    std::string s(word.substr(0, starts[front]));
    s += kEllipsis;
    s += word.substr(starts[n - back]);
    if (width(s) <= maxWidth) return s;
  }
  return std::string(kEllipsis);
}

std::string ShortenPath(std::string_view path, float maxWidth, const LineWidth& width) {
  if (width(path) <= maxWidth) return std::string(path);
  const std::vector<std::string_view> pieces = Pieces(path);
  if (pieces.size() < 2) return ShortenMiddle(path, maxWidth, width);
  // The first and last pieces stay; of the others, those nearest the ends, by turns from the end.
  size_t front = 1, back = 1;  // pieces kept at each end
  const auto join = [&](size_t f, size_t b) {
    std::string s;
    for (size_t i = 0; i < f; ++i) s += pieces[i];
    s += kEllipsis;
    s += '/';
    for (size_t i = pieces.size() - b; i < pieces.size(); ++i) s += pieces[i];
    return s;
  };
  std::string best = join(front, back);
  if (width(best) > maxWidth) {  // the last part alone, else whatever fits of the whole
    std::string last = std::string(kEllipsis) + '/' + std::string(pieces.back());
    return width(last) <= maxWidth ? last : ShortenMiddle(path, maxWidth, width);
  }
  while (front + back < pieces.size() - 1) {
    const bool growBack = back <= front;
    const std::string next = growBack ? join(front, back + 1) : join(front + 1, back);
    if (width(next) > maxWidth) break;
    best = next;
    (growBack ? back : front) += 1;
  }
  return best;
}

std::vector<std::string> BreakLines(std::string_view text, float maxWidth, const LineWidth& width) {
  std::vector<std::string> out;
  const auto fits = [&](std::string_view s) { return width(s) <= maxWidth; };
  for (std::string_view paragraph : Split(text, '\n')) {
    std::string line;
    for (std::string_view word : Split(paragraph, ' ')) {
      if (word.empty()) continue;
      std::string joined = line.empty() ? std::string(word) : line + ' ' + std::string(word);
      if (fits(joined)) {
        line = std::move(joined);
        continue;
      }
      if (fits(word)) {
        out.push_back(std::move(line));
        line = std::string(word);
        continue;
      }
      // Wider than a line: the word goes on piece by piece, breaking only after its separators.
      const char* space = line.empty() ? "" : " ";
      for (std::string_view p : Pieces(word)) {
        const std::string piece = ShortenMiddle(p, maxWidth, width);
        std::string onLine = line + space + piece;
        space = "";
        if (fits(onLine)) {
          line = std::move(onLine);
        } else {
          if (!line.empty()) out.push_back(std::move(line));
          line = piece;
        }
      }
    }
    out.push_back(std::move(line));
  }
  return out;
}

TextSetting FitText(std::string_view text, float boxWidth, float boxHeight, int px, bool wrap,
                    const std::function<TextMetrics(int px)>& metricsAt) {
  const auto set = [&](std::string_view t, int size) {
    TextSetting s;
    s.px = size;
    const TextMetrics m = metricsAt(size);
    if (wrap && boxWidth > 0) {
      s.lines = BreakLines(t, boxWidth, m.width);
    } else {
      for (std::string_view line : Split(t, '\n')) s.lines.emplace_back(line);
    }
    float widest = 0;
    for (const std::string& line : s.lines) widest = std::max(widest, m.width(line));
    const float height = m.height + m.lineHeight * static_cast<float>(s.lines.size() - 1);
    s.fits = (boxWidth <= 0 || widest <= boxWidth) && (boxHeight <= 0 || height <= boxHeight);
    return s;
  };
  const int smallest = std::max(1, static_cast<int>(std::lround(px * kSmallestFit)));
  TextSetting s = set(text, px);
  for (int size = px; !s.fits && size > smallest;) {
    size = std::max(smallest, size - std::max(1, size / 12));
    s = set(text, size);
  }
  if (s.fits || boxWidth <= 0) return s;
  // Still too big at the smallest size: each path to a line of its own at most.
  std::string shortened;
  const LineWidth width = metricsAt(smallest).width;
  const std::vector<std::string_view> paragraphs = Split(text, '\n');
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    if (p > 0) shortened += '\n';
    const std::vector<std::string_view> words = Split(paragraphs[p], ' ');
    for (size_t w = 0; w < words.size(); ++w) {
      if (w > 0) shortened += ' ';
      shortened += IsPath(words[w]) ? ShortenPath(words[w], boxWidth, width) : std::string(words[w]);
    }
  }
  return set(shortened, smallest);
}

}  // namespace rebound
