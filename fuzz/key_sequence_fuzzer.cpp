// Fuzz target: the terminal input decoder, in process.
//
// Input: the bytes a terminal might send. They are decoded twice: whole, and
// in pieces of 1 to 8 bytes (sizes taken from the bytes themselves) fed
// within the escape delay. Then:
//   - every item takes at least one byte and no more than are there, and the
//     decoder holds nothing once the delay has passed;
//   - a key is one character; a pointer report lies on a real cell;
//   - the pieces mean exactly what the whole means.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_sequences.h"

namespace {

constexpr int kDelay = 25;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key sequence check failed: %s\n", what);
  std::abort();
}

std::string Describe(const DecodedInput& input) {
  if (input.kind == DecodedInput::Kind::Key) {
    if (input.key.text.size() != 1) Fail("a key is not one character");
    return "K" + std::to_string(input.key.Code()) + "/" + std::to_string(input.key.extended);
  }
  if (input.kind != DecodedInput::Kind::Pointer) Fail("an item that is neither key nor pointer");
  const PointerReport& p = input.pointer;
  if (p.column < 0 || p.row < 0) Fail("a pointer report off the terminal");
  return "P" + std::to_string(static_cast<int>(p.action)) + ":" + std::to_string(p.button) + "@" +
         std::to_string(p.column) + "," + std::to_string(p.row);
}

std::vector<std::string> DecodeInPieces(std::string_view bytes, bool whole) {
  TerminalInputDecoder decoder(kDelay);
  std::vector<std::string> meant;
  DecodedInput input;
  const long long start = 1000;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t piece = whole ? bytes.size() : 1 + static_cast<unsigned char>(bytes[pos]) % 8;
    const std::string_view chunk = bytes.substr(pos, piece);
    pos += chunk.size();
    decoder.Feed(chunk, start);
    while (decoder.Next(input, start)) meant.push_back(Describe(input));
  }
  while (decoder.Next(input, start + kDelay)) meant.push_back(Describe(input));
  if (decoder.Waiting()) Fail("bytes left waiting after the delay");
  return meant;
}

// Each item of the input, decoded straight from the front with nothing more
// to come, takes a length within what is there.
void CheckLengths(std::string_view bytes) {
  while (!bytes.empty()) {
    const DecodedInput input = DecodeTerminalInput(bytes, true);
    if (input.kind == DecodedInput::Kind::Incomplete) Fail("incomplete although nothing more comes");
    if (input.length == 0 || input.length > bytes.size()) Fail("an item's length is out of range");
    bytes.remove_prefix(input.length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckLengths(bytes);
  if (DecodeInPieces(bytes, true) != DecodeInPieces(bytes, false)) Fail("pieces mean other than the whole");
  return 0;
}
