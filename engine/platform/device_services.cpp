/*
 * Each public call raises its own counter before handing over to the platform's do... method, so a
 * call that fails or does nothing still counts, and platform subclasses need no counting code.
 */
#include "engine/platform/device_services.hpp"

namespace engine {

void DeviceServices::vibrate(int ms) {
    ++counts_.vibrate;
    doVibrate(ms);
}

std::string DeviceServices::systemLanguage() {
    ++counts_.systemLanguage;
    return doSystemLanguage();
}

bool DeviceServices::openUrl(const std::string& url) {
    ++counts_.openUrl;
    return doOpenUrl(url);
}

HttpResponse DeviceServices::httpGet(const std::string& url, int timeoutMs) {
    ++counts_.httpGet;
    return doHttpGet(url, timeoutMs);
}

bool DeviceServices::isPackageInstalled(const std::string& name) {
    ++counts_.isPackageInstalled;
    return doIsPackageInstalled(name);
}

}  // namespace engine
