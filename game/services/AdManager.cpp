/*
 * Passes ad requests on to the Android bridge, except that a build setting can grant rewarded
 * videos on the spot.
 */
#include "services/AdManager.h"

#include <string>

#include "engine/log/Log.h"
#include "services/AndroidManager.h"
#include "services/BuildSetting.h"

void AdManager::PlayerAD(AdType adType, std::function<void(bool)> callback) {
  // The callback runs before PlayerAD returns, and nothing becomes pending in the bridge.
  if (BuildSetting::Instance().IsAdCallbackSuccess) {
    if (callback) callback(true);
    engine::Log::Info("PlayerAD callback success " + std::string(AdTypeName(adType)));
    return;
  }
  AndroidManager::Instance()->ShowAds(adType, std::move(callback));
}

void AdManager::PlayerBannerAD(AdType adType) { AndroidManager::Instance()->ShowBannerAds(adType); }
