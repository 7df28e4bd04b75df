// The floor for a launch: a program that only starts SDL headless, makes the 1080p software
// output and uploads the given atlas pages, then draws and presents one frame. The start-up
// bench launches it beside the game to see what the game's own start costs. It is given the
// files the game's first frame read (packed copies where the cook wrote them) and reads them
// as the game does: the same reader, on the same one thread, reusing one page's decode memory.
// The headless renderer keeps every texture in large blocks itself; the SDL hook and scope stay
// so that the program makes the same calls the game makes (they matter in a window).
//
//   wobble_bare_start PAGE.pack|PAGE.png...
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/assets/page_file.hpp"
#include "engine/base/large_block.hpp"
#include "engine/platform/headless/headless_renderer.hpp"
#include "engine/platform/sdl/sdl_memory.hpp"

int main(int argc, char** argv) {
    engine::useLargeBlocksInSdl();  // as the engine does, so textures cost the same
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "wobble_bare_start: %s\n", SDL_GetError());
        return 1;
    }
    int code = 0;
    {
        engine::HeadlessRenderer renderer(1920, 1080);
        std::vector<engine::TextureId> textures;
        engine::PageScratch scratch;
        for (int i = 1; i < argc; ++i) {
            std::string why;
            const auto read = engine::readAtlasPage(argv[i], 0, scratch, [&](int w, int h, const std::uint8_t* px) {
                const engine::LargeBlockScope large;  // as the game makes a page's texture
                textures.push_back(renderer.createTexture(w, h, px, true));
            }, &why);
            if (read.empty()) {
                std::fprintf(stderr, "wobble_bare_start: %s\n", why.c_str());
                code = 1;
            }
        }
        scratch.release();
        renderer.beginFrame();
        renderer.clear({0, 0, 0, 255});
        renderer.present();
        for (const engine::TextureId t : textures) renderer.destroyTexture(t);
    }
    SDL_Quit();
    return code;
}
