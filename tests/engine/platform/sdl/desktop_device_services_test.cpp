#include "engine/platform/sdl/desktop_device_services.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because changing the variable may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set, which differs from being set to an empty string: the
    // first is unset again, the second restored.
    std::optional<std::string> old_;
};

TEST(DesktopDeviceServices, CountsEveryCallAndLogsVibrations) {
    LogCapture log;
    DesktopDeviceServices device({.allowOpenUrl = false});
    device.vibrate(30);
    device.vibrate(40);
    // With opening switched off, an acceptable URL still reports success. The one with a line
    // break is refused, yet both are counted and listed.
    EXPECT_TRUE(device.openUrl("https://example.org/privacy"));
    EXPECT_FALSE(device.openUrl("bad\nurl"));
    EXPECT_FALSE(device.isPackageInstalled("com.example.other"));
    EXPECT_FALSE(device.httpGet("https://example.org/", 100).ok);
    EXPECT_EQ(device.counts().vibrate, 2);
    EXPECT_EQ(device.counts().openUrl, 2);
    EXPECT_EQ(device.counts().isPackageInstalled, 1);
    EXPECT_EQ(device.counts().httpGet, 1);
    EXPECT_TRUE(log.contains("vibrate 30"));
    EXPECT_TRUE(log.contains("vibrate 40"));
    EXPECT_EQ(device.requestedUrls(), (std::vector<std::string>{"https://example.org/privacy", "bad\nurl"}));
    device.resetCounts();
    EXPECT_EQ(device.counts().vibrate, 0);
}

TEST(DesktopDeviceServices, LanguageIsATwoLetterCodeWithEnglishAsFallback) {
    // Longer codes are not cut short: fil gives en and not fi.
    const std::pair<const char*, const char*> cases[] = {
        {"es_ES", "es"}, {"es-419", "es"}, {"PT", "pt"}, {"fr_CA.UTF-8", "fr"}, {"C", "en"}, {"POSIX", "en"},
        {"", "en"},      {"fil", "en"},    {"e1", "en"},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(DesktopDeviceServices::languageCode(locale), code) << locale;

    DesktopDeviceServices device;
    device.setLanguageOverride("de_DE");
    EXPECT_EQ(device.systemLanguage(), "de");
    // An empty override hands the choice back to the environment.
    device.setLanguageOverride("");
    // Unset for the rest of the test, so that LANG alone decides.
    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), language("LANGUAGE", nullptr);
    {
        ScopedEnv lang("LANG", "es_ES.UTF-8");
        EXPECT_EQ(device.systemLanguage(), "es");
    }
    {
        ScopedEnv lang("LANG", "C.UTF-8");
        EXPECT_EQ(device.systemLanguage(), "en");
    }
    // One call under the override and two from LANG.
    EXPECT_EQ(device.counts().systemLanguage, 3);
}

}  // namespace
}  // namespace engine
