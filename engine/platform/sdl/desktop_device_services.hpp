#pragma once
// Device services on desktops and in headless runs: no vibration motor (a log line instead),
// the language from SDL's preferred locales, pages opened through SDL unless forbidden.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/device_services.hpp"

namespace engine {

struct DesktopDeviceOptions {
    bool allowOpenUrl = true;  ///< false in headless runs: URLs are recorded and reported as opened
    std::size_t maxHttpBodyBytes = 1u << 20;
};

class DesktopDeviceServices : public DeviceServices {
public:
    explicit DesktopDeviceServices(DesktopDeviceOptions options = {});

    /// Reports this language instead of the system's ("" asks the system again).
    void setLanguageOverride(std::string code) { languageOverride_ = std::move(code); }
    /// Every URL asked for, in order, whether or not it was opened.
    [[nodiscard]] const std::vector<std::string>& requestedUrls() const { return urls_; }

    /// "es_ES", "es-419" or "ES" to "es"; anything that is not a two-letter language gives "en".
    static std::string languageCode(const std::string& locale);

protected:
    void doVibrate(int ms) override;
    std::string doSystemLanguage() override;
    bool doOpenUrl(const std::string& url) override;
    HttpResponse doHttpGet(const std::string& url, int timeoutMs) override;
    bool doIsPackageInstalled(const std::string&) override { return false; }

private:
    DesktopDeviceOptions options_;
    std::string languageOverride_;
    std::vector<std::string> urls_;
};

}  // namespace engine
