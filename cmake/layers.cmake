# The layer check as a step of the build: cmake/check_layers.cmake over the
# project's code, again whenever one of its files changes.
# quirevale_check_layers(), called once every target is defined, makes each
# of them wait for it, so that nothing compiles while an include goes
# against the rules.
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
      endif()
    endforeach()
  endwhile()
endfunction()
