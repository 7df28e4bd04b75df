#pragma once
// What the game asks of the device: vibration, language, web pages, a small HTTP GET and
// whether another app is installed. Every call is counted, so tests and QA scripts can ask
// how many vibrations or opened pages there were.
#include <string>

#include "engine/platform/http_client.hpp"

namespace engine {

struct DeviceCallCounts {
    int vibrate = 0;
    int systemLanguage = 0;
    int openUrl = 0;
    int httpGet = 0;
    int isPackageInstalled = 0;
};

class DeviceServices {
public:
    virtual ~DeviceServices() = default;

    /// Vibrates for `ms` milliseconds (nothing happens on devices without a motor).
    void vibrate(int ms);
    /// The device's language as a two-letter lower-case code ("en" when unknown).
    std::string systemLanguage();
    /// Opens a web page in the system's browser; false if it could not (or may not).
    bool openUrl(const std::string& url);
    /// Blocking GET of an http:// URL with an overall time-out.
    HttpResponse httpGet(const std::string& url, int timeoutMs);
    /// Whether another app with this package name is installed (Android only; false elsewhere).
    bool isPackageInstalled(const std::string& name);

    /// How often each service was called since the start or the last resetCounts().
    [[nodiscard]] const DeviceCallCounts& counts() const { return counts_; }
    void resetCounts() { counts_ = {}; }

protected:
    virtual void doVibrate(int ms) = 0;
    virtual std::string doSystemLanguage() = 0;
    virtual bool doOpenUrl(const std::string& url) = 0;
    virtual HttpResponse doHttpGet(const std::string& url, int timeoutMs) = 0;
    virtual bool doIsPackageInstalled(const std::string& name) = 0;

private:
    DeviceCallCounts counts_;
};

}  // namespace engine
