#pragma once
// The AdMob stand-in's faces are the ad networks' shared ones
// (platform/sdk/AdScreens.h): banner strips and full-screen pages.
#include "platform/sdk/AdScreens.h"

namespace rl::sdk::admob {

using sdk::AdPage;
using sdk::BannerStrip;
using sdk::kBannerOverlayOrder;
using sdk::kPageOverlayOrder;

}  // namespace rl::sdk::admob
