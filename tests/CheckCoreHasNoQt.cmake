# Fails when any core source includes a Qt header: the core must build and run without Qt.
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp)
foreach(f ${files})
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]*/)")
    if(hits)
        message(FATAL_ERROR "${f} includes Qt: ${hits}")
    endif()
endforeach()
message(STATUS "core is Qt-free (${SRC})")
