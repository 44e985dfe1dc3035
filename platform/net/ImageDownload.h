#pragma once
// A picture from the web as a texture (the cross-promotion image).
//
//   rl::net::DownloadImage(url).Then(this, [this](auto& op) {
//       if (op.succeeded()) image->sprite = rl::Sprite::Create(op.value(), ...);
//   });
//
// The bytes are fetched and decoded on a worker thread; the texture's GL side
// is made on the main thread as the operation succeeds. Whatever is not a
// valid PNG or JPEG (judged by its bytes) fails with NetError::Data, as does
// a picture past the size limits. Main thread.
#include "platform/engine/Operation.h"
#include "platform/net/Http.h"
#include "platform/net/ImageDecode.h"
#include "platform/render/Texture.h"

namespace rl::net {

struct ImageOptions {
    RequestOptions request;
    ImageLimits limits;
};

Operation<TexturePtr> DownloadImage(std::string url, ImageOptions options = {});

}  // namespace rl::net
