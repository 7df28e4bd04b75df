/*
 * Provides device services on a desktop through SDL, the log and engine::httpGet. Options fixed at
 * construction decide whether URLs really open and how large an HTTP body may be, while a language
 * override, when set, comes before SDL's locales.
 */
#include "engine/platform/sdl/desktop_device_services.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/base/log.hpp"

namespace engine {

DesktopDeviceServices::DesktopDeviceServices(DesktopDeviceOptions options) : options_(options) {}

std::string DesktopDeviceServices::languageCode(const std::string& locale) {
    // Cuts at the first separator, so "pt_BR.UTF-8" gives "pt"; "C" and "eng" are not two letters
    // long and give "en".
    const std::size_t end = locale.find_first_of("_-.@");
    std::string lang = locale.substr(0, end);
    if (lang.size() != 2 || !std::all_of(lang.begin(), lang.end(), [](unsigned char c) { return std::isalpha(c); }))
        return "en";
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lang;
}

void DesktopDeviceServices::doVibrate(int ms) { log::info("vibrate ", ms); }

std::string DesktopDeviceServices::doSystemLanguage() {
    if (!languageOverride_.empty()) return languageCode(languageOverride_);
    std::string code = "en";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // The first entry is the user's most preferred locale.
        if (locales[0].language) code = languageCode(locales[0].language);
        SDL_free(locales);
    }
    return code;
}

bool DesktopDeviceServices::doOpenUrl(const std::string& url) {
    // Recorded before the checks, so requestedUrls() also lists refused URLs.
    urls_.push_back(url);
    const bool printable = !url.empty() && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (!printable) {
        log::warning("url refused: empty or has control characters");
        return false;
    }
    if (!options_.allowOpenUrl) {
        log::info("url ", url, " (not opened in this run)");
        return true;
    }
    log::info("url ", url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::warning("url could not be opened: ", SDL_GetError());
        return false;
    }
    return true;
}

HttpResponse DesktopDeviceServices::doHttpGet(const std::string& url, int timeoutMs) {
    HttpResponse r = engine::httpGet(url, timeoutMs, options_.maxHttpBodyBytes);
    // Once a status has arrived, failures such as a 404 are not logged; the caller finds them in
    // the response.
    if (!r.ok && r.status == 0) log::info("http get failed: ", r.error);
    return r;
}

}  // namespace engine
