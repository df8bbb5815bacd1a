#include "heap_reserve.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tavro::cli {

void reserveHeapFor(std::size_t fileBytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  // A model takes about 5 to 12 times its document's bytes; what is reserved and never used
  // costs address space only (pages are taken when first touched).
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kPiece = 16 * kMiB;
  constexpr std::size_t kLargePage = 2 * kMiB;
  const std::size_t want = std::min<std::size_t>(fileBytes / kMiB * 12 * kMiB + 32 * kMiB, 1024 * kMiB);
  // Blocks up to 32 MiB come from the heap and freed ones stay there, so the reserved span is
  // what later allocations use.
  mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
  // The trim threshold is above the whole reserve (top padding included), or freeing the
  // pieces below would hand the span straight back.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(2 * want + 64 * kMiB, INT_MAX)));
  mallopt(M_TOP_PAD, static_cast<int>(kPiece));
  auto* const low = static_cast<char*>(sbrk(0));
  std::vector<void*> pieces;
  pieces.reserve(want / kPiece + 1);
  for (std::size_t taken = 0; taken < want; taken += kPiece) {
    void* p = std::malloc(kPiece);
    if (p == nullptr) break;
    pieces.push_back(p);
  }
  auto* const high = static_cast<char*>(sbrk(0));
  // Freed in reverse, they join the top of the heap again.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) std::free(*it);
  const auto from = (reinterpret_cast<std::uintptr_t>(low) + kLargePage - 1) & ~(kLargePage - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(high) & ~(kLargePage - 1);
  // Advice only: without large pages the run is as before.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)fileBytes;
#endif
}

void reserveHeapForEval(std::span<const std::string_view> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--sheet" || args[i] == "--format") {
      ++i;
      continue;
    }
    if (args[i].starts_with("--")) continue;
    struct stat st {};
    if (::stat(std::string(args[i]).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      reserveHeapFor(static_cast<std::size_t>(st.st_size));
    return;
  }
}

}  // namespace tavro::cli
