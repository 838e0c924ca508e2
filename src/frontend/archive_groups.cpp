#include "frontend/archive_groups.h"

#include <cstdint>
#include <unordered_map>

#include "output/output_names.h"

namespace {

// Prefixes are known by a hash of their directory and text: two different
// ones that share a hash only join two groups, which costs parallelism,
// never a name.
std::uint64_t PrefixHash(int directory, const std::string& prefix) {
  std::uint64_t hash = 14695981039346656037ull ^ static_cast<std::uint64_t>(directory);
  hash *= 1099511628211ull;
  for (const char c : prefix) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

int Root(std::vector<int>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// The group keeps its earliest archive as its root.
void Join(std::vector<int>& parent, int a, int b) {
  a = Root(parent, a);
  b = Root(parent, b);
  if (a == b) return;
  if (a < b) {
    parent[b] = a;
  } else {
    parent[a] = b;
  }
}

}  // namespace

std::vector<int> GroupArchivesByPictureNames(const std::vector<int>& directory_of,
                                             const std::vector<std::string>& names) {
  const int count = static_cast<int>(names.size());
  std::vector<int> parent(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) parent[i] = i;

  // Equal prefixes.
  std::unordered_map<std::uint64_t, int> first_with;
  for (int i = 0; i < count; ++i) {
    for (const std::string& prefix : PicturePrefixes(names[i])) {
      const auto placed = first_with.emplace(PrefixHash(directory_of[i], prefix), i);
      if (!placed.second) Join(parent, i, placed.first->second);
    }
  }
  // A prefix that another is followed by digits: each prefix's shorter forms
  // without its trailing digits, looked up among every archive's prefixes.
  for (int i = 0; i < count; ++i) {
    for (const std::string& prefix : PicturePrefixes(names[i])) {
      for (std::size_t cut = prefix.size(); cut > 0 && prefix[cut - 1] >= '0' && prefix[cut - 1] <= '9'; --cut) {
        const auto found = first_with.find(PrefixHash(directory_of[i], prefix.substr(0, cut - 1)));
        if (found != first_with.end()) Join(parent, i, found->second);
      }
    }
  }
  std::vector<int> groups(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) groups[i] = Root(parent, i);
  return groups;
}
