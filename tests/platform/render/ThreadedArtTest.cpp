// Art and labels rasterised from worker threads, as background scene loads
// do: every thread gets the same cached texture, and nothing races.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/render/SvgArt.h"
#include "platform/render/TextRaster.h"

namespace rl {
namespace {

TEST(ThreadedArt, WorkersShareOneCachedRasterPerKey) {
    SvgArt::ClearCache();
    constexpr int kThreads = 6;
    std::vector<TexturePtr> stars(kThreads), cards(kThreads), labels(kThreads);
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i)
        workers.emplace_back([&, i] {
            stars[i] = SvgArt::Rasterize("art/demo/star.svg", 96, 96);
            cards[i] = SvgArt::Rasterize("art/demo/card.svg", 64, 64, {{"heart", Color(0, 0, 1)}});
            TextStyle style;
            style.size = 18;
            labels[i] = RasterizeText("Принцесса " + std::to_string(i), style);
        });
    for (auto& w : workers) w.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(stars[i]);
        EXPECT_FALSE(SvgArt::IsPlaceholder(*stars[i]));
        EXPECT_EQ(stars[i], stars[0]) << "thread " << i;
        EXPECT_EQ(cards[i], cards[0]) << "thread " << i;
        EXPECT_GT(labels[i]->width(), 20);
    }
    SvgArt::ClearCache();
}

}  // namespace
}  // namespace rl
