# Run by the test "layering" (cmake -P): fails when a file of a source folder includes
# a header of a folder its library does not link, or when two folders reach each other.
# Inputs: SOURCE_DIR, LAYERS_FILE (written at configure time by cmake/Layering.cmake).
cmake_minimum_required(VERSION 3.25)
include(${LAYERS_FILE})

set(faults 0)
foreach(folder IN LISTS LAYER_FOLDERS)
  foreach(other IN LISTS LAYER_ALLOWED_${folder})
    if(folder IN_LIST LAYER_ALLOWED_${other})
      message(SEND_ERROR "layering: ${folder} and ${other} link each other; folders stand in one order")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()

  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.inc")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/([^\"]*)\".*" "\\1;\\2" parts "${line}")
      list(GET parts 0 used)
      list(GET parts 1 header)
      if(used STREQUAL folder OR NOT used IN_LIST LAYER_FOLDERS OR used IN_LIST LAYER_ALLOWED_${folder})
        continue()
      endif()
      file(RELATIVE_PATH where "${SOURCE_DIR}" "${file}")
      message(SEND_ERROR "layering: ${where} includes ${used}/${header}, but ${folder} may use only: "
        "${LAYER_ALLOWED_${folder}}")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "layering: ${faults} fault(s); the order of the folders is in docs/architecture.md")
endif()
message(STATUS "layering: every include follows the folders' order")
