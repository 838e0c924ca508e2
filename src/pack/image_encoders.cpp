#include "pack/image_encoders.h"

#include <algorithm>
#include <deque>

#include "extract/image_decoders.h"

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

// Collects encoded bytes and hands them on in pieces.
class Output {
 public:
  explicit Output(const EncodedBytesSink& sink) : sink_(sink) { bytes_.reserve(kPieceBytes); }
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Put(std::uint8_t byte) {
    bytes_.push_back(byte);
    if (bytes_.size() >= kPieceBytes) Flush();
  }
  void Put(const std::uint8_t* bytes, std::size_t count) {
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    if (bytes_.size() >= kPieceBytes) Flush();
  }
  void Flush() {
    if (!bytes_.empty()) sink_(bytes_.data(), bytes_.size());
    bytes_.clear();
  }

 private:
  const EncodedBytesSink& sink_;
  std::vector<std::uint8_t> bytes_;
};

std::size_t Width(const ImageToEncode& image) { return static_cast<std::size_t>(std::max(image.Width, 0)); }
std::size_t Rows(const ImageToEncode& image) { return static_cast<std::size_t>(std::max(image.Height, 0)); }

// Whole-image planar order: plane 0 (columns 0, 4, 8, ...) of every row,
// then planes 1 to 3.
void WholeImagePlanes(const ImageToEncode& image, Output& out) {
  std::vector<std::uint8_t> row(Width(image));
  for (std::size_t plane = 0; plane < 4; ++plane) {
    for (std::size_t y = 0; y < Rows(image); ++y) {
      image.ReadRow(static_cast<std::int32_t>(y), row.data());
      for (std::size_t x = plane; x < row.size(); x += 4) out.Put(row[x]);
    }
  }
}

// Format 17: layer 1 holds the pixels (255 stays transparent), layer 2 is
// all zeros, which paint nothing. Layer 2 starts after layer 1's whole
// groups; the bytes between keep what the archive had there.
void Layered(const ImageToEncode& image, Output& out) {
  WholeImagePlanes(image, out);
  const std::size_t pixels = Width(image) * Rows(image);
  const std::size_t gap = (pixels + 7) / 8 * 8 - pixels;
  for (std::size_t at = 0; at < gap; ++at) out.Put(at < image.BetweenLayers.size() ? image.BetweenLayers[at] : 0);
  const std::vector<std::uint8_t> zeros(std::min(pixels, kPieceBytes), 0);
  for (std::size_t done = 0; done < pixels; done += zeros.size()) {
    out.Put(zeros.data(), std::min(zeros.size(), pixels - done));
  }
}

// The bytes of format 18's stream in order: each row plane by plane.
class RowPlaneStream {
 public:
  explicit RowPlaneStream(const ImageToEncode& image)
      : image_(image), row_(Width(image)), planes_(Width(image)), at_(planes_.size()) {}
  std::uint8_t Next() {
    if (at_ == planes_.size()) Load();
    return planes_[at_++];
  }

 private:
  void Load() {
    image_.ReadRow(static_cast<std::int32_t>(y_++), row_.data());
    std::size_t put = 0;
    for (std::size_t plane = 0; plane < 4; ++plane) {
      for (std::size_t x = plane; x < row_.size(); x += 4) planes_[put++] = row_[x];
    }
    at_ = 0;
  }
  const ImageToEncode& image_;
  std::vector<std::uint8_t> row_;
  std::vector<std::uint8_t> planes_;
  std::size_t at_;  // in planes_, the row loaded last
  std::size_t y_ = 0;
};

// Format 18, the shortest stream of literal runs (code c < 128: c + 1
// bytes) and repeats (code c >= 128: one byte 257 - c times). The cost of
// the shortest encoding of the first i bytes never falls as i grows, so a
// repeat is best started where its bytes begin, and the best literal start
// is a sliding minimum. Costs are needed only 129 bytes back; the step that
// ends at each byte is kept in one byte (a literal of 1 to 128 bytes or a
// repeat of 2 to 129), and the chosen steps are marked at their starts on
// the way back, so the stream is read a second time to write them out.
constexpr std::size_t kMaxLiteral = 128;
constexpr std::size_t kMaxRepeat = 129;
constexpr std::size_t kCostRing = 256;

std::uint8_t LiteralStep(std::size_t length) { return static_cast<std::uint8_t>(length - 1); }
std::uint8_t RepeatStep(std::size_t length) { return static_cast<std::uint8_t>(kMaxLiteral + length - 2); }
bool IsRepeat(std::uint8_t step) { return step >= kMaxLiteral; }
std::size_t StepLength(std::uint8_t step) { return IsRepeat(step) ? step - kMaxLiteral + 2 : std::size_t{step} + 1; }

