# Which of platform/'s units go into which build. Every host runs the same
# virtual PC (the core) and the character sets; each host adds its own units;
# the terminal presenter's planning goes with the terminal host, and with the
# tests and benchmarks that drive it for any terminal entry.
#   quirevale_platform_sources(ROOT) sets PLATFORM_TEXT_SOURCES,
#   PLATFORM_CORE_SOURCES, PLATFORM_PRESENTER_SOURCES and
#   PLATFORM_{TERMINAL,HEADLESS,BATCH,WEB}_SOURCES.
function(quirevale_platform_sources root)
  set(p ${root}/platform)
  file(GLOB core CONFIGURE_DEPENDS ${p}/pc/*.cpp)
  file(GLOB text CONFIGURE_DEPENDS ${p}/charsets/*.cpp)
  file(GLOB presenter CONFIGURE_DEPENDS ${p}/presenter/*.cpp)
  file(GLOB terminal CONFIGURE_DEPENDS ${p}/terminal/*.cpp)
  file(GLOB headless CONFIGURE_DEPENDS ${p}/headless/*.cpp)
  file(GLOB batch CONFIGURE_DEPENDS ${p}/batch/*.cpp)
  # The browser's key table is plain data, tested natively: it stays in the core.
  set(web ${p}/web/web_host.cpp)
  # The key decoder and the size notice are plain code, tested headless.
  list(APPEND core ${p}/web/web_keys.cpp ${p}/terminal/key_decoder.cpp ${p}/terminal/size_notice.cpp)
  list(REMOVE_ITEM terminal ${core})
  set(PLATFORM_TEXT_SOURCES ${text} PARENT_SCOPE)
  set(PLATFORM_CORE_SOURCES ${core} PARENT_SCOPE)
  set(PLATFORM_PRESENTER_SOURCES ${presenter} PARENT_SCOPE)
  set(PLATFORM_TERMINAL_SOURCES ${terminal} PARENT_SCOPE)
  set(PLATFORM_HEADLESS_SOURCES ${headless} PARENT_SCOPE)
  set(PLATFORM_BATCH_SOURCES ${batch} PARENT_SCOPE)
  set(PLATFORM_WEB_SOURCES ${web} PARENT_SCOPE)
endfunction()
