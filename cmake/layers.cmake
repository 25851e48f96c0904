# The layers of the suite, checked when the build is configured: the files
# of each folder may include the headers of their own folder and of the
# folders listed after it, and no others. A wrong include stops the build
# here, before anything is compiled. docs/architecture.md draws the same.
set(ZEB_LAYERS
  "platform"
  "console platform"
  "screen console platform"
  "material screen platform"
  "question material screen platform"
  "test_mode question material screen platform"
  "tutorial question material screen platform"
  "explain question material screen platform"
  "menu material screen platform"
  "setup material screen platform"
  "score material screen platform"
  "intro screen platform"
)

# Where only some files of a folder may use a folder below: the folder, the
# folder below, then those files. material/ reaches screen/ only for the
# passage window and the chart screen beside their readers, and for the
# number fields of the question files' header lines.
set(ZEB_LAYER_FILES
  "material screen passage.cpp graph.cpp questions.cpp"
)

function(zeb_check_layers)
  foreach(layer IN LISTS ZEB_LAYERS)
    string(REPLACE " " ";" allowed "${layer}")
    list(GET allowed 0 folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(source IN LISTS sources)
      file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
        file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
        if(NOT target IN_LIST allowed)
          message(FATAL_ERROR "${shown}: ${folder}/ may not include ${target}/ (${line})")
        endif()
        foreach(only IN LISTS ZEB_LAYER_FILES)
          string(REPLACE " " ";" files "${only}")
          list(POP_FRONT files only_folder only_target)
          get_filename_component(name ${source} NAME)
          if(only_folder STREQUAL folder AND only_target STREQUAL target AND NOT name IN_LIST files)
            string(REPLACE ";" ", " named "${files}")
            message(FATAL_ERROR "${shown}: of ${folder}/ only ${named} may include ${target}/ (${line})")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endfunction()
