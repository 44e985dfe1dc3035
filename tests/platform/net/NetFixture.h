#pragma once
// An engine and a local server for the download tests, and the wait that
// steps frames until an operation is over.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Operation.h"
#include "tests/platform/net/LocalServer.h"

namespace rl::test {

// Steps frames while the workers run. The frame limit only keeps a broken
// build from hanging; the tests measure nothing by it.
template <class T>
bool StepUntilDone(Engine& engine, const Operation<T>& op, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && op.pending(); ++i) {
        engine.Step(1.f / 60);
        if (op.pending()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return op.done();
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "cannot listen on 127.0.0.1";
        engine = std::make_unique<Engine>();
    }
    void TearDown() override { engine.reset(); }

    template <class T>
    bool Finish(const Operation<T>& op) {
        return StepUntilDone(*engine, op);
    }

    LocalServer server;
    std::unique_ptr<Engine> engine;
};

}  // namespace rl::test
