# Compiler options shared by every target of the project.

set(CMAKE_BUILD_TYPE_INIT RelWithDebInfo)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Build type "Sanitize": AddressSanitizer + UndefinedBehaviorSanitizer, aborting on
# the first finding so a test cannot pass over undefined behaviour.
set(MOVANE_SAN_FLAGS "-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined")
set(CMAKE_C_FLAGS_SANITIZE "${MOVANE_SAN_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_SANITIZE "${MOVANE_SAN_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "-fsanitize=address,undefined" CACHE STRING "" FORCE)

# Fuzz builds (clang): every library gets coverage instrumentation; the fuzz
# targets add the libFuzzer driver.
if(MOVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

set(MOVANE_COMPILE_OPTIONS -Wall -Wextra -Werror -Wno-unused-parameter)

# Engine text is Shift-JIS (CP932): sources are UTF-8, and g++ turns every narrow
# string literal into CP932 bytes. UTF-8 literals are written u8"...". clang cannot
# convert; its builds (fuzzing only) carry the Japanese texts as UTF-8.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND MOVANE_COMPILE_OPTIONS -fexec-charset=CP932)
  # g++ 12 at -O3 warns of overlapping copies inside std::string's own concatenation
  # (a false positive of its restrict analysis); the warning stays, the build goes on.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND MOVANE_COMPILE_OPTIONS -Wno-error=restrict)
  endif()
endif()

# movane_library(NAME SOURCES ... DEPS ...): one static library per subsystem folder.
# Engine code is built without C++ exceptions.
function(movane_library name)
  cmake_parse_arguments(ML "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ML_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MOVANE_COMPILE_OPTIONS} -fno-exceptions)
  target_link_libraries(${name} PUBLIC ${ML_DEPS} PRIVATE ${ML_PRIVATE_DEPS})
endfunction()

# A subsystem that has no code yet still has its target, so link lines stay stable.
function(movane_interface_library name)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
endfunction()
