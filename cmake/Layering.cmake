# The layering check. Each source folder belongs to one library; a file may include
# headers of its own folder and of the folders whose libraries its library links,
# directly or through others. The allowed folders are read here from the link lists
# (the DEPS of each library), written to the build tree, and checked against every
# include by cmake/CheckLayering.cmake, which the test "layering" runs.

# folder -> library that holds its sources
set(MOVANE_LAYER_FOLDERS formats platform engine resource script present graphics input sound media persist
  services devsupport shell tools apps)
set(MOVANE_LAYER_TARGETS movane_formats movane_platform movane_engine movane_resource movane_script
  movane_present movane_graphics movane_input movane_sound movane_media movane_persist movane_services
  movane_devsupport movane_shell mvtool_core movane)

# Every library reachable from target through its link lists.
function(movane_link_closure target out_var)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
      if(links)
        list(APPEND todo ${links})
      endif()
    endif()
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

set(layer_text "set(LAYER_FOLDERS \"${MOVANE_LAYER_FOLDERS}\")\n")
foreach(folder target IN ZIP_LISTS MOVANE_LAYER_FOLDERS MOVANE_LAYER_TARGETS)
  movane_link_closure(${target} reached)
  set(allowed "")
  foreach(other_folder other_target IN ZIP_LISTS MOVANE_LAYER_FOLDERS MOVANE_LAYER_TARGETS)
    if(other_target IN_LIST reached)
      list(APPEND allowed ${other_folder})
    endif()
  endforeach()
  string(APPEND layer_text "set(LAYER_ALLOWED_${folder} \"${allowed}\")\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/layering.cmake "${layer_text}")

add_test(NAME layering
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DLAYERS_FILE=${CMAKE_BINARY_DIR}/layering.cmake
    -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake)
set_tests_properties(layering PROPERTIES LABELS "layering" TIMEOUT 60)
