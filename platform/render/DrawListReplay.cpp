// DrawList recordings: recording batches as commands, finding where two
// recordings of a target differ, and replaying one inside some areas.
//
// Why a replay inside an area is exact: every GL operation a command does
// (rasterising, the stencil test and write, blending, a clear) works pixel by
// pixel, so a pixel's final colour and stencil are decided by the commands
// that touch it, in order, and by what it held before. A recording that starts
// with a colour (and stencil) clear leaves nothing of what it held before. Two
// recordings whose commands touching a pixel are equal and in the same order
// leave that pixel the same; Changed() returns areas that hold every pixel
// where that does not hold.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/render/DrawList.h"
#include "platform/render/detail/Gl.h"

namespace rl {
namespace {

using Area = DrawList::Area;

Area Meet(Area a, Area b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Area Join(Area a, Area b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool Touch(Area a, Area b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

template <class T>
uint64_t Bits(const T& v) {
    uint64_t out = 0;
    std::memcpy(&out, &v, std::min(sizeof(T), sizeof(out)));
    return out;
}

uint64_t HashOf(const DrawList::Command& c) {
    uint64_t h = c.clear ? 1 : 2;
    if (c.clear) {
        h = Mix(h, c.clearColour);
        for (float f : {c.clearWith.r, c.clearWith.g, c.clearWith.b, c.clearWith.a}) h = Mix(h, Bits(f));
        return h;
    }
    h = Mix(h, c.state.texture);
    h = Mix(h, static_cast<uint64_t>(c.state.stencil) | static_cast<uint64_t>(c.state.group) << 8 |
                   static_cast<uint64_t>(c.state.blend) << 16);
    h = Mix(h, Bits(c.state.cutoff));
    h = Mix(h, c.textureVersion);
    for (float f : c.transform) h = Mix(h, Bits(f));
    if (c.clipped) h = Mix(Mix(h, Bits(c.clip.x0) | Bits(c.clip.y0) << 32), Bits(c.clip.x1) | Bits(c.clip.y1) << 32);
    for (const DrawList::Vertex& v : c.v) {
        h = Mix(h, Bits(v.x) | Bits(v.y) << 32);
        h = Mix(h, Bits(v.u) | Bits(v.v) << 32);
        h = Mix(h, static_cast<uint64_t>(v.r) | v.g << 8 | v.b << 16 | static_cast<uint64_t>(v.a) << 24);
    }
    return h;
}

// Marks the elements of a and b that a longest common subsequence leaves out
// (Myers' greedy algorithm). False when more than maxEdits edits are needed.
bool Unmatched(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, const DrawList::Recording& ra,
               const DrawList::Recording& rb, size_t offset, int maxEdits, std::vector<bool>& outA,
               std::vector<bool>& outB) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    auto same = [&](int i, int j) { return a[i] == b[j] && ra.commands[offset + i] == rb.commands[offset + j]; };
    const int most = std::min(n + m, maxEdits);
    std::vector<int> v(2 * most + 3, 0);
    std::vector<std::vector<int>> trace;
    const int o = most + 1;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[o + k - 1] < v[o + k + 1])) ? v[o + k + 1] : v[o + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) ++x, ++y;
            v[o + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        trace.emplace_back(v.begin() + (o - d), v.begin() + (o + d + 1));
    }
    if (found < 0) return false;
    outA.assign(n, false);
    outB.assign(m, false);
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& prev = trace[d - 1];  // k in [-(d-1), d-1]
        auto at = [&](int k) { return prev[k + d - 1]; };
        const int k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const int pk = down ? k + 1 : k - 1;
        const int px = at(pk), py = px - pk;
        // The snake back to the edit, then the edit itself.
        while (x > (down ? px : px + 1) && y > (down ? py + 1 : py)) --x, --y;
        if (down) outB[py] = true;
        else outA[px] = true;
        x = px;
        y = py;
    }
    return true;
}

}  // namespace

bool DrawList::Command::operator==(const Command& o) const {
    if (clear != o.clear) return false;
    if (clear) return clearColour == o.clearColour && (!clearColour || clearWith == o.clearWith);
    if (!(state == o.state) || textureVersion != o.textureVersion || clipped != o.clipped) return false;
    if (clipped && !(clip == o.clip)) return false;
    for (int i = 0; i < 4; ++i)
        if (transform[i] != o.transform[i] || !(v[i] == o.v[i])) return false;
    return true;
}

bool DrawList::Recording::StartsWithClear() const {
    return !commands.empty() && commands.front().clear && commands.front().clearColour;
}