void PackedRows(const ImageToEncode& image, Output& out) {
  const std::size_t n = Width(image) * Rows(image);
  if (n == 0) return;
  std::vector<std::uint8_t> steps(n);
  std::size_t cost[kCostRing] = {};
  const auto cost_at = [&cost](std::size_t i) -> std::size_t& { return cost[i % kCostRing]; };
  std::deque<std::size_t> literal_starts;  // candidate j, cost[j] - j increasing
  std::size_t equal_from = 0;              // first index of the run of equal bytes ending at i - 1
  RowPlaneStream stream(image);
  std::uint8_t before = 0;  // stream[i - 2]
  std::uint8_t last = 0;    // stream[i - 1]
  for (std::size_t i = 1; i <= n; ++i) {
    before = last;
    last = stream.Next();
    const std::size_t j_new = i - 1;
    while (!literal_starts.empty() &&
           cost_at(literal_starts.back()) + i - literal_starts.back() >= cost_at(j_new) + i - j_new) {
      literal_starts.pop_back();
    }
    literal_starts.push_back(j_new);
    while (literal_starts.front() + kMaxLiteral < i) literal_starts.pop_front();
    const std::size_t j = literal_starts.front();
    std::size_t best = cost_at(j) + 1 + (i - j);
    std::uint8_t step = LiteralStep(i - j);
    if (i >= 2 && last != before) equal_from = i - 1;
    if (i == 1) equal_from = 0;
    if (i - equal_from >= 2) {
      const std::size_t start = std::max(equal_from, i >= kMaxRepeat ? i - kMaxRepeat : 0);
      if (i - start >= 2 && cost_at(start) + 2 < best) {
        best = cost_at(start) + 2;
        step = RepeatStep(i - start);
      }
    }
    cost_at(i) = best;
    steps[i - 1] = step;
  }
  // Back from the end: each chosen step is marked at the byte it starts at,
  // where no step further back is looked for.
  for (std::size_t i = n; i > 0;) {
    const std::uint8_t step = steps[i - 1];
    i -= StepLength(step);
    steps[i] = step;
  }
  RowPlaneStream again(image);
  std::uint8_t literal[kMaxLiteral];
  for (std::size_t at = 0; at < n;) {
    const std::uint8_t step = steps[at];
    const std::size_t length = StepLength(step);
    if (IsRepeat(step)) {
      out.Put(static_cast<std::uint8_t>(257 - length));
      out.Put(again.Next());
      for (std::size_t k = 1; k < length; ++k) again.Next();
    } else {
      out.Put(static_cast<std::uint8_t>(length - 1));
      for (std::size_t k = 0; k < length; ++k) literal[k] = again.Next();
      out.Put(literal, length);
    }
    at += length;
  }
}

// One row of one plane of format 23: literal runs (1 to 127), skips of
// transparent pixels (code 256 - n for n of 1 to 128) and the closing 0,
// which leaves the rest of the row transparent. Chosen for the fewest bytes.
void SparseRow(const std::vector<std::uint8_t>& row, Output& out) {
  const std::size_t n = row.size();
  constexpr std::size_t kMaxSparseLiteral = 127;
  constexpr std::size_t kMaxSkip = 128;
  // transparent_after[i]: pixels from i on that are 255, in a row.
  std::vector<std::size_t> transparent_after(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) transparent_after[i] = row[i] == 255 ? transparent_after[i + 1] + 1 : 0;
  std::vector<std::size_t> cost(n + 1, 1);
  std::vector<std::size_t> step(n + 1, 0);  // 0: end the row; else the run's length
  std::vector<bool> skip(n + 1, false);
  for (std::size_t i = n; i-- > 0;) {
    if (transparent_after[i] == n - i) {
      cost[i] = 1;
      step[i] = 0;
      continue;
    }
    cost[i] = SIZE_MAX;
    for (std::size_t length = 1; length <= kMaxSparseLiteral && i + length <= n; ++length) {
      const std::size_t c = 1 + length + cost[i + length];
      if (c < cost[i]) {
        cost[i] = c;
        step[i] = length;
        skip[i] = false;
      }
    }
    for (std::size_t length = 1; length <= kMaxSkip && length <= transparent_after[i]; ++length) {
      const std::size_t c = 1 + cost[i + length];
      if (c < cost[i]) {
        cost[i] = c;
        step[i] = length;
        skip[i] = true;
      }
    }
  }
  std::size_t i = 0;
  while (step[i] != 0) {
    const std::size_t length = step[i];
    if (skip[i]) {
      out.Put(static_cast<std::uint8_t>(256 - length));
    } else {
      out.Put(static_cast<std::uint8_t>(length));
      out.Put(row.data() + i, length);
    }
    i += length;
  }
  out.Put(0);
}

void SparseRuns(const ImageToEncode& image, Output& out) {
  if (Width(image) == 0) return;
  std::vector<std::uint8_t> pixels(Width(image));
  std::vector<std::uint8_t> row;
  for (std::size_t plane = 0; plane < 4; ++plane) {
    for (std::size_t y = 0; y < Rows(image); ++y) {
      image.ReadRow(static_cast<std::int32_t>(y), pixels.data());
      row.clear();
      for (std::size_t x = plane; x < pixels.size(); x += 4) row.push_back(pixels[x]);
      SparseRow(row, out);
    }
  }
}

}  // namespace

void EncodeImagePixels(const ImageToEncode& image, const EncodedBytesSink& sink) {
  Output out(sink);
  switch (image.Format) {
    case kOpaquePlanar:
    case kTransparentPlanar:
      WholeImagePlanes(image, out);
      break;
    case kLayeredPlanar:
      Layered(image, out);
      break;
    case kPackedRows:
      PackedRows(image, out);
      break;
    case kSparseRuns:
      SparseRuns(image, out);
      break;
    default:
      break;
  }
}
