# The paths of this checkout (ORVIX_SOURCE_DIR, ORVIX_TEST_DATA_DIR, ORVIX_BIN_DIR) are compiled
# into the sources that use them and no others, so that every other source compiles to the same
# command in any checkout and a second one (a fresh clone, CI's) takes it from ccache.
# A source uses them when it names one of them, or includes a header below `folder` that does;
# a source that starts using one is picked up at the next configure.
set(ORVIX_CHECKOUT_PATHS
    ORVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORVIX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ORVIX_BIN_DIR="${CMAKE_BINARY_DIR}/bin")

function(orvix_pass_checkout_paths folder)
    file(GLOB_RECURSE files ${folder}/*.cpp ${folder}/*.h)
    set(users)
    set(headers)
    foreach(file ${files})
        file(STRINGS ${file} hits REGEX "ORVIX_(SOURCE_DIR|TEST_DATA_DIR|BIN_DIR)")
        if(NOT hits)
            continue()
        endif()
        if(file MATCHES "\\.h$")
            get_filename_component(name ${file} NAME)
            list(APPEND headers ${name})
        else()
            list(APPEND users ${file})
        endif()
    endforeach()
    foreach(header ${headers})
        foreach(file ${files})
            if(file MATCHES "\\.cpp$")
                file(STRINGS ${file} hits REGEX "#include .*/${header}\"")
                if(hits)
                    list(APPEND users ${file})
                endif()
            endif()
        endforeach()
    endforeach()
    if(users)
        list(REMOVE_DUPLICATES users)
        set_source_files_properties(${users} PROPERTIES COMPILE_DEFINITIONS "${ORVIX_CHECKOUT_PATHS}")
    endif()
endfunction()