DrawList::Area DrawList::PixelBounds(const Vertex* v) const {
    const float px = width_ / view_.w, py = height_ / view_.h;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (int i = 0; i < 4; ++i) {
        const float x = (v[i].x - view_.x) * px, y = (v[i].y - view_.y) * py;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (!(x0 <= x1 && y0 <= y1)) return {0, 0, width_, height_};  // not a number: anywhere
    // A pixel of margin for the rounding of edges; clamped first so that
    // far-off corners stay in the range of int.
    const float lim = 1e7f;
    auto lo = [lim](float f) { return static_cast<int>(std::floor(std::clamp(f, -lim, lim))) - 1; };
    auto hi = [lim](float f) { return static_cast<int>(std::ceil(std::clamp(f, -lim, lim))) + 1; };
    const Area b{lo(x0), lo(y0), hi(x1), hi(y1)};
    return Meet(Meet(b, {0, 0, width_, height_}), ClipArea());
}

void DrawList::RecordBatch() {
    const float sx = 2.f / view_.w, sy = 2.f / view_.h;
    const float transform[4] = {sx, sy, -1.f - view_.x * sx, -1.f - view_.y * sy};
    const size_t quads = vertices_.size() / 4;
    for (size_t q = 0; q < quads; ++q) {
        Command c;
        c.state = batch_;
        c.textureVersion = q < versions_.size() ? versions_[q] : 0;
        std::memcpy(c.transform, transform, sizeof transform);
        c.clipped = clip_.has_value();
        if (c.clipped) c.clip = ClipArea();
        std::memcpy(c.v, &vertices_[q * 4], sizeof c.v);
        c.bounds = PixelBounds(c.v);
        recording_->commands.push_back(c);
    }
    vertices_.clear();
    versions_.clear();
}

std::vector<DrawList::Area> DrawList::Changed(const Recording& before, const Recording& now, int maxAreas) {
    const Area whole{0, 0, now.width, now.height};
    if (before.width != now.width || before.height != now.height || before.framebuffer != now.framebuffer ||
        !now.StartsWithClear())
        return {whole};
    const auto& a = before.commands;
    const auto& b = now.commands;
    // The common beginning and end first: most of a frame.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    std::vector<uint64_t> ha, hb;
    for (size_t i = head; i < a.size() - tail; ++i) ha.push_back(HashOf(a[i]));
    for (size_t i = head; i < b.size() - tail; ++i) hb.push_back(HashOf(b[i]));
    std::vector<bool> outA, outB;
    constexpr int kMaxEdits = 1024;
    if (!Unmatched(ha, hb, before, now, head, kMaxEdits, outA, outB)) return {whole};

    std::vector<Area> dirty;
    auto add = [&](Area r) {
        r = Meet(r, whole);
        if (r.empty()) return;
        // Into an area it overlaps or lies close to (little is added by
        // joining them); repeated, since a grown area may reach others.
        constexpr long long kSlack = 64 * 64;
        for (;;) {
            bool merged = false;
            for (size_t i = 0; i < dirty.size(); ++i) {
                const Area j = Join(dirty[i], r);
                if (Touch(dirty[i], r) || j.area() <= dirty[i].area() + r.area() + kSlack) {
                    r = j;
                    dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(i));
                    merged = true;
                    break;
                }
            }
            if (!merged) break;
        }
        dirty.push_back(r);
    };
    for (size_t i = 0; i < outA.size(); ++i)
        if (outA[i]) add(a[head + i].bounds);
    for (size_t i = 0; i < outB.size(); ++i)
        if (outB[i]) add(b[head + i].bounds);
    // At most maxAreas: join the pair that grows least.
    while (static_cast<int>(dirty.size()) > std::max(maxAreas, 1)) {
        size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (size_t i = 0; i < dirty.size(); ++i)
            for (size_t j = i + 1; j < dirty.size(); ++j) {
                const long long grow = Join(dirty[i], dirty[j]).area() - dirty[i].area() - dirty[j].area();
                if (grow < best) best = grow, bi = i, bj = j;
            }
        dirty[bi] = Join(dirty[bi], dirty[bj]);
        dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    long long total = 0;
    for (const Area& r : dirty) total += r.area();
    if (total * 4 >= whole.area() * 3) return {whole};
    return dirty;
}

void DrawList::Replay(const Recording& rec, uint32_t framebuffer, const std::vector<Area>& areas) {
    if (active_) End();
    EnsureGl();
    if (!programs_[kColour].id || areas.empty()) return;
    active_ = true;
    recording_ = nullptr;
    width_ = rec.width;
    height_ = rec.height;
    view_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    framebuffer_ = framebuffer;
    clip_.reset();
    SetUpGl();
    glEnable(GL_SCISSOR_TEST);
    float transform[4] = {0, 0, 0, 0};
    bool transformSet = false;
    Area scissor{}, batchScissor{};
    bool scissorSet = false;
    const float* batchTransform = nullptr;
    auto useScissor = [&](Area s) {
        if (scissorSet && s == scissor) return;
        glScissor(s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0);
        scissor = s;
        scissorSet = true;
    };
    auto flush = [&] {
        if (vertices_.empty()) return;
        useScissor(batchScissor);
        if (!transformSet || std::memcmp(transform, batchTransform, sizeof transform) != 0) {
            std::memcpy(transform, batchTransform, sizeof transform);
            transformSet = true;
            for (int i = kPrograms - 1; i >= 0; --i) {
                if (!programs_[i].id) continue;
                glUseProgram(programs_[i].id);
                glUniform4f(programs_[i].scaleOffset, transform[0], transform[1], transform[2], transform[3]);
            }
            appliedValid_ = false;  // the colour program is bound, as after Begin
        }
        DrawBatch();
    };
    for (const Area& area : areas) {
        for (const Command& c : rec.commands) {
            if (!Touch(c.bounds, area)) continue;
            const Area s = c.clipped ? Meet(area, c.clip) : area;
            if (s.empty()) continue;
            if (c.clear) {
                flush();
                useScissor(s);
                glStencilMask(0xff);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                if (c.clearColour) {
                    glClearColor(c.clearWith.r, c.clearWith.g, c.clearWith.b, c.clearWith.a);
                    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                } else {
                    glClear(GL_STENCIL_BUFFER_BIT);
                }
                appliedValid_ = false;
                continue;
            }
            if (!vertices_.empty() &&
                (!(c.state == batch_) || !(s == batchScissor) ||
                 std::memcmp(c.transform, batchTransform, sizeof transform) != 0 ||
                 vertices_.size() >= static_cast<size_t>(kMaxQuadsPerBatch) * 4))
                flush();
            if (vertices_.empty()) {
                batch_ = c.state;
                batchScissor = s;
                batchTransform = c.transform;
            }
            vertices_.insert(vertices_.end(), c.v, c.v + 4);
        }
        flush();
    }
    End();
}

}  // namespace rl
