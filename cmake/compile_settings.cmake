# The compile settings of every build of the project: the native one and the
# web one (emscripten's clang), written once.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  if(EMSCRIPTEN)
    set(CMAKE_BUILD_TYPE Release)
  else()
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
  endif()
endif()
# The web page is all that a reader loads: built for size.
if(EMSCRIPTEN)
  set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
endif()
add_compile_options(-Wall -Wextra -Wshadow -Wconversion)
# One section a function and an object, so that a link can leave out what
# nothing uses (the reader's --gc-sections).
if(NOT EMSCRIPTEN)
  add_compile_options(-ffunction-sections -fdata-sections)
endif()
# Clang's -Wconversion takes in sign conversions, which GCC's leaves out: the
# same warnings from both compilers.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-sign-conversion)
endif()
# Off by default, so that a newer compiler's new warning does not stop a
# user's build; make's builds and CI turn it on.
option(QUIREVALE_WERROR "Treat compiler warnings as errors" OFF)
if(QUIREVALE_WERROR)
  add_compile_options(-Werror)
  # GCC 12 at -O3 reports string concatenations in libstdc++ as overlapping
  # copies (a known false positive); it stays a warning there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=restrict)
  endif()
endif()

option(QUIREVALE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUIREVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
