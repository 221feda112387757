# A folder kept one subfolder a layer, in the order tests/scripts/layers.sh checks: the sources of
# the layers named after the two variables go into the first, their folders (the include
# directories of the target) into the second.
function(dravlin_layered_sources sources_var folders_var)
  set(sources)
  set(folders)
  foreach(layer IN LISTS ARGN)
    file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp)
    list(APPEND sources ${layer_sources})
    list(APPEND folders ${CMAKE_CURRENT_SOURCE_DIR}/${layer})
  endforeach()
  set(${sources_var} ${sources} PARENT_SCOPE)
  set(${folders_var} ${folders} PARENT_SCOPE)
endfunction()
