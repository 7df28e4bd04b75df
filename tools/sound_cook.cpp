// Build-time sound cook: renders every synthesised effect and music track of the data folder
// into raw samples the game reads at start (engine/audio/cooked_clip.hpp).
//
//   wobble_sound_cook --data DIR --out DIR --stamp FILE
//
// A clip is rendered again only when its definition changed (the key in its file), or when
// this tool itself changed (the synthesiser may sound different): the tool's own identity is
// kept in the folder, and a new one re-renders everything. Files of names no longer defined go.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/audio/clip_library.hpp"
#include "engine/audio/cooked_clip.hpp"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "wobble_sound_cook: error: %s\n", what.c_str());
    std::exit(1);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool's own bytes stand for the synthesiser it was built with.
std::string toolIdentity() {
    const std::string exe = readFile("/proc/self/exe");
    return std::to_string(engine::clipDefinitionKey("wobble_sound_cook", exe, 0)) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    fs::path data, out, stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--data") data = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
        else if (a == "--stamp") stamp = argv[i + 1];
        else die("unknown option " + a);
    }
    if (data.empty() || out.empty() || stamp.empty()) die("usage: wobble_sound_cook --data DIR --out DIR --stamp FILE");

    engine::ClipLibrary lib;
    if (lib.loadGameData(data.string()) == 0) die("no sounds in " + data.string());
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) die("cannot make " + out.string() + ": " + ec.message());

    const fs::path identityFile = out / "cook.id";
    const std::string identity = toolIdentity();
    const bool force = readFile(identityFile) != identity;
    const int written = lib.cook(out, force);
    if (written < 0) die("cooking failed (see above)");

    std::set<std::string> known;
    for (const std::string& name : lib.names())
        if (lib.isRendered(name) && engine::isCookableName(name)) known.insert(engine::cookedClipPath(out, name).filename().string());
    int removed = 0;
    for (const auto& f : fs::directory_iterator(out, ec))
        if (f.path().extension() == ".pcm" && !known.count(f.path().filename().string()) && fs::remove(f.path(), ec))
            ++removed;

    std::ofstream(identityFile, std::ios::binary) << identity;
    std::ofstream(stamp, std::ios::binary) << known.size() << " clips\n";
    std::printf("wobble_sound_cook: %d of %zu clip(s) rendered, %d stale removed\n", written, known.size(), removed);
    return 0;
}
