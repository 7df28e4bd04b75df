#pragma once
// SDL's big blocks made inside a LargeBlockScope (an atlas page's software texture: 16 MB for a
// 2048 px page) as large blocks (engine/base/large_block.hpp), so uploading a page no longer
// pays a page fault per 4 KB.

namespace engine {

/// Installs the hook; SDL then allocates from the C library as before, and big blocks inside a
/// LargeBlockScope as large blocks. Call before SDL is used; calling again does nothing.
void useLargeBlocksInSdl();

}  // namespace engine
