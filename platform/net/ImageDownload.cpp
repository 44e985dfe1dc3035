/*
 * Runs a download and a decode as one worker job and delivers a texture through a promise. Bad
 * addresses, options or limits fail at once, before a job exists. In the job, transfer errors keep
 * their own code, and decode errors become NetError::Data. A cancelled job returns without
 * settling the promise.
 */
#include "platform/net/ImageDownload.h"

#include <memory>

#include "platform/engine/Log.h"
#include "platform/net/Workers.h"

namespace rl::net {

Operation<TexturePtr> DownloadImage(std::string url, ImageOptions options) {
    auto refuse = [&](NetError e, const std::string& why) {
        Log::Warning("Web: picture refused: {}", why);
        return Operation<TexturePtr>::Failure(static_cast<int>(e), why);
    };
    if (auto why = CheckAddress(url); !why.empty()) return refuse(NetError::BadAddress, why);
    if (auto why = CheckOptions(options.request); !why.empty()) return refuse(NetError::BadOptions, why);
    // Caught here because such limits would refuse every picture, but only after it had been
    // downloaded.
    if (options.limits.maxSide < 1 || options.limits.maxPixels < 1)
        return refuse(NetError::BadOptions, "the picture limits must be at least 1");
    auto workers = detail::Workers::ForCurrentEngine();
    if (!workers) return refuse(NetError::Network, "web requests need a running engine");

    auto promise = std::make_shared<Promise<TexturePtr>>();
    Operation<TexturePtr> op = promise->operation();
    workers->Submit([url = std::move(url), options, promise](detail::Workers& w) {
        auto stop = [&w, &promise] { return w.stopping() || promise->cancelRequested(); };
        detail::Fetched f = w.Fetch(url, options.request, *promise);
        if (!f.ok && f.error == NetError::Cancelled) return;
        if (!f.ok) {
            Log::Warning("Web: picture {}", f.text);
            promise->Fail(static_cast<int>(f.error), std::move(f.text));
            return;
        }
        DecodedImage image;
        std::string why;
        if (!DecodeImage(f.response.body, options.limits, image, why, stop)) {
            // The decoder reports a stop as an ordinary error, so the condition is asked again;
            // otherwise a cancelled download would be logged and failed as a bad picture.
            if (stop()) return;
            Log::Warning("Web: picture {}: {}", url, why);
            promise->Fail(static_cast<int>(NetError::Data), url + ": " + why);
            return;
        }
        // The CPU side is made here; GL names exist only on the main thread.
        TexturePtr texture = Texture::FromTopDownRgba(image.width, image.height, image.rgba.data(),
                                                      static_cast<size_t>(image.width) * 4);
        texture->name = url;
        // Apply is handed over with the texture instead of being called here, since this thread
        // must not touch GL.
        promise->Succeed(std::move(texture), [](TexturePtr& t) { t->Apply(); });
    });
    return op;
}

}  // namespace rl::net
