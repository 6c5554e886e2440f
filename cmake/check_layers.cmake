# Fails the build when a file of a lower layer includes one of a higher:
# app -> toolkit -> platform, and the issues' contents tables beside them,
# which see only their own types. Run by the build (see CMakeLists.txt) with
#   cmake -DSOURCE_DIR=... -DSTAMP=... -P check_layers.cmake
# Each rule: a folder, then the include prefixes its files may use.
set(layer_rules
  "platform/charsets|platform/"
  "platform/pc|platform/"
  "platform/presenter|platform/"
  "platform/terminal|platform/"
  "platform/headless|platform/"
  "platform/batch|platform/"
  "platform/web|platform/"
  "toolkit|platform/,toolkit/"
  "app/issues|app/issues/"
  "app|platform/,toolkit/,app/")

set(faults "")
foreach(rule IN LISTS layer_rules)
  string(REPLACE "|" ";" parts "${rule}")
  string(REPLACE "," ";" parts "${parts}")
  list(GET parts 0 layer)
  list(SUBLIST parts 1 -1 allowed)
  file(GLOB files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    # Quoted includes, and bracketed ones that name a folder of the project.
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*(\"|<(app|toolkit|platform|tools|bench|tests)/)")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" included "${line}")
      set(ok FALSE)
      foreach(prefix IN LISTS allowed)
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        string(REPLACE ";" ", " shown "${allowed}")
        string(APPEND faults "  ${name} includes \"${included}\": ${layer}/ may include only ${shown}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "An include goes against the layers (app -> toolkit -> platform):\n${faults}")
endif()
file(TOUCH "${STAMP}")
