#pragma once
// SDL's own big blocks (software textures and surfaces: a 2048 px atlas page is 16 MB) as large
// blocks (engine/base/large_block.hpp), so uploading a page no longer pays a page fault per 4 KB.

namespace engine {

/// Makes SDL allocate big blocks as large blocks, small ones from the C library as before.
/// Call before SDL is used; calling again does nothing.
void useLargeBlocksInSdl();

}  // namespace engine
