# The layers of the suite are the shape of its targets. Every header is
# included by its folder's name ("screen/screen.h"), and each folder has an
# include root of its own in the build tree that holds that one folder and
# nothing else. A library names its folder's root, PUBLIC, and links only
# the libraries of the folders below it, so a source finds the headers of
# its own folder and of what its target links, and an include that crosses
# the layers does not compile. docs/architecture.md draws the same;
# tests/layers tries wrong includes and checks that they fail.

# zeb_headers(TARGET FOLDER): TARGET's sources and, for a library, the
# targets that link it may include FOLDER's headers.
function(zeb_headers target folder)
  string(REPLACE "/" "_" name ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# What the include roots cannot see: a quoted include of a path relative to
# the including file ("../screen/screen.h", or a name without its folder)
# would reach past them, so every quoted include must start with a folder.
function(zeb_check_include_spelling)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/*)
  foreach(folder IN LISTS folders)
    get_filename_component(name ${folder} NAME)
    if(NOT IS_DIRECTORY ${folder} OR name STREQUAL "build" OR name MATCHES "^\\.")
      continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    list(FILTER sources EXCLUDE REGEX "/node_modules/")
    foreach(source IN LISTS sources)
      file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        if(NOT line MATCHES "^#include \"[a-z_0-9]+/[a-z_0-9/]+\\.h\"")
          file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
          message(FATAL_ERROR "${shown}: a quoted include names its folder from the top (${line})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
