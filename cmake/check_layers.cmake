# Fails the build when a file includes what its folder may not see, or when
# units include each other in a circle. Run by the build (see CMakeLists.txt),
# native and web alike, before it compiles anything, with
#   cmake -DSOURCE_DIR=... -DSTAMP=... -P check_layers.cmake
#
# Each rule: a folder, what its files may include, and the rule in words for
# the message. An entry ending in "/" is the headers of exactly that folder;
# any other entry is one header. A folder always sees itself. The rules follow
# the targets' target_link_libraries: app -> toolkit -> the virtual PC and
# the character sets; the hosts run the virtual PC; only the terminal host
# uses the presenter; no host sees another.
cmake_minimum_required(VERSION 3.25)

set(pc platform/pc/)
set(charsets platform/charsets/)
set(layer_rules
  "platform/charsets||the character sets stand on their own"
  "platform/pc||the virtual PC includes no host and not the presenter"
  "platform/presenter|${pc},${charsets}|the presenter includes no host"
  "platform/terminal|platform/presenter/,${pc},${charsets}|a host includes no other host"
  "platform/headless|${pc}|a host includes no other host, and only the terminal host the presenter"
  "platform/batch|${pc}|a host includes no other host, and only the terminal host the presenter"
  "platform/web|${pc},${charsets}|a host includes no other host, and only the terminal host the presenter"
  "toolkit|${pc},${charsets}|toolkit/ includes nothing of app/, and of platform/ only the virtual PC and the character sets"
  "app/issues|${charsets},platform/pc/fixed_string.h|the issues' data includes nothing of app/ outside app/issues/, and of platform/ only the character sets and the fixed strings"
  "app|app/issues/,toolkit/,${pc},${charsets}|app/ includes of platform/ only the virtual PC and the character sets"
  "tools|app/issues/,${charsets}|the sample magazine's writer uses the issues' data, not the reader's screens"
  "tools/qvl|app/,app/issues/,toolkit/,${pc},${charsets},platform/batch/batch_host.h|qvl sees the batch host through its public header only"
  "bench|app/,app/issues/,toolkit/,${pc},${charsets},platform/presenter/,platform/headless/headless_host.h,tools/qvl/,support/pty/|bench/ sees a host through its public header only"
  "web|app/,toolkit/,${pc},${charsets}|the web page's program sees the reader and the virtual PC, not a host"
  "support/pty|${charsets}|the pseudo-terminal harness uses only the character sets")

set(faults "")
set(units "")
set(folders "")

# Folders of platform/ without a rule, or files lying in platform/ itself, are faults too.
file(GLOB platform_entries LIST_DIRECTORIES true "${SOURCE_DIR}/platform/*")
foreach(entry IN LISTS platform_entries)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${entry}")
  if(IS_DIRECTORY "${entry}")
    list(APPEND platform_folders "${name}")
  elseif(name MATCHES "\\.(h|cpp)$")
    string(APPEND faults "  ${name}: platform/ holds its parts' folders, no files of its own\n")
  endif()
endforeach()

foreach(rule IN LISTS layer_rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  list(GET parts 2 words)
  string(REPLACE "," ";" allowed "${allowed}")
  list(APPEND folders "${folder}")
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    string(REGEX REPLACE "\\.(h|cpp)$" "" unit "${name}")
    list(APPEND units "${unit}")
    # Quoted includes, and bracketed ones that name a folder of the project.
    file(STRINGS "${file}" lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*(\"|<(app|toolkit|platform|tools|bench|tests|support|web)/)")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" included "${line}")
      get_filename_component(included_folder "${included}" DIRECTORY)
      string(REGEX REPLACE "\\.(h|cpp)$" "" included_unit "${included}")
      if(NOT included_unit STREQUAL unit)
        list(APPEND "uses_${unit}" "${included_unit}")
      endif()
      set(ok FALSE)
      foreach(entry IN LISTS allowed ITEMS "${folder}/")
        if(entry MATCHES "/$")
          if("${included_folder}/" STREQUAL "${entry}")
            set(ok TRUE)
          endif()
        elseif(included STREQUAL entry)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(REPLACE ";" ", " shown "${allowed}")
        if(shown STREQUAL "")
          set(shown "nothing outside it")
        endif()
        string(APPEND faults "  ${name} includes \"${included}\": ${words} (${folder}/ may include ${shown})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(folder IN LISTS platform_folders)
  if(NOT folder IN_LIST folders)
    string(APPEND faults "  ${folder}/: a folder of platform/ with no rule here\n")
  endif()
endforeach()

# Circles of units (a .h and its .cpp are one unit): the units that are left
# once every unit that uses none of the others left, or that none of them
# uses, has been taken away, lie on a circle or between two.
list(REMOVE_DUPLICATES units)
foreach(unit IN LISTS units)
  set(edges "")
  foreach(used IN LISTS "uses_${unit}")
    if(used IN_LIST units)
      list(APPEND edges "${used}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES edges)
  set("uses_${unit}" "${edges}")
endforeach()
set(left ${units})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  set(used_by_left "")
  foreach(unit IN LISTS left)
    list(APPEND used_by_left ${uses_${unit}})
  endforeach()
  set(kept "")
  foreach(unit IN LISTS left)
    set(uses_left FALSE)
    foreach(used IN LISTS "uses_${unit}")
      if(used IN_LIST left)
        set(uses_left TRUE)
        break()
      endif()
    endforeach()
    if(uses_left AND unit IN_LIST used_by_left)
      list(APPEND kept "${unit}")
    else()
      set(changed TRUE)
    endif()
  endforeach()
  set(left ${kept})
endwhile()

# What is left is counted in circles: units that reach each other are one.
set(circles 0)
set(counted "")
foreach(unit IN LISTS left)
  if(unit IN_LIST counted)
    continue()
  endif()
  # Everything the unit reaches among those left, and what of it reaches back.
  set(reached "${unit}")
  set(queue "${unit}")
  while(queue)
    list(POP_FRONT queue current)
    foreach(used IN LISTS "uses_${current}")
      if(used IN_LIST left AND NOT used IN_LIST reached)
        list(APPEND reached "${used}")
        list(APPEND queue "${used}")
      endif()
    endforeach()
  endwhile()
  set(circle "")
  foreach(other IN LISTS reached)
    set(back "${other}")
    set(queue "${other}")
    set(found FALSE)
    while(queue AND NOT found)
      list(POP_FRONT queue current)
      foreach(used IN LISTS "uses_${current}")
        if(used STREQUAL unit)
          set(found TRUE)
        elseif(used IN_LIST left AND NOT used IN_LIST back)
          list(APPEND back "${used}")
          list(APPEND queue "${used}")
        endif()
      endforeach()
    endwhile()
    if(found OR other STREQUAL unit)
      list(APPEND circle "${other}")
    endif()
  endforeach()
  list(LENGTH circle size)
  if(size GREATER 1)
    math(EXPR circles "${circles} + 1")
    list(APPEND counted ${circle})
    string(REPLACE ";" ", " shown "${circle}")
    string(APPEND faults "  units that include each other in a circle: ${shown}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "The layers do not hold (${circles} circles of units):\n${faults}")
endif()
file(TOUCH "${STAMP}")
