/*
 * Gives each localisation test its own data root and a fresh start. The constructor clears the
 * statics, points the table loader at a new folder and installs the fake device. A test then
 * writes its tables, sets the stored or device language, and only after that calls init(), which
 * loads the text table and picks the language. The destructor clears the statics again, drops the
 * root and deletes the folder.
 */
#pragma once
// A headless engine whose localisation reads small tables written into a scratch folder, with a
// device that reports the language a test chooses. Static state is reset around each test.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "game/game_types.hpp"
#include "game/localisation/localisation_assets.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "game/localisation/multilanguage_strings.hpp"
#include "support/engine_fixture.hpp"

namespace testing_support {

class FakeDevice : public engine::DeviceServices {
public:
    std::string language = "en";

protected:
    void doVibrate(int) override {}
    std::string doSystemLanguage() override { return language; }
    bool doOpenUrl(const std::string&) override { return false; }
    engine::HttpResponse doHttpGet(const std::string&, int) override { return {}; }
    bool doIsPackageInstalled(const std::string&) override { return false; }
};

// The blocks are languages 0, 1 and 2 by position. `only_en` is in block 0 alone, for the
// fall-back tests. In a raw string \n stays a backslash and an n, which is what the label code has
// to expand.
inline const char* kThreeLanguageTable = R"(<languages>
  <language><title>Fridge</title><two>Ask a grown-up.\nTap:</two><only_en>Only English</only_en></language>
  <language><title>Nevera</title><two>Pide ayuda.\nToca:</two></language>
  <language><title>Geladeira</title><two>Peça ajuda.\nToque:</two></language>
</languages>)";

class LocalisationFixture : public EngineFixture {
protected:
    LocalisationFixture() {
        game::registerGameTypes();
        resetStatics();
        // The process id keeps parallel test runs apart, the counter the tests within one run.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("wobble-l10n-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_ / "Game");
        Model::setLocalisationRoots({dir_});
        device_ = std::make_shared<FakeDevice>();
        world().setService<engine::DeviceServices>(device_);
    }
    ~LocalisationFixture() override {
        resetStatics();
        Model::setLocalisationRoots({});
        // The error_code form does not throw on a failed delete; an exception leaving a destructor
        // would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // initFlag must be cleared along with the instance: Init works once per run, so a flag left
    // set would keep the next test from getting a manager.
    static void resetStatics() {
        Model::MultilanguageManager::instance = nullptr;
        Model::MultilanguageManager::initFlag = false;
        Model::MultilanguageStrings::shutdown();
        Model::MultilanguageSounds::shutdown();
    }

    /// Writes a file below the scratch data root ("Game/multilanguage-text.xml").
    void write(const std::string& relative, const std::string& text) {
        const auto path = dir_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    Model::MultilanguageManager& init(const std::vector<int>& langs = Model::MultilanguageManager::GAME_LANGS) {
        Model::MultilanguageManager::Init(langs);
        return *Model::MultilanguageManager::instance.get();
    }

    std::filesystem::path dir_;
    std::shared_ptr<FakeDevice> device_;
};

}  // namespace testing_support
