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
