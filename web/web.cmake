# The libraries of the browser build: built by web/deps.sh into WOBBLE_WEB_PREFIX, given here the
# target names the desktop build gets from find_package, so engine/ and game/ link them unchanged.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "WOBBLE_WEB needs emscripten's toolchain: build with tools/web.sh")
endif()
set(WOBBLE_WEB_PREFIX "" CACHE PATH "Where web/deps.sh installed the browser build's libraries")
if(NOT EXISTS "${WOBBLE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in '${WOBBLE_WEB_PREFIX}': build with tools/web.sh")
endif()

function(wobble_web_library target lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${WOBBLE_WEB_PREFIX}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

set(inc "${WOBBLE_WEB_PREFIX}/include")
wobble_web_library(SDL2::SDL2 libSDL2.a "${inc}/SDL2")
wobble_web_library(wobble_web_freetype libfreetype.a "${inc}/freetype2")
wobble_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a "${inc}/SDL2")
set_property(TARGET SDL2_ttf::SDL2_ttf PROPERTY INTERFACE_LINK_LIBRARIES wobble_web_freetype)
wobble_web_library(box2d::box2d libbox2d.a "${inc}")
wobble_web_library(pugixml::pugixml libpugixml.a "${inc}")
wobble_web_library(SQLite::SQLite3 libsqlite3.a "${inc}")
wobble_web_library(PkgConfig::UTF8PROC libutf8proc.a "${inc}")
set_property(TARGET PkgConfig::UTF8PROC PROPERTY INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
# Header-only: the host's Debian headers, linked into the prefix by web/deps.sh.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${inc}")
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${inc}")

# stb's headers sit under the prefix as <stb/...>, like /usr/include on the desktop.
include_directories(SYSTEM "${inc}")
# The C++20 coroutine header the toolchain lacks; symmetric transfer needs tail calls.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/include")
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)
# The loaders report bad data by exceptions; emscripten turns catching off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Files sit in the page's preloaded file system.
set(WOBBLE_DATA_DIR "/data")
set(WOBBLE_COOKED_DIR "/cooked")
