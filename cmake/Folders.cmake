# Sets <result> to an include directory through which one folder below src/ is seen, and no other.
function(pelorin_include_view folder result)
  string(REPLACE "/" "_" name ${folder})
  set(view ${PROJECT_BINARY_DIR}/include/${name})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${view}/${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  set(${result} ${view} PARENT_SCOPE)
endfunction()

# pelorin_folder(<folder> [USES <folder>...] [LINKS <library>...] [EXCEPT <subfolder>])
#
# Makes the object library of one folder below src/, named after it ("host/base" is host_base).
# A folder sees its own headers and those of the folders it USES, so an #include against the
# arrows fails.
# LINKS are third-party libraries, which stay private to the folder. EXCEPT names a subfolder that
# is a target of its own.
function(pelorin_folder folder)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "EXCEPT" "USES;LINKS")
  string(REPLACE "/" "_" target ${folder})
  list(TRANSFORM ARG_USES REPLACE "/" "_")

  pelorin_include_view(${folder} view)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(ARG_EXCEPT)
    list(FILTER sources EXCLUDE REGEX "/src/${folder}/${ARG_EXCEPT}/")
  endif()
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${view})
    target_link_libraries(${target} INTERFACE ${ARG_USES})
    return()
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${view})
  target_link_libraries(${target} PUBLIC ${ARG_USES} PRIVATE ${ARG_LINKS})
  set_property(DIRECTORY APPEND PROPERTY PELORIN_FOLDERS ${target})
endfunction()

# Makes one shared library of all the folders that this directory has declared.
function(pelorin_shared_library name)
  get_property(folders DIRECTORY PROPERTY PELORIN_FOLDERS)
  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE ${folders})
  foreach(folder IN LISTS folders)
    target_include_directories(${name} INTERFACE
      $<TARGET_PROPERTY:${folder},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()
