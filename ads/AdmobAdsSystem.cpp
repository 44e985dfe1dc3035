#include "ads/AdmobAdsSystem.h"

namespace Vesperlin {

std::string ToString(AdmobAdsSystem::BannerSize v) {
    switch (v) {
        case AdmobAdsSystem::BannerSize::STANDARD: return "STANDARD";
        case AdmobAdsSystem::BannerSize::ADAPTIVE: return "ADAPTIVE";
    }
    return std::to_string(static_cast<int>(v));
}

}  // namespace Vesperlin
