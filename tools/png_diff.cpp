// Compares two folders of screenshots (same file names), e.g. tools/screens.sh before and after
// a renderer change: per picture the largest and mean per-channel difference and the number of
// pixels that differ at all, then the totals. Exit code 1 if any picture differs in size or is
// missing from the second folder.
//   wobble_png_diff BEFORE_DIR AFTER_DIR
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BEFORE_DIR AFTER_DIR\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(argv[1]))
        if (e.path().extension() == ".png") files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    int failures = 0, differing = 0, worst = 0;
    long long pixels = 0, changed = 0;
    double sum = 0;
    for (const auto& name : files) {
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
        stbi_uc* a = stbi_load((fs::path(argv[1]) / name).string().c_str(), &w1, &h1, &n, 4);
        stbi_uc* b = stbi_load((fs::path(argv[2]) / name).string().c_str(), &w2, &h2, &n, 4);
        if (!a || !b || w1 != w2 || h1 != h2) {
            std::printf("%-40s missing or of another size\n", name.c_str());
            ++failures;
        } else {
            int maxDiff = 0;
            long long count = 0;
            double total = 0;
            const long long px = static_cast<long long>(w1) * h1;
            for (long long i = 0; i < px; ++i) {
                int d = 0;
                for (int c = 0; c < 4; ++c) {
                    const int e = std::abs(a[i * 4 + c] - b[i * 4 + c]);
                    d = std::max(d, e);
                    total += e;
                }
                if (d) ++count;
                maxDiff = std::max(maxDiff, d);
            }
            const double mean = total / static_cast<double>(px * 4);
            if (count) {
                ++differing;
                std::printf("%-40s max %3d  mean %.5f  pixels %lld of %lld (%.3f%%)\n", name.c_str(), maxDiff, mean,
                            count, px, 100.0 * static_cast<double>(count) / static_cast<double>(px));
            }
            worst = std::max(worst, maxDiff);
            pixels += px;
            changed += count;
            sum += total;
        }
        stbi_image_free(a);
        stbi_image_free(b);
    }
    std::printf("%zu pictures, %d differ; max %d, mean %.5f per channel; %lld of %lld pixels differ (%.4f%%)\n",
                files.size(), differing, worst, pixels ? sum / static_cast<double>(pixels * 4) : 0.0, changed, pixels,
                pixels ? 100.0 * static_cast<double>(changed) / static_cast<double>(pixels) : 0.0);
    return failures ? 1 : 0;
}
