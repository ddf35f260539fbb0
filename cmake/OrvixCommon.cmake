# Recompiles of unchanged sources (a second build folder, a second checkout) come from ccache.
find_program(ORVIX_CCACHE ccache)
if(ORVIX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${ORVIX_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVIX_CCACHE})
endif()

# One interface target carries the language standard, warnings and sanitizer flags for every target.
add_library(orvix_common INTERFACE)
target_compile_features(orvix_common INTERFACE cxx_std_20)
target_compile_options(orvix_common INTERFACE -Wall -Wextra)
if(ORVIX_WERROR)
    target_compile_options(orvix_common INTERFACE -Werror)
endif()
if(ORVIX_SANITIZE)
    target_compile_options(orvix_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
    target_link_options(orvix_common INTERFACE -fsanitize=address,undefined)
endif()
if(ORVIX_TSAN)
    target_compile_options(orvix_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(orvix_common INTERFACE -fsanitize=thread)
endif()
set(CMAKE_CXX_EXTENSIONS OFF)

# Build speed. Sources are compiled in batches (one translation unit per few files), which saves
# parsing the same Qt and GoogleTest headers over and over; sources that must stand alone set
# SKIP_UNITY_BUILD_INCLUSION.
option(ORVIX_UNITY "Compile sources in batches" ON)
if(ORVIX_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
# The sanitizer builds keep line tables only (enough for every report's stack), and the
# ThreadSanitizer build optimises as lightly as its reports allow.
if(ORVIX_SANITIZE OR ORVIX_TSAN)
    target_compile_options(orvix_common INTERFACE -g1)
endif()
if(ORVIX_TSAN)
    target_compile_options(orvix_common INTERFACE -O1)
endif()

# lld links the many test programs in a fraction of the time of the system's linker.
find_program(ORVIX_LLD ld.lld)
if(ORVIX_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Test code is compiled lightly: the program's code under test keeps the build's own flags.
function(orvix_light_test_target target)
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${target} PRIVATE -O1 -g1)
    endif()
endfunction()
