# The layer check as a step of the build: cmake/check_layers.cmake over the
# project's code, again whenever one of its files changes.
# quirevale_check_layers(), called once every target is defined, makes each
# of them wait for it, so that nothing compiles while an include goes
# against the rules; and it holds each target's target_link_libraries to the
# same rules (layer_rules.cmake): a target may link the targets of the folders
# its folder may include, and a program links, besides, the one host it runs on.
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

# The folder of Target's CMakeLists.txt, from the top of the tree.
function(quirevale_target_folder target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(quirevale_check_links target)
  quirevale_target_folder(${target} folder)
  get_target_property(type ${target} TYPE)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    return()
  endif()
  foreach(rule IN LISTS layer_rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 ruled)
    if(ruled STREQUAL folder)
      list(GET parts 1 allowed)
      list(GET parts 2 words)
      string(REPLACE "," ";" allowed "${allowed}")
      foreach(link IN LISTS links)
        if(NOT TARGET ${link})
          continue()
        endif()
        get_target_property(imported ${link} IMPORTED)
        if(imported)
          continue()
        endif()
        quirevale_target_folder(${link} linked)
        set(ok FALSE)
        if(linked STREQUAL folder)
          set(ok TRUE)
        elseif(type STREQUAL "EXECUTABLE" AND linked MATCHES "^platform/(terminal|headless|batch|web)$")
          set(ok TRUE)
        endif()
        foreach(entry IN LISTS allowed)
          # A folder, or one header of it (a host's public header).
          if(entry STREQUAL "${linked}/" OR entry MATCHES "^${linked}/[^/]+$")
            set(ok TRUE)
          endif()
        endforeach()
        if(NOT ok)
          message(FATAL_ERROR "${target} (${folder}/) links ${link} (${linked}/), which ${folder}/ may not "
                              "include: ${words}")
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
function(quirevale_check_layers)
  set(globs "")
  foreach(folder platform toolkit app tools bench web support)
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS ${globs})
  set(stamp ${PROJECT_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${layer_files} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the layers' includes")
  add_custom_target(layers_checked DEPENDS ${stamp})

  # Every target that compiles, in every folder of the build.
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        add_dependencies(${target} layers_checked)
        quirevale_check_links(${target})
      endif()
    endforeach()
  endwhile()
endfunction()
