find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# SoundTouch (Debian: libsoundtouch-dev) changes the playback tempo and keeps the pitch. Its
# header is named with its folder, so only the library is linked.
pkg_check_modules(SOUNDTOUCH REQUIRED soundtouch)

find_path(GSM_INCLUDE_DIR gsm.h PATH_SUFFIXES gsm REQUIRED)
find_library(GSM_LIBRARY gsm REQUIRED)
add_library(orvix_gsm INTERFACE)
target_include_directories(orvix_gsm INTERFACE ${GSM_INCLUDE_DIR})
target_link_libraries(orvix_gsm INTERFACE ${GSM_LIBRARY})

find_path(XLSXWRITER_INCLUDE_DIR xlsxwriter.h REQUIRED)
find_library(XLSXWRITER_LIBRARY xlsxwriter REQUIRED)
find_package(ZLIB REQUIRED)
add_library(orvix_xlsxwriter INTERFACE)
target_include_directories(orvix_xlsxwriter INTERFACE ${XLSXWRITER_INCLUDE_DIR})
target_link_libraries(orvix_xlsxwriter INTERFACE ${XLSXWRITER_LIBRARY} ZLIB::ZLIB)

find_package(GTest REQUIRED)
include(GoogleTest)

if(NOT ORVIX_CORE_ONLY)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Multimedia Network Test DBus)
    find_package(Qt6 QUIET COMPONENTS WebEngineWidgets WebEngineQuick)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Charts)
    if(ORVIX_BUILD_BENCH)
        find_package(benchmark REQUIRED)
    endif()
endif()

# CLI11 (Debian: libcli11-dev) parses orvix-cli's command line. It is header-only; its CMake
# package is used when installed, else the header is found directly.
find_package(CLI11 2.1 CONFIG QUIET)
add_library(orvix_cli11 INTERFACE)
if(TARGET CLI11::CLI11)
    target_link_libraries(orvix_cli11 INTERFACE CLI11::CLI11)
else()
    find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
    target_include_directories(orvix_cli11 SYSTEM INTERFACE ${CLI11_INCLUDE_DIR})
endif()

# nlohmann-json (Debian: nlohmann-json3-dev) writes orvix-cli's --json output; the core does
# not use it.
find_package(nlohmann_json 3.9 REQUIRED)

# libphonenumber (Debian: libphonenumber-dev) has no pkg-config file; its messages are protobuf
# classes, so protobuf is linked beside it.
find_path(PHONENUMBER_INCLUDE_DIR phonenumbers/phonenumberutil.h REQUIRED)
find_library(PHONENUMBER_LIBRARY phonenumber REQUIRED)
find_library(PROTOBUF_LIBRARY protobuf REQUIRED)
add_library(orvix_phonenumber INTERFACE)
target_include_directories(orvix_phonenumber SYSTEM INTERFACE ${PHONENUMBER_INCLUDE_DIR})
target_link_libraries(orvix_phonenumber INTERFACE ${PHONENUMBER_LIBRARY} ${PROTOBUF_LIBRARY})
