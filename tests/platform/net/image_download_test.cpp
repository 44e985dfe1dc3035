// Pictures downloaded into textures that draw, and the ways a download of a
// picture fails.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>

#include "platform/net/ImageDownload.h"
#include "tests/platform/net/LocalServer.h"
#include "tests/platform/net/NetFixture.h"
#include "tests/platform/net/Pictures.h"
#include "tests/platform/render/RenderFixture.h"

using namespace rl;
using namespace rl::net;
using rl::test::LocalServer;

namespace {

// Downloads pictures from a local HTTP server into textures and checks their pixels, their drawing
// and their errors. SetUp registers one route per kind of answer, and Download starts an operation
// and steps the engine until it is done. Tests that must act while the operation is still pending
// call DownloadImage themselves and do their own stepping or waiting.
Color Of(rl::test::Rgb c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1}; }

bool Near(Color a, Color b) { return rl::test::Near(a, b, 6.f / 255); }

class ImageDownload : public rl::test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(server.running());
        Serve("/picture.png", rl::test::PngOf(24, 16), "image/png");
        Serve("/photo.jpg", rl::test::JpegOf(32, 24), "image/jpeg");
        // This route and the next set the declared type against the bytes: a real PNG called text
        // must load, and non-picture bytes called PNG must fail.
        Serve("/png-said-to-be-text", rl::test::PngOf(24, 16), "text/plain");
        Serve("/garbage.png", "GIF89a this is no picture of ours", "image/png");
        Serve("/bomb.png", rl::test::PngClaiming(60000, 60000), "image/png");
        // Promises 5000 body bytes, sends four and then holds the connection, so a download from
        // here stays unfinished until the client leaves.
        server.Route("/hold.png", [](LocalServer::Exchange& ex) {
            ex.Send(LocalServer::Exchange::Head(200, "image/png", "Content-Length: 5000\r\n") + "\r\n\x89PNG");
            ex.HoldUntilClientGone();
        });
    }
    void TearDown() override {
        RenderFixture::TearDown();
    }
    // The handler keeps its own copies, since it runs long after the arguments of this call are
    // gone.
    void Serve(const std::string& path, std::string bytes, std::string type) {
        server.Route(path, [bytes, type](LocalServer::Exchange& ex) { ex.Reply(200, bytes, type); });
    }
    // A non-void function cannot use ASSERT, so an operation that never finishes is still
    // returned, and callers check succeeded() or failed() before reading it.
    Operation<TexturePtr> Download(const std::string& path) {
        auto op = DownloadImage(server.Url(path));
        EXPECT_TRUE(rl::test::StepUntilDone(*engine, op)) << path;
        return op;
    }

    LocalServer server;
};

TEST_F(ImageDownload, PngAndJpegBecomeTexturesOfTheirSizeTheRightWayUp) {
    struct Case {
        const char* path;
        int w, h;
    };
    for (Case c : {Case{"/picture.png", 24, 16}, Case{"/photo.jpg", 32, 24}, Case{"/png-said-to-be-text", 24, 16}}) {
        SCOPED_TRACE(c.path);
        auto op = Download(c.path);
        ASSERT_TRUE(op.succeeded()) << op.error().text;
        const TexturePtr& t = op.value();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), c.w);
        EXPECT_EQ(t->height(), c.h);
        // Texture rows run bottom to top.
        EXPECT_TRUE(Near(t->GetPixel(1, c.h - 2), Of(rl::test::kTop)));
        // Both samples lie one row in from the edge: for 16 rows, 14 near the top and 1 near the
        // bottom.
        EXPECT_TRUE(Near(t->GetPixel(1, 1), Of(rl::test::kBottom)));
    }
}

TEST_F(ImageDownload, ADownloadedPictureDraws) {
    MakeCamera();
    std::thread::id callbackThread;
    // Started without the helper so that Then is attached before the engine steps.
    auto op = DownloadImage(server.Url("/picture.png"));
    op.Then([&](const Operation<TexturePtr>&) { callbackThread = std::this_thread::get_id(); });
    ASSERT_TRUE(rl::test::StepUntilDone(*engine, op));
    ASSERT_TRUE(op.succeeded()) << op.error().text;
    // Callbacks must arrive on the thread that steps the engine. Had the callback never run, the
    // default id would match no thread and fail here too.
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    // 24 x 16 pixels at 10 a unit, centred: view pixels 68..92 by 37..53.
    MakeSprite("promo", Sprite::Create(op.value(), {0.5f, 0.5f}, 10), {0, 0}, Color::White());
    Frame();
    // The view's middle row is 45, so 50 falls in the sprite's upper half and 40 in its lower
    // half.
    EXPECT_COLOR_NEAR(Pixel(80, 50), Of(rl::test::kTop));
    EXPECT_COLOR_NEAR(Pixel(80, 40), Of(rl::test::kBottom));
    EXPECT_COLOR_NEAR(Pixel(20, 20), Color::Black());
}

TEST_F(ImageDownload, WhatIsNoPictureFailsAsData) {
    struct Case {
        const char* path;
        NetError expected;
        const char* text;
    };
    for (Case c : {Case{"/garbage.png", NetError::Data, "not a PNG or JPEG picture"},
                   Case{"/bomb.png", NetError::Data, "60000x60000"},
                   Case{"/missing.png", NetError::Protocol, "HTTP status 404"}}) {
        SCOPED_TRACE(c.path);
        auto op = Download(c.path);
        ASSERT_TRUE(op.failed());
        EXPECT_EQ(NetErrorOf(op.error()), c.expected) << op.error().text;
        EXPECT_NE(op.error().text.find(c.text), std::string::npos) << op.error().text;
        EXPECT_NE(op.error().text.find(c.path), std::string::npos) << op.error().text;
    }
    // No stepping here: the operation has already failed when the call returns.
    auto refused = DownloadImage("file:///etc/passwd");
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(NetErrorOf(refused.error()), NetError::BadAddress);
}

TEST_F(ImageDownload, CancelAbortsThePictureAndTheEngineMayGoWithOneOut) {
    auto op = DownloadImage(server.Url("/hold.png"));
    // Waiting for the request first makes sure the cancel meets a transfer under way.
    ASSERT_TRUE(server.WaitFor("request /hold.png"));
    op.Cancel();
    EXPECT_TRUE(server.WaitFor("gone /hold.png"));
    Frame();
    EXPECT_TRUE(op.cancelled());

    auto outstanding = DownloadImage(server.Url("/hold.png"));
    // The count is 2 because the server has already noted one request for this path.
    ASSERT_TRUE(server.WaitFor("request /hold.png", 2));
    Renderer::Uninstall();
    engine.reset();
    EXPECT_TRUE(server.WaitFor("gone /hold.png", 2));
    EXPECT_TRUE(outstanding.pending()) << "nobody is left to tell";
    // Puts back the engine and renderer removed above, so that TearDown runs with both in place.
    engine = std::make_unique<Engine>();
    Renderer::Install(*engine, *display);
}

}  // namespace
