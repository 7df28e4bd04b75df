#pragma once
// Memory for big buffers that are written whole soon after they are made (pixels). Fresh memory
// costs a page fault per 4 KB on first touch, 4096 of them for a 16 MB atlas page, and those
// faults were most of the time of reading and uploading one. A large block asks Linux for 2 MB
// pages over its whole 2 MB stretches (granted where the system has them), which makes that a
// handful; it never holds more memory than a plain one of the same size.
#include <cstddef>

namespace engine {

/// Blocks at least this big are worth it.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

/// `bytes` of uninitialised memory, freed with std::free; nullptr when there is none.
void* allocateLargeBlock(std::size_t bytes);

/// Asks for 2 MB pages over the whole 2 MB stretches of memory made elsewhere (a vector's),
/// before it is first written; does nothing where that cannot be asked or for small blocks.
void adviseLargePages(void* data, std::size_t bytes);

}  // namespace engine
